"""Configures, builds and packages a release preset in a scratch folder on
a machine with only its own compiler, cmake and make (toolbox.py: the other
compilers, Python, GoogleTest, qemu and Wine are not to be found), and checks
what it made: tests and -Werror off, the packages' names, and in them the
maintainer that the setting gave (Linux) or the .exe's resources (Windows)."""

import argparse
import os
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dialogue"))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))

import toolbox  # noqa: E402
from peresources import check_resources  # noqa: E402
from program import report  # noqa: E402

MAINTAINER = "Release Check <release-check@example.org>"


def run(command, env, cwd):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          env=env, cwd=cwd, timeout=900)


def cache(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as stream:
        for line in stream:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return None


def check_debs(folder, packages, version):
    problems = []
    for name in packages:
        path = os.path.join(folder, name)
        maintainer = subprocess.run(["dpkg-deb", "-f", path, "Maintainer"],
                                    stdout=subprocess.PIPE, text=True).stdout.strip()
        if maintainer != MAINTAINER:
            problems.append("%s: Maintainer %r, not %r" % (name, maintainer, MAINTAINER))
    return problems


def check_zip(folder, name, version, machine):
    with zipfile.ZipFile(os.path.join(folder, name)) as archive:
        names = sorted(archive.namelist())
        if names != ["README.md", "rioconsole.exe"]:
            return ["%s holds %r" % (name, names)]
        archive.extractall(os.path.join(folder, "app"))
    return check_resources(os.path.join(folder, "app", "rioconsole.exe"), version, machine)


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
    with tempfile.TemporaryDirectory() as folder:
        build = os.path.join(folder, "build")
        env, missing = toolbox.make(os.path.join(folder, "compiler"), args.tools)
        if missing:
            return report([("tools", "not on this machine: %r" % missing)])
        steps = [("configure", ["cmake", "--preset", args.preset, "-B", build,
                                "-DRIOCONSOLE_DEB_MAINTAINER=" + MAINTAINER], args.source, env),
                 ("build", ["cmake", "--build", build, "-j2"], args.source, env)]
        package_env, missing = toolbox.make(os.path.join(folder, "packaging"),
                                            args.tools + args.package_tools)
        if missing:
            return report([("tools", "not on this machine: %r" % missing)])
        steps.append(("package", ["cpack", "--config", "CPackConfig.cmake", "-B",
                                  os.path.join(folder, "packages")], build, package_env))
        outcomes = []
        for name, command, cwd, step_env in steps:
            answer = run(command, step_env, cwd)
            outcomes.append((name, answer.returncode != 0 and "%s failed (%d):\n%s" % (
                " ".join(command), answer.returncode, answer.stdout[-3000:])))
            if answer.returncode != 0:
                return report(outcomes)
        settings = {"RIOCONSOLE_TESTS": cache(build, "RIOCONSOLE_TESTS"),
                    "RIOCONSOLE_WERROR": cache(build, "RIOCONSOLE_WERROR")}
        outcomes.append(("tests and -Werror off", settings != {"RIOCONSOLE_TESTS": "OFF",
                                                               "RIOCONSOLE_WERROR": "OFF"}
                         and repr(settings)))
        packages = os.path.join(folder, "packages")
        made = sorted(name for name in os.listdir(packages) if name.endswith((".deb", ".zip")))
        outcomes.append(("packages", made != sorted(args.packages) and
                         "expected %r, made %r" % (sorted(args.packages), made)))
        if made == sorted(args.packages):
            if args.machine:
                problems = check_zip(packages, made[0], args.version, args.machine)
            else:
                problems = check_debs(packages, made, args.version)
            outcomes.append(("what the packages hold", "; ".join(problems)))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
