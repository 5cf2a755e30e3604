"""Every way a session can end by a signal closes the bus in order: a
signal at a prompt, at the pause or during a library call, two signals in a
row, a signal sent the moment a prompt arrives, a shell loop interrupted.
Each case checks the call log (one exitbus, nothing after it, every call
from one thread), the exit status, and that no prompt follows the signal. A
library call that does not return is given up 3 s after the signal, or at a
second one, without exitbus; exitbus after a read that returns late has 3 s
of its own. Signals inherited as ignored stay ignored. The ends that come
by standard output are in session_output.py.

On Linux the program ends by the signal itself, as a shell expects of an
interrupted program. Under Wine, a SIGINT to the program's process reaches
it as the console control event of Ctrl-C: the Windows cases are those of
SIGINT, and the status is the low byte of 0xC000013A, which is all that Wine
passes on."""

import argparse
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import (Program, add_arguments, interrupted_status, read_call_log,  # noqa: E402
                     report)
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
    outcomes.append(("a slow exitbus after a slow read and SIGINT has its own grace",
                     slow_exitbus(program)))
    if not program.windows:
        outcomes.append(("a shell loop stops at SIGINT", shell_loop_stops(program)))
        for ignored, ending, name in ((signal.SIGHUP, signal.SIGINT, "nohup"),
                                      (signal.SIGINT, signal.SIGTERM, "a background job")):
            outcomes.append(("%s: %s stays ignored, %s still ends it" % (
                name, signal.Signals(ignored).name, signal.Signals(ending).name),
                inherited_ignored(program, ignored, ending, ending)))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
