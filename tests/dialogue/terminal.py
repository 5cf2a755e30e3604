"""A program whose standard output and standard error are a pseudo-terminal,
what it writes going through a terminal emulator (pyte), and the screen's
rows against the panel's patterns: for watch and scan on a terminal."""

import fcntl
import os
import re
import select
import struct
import subprocess
import sys
import termios
import time

from program import read_call_log

try:
    import pyte
except ImportError:
    # Debian's python3-pyte, for a Python that is not Debian's own.
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

LIMIT = 15.0  # seconds for the screen to show what is waited for
COLUMNS, ROWS = 80, 24
T = r"\d\d:\d\d:\d\d\.\d\d\d"
# Sequences shown as text: what a console that does not take them would show.
RAW_SEQUENCE = re.compile(r"\[\??[0-9;]*[A-Za-z]")


def panel(head, counts, states, changes, last):
    """The panel's rows as patterns: the head line's bus state, the counters
    line, the inputs' states (16 of '#', '.', '?') and change counts, and the
    last change."""
    shown = [r"equipment 20   lettura %s   bus: %s" % (T, head), counts, ""]
    for byte in (0, 1):
        inputs = range(8 * byte, 8 * byte + 8)
        shown += [re.escape(row) for row in (
            "ingresso" + "".join("%8d" % n for n in inputs),
            "stato   " + "".join("   " + states[n] * 5 for n in inputs),
            "cambi   " + "".join("%8d" % changes[n] for n in inputs))]
        shown.append("")
    return shown + [last, "", re.escape("Ctrl-C per terminare")]


class Terminal:
    """A program whose standard output and standard error are a pseudo-terminal."""

    def __init__(self, program, folder, arguments, settings, window=(COLUMNS, ROWS)):
        self.log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict({"TERM": "xterm"}, RIOSIM_LOG=program.host_path(
            self.log_path), **extra))
        env.pop("NO_COLOR", None)
        env.update(settings)
        self.main, terminal = os.openpty()
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", window[1], window[0], 0, 0))
        self.process = subprocess.Popen(command + arguments, stdin=subprocess.DEVNULL,
                                        stdout=terminal, stderr=terminal, env=env, cwd=folder)
        os.close(terminal)
        self.screen = pyte.Screen(*window)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.closed = False

    def take(self, timeout):
        """Feeds the emulator what arrives within timeout; False at the end of the output."""
        if self.closed or not select.select([self.main], [], [], timeout)[0]:
            return not self.closed
        try:
            chunk = os.read(self.main, 65536)
        except OSError:  # the terminal's other end has closed
            chunk = b""
        if not chunk:
            self.closed = True
            return False
        self.raw += chunk
        self.stream.feed(chunk)
        return True

    def wait_for(self, condition):
        deadline = time.monotonic() + LIMIT
        while not condition(self.screen):
            left = deadline - time.monotonic()
            if left <= 0 or not self.take(min(left, 0.2)):
                return condition(self.screen)
        return True

    def finish(self):
        """Takes the rest of the output; the exit status, or None when it does not end."""
        deadline = time.monotonic() + LIMIT
        while self.take(max(deadline - time.monotonic(), 0)):
            if time.monotonic() > deadline:
                break
        try:
            status = self.process.wait(timeout=max(deadline - time.monotonic(), 1))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        os.close(self.main)
        return status

    def calls(self):
        calls, _ = read_call_log(self.log_path)
        return calls


def rows(screen):
    return [line.rstrip() for line in screen.display]


def matches(screen, patterns):
    shown = rows(screen)
    return all(re.fullmatch(pattern, row) for pattern, row in zip(patterns, shown))


def left_as_found(terminal, ascii_only=True):
    """What the end of the output left wrong on the terminal, or None."""
    screen = terminal.screen
    problems = []
    if screen.cursor.hidden:
        problems.append("the cursor is hidden")
    attrs = screen.cursor.attrs
    if attrs.bold or attrs.reverse or attrs.fg != "default" or attrs.bg != "default":
        problems.append("attributes left set: %r" % (attrs,))
    if RAW_SEQUENCE.search("\n".join(screen.display)):
        problems.append("sequences shown as text:\n    " + "\n    ".join(rows(screen)))
    if ascii_only and any(byte >= 0x80 for byte in terminal.raw):
        problems.append("output that is not ASCII")
    return problems


def panel_rows(screen):
    return [row for row in rows(screen) if row.startswith(("equipment 20", "ingresso", "stato ",
                                                            "cambi ", "letture"))]
