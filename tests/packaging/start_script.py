"""Runs scripts/start.sh in a copy of the sources, on a machine with only
g++, cmake and make (toolbox.py): it builds the program preset, and
standard output is the program's alone: the build's output goes to
build/start.log, and to standard error only when the build fails, which
start.sh then ends with a status other than 0, running no program; and the
program runs in the caller's folder."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dialogue"))

import toolbox  # noqa: E402
from program import report  # noqa: E402

BOTH_BYTES = b"byte 0 = 90 0x5A 01011010\nbyte 1 = -61 0xC3 11000011\n"


def start(source, env, *arguments, cwd=None):
    script = os.path.join(source, "scripts", "start.sh")
    return subprocess.run([shutil.which("bash"), script] + list(arguments),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=900, cwd=cwd)


def from_elsewhere(folder, source, env):
    """Run from another folder, relative paths are the caller's: the log and
    the simulated module's inputs file."""
    elsewhere = os.path.join(folder, "elsewhere")
    os.makedirs(elsewhere)
    with open(os.path.join(elsewhere, "in"), "w", encoding="ascii") as stream:
        stream.write("0x01,0x02\n")
    result = start(source, dict(env, RIOSIM_INPUTS_FILE="in"), "watch", "--count", "1", "--log",
                   "here.csv", cwd=elsewhere)
    log = os.path.join(elsewhere, "here.csv")
    logged = b""
    if os.path.exists(log):
        with open(log, "rb") as stream:
            logged = stream.read()
    if result.returncode != 0 or b";0x01;0x02;" not in logged or \
            os.path.exists(os.path.join(source, "here.csv")):
        return "status %d, standard error %r, log %r" % (result.returncode,
                                                          result.stderr[-2000:], logged)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    outcomes = []
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source")
        shutil.copytree(args.source, source, symlinks=True,
                        ignore=shutil.ignore_patterns("build", ".git"))
        env, missing = toolbox.make(os.path.join(folder, "machine"), ["g++"] + toolbox.BINUTILS)
        if missing:
            return report([("tools", "not on this machine: %r" % missing)])
        log = os.path.join(source, "build", "start.log")

        first = start(source, env, "--version")
        built = False
        if os.path.exists(log):
            with open(log, "rb") as stream:
                built = b"Built target rioconsole" in stream.read()
        good = (first.returncode, first.stdout) == (0, b"rioconsole %s\n" % args.version.encode())
        outcomes.append(("first run builds, then only the program writes on standard output",
                         None if good and built else
                         "status %d, standard output %r, standard error %r, build/start.log %s"
                         % (first.returncode, first.stdout, first.stderr[-2000:],
                            "has the build" if built else "lacks the build")))

        again = start(source, env, "read")
        good = (again.returncode, again.stdout, again.stderr) == (0, BOTH_BYTES, b"")
        outcomes.append(("next run: the program's output alone, nothing on standard error",
                         None if good else "status %d, standard output %r, standard error %r"
                         % (again.returncode, again.stdout, again.stderr[-2000:])))

        outcomes.append(("from another folder, relative paths are the caller's",
                         from_elsewhere(folder, source, env)))

        with open(os.path.join(source, "app", "main.cpp"), "a") as stream:
            stream.write("\n#error broken on purpose by the start script test\n")
        broken = start(source, env, "read")
        good = (broken.returncode != 0 and broken.stdout == b""
                and b"broken on purpose" in broken.stderr)
        outcomes.append(("a failed build: its output on standard error, no program run",
                         None if good else "status %d, standard output %r, standard error %r"
                         % (broken.returncode, broken.stdout, broken.stderr[-2000:])))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
