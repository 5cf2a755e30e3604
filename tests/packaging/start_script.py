"""Runs scripts/start.sh in a copy of the sources, on a machine with only
g++, cmake and make (toolbox.py): it builds the program preset, and
standard output is the program's alone: the build's output goes to
build/start.log, and to standard error only when the build fails, which
start.sh then ends with a status other than 0, running no program; and the
program runs in the caller's folder. Unless RIOSIM_INPUTS or
RIOSIM_INPUTS_FILE is set, the simulated inputs start all off, in the file
that scripts/field.sh presses, and one line on standard error says where
and how to press them; a file that a running press program holds is left
as it is. scripts/field.sh builds the same way and presses that file."""

import argparse
import fcntl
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
AT_REST = b"byte 0 = 0 0x00 00000000\nbyte 1 = 0 0x00 00000000\n"
INPUT_3 = b"byte 0 = 8 0x08 00001000\nbyte 1 = 0 0x00 00000000\n"


def where_line(inputs):
    return ("scripts/start.sh: the simulated inputs are all off, in %s; press them from another"
            " terminal with: bash scripts/field.sh\n" % inputs).encode()


def start(source, env, *arguments, cwd=None):
    script = os.path.join(source, "scripts", "start.sh")
    return subprocess.run([shutil.which("bash"), script] + list(arguments),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=900, cwd=cwd)


def press(source, env, keys):
    script = os.path.join(source, "scripts", "field.sh")
    return subprocess.run([shutil.which("bash"), script], input=keys, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=900)


def outcome(result, stdout, stderr):
    if (result.returncode, result.stdout, result.stderr) == (0, stdout, stderr):
        return None
    return "status %d, standard output %r, standard error %r" % (
        result.returncode, result.stdout, result.stderr[-2000:])


def rest_state(folder, source, env):
    """The inputs start all off where the press program presses them; set
    inputs are the user's; a held file is left to its press program."""
    inputs = os.path.join(env["TMPDIR"], "rioconsole-sim-%d" % os.getuid(), "inputs")
    cases = []
    with open(inputs, "w", encoding="ascii") as stream:
        stream.write("0x5A,0xC3\n")
    cases.append(("a file left over is put at rest", start(source, env, "read"), AT_REST,
                  where_line(inputs)))
    cases.append(("RIOSIM_INPUTS is the user's",
                  start(source, dict(env, RIOSIM_INPUTS="0x5A,0xC3"), "read"), BOTH_BYTES, b""))
    pressed = press(source, env, b"3")
    cases.append(("field.sh presses input 3 and lets it go", pressed,
                  b"0x00,0x00\n0x08,0x00\n0x00,0x00\n", b""))
    with open(inputs + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        with open(inputs, "w", encoding="ascii") as stream:
            stream.write("0x08,0x00\n")
        cases.append(("a press program's file is left as it is", start(source, env, "read"),
                      INPUT_3, where_line(inputs)))
    problems = ["%s: %s" % (name, outcome(result, stdout, stderr))
                for name, result, stdout, stderr in cases if outcome(result, stdout, stderr)]
    return "; ".join(problems) or None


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
    if result.returncode != 0 or b";0x01;0x02;" not in logged or result.stderr or \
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
        inputs = os.path.join(env["TMPDIR"], "rioconsole-sim-%d" % os.getuid(), "inputs")
        outcomes.append(("next run: the program's output alone, the inputs all off, one line"
                         " on standard error", outcome(again, AT_REST, where_line(inputs))))

        outcomes.append(("the rest state and the press program", rest_state(folder, source, env)))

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
