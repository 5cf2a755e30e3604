"""The program catches the signals that end a session and its timer's own
real-time signal, and leaves SIGALRM as it found it: a library that keeps
time with alarm() has it to itself. Linux: read from /proc/PID/status."""

import argparse
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, report  # noqa: E402


def caught(pid):
    with open("/proc/%d/status" % pid, encoding="ascii") as file:
        for line in file:
            if line.startswith("SigCgt:"):
                return int(line.split()[1], 16)
    return 0


def alarm_left_alone(program):
    with tempfile.TemporaryDirectory() as folder:
        command, extra = program.prepare(folder, "sim")
        process = subprocess.Popen(command + ["watch", "--lines"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   env=program.environment(extra), cwd=folder)
        first = process.stdout.readline()
        mask = caught(process.pid)
        process.send_signal(signal.SIGINT)
        process.communicate(timeout=10)
    problems = []
    if not first:
        problems.append("watch wrote nothing")
    if mask & (1 << (signal.SIGALRM - 1)):
        problems.append("SIGALRM is caught")
    if not mask & (1 << (signal.SIGINT - 1)):
        problems.append("SIGINT is not caught")
    if not mask & (1 << (signal.SIGRTMIN - 1)):
        problems.append("the timer's real-time signal is not caught")
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    if program.windows:
        print("POSIX signals only: nothing to check under Wine")
        return 0
    return report([("SIGALRM left to the library", alarm_left_alone(program))])


if __name__ == "__main__":
    sys.exit(main())
