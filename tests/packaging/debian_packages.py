"""Makes the Debian packages with cpack and checks them: their names, the
files each holds with their modes, the control fields (the dependencies
that dpkg-shlibdeps found among them), that lintian says nothing but for
information, and, unpacked into a scratch folder with dpkg-deb -x: the
program has no RUNPATH, says its version, finds no simulated module by
itself, and rioconsole-sim runs it against the unpacked one; both binaries
are hardened; each doc folder holds a copyright file in Debian's
machine-readable format with LICENSE's text, a changelog whose latest
entry is this version and a short README, both compressed; the manual page
is found, also through rioconsole-sim's, and rioconsole-field's; and
rioconsole-field presses an input of the file that rioconsole-sim reads,
which is where rioconsole-sim finds its inputs, all off, unless told
otherwise."""

import argparse
import gzip
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dialogue"))

from checksums import check_checksums  # noqa: E402
from program import report  # noqa: E402
from texts import NOT_RESIDENT  # noqa: E402

# Each package's files and links, with their modes (or link targets).
PROGRAM_FILES = {
    "usr/bin/rioconsole": "-rwxr-xr-x",
    "usr/share/man/man1/rioconsole.1.gz": "-rw-r--r--",
    "usr/share/doc/rioconsole/README.gz": "-rw-r--r--",
    "usr/share/doc/rioconsole/changelog.gz": "-rw-r--r--",
    "usr/share/doc/rioconsole/copyright": "-rw-r--r--",
    "usr/share/bash-completion/completions/rioconsole": "-rw-r--r--",
}
SIMULATOR_FILES = {
    "usr/bin/rioconsole-sim": "-rwxr-xr-x",
    "usr/bin/rioconsole-field": "-rwxr-xr-x",
    "usr/share/man/man1/rioconsole-field.1.gz": "-rw-r--r--",
    "usr/lib/rioconsole/simulator/libapplicom.so": "-rw-r--r--",
    "usr/share/man/man1/rioconsole-sim.1.gz": "-rw-r--r--",
    "usr/share/bash-completion/completions/rioconsole-sim": "-> rioconsole",
    "usr/share/doc/rioconsole-simulator/README.gz": "-rw-r--r--",
    "usr/share/doc/rioconsole-simulator/changelog.gz": "-rw-r--r--",
    "usr/share/doc/rioconsole-simulator/copyright": "-rw-r--r--",
}

COPYRIGHT_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
# The fields of each kind of paragraph of a machine-readable copyright file.
HEADER_FIELDS = {"Format", "Upstream-Name", "Upstream-Contact", "Source", "Disclaimer",
                 "Comment", "License", "Copyright"}
FILES_FIELDS = {"Files", "Copyright", "License", "Comment"}
LICENSE_FIELDS = {"License", "Comment"}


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


def check_control(deb, package, version, architecture, maintainer, depends, recommends=()):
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
    recommended = [d.strip() for d in field(deb, "Recommends").split(",") if d.strip()]
    if recommended != list(recommends):
        problems.append("%s: Recommends %r, not %r" % (package, recommended, list(recommends)))
    return problems


def check_lintian(debs):
    """No error or warning, and no word of hardening even as information."""
    lintian = run(["lintian", "--display-info", "--tag-display-limit", "0"] + debs)
    said = [line for line in lintian.stdout.splitlines()
            if re.match(r"[EW]: ", line) or re.match(r"\w: \S+: hardening-", line)]
    if lintian.returncode != 0 or said:
        return ["lintian (%d): %s" % (lintian.returncode, said or lintian.stderr)]
    return []


def check_hardening(binary, executable):
    """Problems with the hardening of an ELF binary, as readelf shows it:
    full RELRO (GNU_RELRO and BIND_NOW), PIE for a program, the stack
    protector and the fortified functions in its imports."""
    problems = []
    dynamic = run(["readelf", "-d", binary]).stdout
    segments = run(["readelf", "-lW", binary]).stdout
    symbols = run(["readelf", "--dyn-syms", "-W", binary]).stdout
    name = os.path.basename(binary)
    if "GNU_RELRO" not in segments:
        problems.append("%s: no GNU_RELRO segment" % name)
    if not re.search(r"\(FLAGS\)\s+.*\bBIND_NOW\b", dynamic) and \
            not re.search(r"\(FLAGS_1\)\s+Flags:.*\bNOW\b", dynamic):
        problems.append("%s: not bound now (no BIND_NOW)" % name)
    if executable and (not re.search(r"\(FLAGS_1\)\s+Flags:.*\bPIE\b", dynamic)
                       or "DYN (Position-Independent Executable" not in segments):
        problems.append("%s: not a PIE" % name)
    if "__stack_chk_fail" not in symbols:
        problems.append("%s: no stack protector (__stack_chk_fail)" % name)
    if not re.search(r"\b__\w+_chk\b", symbols):
        problems.append("%s: no fortified function (__*_chk)" % name)
    return problems


def paragraphs(text):
    """The paragraphs of a Debian control-style file: [{field: value}], the
    continuation lines of a value joined to it by newlines."""
    found = []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields, last = {}, None
        for line in block.split("\n"):
            if line.startswith((" ", "\t")) and last:
                fields[last] += "\n" + line[1:]
            elif re.match(r"[!-9;-~][!-9;-~]*:", line):
                last, _, value = line.partition(":")
                fields[last] = value.strip()
            else:
                raise ValueError("not a field or continuation: %r" % line)
        found.append(fields)
    return found


def check_copyright(path, licence):
    """Problems with a copyright file in Debian's machine-readable format,
    whose licence must be LICENSE's text and copyright its holder."""
    with open(path, encoding="utf-8") as stream:
        text = stream.read()
    try:
        header, *rest = paragraphs(text)
    except ValueError as error:
        return [str(error)]
    problems = []
    if header.get("Format") != COPYRIGHT_FORMAT:
        problems.append("Format %r" % header.get("Format"))
    if set(header) - HEADER_FIELDS:
        problems.append("header fields %r" % sorted(set(header) - HEADER_FIELDS))
    files = [p for p in rest if "Files" in p]
    licences = {p["License"].split("\n")[0]: p["License"] for p in rest if "Files" not in p}
    if not files or files[0]["Files"] != "*":
        problems.append("no 'Files: *' paragraph first: %r" % [p.get("Files") for p in files])
    with open(licence, encoding="utf-8") as stream:
        lines = stream.read().strip("\n").split("\n")
    holder = next((line for line in lines if line.startswith("Copyright (c) ")), "")
    body = "\n".join(lines[lines.index(holder) + 1:]).strip("\n") if holder else ""
    for paragraph in files:
        if set(paragraph) - FILES_FIELDS or not {"Copyright", "License"} <= set(paragraph):
            problems.append("Files %r has fields %r" % (paragraph["Files"], sorted(paragraph)))
            continue
        if paragraph["Copyright"] != holder[len("Copyright (c) "):]:
            problems.append("Copyright %r, not LICENSE's %r" % (paragraph["Copyright"], holder))
        name, _, inline = paragraph["License"].partition("\n")
        full = inline or licences.get(name, "").partition("\n")[2]
        if not full:
            problems.append("licence %r has no text" % name)
        elif full.replace("\n.\n", "\n\n") != body:
            problems.append("licence %r is not LICENSE's text" % name)
    for paragraph in (p for p in rest if "Files" not in p):
        if set(paragraph) - LICENSE_FIELDS:
            problems.append("License %r has fields %r" % (paragraph["License"][:20],
                                                           sorted(paragraph)))
    return problems


def compressed(path):
    """The text of a file that gzip -9n made: no name, no time in its header."""
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:3] != b"\x1f\x8b\x08" or data[3] & 0x08 or data[4:8] != b"\0\0\0\0":
        raise ValueError("not as gzip -n makes it (a name or a time in its header)")
    return gzip.decompress(data).decode("utf-8")


def check_documents(root, package, version, licence):
    problems = []
    folder = os.path.join(root, "usr", "share", "doc", package)
    problems += ["%s copyright: %s" % (package, problem)
                 for problem in check_copyright(os.path.join(folder, "copyright"), licence)]
    try:
        readme = compressed(os.path.join(folder, "README.gz"))
        changelog = os.path.join(folder, "changelog.gz")
        compressed(changelog)
    except (OSError, ValueError) as error:
        return problems + ["%s: %s" % (package, error)]
    # A short README for the package's user, not the developers' one.
    if len(readme) > 4096 or "build/" in readme or "start.sh" in readme:
        problems.append("%s README: %d characters, %r" % (package, len(readme), readme[:80]))
    parsed = run(["dpkg-parsechangelog", "-l", changelog, "--show-field", "Version"])
    if (parsed.returncode, parsed.stdout.strip()) != (0, version) or parsed.stderr:
        problems.append("%s changelog: latest version %r, not %r %s" % (
            package, parsed.stdout.strip(), version, parsed.stderr))
    return problems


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
    # With no inputs set, a clean rest state: the file that rioconsole-field
    # presses, all off.
    runtime = os.path.join(root, "run-unpacked")
    os.makedirs(runtime)
    simulated = run([launcher, "read"], env=clean_environment(XDG_RUNTIME_DIR=runtime))
    if (simulated.returncode, simulated.stdout, simulated.stderr) != (
            0, "byte 0 = 0 0x00 00000000\nbyte 1 = 0 0x00 00000000\n", "") or \
            not os.path.exists(os.path.join(runtime, "rioconsole-sim", "inputs")):
        problems.append("rioconsole-sim read: %d %r %r" % (simulated.returncode, simulated.stdout,
                                                            simulated.stderr))
    explicit = run([launcher, "read"], env=clean_environment(RIOSIM_INPUTS="0x5A,0xC3"))
    if explicit.stdout != "byte 0 = 90 0x5A 01011010\nbyte 1 = -61 0xC3 11000011\n":
        problems.append("RIOSIM_INPUTS=0x5A,0xC3 rioconsole-sim read: %r" % explicit.stdout)
    settings = run([launcher, "read", "1"], env=clean_environment(RIOSIM_INPUTS="0x00,0xC8"))
    if settings.stdout != "byte 1 = -56 0xC8 11001000\n":
        problems.append("RIOSIM_INPUTS=0x00,0xC8 rioconsole-sim read 1: %r" % settings.stdout)
    # Through a link in a folder of its own, as from a PATH entry.
    links = os.path.join(root, "links")
    os.makedirs(links)
    os.symlink(launcher, os.path.join(links, "rioconsole-sim"))
    linked = run([os.path.join(links, "rioconsole-sim"), "read", "0"],
                 env=clean_environment(RIOSIM_INPUTS="0x5A,0xC3"))
    if linked.stdout != "byte 0 = 90 0x5A 01011010\n":
        problems.append("rioconsole-sim through a link: %r %r" % (linked.stdout, linked.stderr))
    problems += check_press(root)
    return problems


def check_press(root):
    """rioconsole-field presses an input of the file that rioconsole-sim's
    program reads: at rest, pressed (a held input), released."""
    problems = []
    press = os.path.join(root, "usr", "bin", "rioconsole-field")
    launcher = os.path.join(root, "usr", "bin", "rioconsole-sim")
    env = clean_environment(XDG_RUNTIME_DIR=os.path.join(root, "run"))
    os.makedirs(env["XDG_RUNTIME_DIR"])
    inputs = os.path.join(env["XDG_RUNTIME_DIR"], "rioconsole-sim", "inputs")
    rest = run([press, "--rest"], env=env)
    if (rest.returncode, rest.stdout, rest.stderr) != (0, inputs + "\n", ""):
        problems.append("rioconsole-field --rest: %d %r %r" % (rest.returncode, rest.stdout,
                                                                rest.stderr))
    held = subprocess.Popen([press], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, encoding="latin-1")
    held.stdin.write("h3")
    held.stdin.flush()
    first = held.stdout.readline()
    pressed = held.stdout.readline()
    read = run([launcher, "read", "0"], env=dict(env, RIOSIM_INPUTS_FILE=inputs))
    # Without RIOSIM_INPUTS_FILE, the same file; what rioconsole-field holds is kept.
    found = run([launcher, "read", "0"], env=env)
    held.stdin.close()
    held.wait(timeout=60)
    after = run([launcher, "read", "0"], env=dict(env, RIOSIM_INPUTS_FILE=inputs))
    seen = (first, pressed, read.stdout, found.stdout, held.returncode, after.stdout)
    if seen != ("0x00,0x00\n", "0x08,0x00\n", "byte 0 = 8 0x08 00001000\n",
                "byte 0 = 8 0x08 00001000\n", 0, "byte 0 = 0 0x00 00000000\n"):
        problems.append("rioconsole-field h3 then rioconsole-sim read 0: %r" % (seen,))
    return problems


def check_manual(root):
    problems = []
    manpath = os.path.join(root, "usr", "share", "man")
    env = clean_environment(MANPATH=manpath, MANWIDTH="80", MAN_KEEP_FORMATTING="")
    for page, title in (("rioconsole", "RIOCONSOLE(1)"), ("rioconsole-sim", "RIOCONSOLE(1)"),
                        ("rioconsole-field", "RIOCONSOLE-FIELD(1)")):
        shown = run(["man", "-P", "cat", page], env=env)
        if shown.returncode != 0 or shown.stderr or title not in shown.stdout \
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
    parser.add_argument("--license", required=True, help="the sources' LICENSE")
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
        outcomes.append(("SHA256SUMS", "; ".join(check_checksums(folder, debs))))
        program = os.path.join(folder, names["rioconsole"])
        simulator = os.path.join(folder, names["rioconsole-simulator"])
        for deb, expected in ((program, PROGRAM_FILES), (simulator, SIMULATOR_FILES)):
            found = contents(deb)
            outcomes.append(("files of %s" % os.path.basename(deb), found != expected and
                             "expected %r, found %r" % (expected, found)))
        control = check_control(program, "rioconsole", args.version, architecture,
                                args.maintainer, [r"libc6 \(>= [0-9.]+\)", r"libstdc\+\+6.*"],
                                ["bash-completion"])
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
        hardening = check_hardening(os.path.join(root, "usr", "bin", "rioconsole"), True)
        hardening += check_hardening(os.path.join(root, "usr", "lib", "rioconsole", "simulator",
                                                  "libapplicom.so"), False)
        outcomes.append(("hardening", "; ".join(hardening)))
        for package in ("rioconsole", "rioconsole-simulator"):
            outcomes.append(("documents of %s" % package, "; ".join(
                check_documents(root, package, args.version, args.license))))
        outcomes.append(("manual pages", "; ".join(check_manual(root))))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
