"""Makes the Debian packages with cpack and checks them: their names, the
files each holds with their modes, the control fields (the dependencies
that dpkg-shlibdeps found among them), what lintian says, and, unpacked
into a scratch folder with dpkg-deb -x: the program has no RUNPATH, says
its version, finds no simulated module by itself, and rioconsole-sim runs
it against the unpacked one; the manual page is found, also through
rioconsole-sim's."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dialogue"))

from program import report  # noqa: E402
from texts import NOT_RESIDENT  # noqa: E402

# Each package's files and links, with their modes (or link targets).
PROGRAM_FILES = {
    "usr/bin/rioconsole": "-rwxr-xr-x",
    "usr/share/man/man1/rioconsole.1.gz": "-rw-r--r--",
    "usr/share/doc/rioconsole/README.md": "-rw-r--r--",
    "usr/share/bash-completion/completions/rioconsole": "-rw-r--r--",
}
SIMULATOR_FILES = {
    "usr/bin/rioconsole-sim": "-rwxr-xr-x",
    "usr/lib/rioconsole/simulator/libapplicom.so": "-rw-r--r--",
    "usr/share/man/man1/rioconsole-sim.1.gz": "-rw-r--r--",
    "usr/share/bash-completion/completions/rioconsole-sim": "-> rioconsole",
}

# What lintian may say. The project states no licence and no copyright
# holder, and keeps no changelog: the packages get a copyright file and a
# changelog when it does, none invented here.
ACCEPTED_LINTIAN_TAGS = {"no-copyright-file", "no-changelog"}


def run(command, **kwargs):
    # The program's texts are Latin-1 (the registered sign).
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          encoding="latin-1", timeout=300, **kwargs)


def clean_environment(**settings):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("RIOSIM_") and k not in ("LD_LIBRARY_PATH", "MANPATH")}
    env.update(settings)
    return env


def contents(deb):
    """{path: mode, or '-> target' for a link} of the files and links in a package."""
    listing = run(["dpkg-deb", "-c", deb]).stdout
    entries = {}
    for line in listing.splitlines():
        fields = line.split(None, 5)
        mode, owner, name = fields[0], fields[1], fields[5]
        if owner != "root/root":
            entries[name] = "owner " + owner
        elif mode.startswith("d"):
            continue
        elif mode.startswith("l"):
            entries[name.split(" -> ")[0].lstrip("./")] = "-> " + name.split(" -> ")[1]
        else:
            entries[name.lstrip("./")] = mode
    return entries


def field(deb, name):
    return run(["dpkg-deb", "-f", deb, name]).stdout.strip()


def check_control(deb, package, version, architecture, maintainer, depends):
    problems = []
    expected = {"Package": package, "Version": version, "Architecture": architecture,
                "Section": "electronics", "Priority": "optional", "Maintainer": maintainer}
    for name, value in expected.items():
        if field(deb, name) != value:
            problems.append("%s: %s is %r, not %r" % (package, name, field(deb, name), value))
    description = field(deb, "Description").splitlines()
    if len(description) < 3 or not description[0] or len(description[0]) > 80:
        problems.append("%s: Description %r" % (package, description))
    dependencies = [d.strip() for d in field(deb, "Depends").split(",")]
    for pattern in depends:
        if not any(re.fullmatch(pattern, d) for d in dependencies):
            problems.append("%s: Depends %r lacks %s" % (package, dependencies, pattern))
    return problems


def check_lintian(debs):
    lintian = run(["lintian", "--tag-display-limit", "0"] + debs)
    said = [line for line in lintian.stdout.splitlines() if re.match(r"[EW]: ", line)]
    unexpected = [line for line in said
                  if line.split()[2] not in ACCEPTED_LINTIAN_TAGS or not line.startswith("E:")]
    if lintian.returncode not in (0, 2) or unexpected:
        return ["lintian (%d): %s" % (lintian.returncode, unexpected or lintian.stderr)]
    return []


def check_unpacked(root, version):
    problems = []
    program = os.path.join(root, "usr", "bin", "rioconsole")
    launcher = os.path.join(root, "usr", "bin", "rioconsole-sim")
    library = os.path.join(root, "usr", "lib", "rioconsole", "simulator", "libapplicom.so")
    for binary in (program, library):
        dynamic = run(["readelf", "-d", binary]).stdout
        if "(RUNPATH)" in dynamic or "(RPATH)" in dynamic or "NEEDED" not in dynamic:
            problems.append("readelf -d %s: %s" % (binary, dynamic))
    env = clean_environment()
    answer = run([program, "--version"], env=env)
    if (answer.returncode, answer.stdout) != (0, "rioconsole %s\n" % version):
        problems.append("rioconsole --version: %d %r" % (answer.returncode, answer.stdout))
    # Alone, the program finds no simulated module: there is no libapplicom.so
    # on this machine's own paths.
    alone = subprocess.run([program, "read"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=env, timeout=60)
    if alone.returncode != 1 or not alone.stderr.startswith(NOT_RESIDENT):
        problems.append("rioconsole read alone: %d %r" % (alone.returncode, alone.stderr))
    simulated = run([launcher, "read"], env=env)
    if (simulated.returncode, simulated.stdout) != (
            0, "byte 0 = 90 0x5A 01011010\nbyte 1 = -61 0xC3 11000011\n"):
        problems.append("rioconsole-sim read: %d %r %r" % (simulated.returncode, simulated.stdout,
                                                            simulated.stderr))
    settings = run([launcher, "read", "1"], env=clean_environment(RIOSIM_INPUTS="0x00,0xC8"))
    if settings.stdout != "byte 1 = -56 0xC8 11001000\n":
        problems.append("RIOSIM_INPUTS=0x00,0xC8 rioconsole-sim read 1: %r" % settings.stdout)
    # Through a link in a folder of its own, as from a PATH entry.
    links = os.path.join(root, "links")
    os.makedirs(links)
    os.symlink(launcher, os.path.join(links, "rioconsole-sim"))
    linked = run([os.path.join(links, "rioconsole-sim"), "read", "0"], env=env)
    if linked.stdout != "byte 0 = 90 0x5A 01011010\n":
        problems.append("rioconsole-sim through a link: %r %r" % (linked.stdout, linked.stderr))
    return problems


def check_manual(root):
    problems = []
    manpath = os.path.join(root, "usr", "share", "man")
    env = clean_environment(MANPATH=manpath, MANWIDTH="80", MAN_KEEP_FORMATTING="")
    for page in ("rioconsole", "rioconsole-sim"):
        shown = run(["man", "-P", "cat", page], env=env)
        if shown.returncode != 0 or shown.stderr or "RIOCONSOLE(1)" not in shown.stdout \
                or "EXIT STATUS" not in shown.stdout:
            problems.append("man %s: %d %r %r" % (page, shown.returncode, shown.stderr,
                                                  shown.stdout[:200]))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--maintainer", required=True)
    args = parser.parse_args()
    outcomes = []
    with tempfile.TemporaryDirectory() as folder:
        made = run([args.cpack, "--config", args.config, "-B", folder])
        if made.returncode != 0:
            return report([("cpack", made.stdout + made.stderr)])
        architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
        names = {"rioconsole": "rioconsole_%s_%s.deb" % (args.version, architecture),
                 "rioconsole-simulator": "rioconsole-simulator_%s_%s.deb" % (args.version,
                                                                              architecture)}
        debs = sorted(name for name in os.listdir(folder) if name.endswith(".deb"))
        outcomes.append(("package names", debs != sorted(names.values()) and
                         "expected %r, made %r" % (sorted(names.values()), debs)))
        if debs != sorted(names.values()):
            return report(outcomes)
        program = os.path.join(folder, names["rioconsole"])
        simulator = os.path.join(folder, names["rioconsole-simulator"])
        for deb, expected in ((program, PROGRAM_FILES), (simulator, SIMULATOR_FILES)):
            found = contents(deb)
            outcomes.append(("files of %s" % os.path.basename(deb), found != expected and
                             "expected %r, found %r" % (expected, found)))
        control = check_control(program, "rioconsole", args.version, architecture,
                                args.maintainer, [r"libc6 \(>= [0-9.]+\)", r"libstdc\+\+6.*"])
        control += check_control(simulator, "rioconsole-simulator", args.version, architecture,
                                 args.maintainer,
                                 [r"rioconsole \(= %s\)" % re.escape(args.version),
                                  r"libc6 \(>= [0-9.]+\)"])
        outcomes.append(("control fields", "; ".join(control)))
        outcomes.append(("lintian", "; ".join(check_lintian([program, simulator]))))
        root = os.path.join(folder, "root")
        for deb in (program, simulator):
            run(["dpkg-deb", "-x", deb, root])
        outcomes.append(("unpacked programs", "; ".join(check_unpacked(root, args.version))))
        outcomes.append(("manual pages", "; ".join(check_manual(root))))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
