"""Runs the dialogue table against a built rioconsole and reports every difference."""

import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cases import CASES  # noqa: E402
from program import Program, add_arguments, read_call_log, report  # noqa: E402


def first_difference(actual, expected):
    for index, (a, b) in enumerate(zip(actual, expected)):
        if a != b:
            return index
    return min(len(actual), len(expected))


def check(program, case):
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        settings = dict(case.env, RIOSIM_LOG=program.host_path(log_path))
        result = program.run(folder, case.stdin, settings, case.library)
        log, threads = read_call_log(log_path)
    problems = []
    expected = program.expected_output(case.out)
    if result.stdout != expected:
        at = first_difference(result.stdout, expected)
        problems.append("output differs at byte %d:\n    got      %r\n    expected %r"
                        % (at, result.stdout[max(0, at - 40):at + 40],
                           expected[max(0, at - 40):at + 40]))
    if log != case.log:
        problems.append("call log:\n    got      %r\n    expected %r" % (log, case.log))
    if len(threads) > 1:
        problems.append("library calls from %d threads" % len(threads))
    if result.returncode != case.status:
        problems.append("exit status %d, expected %d" % (result.returncode, case.status))
    if case.err is None and result.stderr:
        problems.append("standard error: %r" % result.stderr[:400])
    if case.err is not None and not re.match(case.err, result.stderr, re.DOTALL):
        problems.append("standard error %r does not match %r" % (result.stderr[:400], case.err))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    parser.add_argument("--only", help="run only the cases whose name contains this")
    program = Program(parser.parse_args())
    only = parser.parse_args().only
    outcomes = []
    for case in CASES:
        if only and only not in case.name:
            continue
        outcomes.append((case.name, "\n  ".join(check(program, case))))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
