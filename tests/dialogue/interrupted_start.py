"""An interruption that comes before the bus is open, while a command still
reads its I/O list from a FIFO: the program ends with the interruption's
status, says nothing of the communication software (no non-resident line,
no initbus status) and makes no library call at all. Linux only: a FIFO
is no Windows file, and what Wine makes of one is Wine's."""

import argparse
import errno
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, read_call_log, report  # noqa: E402

LIMIT = 10.0  # seconds for the program to open the FIFO, or to end
LIST = b"ingresso;sigla;descrizione\n0;FC101;Finecorsa\n"
WINDOWS_CTRL_C = 0xC000013A & 0xFF

# (name, the command's arguments before the list's name)
CASES = [
    ("watch", ["watch", "--iolist"]),
    ("check", ["check", "--iolist"]),
]


def open_writer(path, process):
    """The FIFO's write end, once the program has opened the other; None when it never does."""
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline and process.poll() is None:
        try:
            return os.open(path, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as error:
            if error.errno != errno.ENXIO:
                raise
        time.sleep(0.01)
    return None


def run_case(program, case):
    name, arguments = case
    with tempfile.TemporaryDirectory() as folder:
        fifo = os.path.join(folder, "elenco.csv")
        os.mkfifo(fifo)
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=program.host_path(log_path)))
        process = subprocess.Popen(command + arguments + ["elenco.csv"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                   cwd=folder)
        writer = open_writer(fifo, process)
        if writer is None:
            process.kill()
            process.communicate()
            return "the program never opened the list"
        try:
            os.write(writer, LIST[:10])  # the list half read
            time.sleep(0.3)
            process.send_signal(signal.SIGINT)
            time.sleep(0.3)
            os.write(writer, LIST[10:])
        finally:
            os.close(writer)
        try:
            out, err = process.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return "still running %.0f s after the signal" % LIMIT
        log, _ = read_call_log(log_path)
    problems = []
    expected = WINDOWS_CTRL_C if program.windows else -signal.SIGINT
    if process.returncode != expected:
        problems.append("exit status %d, expected %d" % (process.returncode, expected))
    err = program.own_errors(err)
    if b"non-resident" in out + err or b"initbus" in err:
        problems.append("spoke of the communication software: %r" % (out + err)[-300:])
    if log:
        problems.append("library calls %r" % log)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    if program.windows:
        print("FIFOs are POSIX only: nothing to check under Wine")
        return 0
    return report([(case[0], run_case(program, case)) for case in CASES])


if __name__ == "__main__":
    sys.exit(main())
