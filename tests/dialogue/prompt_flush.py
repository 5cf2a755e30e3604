"""Talks to rioconsole through pipes as an operator would: each answer goes
out only once its prompt has arrived. A prompt held back in the program's
buffer makes the step time out. A slow simulated bus also shows that the
texts before a library call arrive before the call returns."""

import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, report  # noqa: E402
from texts import (ADDRESS_PROMPT, BIT_COUNT_PROMPT, CHOICE_PROMPT, DOUBLE_HEADING,  # noqa: E402
                   FIRST_BIT_PROMPT, PAUSE, value_line, value_prompt)

STEP_LIMIT = 20.0  # seconds for a prompt to arrive; Wine starts slowly
BUS_DELAY_MS = 1500

# (what must arrive, the answer then sent)
STEPS = [
    (CHOICE_PROMPT, b"1\n"),
    (ADDRESS_PROMPT, b"1\n"),
    (PAUSE, b"0\n"),
    (CHOICE_PROMPT, b"0\n"),
    (BIT_COUNT_PROMPT, b"3\n"),
    (FIRST_BIT_PROMPT, b"2\n"),
    (value_prompt(0), b"5\n"),
    (value_prompt(1), b"-1\n"),
    (PAUSE, b"0\n"),
    (CHOICE_PROMPT, b"xyz\n"),
    (CHOICE_PROMPT, b"2\n"),
]


class Session:
    def __init__(self, process, program):
        self.process = process
        self.program = program
        self.received = b""

    def wait_for(self, text, limit):
        """Reads until text is at the end of what arrived; False on time-out or end."""
        wanted = self.program.expected_output(text)
        deadline = time.monotonic() + limit
        while not self.received.endswith(wanted):
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 4096)
                if not chunk:
                    return False
                self.received += chunk
        return True

    def send(self, answer):
        self.process.stdin.write(answer)
        self.process.stdin.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_DELAY_MS=str(BUS_DELAY_MS)))
        # Standard error goes to a file: a pipe left open by a process that the
        # program's runner starts (Wine's services) would hold up the test's caller.
        errors = tempfile.TemporaryFile()
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=errors, env=env, cwd=folder)
        session = Session(process, program)
        try:
            for prompt, answer in STEPS:
                if not session.wait_for(prompt, STEP_LIMIT + BUS_DELAY_MS / 1000):
                    failures.append("prompt %r never arrived; last output %r"
                                    % (prompt, session.received[-120:]))
                    break
                session.send(answer)
            else:
                # Entry 2 writes its heading, then calls the slow bus: the heading
                # must be on the screen well before the values come back.
                started = time.monotonic()
                if not session.wait_for(DOUBLE_HEADING, BUS_DELAY_MS / 1000 * 0.8):
                    failures.append("heading of entry 2 held back during the library call")
                elif not session.wait_for(value_line(1, -61) + PAUSE,
                                       STEP_LIMIT + BUS_DELAY_MS / 1000):
                    failures.append("values of entry 2 never arrived")
                elif time.monotonic() - started < BUS_DELAY_MS / 1000 * 0.9:
                    failures.append("the simulated bus did not delay the read")
                else:
                    session.send(b"0\n3\n")
            process.stdin.close()
            status = process.wait(timeout=STEP_LIMIT)
            if not failures and status != 0:
                failures.append("exit status %d" % status)
            errors.seek(0)
            written = errors.read()
            if written:
                failures.append("standard error: %r" % written[:400])
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    return report([("answers only after each prompt has arrived", "; ".join(failures))])

if __name__ == "__main__":
    sys.exit(main())
