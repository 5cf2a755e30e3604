"""An interruption that comes before the bus is open, while a command still
opens or reads its I/O list from a share that no longer answers (a
preloaded library holds the file): the program ends at once with the
interruption's status, says nothing of the communication software (no
non-resident line, no initbus status) and makes no library call at all.
And an I/O list that is no regular file (a FIFO that no one writes, a
terminal, a device) is refused before it is read: status 2 with the
reason, at once, no library call. Linux only: the preloaded library and a
FIFO are no Windows files."""

import argparse
import os
import pty
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, read_call_log, report  # noqa: E402

LIMIT = 10.0  # seconds for the program to reach the list, or to end
HOLD_MS = 8000  # how long the share holds the list
AT_ONCE = 1.5  # seconds within which the interruption ends the program
LIST = b"ingresso;sigla;descrizione\n0;FC101;Finecorsa\n"

# (name, the command's arguments before the list's name, where the list is held)
CASES = [
    ("watch, in the list's open", ["watch", "--iolist"], "open"),
    ("watch, in the list's read", ["watch", "--iolist"], "read"),
    ("check, in the list's open", ["check", "--iolist"], "open"),
    ("check, in the list's read", ["check", "--iolist"], "read"),
]


def wait_for(path, process):
    """Whether path appears while the program runs, within LIMIT."""
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline and process.poll() is None:
        if os.path.exists(path):
            return True
        time.sleep(0.01)
    return False


def spoke_of_the_bus(program, out, err):
    err = program.own_errors(err)
    return b"non-resident" in out + err or b"initbus" in err


def run_case(program, preload, case):
    name, arguments, where = case
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "elenco.csv"), "wb") as file:
            file.write(LIST)
        sign = os.path.join(folder, "held")
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=log_path, LD_PRELOAD=preload,
                                       RIOTEST_HOLD_NAME="elenco.csv", RIOTEST_HOLD_IN=where,
                                       RIOTEST_HOLD_MS=str(HOLD_MS), RIOTEST_HOLD_SIGN=sign))
        process = subprocess.Popen(command + arguments + ["elenco.csv"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                   cwd=folder)
        if not wait_for(sign, process):
            process.kill()
            process.communicate()
            return "the program never reached the list"
        time.sleep(0.2)
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        try:
            out, err = process.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return "still running %.0f s after the signal" % LIMIT
        took = time.monotonic() - sent
        log, _ = read_call_log(log_path)
    problems = []
    if took > AT_ONCE:
        problems.append("ended %.1f s after the signal" % took)
    if process.returncode != -signal.SIGINT:
        problems.append("exit status %d, expected %d" % (process.returncode, -signal.SIGINT))
    if spoke_of_the_bus(program, out, err):
        problems.append("spoke of the communication software: %r" % (out + err)[-300:])
    if log:
        problems.append("library calls %r" % log)
    return "; ".join(problems)


def not_a_file(program, kind, command_name):
    """The list named by a FIFO that no one writes, a terminal or a device."""
    with tempfile.TemporaryDirectory() as folder:
        terminal = None
        if kind == "FIFO":
            path = os.path.join(folder, "elenco.csv")
            os.mkfifo(path)
        elif kind == "terminale":
            terminal, follower = pty.openpty()
            path = os.ttyname(follower)
            os.close(follower)
        else:
            path = "/dev/zero"
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=log_path))
        try:
            result = subprocess.run(command + [command_name, "--iolist", path],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, env=env, cwd=folder, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            return "still running after %.0f s" % LIMIT
        finally:
            if terminal is not None:
                os.close(terminal)
        log, _ = read_call_log(log_path)
    problems = []
    if result.returncode != 2:
        problems.append("exit status %d" % result.returncode)
    expected = ("rioconsole: impossibile leggere l'elenco I/O '%s': e' %s, non un file ordinario\n"
                % (path, {"FIFO": "una FIFO", "terminale": "un terminale",
                          "dispositivo": "un dispositivo"}[kind])).encode()
    if result.stderr != expected:
        problems.append("standard error %r" % result.stderr)
    if log:
        problems.append("library calls %r" % log)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    parser.add_argument("--slow-open", help="the preloaded library that holds a file (Linux)")
    args = parser.parse_args()
    program = Program(args)
    if program.windows:
        print("the preloaded library and FIFOs are POSIX only: nothing to check under Wine")
        return 0
    outcomes = [(case[0], run_case(program, args.slow_open, case)) for case in CASES]
    for kind in ("FIFO", "terminale", "dispositivo"):
        for command_name in ("watch", "check"):
            outcomes.append(("%s --iolist on a %s" % (command_name, kind),
                             not_a_file(program, kind, command_name)))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
