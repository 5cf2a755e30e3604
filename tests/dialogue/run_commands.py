"""Runs the command table against a built rioconsole, then checks that watch
sleeps between reads and keeps to its schedule."""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from commands_cases import COMMANDS  # noqa: E402
from program import Program, add_arguments, read_call_log, report  # noqa: E402


def unix_lines(data):
    return data.decode("latin-1").replace("\r\n", "\n")


def check(program, case):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "inputs"), "w", encoding="ascii") as inputs:
            inputs.write("0x01,254\n")
        events_path = os.path.join(folder, "events.csv")
        if case.events_before is not None:
            with open(events_path, "wb") as file:
                file.write(case.events_before.encode("ascii"))
        log_path = os.path.join(folder, "calls.log")
        host_folder = program.host_path(folder).replace("\\", "/")
        settings = {key: value.replace("{folder}", host_folder)
                    for key, value in case.env.items()}
        settings["RIOSIM_LOG"] = program.host_path(log_path)
        command, extra = program.prepare(folder, case.library)
        arguments = [argument.replace("{folder}", host_folder) for argument in case.args]
        result = program.run_command(command + arguments, dict(settings, **extra), folder)
        log, threads = read_call_log(log_path)
        events = None
        if os.path.exists(events_path):
            with open(events_path, "rb") as file:
                events = file.read().decode("latin-1")
    problems = []
    for stream, pattern in (("output", case.out), ("error", case.err)):
        text = unix_lines(result.stdout if stream == "output" else result.stderr)
        if not re.fullmatch(pattern, text):
            problems.append("standard %s %r does not match %r" % (stream, text[:600], pattern))
    if log != case.log:
        problems.append("call log:\n    got      %r\n    expected %r" % (log, case.log))
    if len(threads) > 1:
        problems.append("library calls from %d threads" % len(threads))
    if result.returncode != case.status:
        problems.append("exit status %d, expected %d" % (result.returncode, case.status))
    if case.events is not None and (events is None or not re.fullmatch(case.events, events)):
        problems.append("event log %r does not match %r" % (events, case.events))
    return "\n  ".join(problems)


def timed_watch(program, reads, settings):
    """Wall time, CPU time and exit status of watch at the default interval."""
    with tempfile.TemporaryDirectory() as folder:
        command, extra = program.prepare(folder, "sim")
        started = time.monotonic()
        process = subprocess.Popen(command + ["watch", "--count", str(reads)],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   env=program.environment(dict(settings, **extra)))
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    return time.monotonic() - started, usage.ru_utime + usage.ru_stime, process.returncode


def watch_sleeps(program):
    """Thirty reads at the default 100 ms take about 2.9 s and next to no CPU
    beyond that of one read (the start, which a sanitized build makes long);
    reads that take 60 ms each keep to the same schedule instead of adding up."""
    if program.windows:
        return None  # the CPU time of a program under Wine includes Wine's own
    _, startcpu, status = timed_watch(program, 1, {})
    elapsed, cpu, status = timed_watch(program, 30, {}) if status == 0 else (0, 0, status)
    if status != 0:
        return "exit status %d" % status
    if not 2.85 <= elapsed <= 4.5:
        return "30 reads at 100 ms took %.2f s" % elapsed
    if cpu - startcpu > 0.25:
        return "%.3f s of CPU over %.2f s, %.3f s of it for one read: the wait does not sleep" % (
            cpu, elapsed, startcpu)
    # A busy machine can delay a run; a schedule that drifts is late every time.
    for _ in range(3):
        elapsed, _, status = timed_watch(program, 20, {"RIOSIM_DELAY_MS": "60"})
        if status != 0 or elapsed <= 2.7:
            break
    if status != 0 or not 1.9 <= elapsed <= 2.7:
        return "20 reads of 60 ms at 100 ms took %.2f s (status %d): the schedule drifts" % (
            elapsed, status)
    return None


def help_words(program):
    """On Windows /? and -? ask for help as --help does, the program's and a
    command's; elsewhere they are words like any other."""
    with tempfile.TemporaryDirectory() as folder:
        command, extra = program.prepare(folder, "sim")
        for words, help_words in ((["/?"], ["--help"]), (["-?"], ["--help"]),
                                  (["watch", "/?"], ["watch", "--help"])):
            given = program.run_command(command + words, extra, folder)
            wanted = program.run_command(command + help_words, extra, folder)
            if program.windows:
                if (given.returncode, given.stdout) != (0, wanted.stdout):
                    return "%s: status %d, %r" % (" ".join(words), given.returncode,
                                                  given.stdout[:200])
            elif given.returncode != 2 or given.stdout:
                return "%s: status %d, %r" % (" ".join(words), given.returncode, given.stdout[:200])
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    parser.add_argument("--only", help="run only the cases whose name contains this")
    args = parser.parse_args()
    program = Program(args)
    outcomes = [(case.name, check(program, case)) for case in COMMANDS
                if not args.only or args.only in case.name]
    if not args.only:
        outcomes.append(("watch sleeps between reads", watch_sleeps(program)))
        outcomes.append(("/? and -? on Windows", help_words(program)))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
