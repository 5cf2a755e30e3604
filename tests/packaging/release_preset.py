"""Configures, builds and packages a release preset twice, in two scratch
folders, on a machine with only its own compiler, cmake and make (toolbox.py:
the other compilers, Python, GoogleTest, qemu and Wine are not to be found;
git, for the time of the last commit), the second time in another time
zone, and checks what it made: tests and -Werror off, the packages' names,
SHA256SUMS beside them, the same bytes from both builds for every package
and SHA256SUMS, and in the packages the maintainer that the setting gave
and hardened binaries (Linux), or the zip's folder, texts and times and the
.exe's link time and resources (Windows)."""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dialogue"))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))

import toolbox  # noqa: E402
from checksums import check_checksums  # noqa: E402
from debian_packages import check_hardening  # noqa: E402
from peresources import check_resources, timestamp  # noqa: E402
from program import report  # noqa: E402
from zipcontents import check_zip  # noqa: E402

MAINTAINER = "Release Check <release-check@example.org>"
# The second build's time zone, far from the first's (UTC).
OTHER_ZONE = "Asia/Tokyo"


def run(command, env, cwd):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          env=env, cwd=cwd, timeout=900)


def cache(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as stream:
        for line in stream:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return None


def check_debs(folder, packages):
    problems = []
    unpacked = os.path.join(folder, "unpacked")
    for name in packages:
        path = os.path.join(folder, name)
        maintainer = subprocess.run(["dpkg-deb", "-f", path, "Maintainer"],
                                    stdout=subprocess.PIPE, text=True).stdout.strip()
        if maintainer != MAINTAINER:
            problems.append("%s: Maintainer %r, not %r" % (name, maintainer, MAINTAINER))
        subprocess.run(["dpkg-deb", "-x", path, unpacked], check=True)
    problems += check_hardening(os.path.join(unpacked, "usr", "bin", "rioconsole"), True)
    problems += check_hardening(os.path.join(unpacked, "usr", "lib", "rioconsole", "simulator",
                                             "libapplicom.so"), False)
    return problems


def check_release_zip(folder, name, version, machine, epoch):
    unpacked = os.path.join(folder, "unpacked")
    problems = check_zip(os.path.join(folder, name), unpacked, epoch)
    program = os.path.join(unpacked, name[:-len(".zip")], "rioconsole.exe")
    if not os.path.exists(program):
        return problems
    with open(program, "rb") as stream:
        linked = timestamp(stream.read(4096))
    if linked not in (0, epoch):
        problems.append("link time %d in the .exe, not 0 or the last commit's %d" % (linked, epoch))
    return problems + check_resources(program, version, machine)


def release(source, preset, folder, tools, package_tools, zone):
    """Builds and packages the preset in folder; returns the outcomes of the
    steps and the build folder, None when a step failed."""
    build = os.path.join(folder, "build")
    env, missing = toolbox.make(os.path.join(folder, "compiler"), tools)
    package_env, missing_too = toolbox.make(os.path.join(folder, "packaging"),
                                            tools + package_tools)
    if missing or missing_too:
        return [("tools", "not on this machine: %r" % sorted(set(missing + missing_too)))], None
    for step_env in (env, package_env):
        step_env["TZ"] = zone
    steps = [("configure", ["cmake", "--preset", preset, "-B", build,
                            "-DRIOCONSOLE_DEB_MAINTAINER=" + MAINTAINER], source, env),
             ("build", ["cmake", "--build", build, "-j2"], source, env),
             ("package", ["cpack", "--config", "CPackConfig.cmake", "-B",
                          os.path.join(folder, "packages")], build, package_env)]
    outcomes = []
    for name, command, cwd, step_env in steps:
        answer = run(command, step_env, cwd)
        outcomes.append(("%s (%s)" % (name, zone), answer.returncode != 0 and
                         "%s failed (%d):\n%s" % (" ".join(command), answer.returncode,
                                                  answer.stdout[-3000:])))
        if answer.returncode != 0:
            return outcomes, None
    return outcomes, build


def made(folder):
    packages = os.path.join(folder, "packages")
    return sorted(name for name in os.listdir(packages) if name.endswith((".deb", ".zip")))


def compare(first, second):
    """The files of the first build's packages folder whose bytes the second's differ from."""
    different = []
    for name in sorted(os.listdir(first)):
        path = os.path.join(first, name)
        if os.path.isfile(path):
            other = os.path.join(second, name)
            with open(path, "rb") as one:
                mine = one.read()
            theirs = None
            if os.path.exists(other):
                with open(other, "rb") as two:
                    theirs = two.read()
            if mine != theirs:
                different.append(name)
    return different


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", required=True)
    parser.add_argument("--preset", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--tools", nargs="+", required=True,
                        help="the compiler's tools, names or patterns")
    parser.add_argument("--package-tools", nargs="*", default=[],
                        help="what the package step needs beside them")
    parser.add_argument("--packages", nargs="+", required=True,
                        help="the packages' file names; {arch}: Debian's name of this machine")
    parser.add_argument("--machine", help="Windows: the .exe's machine, for its resources")
    args = parser.parse_args()
    if any("{arch}" in name for name in args.packages):
        architecture = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE,
                                      text=True).stdout.strip()
        args.packages = [name.format(arch=architecture) for name in args.packages]
    epoch = int(subprocess.run(["git", "log", "-1", "--format=%ct"], cwd=args.source,
                               stdout=subprocess.PIPE, text=True, check=True).stdout)
    tools = args.tools + ["git"]
    with tempfile.TemporaryDirectory() as folder:
        one, two = os.path.join(folder, "one"), os.path.join(folder, "two")
        outcomes, build = release(args.source, args.preset, one, tools, args.package_tools, "UTC")
        if build is None:
            return report(outcomes)
        settings = {"RIOCONSOLE_TESTS": cache(build, "RIOCONSOLE_TESTS"),
                    "RIOCONSOLE_WERROR": cache(build, "RIOCONSOLE_WERROR")}
        outcomes.append(("tests and -Werror off", settings != {"RIOCONSOLE_TESTS": "OFF",
                                                               "RIOCONSOLE_WERROR": "OFF"}
                         and repr(settings)))
        packages = os.path.join(one, "packages")
        names = made(one)
        outcomes.append(("packages", names != sorted(args.packages) and
                         "expected %r, made %r" % (sorted(args.packages), names)))
        if names != sorted(args.packages):
            return report(outcomes)
        outcomes.append(("SHA256SUMS", "; ".join(check_checksums(packages, names))))
        if args.machine:
            problems = check_release_zip(packages, names[0], args.version, args.machine, epoch)
        else:
            problems = check_debs(packages, names)
        outcomes.append(("what the packages hold", "; ".join(problems)))
        again, build = release(args.source, args.preset, two, tools, args.package_tools, OTHER_ZONE)
        outcomes += again
        if build is not None:
            different = compare(packages, os.path.join(two, "packages"))
            outcomes.append(("the same bytes from a second build", different and
                             "these differ: %r" % different))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
