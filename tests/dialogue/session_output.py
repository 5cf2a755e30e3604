"""Every way a session can end by its standard output closes the bus once,
in order: standard output closed early, its reader gone while watch has
nothing new to write, a full device, and watch's log failing after its
first lines. Standard output that nobody reads holds no end, whatever it is
(a pipe, a socket, another user's pipe, no /proc): a signal still ends the
program in order. Every status 4 of standard output comes with its line on
standard error. The ends by a signal alone are in session_end.py.

Under Wine, a SIGINT to the program's process reaches it as the console
control event of Ctrl-C, and the status is the low byte of 0xC000013A,
which is all that Wine passes on."""

import argparse
import os
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import (Program, add_arguments, interrupted_status, read_call_log,  # noqa: E402
                     report)
from texts import EXIT, INIT, read_call  # noqa: E402

LIMIT = 10.0  # seconds for the program to end


def output_closed(program, arguments, stdin):
    """Standard output closed before the program writes: status 4, one exitbus."""
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=log_path))
        reader, writer = os.pipe()
        os.close(reader)
        try:
            result = subprocess.run(command + arguments, input=stdin, stdout=writer,
                                    stderr=subprocess.DEVNULL, env=env, cwd=folder,
                                    timeout=LIMIT)
        finally:
            os.close(writer)
        log, _ = read_call_log(log_path)
    if result.returncode != 4 or log[:1] != [INIT] or log[-1:] != [EXIT] or log.count(EXIT) != 1:
        return "status %d, log %r" % (result.returncode, log)
    return None


def reader_goes_away(program):
    """watch with steady inputs writes nothing after its first line: a reader
    that has gone is still seen, within a second, as a closed output."""
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=log_path))
        process = subprocess.Popen(command + ["watch", "--interval", "10"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=env, cwd=folder)
        first = process.stdout.readline()
        process.stdout.close()  # as head -1 does
        closed = time.monotonic()
        try:
            status = process.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            return "still running %.0f s after its reader went" % LIMIT
        took = time.monotonic() - closed
        log, _ = read_call_log(log_path)
    problems = []
    if not first:
        problems.append("no first line")
    if took > 1.0:
        problems.append("ended %.1f s after its reader went" % took)
    if status != 4 or log.count(EXIT) != 1 or log[-1:] != [EXIT]:
        problems.append("status %d, log ends %r" % (status, log[-2:]))
    return "; ".join(problems)


def log_fails_later(program):
    """watch's log can no longer be written once it reaches the file size
    limit (a full disk as the log sees it): status 4, the reason on standard
    error, the lines up to the failing event, and one exitbus."""
    limit = 4096
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        events = os.path.join(folder, "events.csv")
        header = b"ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status\n"
        # Room for two more lines of about 72 bytes.
        with open(events, "wb") as file:
            file.write(header + b"#" * (limit - 150 - len(header)) + b"\n")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=log_path,
                                       RIOSIM_INPUTS="0,0;1,0;3,0;7,0;15,0"))

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write fails instead
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        result = subprocess.run(command + ["watch", "--interval", "0", "--count", "5", "--log",
                                           events], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                cwd=folder, timeout=LIMIT, preexec_fn=limit_file_size)
        log, _ = read_call_log(log_path)
        with open(events, "rb") as file:
            rows = file.read().split(b"#\n", 1)[-1]
    problems = []
    # The row that did not fit is taken back whole: the file ends with the last whole row.
    if not re.fullmatch(rb"(\d{4}-[^;\n]+;20;[a-z]+;0x[0-9A-F]{2};0x[0-9A-F]{2};[01]{8} [01]{8};[^;\n]*;"
                        rb"[^;\n]*;0\n)*", rows):
        problems.append("the log ends %r" % rows[-100:])
    if result.returncode != 4:
        problems.append("exit status %d" % result.returncode)
    if not re.fullmatch(rb"rioconsole: impossibile scrivere il log '[^\n]+events\.csv': .+\n",
                        result.stderr):
        problems.append("standard error %r" % result.stderr)
    if len(result.stdout.splitlines()) != 3:
        problems.append("standard output %r" % result.stdout)
    if log != [INIT] + [read_call(2, 0, (n, 0)) for n in (0, 1, 3)] + [EXIT]:
        problems.append("call log %r" % log)
    return "; ".join(problems)


# What the program runs under for an output that it cannot open again on a
# description of its own: a pipe of another user's (the reopen meets
# EACCES), and no /proc at all.
AS_ANOTHER_USER = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
WITHOUT_PROC = ["unshare", "--mount", "--propagation", "private", "--",
                "sh", "-c", 'mount -t tmpfs none /proc && exec "$@"', "sh"]
# (name, whether standard output is a socket, what the program runs under)
OUTPUTS = {
    "a pipe": (False, []),
    "a socket": (True, []),
    "another user's pipe": (False, AS_ANOTHER_USER),
    "a pipe, no /proc": (False, WITHOUT_PROC),
}


def another_users_copy(program, folder):
    """The program and the simulated library copied into folder, which any
    user may enter; returns the command and its environment."""
    bin_dir, lib_dir = os.path.join(folder, "bin"), os.path.join(folder, "lib")
    for made in (bin_dir, lib_dir):
        os.makedirs(made)
        os.chmod(made, 0o755)
    copy = os.path.join(bin_dir, os.path.basename(program.program))
    shutil.copy(program.program, copy)
    shutil.copy(program.libraries["sim"], os.path.join(lib_dir, program.library_name()))
    return program.emulator + [copy], {"LD_LIBRARY_PATH": lib_dir}


def output_never_read(program, number, expected, output="a pipe"):
    """watch --lines into an output that nobody reads, until its writes
    block: the signal still ends it in order, within 4 s, with one exitbus."""
    socket_output, wrapper = OUTPUTS[output]
    with tempfile.TemporaryDirectory() as folder:
        # Where another user writes the call log too.
        os.chmod(folder, 0o777)
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        if wrapper == AS_ANOTHER_USER:
            # The build may lie in a folder that only its owner can enter.
            command, extra = another_users_copy(program, folder)
        # Far more lines than a pipe or a socket holds.
        env = program.environment(dict(extra, RIOSIM_LOG=program.host_path(log_path),
                                       RIOSIM_INPUTS=";".join(["0,0", "1,0"] * 3000)))
        if wrapper == WITHOUT_PROC:
            # The loader finds the program's own folder through /proc.
            env["LD_LIBRARY_PATH"] = os.path.dirname(program.libraries["sim"])
        if socket_output:
            ends = socket.socketpair()
            reader, writer = (end.detach() for end in ends)
        else:
            reader, writer = os.pipe()
        process = subprocess.Popen(wrapper + command + ["watch", "--lines", "--interval", "0"],
                                   stdin=subprocess.DEVNULL, stdout=writer,
                                   stderr=subprocess.DEVNULL, env=env, cwd=folder)
        os.close(writer)
        try:
            # Blocked once the log, begun, stops growing: a slow start is no block.
            deadline = time.monotonic() + LIMIT
            size = -1
            while time.monotonic() < deadline:
                time.sleep(0.5)
                now = os.path.getsize(log_path) if os.path.exists(log_path) else 0
                if now == size and now > 0:
                    break
                size = now
            sent = time.monotonic()
            process.send_signal(number)
            try:
                status = process.wait(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                return "still running %.0f s after the signal" % LIMIT
            took = time.monotonic() - sent
        finally:
            os.close(reader)
        log, _ = read_call_log(log_path)
    problems = []
    if size <= 0:
        problems.append("no library calls")
    if took > 4.0:
        problems.append("ended %.1f s after the signal" % took)
    if status != interrupted_status(program, expected):
        problems.append("exit status %d" % status)
    if log.count(EXIT) != 1 or log[-1:] != [EXIT]:
        problems.append("call log ends %r" % log[-2:])
    return "; ".join(problems)


OUTPUT_FAILED = rb"rioconsole: impossibile scrivere sullo standard output: %s\r?\n"


def answer_into_closed_pipe(program, arguments, status, closed="stdout"):
    """An answer that needs no bus, into a pipe whose reader has gone: the
    status says so, with its line, instead of the program ending by SIGPIPE."""
    with tempfile.TemporaryDirectory() as folder:
        command, extra = program.prepare(folder, "sim")
        reader, writer = os.pipe()
        os.close(reader)
        streams = {closed: writer}
        if closed == "stdout":
            streams["stderr"] = subprocess.PIPE
        else:
            streams["stdout"] = subprocess.DEVNULL
        try:
            result = subprocess.run(command + arguments, stdin=subprocess.DEVNULL,
                                    env=program.environment(extra), cwd=folder, timeout=LIMIT,
                                    **streams)
        finally:
            os.close(writer)
    problems = []
    if result.returncode != status:
        problems.append("exit status %d, expected %d" % (result.returncode, status))
    if closed == "stdout" and not re.fullmatch(OUTPUT_FAILED % rb".+",
                                               program.own_errors(result.stderr)):
        problems.append("standard error %r" % result.stderr)
    return "; ".join(problems)


def output_full(program, arguments):
    """Standard output on a full device: status 4, one line that says why,
    and the bus closed once."""
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=log_path))
        with open("/dev/full", "wb") as full:
            result = subprocess.run(command + arguments, stdin=subprocess.DEVNULL, stdout=full,
                                    stderr=subprocess.PIPE, env=env, cwd=folder, timeout=LIMIT)
        log, _ = read_call_log(log_path)
    problems = []
    if result.returncode != 4:
        problems.append("exit status %d" % result.returncode)
    if not re.fullmatch(OUTPUT_FAILED % rb"No space left on device", result.stderr):
        problems.append("standard error %r" % result.stderr)
    if log[:1] != [INIT] or log.count(EXIT) != 1 or log[-1:] != [EXIT]:
        problems.append("call log %r" % log)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = [("menu with standard output closed",
                 output_closed(program, [], b"2\n0\n" * 100 + b"3\n")),
                ("watch with standard output closed",
                 output_closed(program, ["watch", "--interval", "0", "--count", "1000"], b"")),
                ("watch --lines into a pipe never read, then SIGINT",
                 output_never_read(program, signal.SIGINT, 130))]
    for arguments in (["--help"], ["--version"], ["watch", "--help"]):
        outcomes.append(("%s into a closed pipe: status 4 and why" % " ".join(arguments),
                         answer_into_closed_pipe(program, arguments, 4)))
    outcomes.append(("a bad command line with standard error closed: status 2",
                     answer_into_closed_pipe(program, ["reed"], 2, "stderr")))
    if not program.windows:
        # A Windows pipe whose reader has gone is only seen at the next write.
        outcomes.append(("watch sees its reader go while the inputs are steady",
                         reader_goes_away(program)))
        # The file size limit is a POSIX one; under Wine it would reach the Wine server.
        outcomes.append(("watch with its log failing", log_fails_later(program)))
        outcomes.append(("watch --lines into a pipe never read, then SIGTERM",
                         output_never_read(program, signal.SIGTERM, 143)))
        for output in ("a socket", "another user's pipe", "a pipe, no /proc"):
            for number, expected in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
                outcomes.append(("watch --lines into %s never read, then %s" % (
                    output, signal.Signals(number).name),
                    output_never_read(program, number, expected, output)))
        for arguments in (["read"], ["watch", "--lines", "--count", "3"]):
            outcomes.append(("%s into a full device: status 4 and why" % " ".join(arguments),
                             output_full(program, arguments)))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
