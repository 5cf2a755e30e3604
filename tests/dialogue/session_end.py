"""Every way a session can end from outside closes the bus in order: a
signal at a prompt, at the pause or during a library call, two signals in a
row, a signal sent the moment a prompt arrives, and standard output closed
early, and watch's log failing after its first lines. Each case checks the
call log (one exitbus, nothing after it, every call from one thread), the
exit status, and that no prompt follows the signal. A library call that
does not return is given up 3 s after the signal, or at a second one,
without exitbus; exitbus after a read that returns late has 3 s of its own.
Standard output that nobody reads holds no end, whatever it is (a pipe, a
socket, another user's pipe, no /proc); signals inherited as
ignored stay ignored; every status 4 of standard output comes with its
line on standard error.

On Linux the program ends by the signal itself, as a shell expects of an
interrupted program. Under Wine, a SIGINT to the program's process reaches
it as the console control event of Ctrl-C: the Windows cases are those of
SIGINT, and the status is the low byte of 0xC000013A, which is all that Wine
passes on."""

import argparse
import os
import re
import resource
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, read_call_log, report  # noqa: E402
from texts import (ADDRESS_PROMPT, CHOICE_PROMPT, DOUBLE_HEADING, EXIT, INIT,  # noqa: E402
                   PAUSE, read_call)

LIMIT = 10.0  # seconds for a prompt to arrive, or for the program to end
READ = read_call(2, 0, (0x5A, 0xC3))
STALLED = {"RIOSIM_DELAY_MS": "60000"}  # a library call that does not return
GIVEN_UP = b"rioconsole: readpackibyte non ha risposto: il bus non e' stato chiuso"
GRACE = 3.0  # seconds that a call is given after the interruption
MARGIN = 2.5  # for the program's start and end, under Wine and load above all

# (name, arguments, settings, [(text to wait for, answer or None)], signals
#  sent once the last text has arrived, seconds to wait before sending,
#  call log, exit status)
CASES = [
    ("SIGINT at the menu prompt", [], {}, [(CHOICE_PROMPT, None)], [signal.SIGINT], 0,
     [INIT, EXIT], 130),
    ("SIGINT at an entry's prompt", [], {}, [(CHOICE_PROMPT, b"1\n"), (ADDRESS_PROMPT, None)],
     [signal.SIGINT], 0, [INIT, EXIT], 130),
    ("SIGINT at the pause", [], {}, [(CHOICE_PROMPT, b"2\n"), (PAUSE, None)], [signal.SIGINT], 0,
     [INIT, READ, EXIT], 130),
    ("SIGTERM at the menu prompt", [], {}, [(CHOICE_PROMPT, None)], [signal.SIGTERM], 0,
     [INIT, EXIT], 143),
    ("SIGHUP at the menu prompt", [], {}, [(CHOICE_PROMPT, None)], [signal.SIGHUP], 0,
     [INIT, EXIT], 129),
    ("SIGINT during a slow read lets it finish", [], {"RIOSIM_DELAY_MS": "1500"},
     [(CHOICE_PROMPT, b"2\n"), (DOUBLE_HEADING, None)], [signal.SIGINT], 0.3,
     [INIT, READ, EXIT], 130),
    ("two SIGINTs at a prompt close the bus once", [], {}, [(CHOICE_PROMPT, None)],
     [signal.SIGINT, signal.SIGINT], 0, [INIT, EXIT], 130),
    ("SIGINT during a command's slow read", ["read"], {"RIOSIM_DELAY_MS": "1000"}, [],
     [signal.SIGINT], 0.5, [INIT, READ, EXIT], 130),
    ("SIGINT ends watch", ["watch"], {}, [(b"01011010 11000011\n", None)], [signal.SIGINT], 0.25,
     None, 130),
]
# (name, arguments, steps as above, signals, seconds from the first signal to
#  the end: at least, at most)
STALLED_CASES = [
    ("a command's read that does not return is given up after the grace", ["read"], [],
     [signal.SIGINT], GRACE - 0.2, GRACE + MARGIN),
    ("a second SIGINT gives up the menu's read at once", [],
     [(CHOICE_PROMPT, b"2\n"), (DOUBLE_HEADING, None)], [signal.SIGINT, signal.SIGINT], 0,
     MARGIN),
]
REPEATS = 40  # the signal sent the moment the prompt arrives
WINDOWS_REPEATS = 10  # Wine starts slowly
WINDOWS_CTRL_C = 0xC000013A & 0xFF


class Run:
    def __init__(self, program, folder, arguments, settings):
        self.log_path = os.path.join(folder, "calls.log")
        self.error_path = os.path.join(folder, "error")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(settings, RIOSIM_LOG=self.log_path, **extra))
        with open(self.error_path, "wb") as error:
            self.process = subprocess.Popen(command + arguments, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=error, env=env,
                                            cwd=folder)
        self.received = b""
        self.program = program

    def wait_for(self, text):
        text = self.program.expected_output(text)
        deadline = time.monotonic() + LIMIT
        while not self.received.endswith(text):
            left = deadline - time.monotonic()
            ready = select.select([self.process.stdout], [], [], max(left, 0))[0]
            if not ready:
                return False
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                return False
            self.received += chunk
        return True

    def finish(self):
        """The rest of the output and the exit status; None when it does not end in time.
        Standard input stays open until the program has ended: its end must not be
        what ends the session."""
        rest = b""
        deadline = time.monotonic() + LIMIT
        while True:
            left = deadline - time.monotonic()
            ready = select.select([self.process.stdout], [], [], max(left, 0))[0]
            if not ready:
                self.process.kill()
                self.process.communicate()
                return None, None
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                break
            rest += chunk
        try:
            status = self.process.wait(timeout=max(deadline - time.monotonic(), 1))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            return None, None
        self.process.stdin.close()
        self.process.stdout.close()
        return rest, status

    def log(self):
        calls, self.threads = read_call_log(self.log_path)
        return calls

    def error(self):
        with open(self.error_path, "rb") as file:
            return file.read()

    def start(self, steps):
        """Answers each step's text; a problem, or None once the last text has come.
        Without steps (a command that prompts for nothing), once initbus has
        returned: a slow start must not let the signal come before the bus."""
        if not steps and not calls_started(self.log_path):
            self.process.kill()
            self.finish()
            return "initbus never called"
        for text, answer in steps:
            if not self.wait_for(text):
                self.process.kill()
                self.finish()
                return "never saw %r; got %r" % (text, self.received[-200:])
            if answer is not None:
                self.process.stdin.write(self.program.expected_output(answer))
                self.process.stdin.flush()
        return None


def interrupted_status(program, status):
    """What the parent sees of a program ended by the signal status - 128."""
    return WINDOWS_CTRL_C if program.windows else -(status - 128)


def check_log(log, expected):
    if expected is not None:
        return None if log == expected else "call log %r, expected %r" % (log, expected)
    # watch: reads, then one exitbus, last
    if log[:1] != [INIT] or log[-1:] != [EXIT] or log.count(EXIT) != 1 or \
            any(line != READ for line in log[1:-1]):
        return "call log %r" % log
    return None


def run_case(program, case):
    name, arguments, settings, steps, signals, pause, expected_log, expected_status = case
    expected_status = interrupted_status(program, expected_status)
    with tempfile.TemporaryDirectory() as folder:
        run = Run(program, folder, arguments, settings)
        problem = run.start(steps)
        if problem:
            return problem
        time.sleep(pause)
        for number in signals:
            run.process.send_signal(number)
        rest, status = run.finish()
        if status is None:
            return "still running %.0f s after the signal" % LIMIT
        problems = []
        prompts = [program.expected_output(p) for p in (CHOICE_PROMPT, PAUSE, ADDRESS_PROMPT)]
        if any(prompt in rest for prompt in prompts):
            problems.append("a prompt after the signal: %r" % rest[-200:])
        if status != expected_status:
            problems.append("exit status %d, expected %d" % (status, expected_status))
        problem = check_log(run.log(), expected_log)
        if problem:
            problems.append(problem)
        if len(run.threads) != 1:
            problems.append("library calls from %d threads" % len(run.threads))
        return "; ".join(problems)


def run_stalled(program, case):
    """The call in progress never returns: the program ends without exitbus,
    in time, saying which call it gave up."""
    name, arguments, steps, signals, earliest, latest = case
    with tempfile.TemporaryDirectory() as folder:
        run = Run(program, folder, arguments, STALLED)
        problem = run.start(steps)
        if problem:
            return problem
        time.sleep(0.5)  # the call is under way
        sent = time.monotonic()
        for number in signals:
            run.process.send_signal(number)
            time.sleep(0.1)
        _, status = run.finish()
        took = time.monotonic() - sent
        if status is None:
            return "still running %.0f s after the signal" % LIMIT
        problems = []
        if not earliest <= took <= latest:
            problems.append("ended %.1f s after the signal, expected %.1f to %.1f"
                            % (took, earliest, latest))
        if status != interrupted_status(program, 130):
            problems.append("exit status %d" % status)
        if run.log() != [INIT]:
            problems.append("call log %r, expected initbus alone" % run.log())
        if GIVEN_UP not in run.error():
            problems.append("standard error %r" % run.error()[-300:])
        return "; ".join(problems)


def signal_as_prompt_arrives(program):
    """No moment between the prompt and the read leaves the program waiting."""
    for attempt in range(WINDOWS_REPEATS if program.windows else REPEATS):
        with tempfile.TemporaryDirectory() as folder:
            run = Run(program, folder, [], {})
            if not run.wait_for(CHOICE_PROMPT):
                run.process.kill()
                run.finish()
                return "attempt %d: no prompt" % attempt
            run.process.send_signal(signal.SIGINT)
            _, status = run.finish()
            if status != interrupted_status(program, 130) or run.log() != [INIT, EXIT]:
                return "attempt %d: status %r, log %r" % (attempt, status, run.log())
    return None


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


def shell_loop_stops(program):
    """A shell that runs watch and then something else stops at Ctrl-C, as it
    does for any program that Ctrl-C ends."""
    command, _ = program.prepare(None, "sim")
    script = "%s watch; echo after" % " ".join("'%s'" % part for part in command)
    process = subprocess.Popen(["bash", "-c", script], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=program.environment({}), start_new_session=True)
    first = process.stdout.readline()
    os.killpg(process.pid, signal.SIGINT)  # Ctrl-C at a terminal signals the whole group
    try:
        rest, _ = process.communicate(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        return "still running %.0f s after SIGINT" % LIMIT
    problems = []
    if not first:
        problems.append("watch wrote nothing")
    if b"after" in rest:
        problems.append("the shell went on after SIGINT")
    if process.returncode != -signal.SIGINT:
        problems.append("the shell's status %d" % process.returncode)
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


def calls_started(path):
    """Waits for the first library call in the log; False when it does not come."""
    deadline = time.monotonic() + LIMIT
    while not read_call_log(path)[0]:
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def slow_exitbus(program):
    """A read that returns late after Ctrl-C leaves exitbus a grace of its own:
    the bus is closed and nothing is given up."""
    with tempfile.TemporaryDirectory() as folder:
        run = Run(program, folder, ["read"], {"RIOSIM_DELAY_MS": "read:2900,exitbus:1000"})
        if not calls_started(run.log_path):
            run.process.kill()
            run.finish()
            return "initbus never called"
        time.sleep(0.2)
        run.process.send_signal(signal.SIGINT)
        _, status = run.finish()
        if status is None:
            return "still running %.0f s after the signal" % LIMIT
        problems = []
        if status != interrupted_status(program, 130):
            problems.append("exit status %d" % status)
        if run.log() != [INIT, READ, EXIT]:
            problems.append("call log %r" % run.log())
        if b"non ha risposto" in run.error():
            problems.append("standard error %r" % run.error()[-300:])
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


def inherited_ignored(program, ignored, ending, expected):
    """A signal that the program inherits as ignored stays ignored, as nohup
    and a shell's background jobs expect; another one still ends it."""
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=log_path))
        process = subprocess.Popen(command + ["watch", "--lines"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                                   cwd=folder,
                                   preexec_fn=lambda: signal.signal(ignored, signal.SIG_IGN))
        first = process.stdout.readline()
        process.send_signal(ignored)
        time.sleep(1.0)
        running = process.poll() is None
        process.send_signal(ending)
        try:
            process.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return "still running %.0f s after the signal" % LIMIT
        log, _ = read_call_log(log_path)
    problems = []
    if not first:
        problems.append("no first line")
    if not running:
        problems.append("ended by the ignored signal, status %d" % process.returncode)
    elif process.returncode != -expected:
        problems.append("exit status %d" % process.returncode)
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
    cases = [case for case in CASES
             if not program.windows or set(case[4]) == {signal.SIGINT}]
    outcomes = [(case[0], run_case(program, case)) for case in cases]
    outcomes += [(case[0], run_stalled(program, case)) for case in STALLED_CASES]
    outcomes.append(("SIGINT the moment the prompt arrives, repeated",
                     signal_as_prompt_arrives(program)))
    outcomes.append(("menu with standard output closed", output_closed(
        program, [], b"2\n0\n" * 100 + b"3\n")))
    outcomes.append(("watch with standard output closed", output_closed(
        program, ["watch", "--interval", "0", "--count", "1000"], b"")))
    outcomes.append(("a slow exitbus after a slow read and SIGINT has its own grace",
                     slow_exitbus(program)))
    outcomes.append(("watch --lines into a pipe never read, then SIGINT",
                     output_never_read(program, signal.SIGINT, 130)))
    for arguments in (["--help"], ["--version"], ["watch", "--help"]):
        outcomes.append(("%s into a closed pipe: status 4 and why" % " ".join(arguments),
                         answer_into_closed_pipe(program, arguments, 4)))
    outcomes.append(("a bad command line with standard error closed: status 2",
                     answer_into_closed_pipe(program, ["reed"], 2, "stderr")))
    if not program.windows:
        # A Windows pipe whose reader has gone is only seen at the next write.
        outcomes.append(("watch sees its reader go while the inputs are steady",
                         reader_goes_away(program)))
        outcomes.append(("a shell loop stops at SIGINT", shell_loop_stops(program)))
        # The file size limit is a POSIX one; under Wine it would reach the Wine server.
        outcomes.append(("watch with its log failing", log_fails_later(program)))
        outcomes.append(("watch --lines into a pipe never read, then SIGTERM",
                         output_never_read(program, signal.SIGTERM, 143)))
        for output in ("a socket", "another user's pipe", "a pipe, no /proc"):
            for number, expected in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
                outcomes.append(("watch --lines into %s never read, then %s" % (
                    output, signal.Signals(number).name),
                    output_never_read(program, number, expected, output)))
        for ignored, ending, name in ((signal.SIGHUP, signal.SIGINT, "nohup"),
                                      (signal.SIGINT, signal.SIGTERM, "a background job")):
            outcomes.append(("%s: %s stays ignored, %s still ends it" % (
                name, signal.Signals(ignored).name, signal.Signals(ending).name),
                inherited_ignored(program, ignored, ending, ending)))
        for arguments in (["read"], ["watch", "--lines", "--count", "3"]):
            outcomes.append(("%s into a full device: status 4 and why" % " ".join(arguments),
                             output_full(program, arguments)))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
