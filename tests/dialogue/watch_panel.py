"""watch on a terminal: the program runs with a pseudo-terminal as its
standard output and standard error, and what it writes goes through a
terminal emulator (pyte), whose screen is then checked: the panel after a
sequence of reads, its counters, the head line of a failing bus, NO_COLOR,
the lines where the panel does not fit or is not wanted, a log beside the
panel, redraws in place at most about ten times a second, and the terminal
as it was found (cursor shown, attributes reset, the last panel left on the
screen) after the last read and after Ctrl-C.

Under Wine the console may or may not take the sequences: the screen must
show the panel or the lines, never the sequences as text."""

import argparse
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
from collections import namedtuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from commands_cases import HEADER, events  # noqa: E402
from program import Program, add_arguments, read_call_log, report  # noqa: E402
from texts import EXIT, INIT, read_call  # noqa: E402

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
SEQUENCE = "0x5A,0xC3;0x5B,0xC3;0x1B,0xC3;0x1B,0x43;0x1B,0x43;0x5A,0xC3"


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


AFTER_SEQUENCE = panel("risponde", "letture 6   fallite 0", ".#.##.#.##....##",
                       [2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2],
                       r"cambiato %s -0 \+6 \+15" % T)
FAILING = panel(r"NON RISPONDE \(status 9\)", "letture 4   fallite 2", "#...............",
                [1] + [0] * 15, "cambiato %s \\+0" % T)
LINES = [T + " 01011010 11000011", T + r" 01011011 11000011 \+0", T + " 00011011 11000011 -6",
         T + " 00011011 01000011 -15", T + " 01011010 11000011 -0 \\+6 \\+15", ""]
FAILING_LINES = [T + " 00000000 00000000", T + r" 00000001 00000000 \+0",
                 T + re.escape(" problemi relativi all'equipment numero 20 (status 9)"), ""]
LOG_LINES = HEADER + events("20;inizio;0x5A;0xC3;01011010 11000011;;;0",
                            "20;cambio;0x5B;0xC3;01011011 11000011;0;;0",
                            "20;cambio;0x1B;0xC3;00011011 11000011;;6;0",
                            "20;cambio;0x1B;0x43;00011011 01000011;;15;0",
                            "20;cambio;0x5A;0xC3;01011010 11000011;6 15;0;0",
                            "20;fine;0x5A;0xC3;01011010 11000011;;;0")

# expected: the screen's first rows (patterns); lines: None when they are
# lines, or the lines that may stand in for the panel under Wine; colour:
# whether an input that is on has a colour beside bold and reverse video;
# window: columns, rows; log: a pattern for the whole event log.
Case = namedtuple("Case", "name arguments settings expected lines status colour window log",
                  defaults=(True, (COLUMNS, ROWS), None))
COUNT6 = ["watch", "--interval", "0", "--count", "6"]
CASES = [
    Case("a sequence of changes", COUNT6, {"RIOSIM_INPUTS": SEQUENCE}, AFTER_SEQUENCE, LINES, 0),
    Case("a failing bus in the head line", ["watch", "--interval", "0", "--count", "4"],
         {"RIOSIM_INPUTS": "0,0;1,0", "RIOSIM_READ_STATUS": "0,0,9,9"}, FAILING, FAILING_LINES,
         3),
    Case("NO_COLOR: bold and reverse video without colour", COUNT6,
         {"RIOSIM_INPUTS": SEQUENCE, "NO_COLOR": "1"}, AFTER_SEQUENCE, LINES, 0, False),
    Case("--log beside the panel", COUNT6 + ["--log", "{folder}/events.csv"],
         {"RIOSIM_INPUTS": SEQUENCE}, AFTER_SEQUENCE, LINES, 0, log=LOG_LINES),
    Case("--lines on a terminal", COUNT6 + ["--lines"], {"RIOSIM_INPUTS": SEQUENCE}, LINES, None,
         0),
    Case("a terminal that cannot move the cursor", COUNT6,
         {"RIOSIM_INPUTS": SEQUENCE, "TERM": "dumb"}, LINES, None, 0),
    Case("a window narrower than the panel", COUNT6, {"RIOSIM_INPUTS": SEQUENCE}, LINES, None, 0,
         window=(79, ROWS)),
    Case("a window shorter than the panel and the line below it", COUNT6,
         {"RIOSIM_INPUTS": SEQUENCE}, LINES, None, 0, window=(COLUMNS, 12)),
    Case("a window one row short of the panel, its end line and the line below", COUNT6,
         {"RIOSIM_INPUTS": SEQUENCE}, LINES, None, 0, window=(COLUMNS, 14)),
]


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


def lamps(screen, colour, staterows=(4, 8)):
    """What is wrong with the attributes of the inputs' states, or None: on
    is bold and reverse video (green with colour), off is plain."""
    for row in staterows:
        for cell in range(8):
            for column in range(11 + 8 * cell, 16 + 8 * cell):
                char = screen.buffer[row][column]
                on = char.data == "#"
                if on and not (char.bold and char.reverse):
                    return "an input that is on is not bold in reverse video (row %d)" % row
                if on and colour != (char.fg == "green"):
                    return "an input that is on has colour %r" % char.fg
                if not on and (char.bold or char.reverse or char.fg != "default"):
                    return "an input that is off has attributes (row %d, column %d)" % (row, column)
    return None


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


def run_case(program, case):
    with tempfile.TemporaryDirectory() as folder:
        host_folder = program.host_path(folder).replace("\\", "/")
        arguments = [argument.replace("{folder}", host_folder) for argument in case.arguments]
        terminal = Terminal(program, folder, arguments, case.settings, case.window)
        status = terminal.finish()
        if status is None:
            return "still running %.0f s after its last read" % LIMIT
        problems = left_as_found(terminal)
        expected = case.expected
        # Under Wine, the lines where the console does not take the sequences.
        if program.windows and case.lines and not matches(terminal.screen, expected):
            expected = case.lines
        shown = rows(terminal.screen)
        if not matches(terminal.screen, expected):
            problems.append("the screen shows\n    %s\n  expected\n    %s"
                            % ("\n    ".join(shown[:len(expected) + 1]),
                               "\n    ".join(p.replace("\\", "") for p in expected)))
        if expected is case.expected and case.lines:
            problem = lamps(terminal.screen, case.colour)
            if problem:
                problems.append(problem)
            if (terminal.screen.cursor.y, terminal.screen.cursor.x) != (len(expected), 0):
                problems.append("the cursor is not at the start of the line below the panel")
        elif not case.lines and b"\x1b" in terminal.raw and not program.windows:
            problems.append("control sequences among the lines: %r" % terminal.raw[:200])
        if status != case.status:
            problems.append("exit status %d, expected %d" % (status, case.status))
        calls = terminal.calls()
        if calls[:1] != [INIT] or calls[-1:] != [EXIT] or calls.count(EXIT) != 1:
            problems.append("call log %r" % calls)
        if case.log is not None:
            with open(os.path.join(folder, "events.csv"), "rb") as file:
                events = file.read().decode("ascii")
            if not re.fullmatch(case.log, events):
                problems.append("event log %r" % events)
    return "\n  ".join(problems)


def write_inputs(path, value):
    """Replaces the inputs file in one step: a read never sees half of it."""
    with open(path + ".new", "w", encoding="ascii") as file:
        file.write(value + "\n")
    os.replace(path + ".new", path)


def reads_shown(screen):
    found = re.match(r"letture (\d+)", screen.display[1])
    return int(found.group(1)) if found else -1


def logged_lines(path, count):
    """Whether the log holds count lines within a second: each is flushed as it comes."""
    deadline = time.monotonic() + 1
    while True:
        with open(path, "rb") as file:
            if file.read().count(b"\n") >= count:
                return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)


def live_until_ctrl_c(program):
    """The panel follows the inputs as they change, shows the reads going on
    while nothing changes, and Ctrl-C leaves the last panel on the screen,
    the cursor shown and the attributes reset. The log beside it has each
    change while the program still runs."""
    with tempfile.TemporaryDirectory() as folder:
        inputs = os.path.join(folder, "inputs")
        events = os.path.join(folder, "events.csv")
        write_inputs(inputs, "0x5A,0xC3")
        terminal = Terminal(program, folder, ["watch", "--log", events],
                            {"RIOSIM_INPUTS_FILE": program.host_path(inputs)})
        steps = [
            ("0x5A,0xC3", panel("risponde", r"letture \d+   fallite 0", ".#.##.#.##....##",
                                [0] * 16, "nessun cambio")),
            ("0x5B,0xC3", panel("risponde", r"letture \d+   fallite 0", "##.##.#.##....##",
                                [1] + [0] * 15, r"cambiato %s \+0" % T)),
            ("0x1B,0x43", panel("risponde", r"letture \d+   fallite 0", "##.##...##....#.",
                                [1, 0, 0, 0, 0, 0, 1] + [0] * 8 + [1], r"cambiato %s -6 -15" % T)),
        ]
        problems = []
        for step, (value, expected) in enumerate(steps):
            write_inputs(inputs, value)
            if not terminal.wait_for(lambda screen, expected=expected: matches(screen, expected)):
                problems.append("after %s the screen shows\n    %s" % (
                    value, "\n    ".join(rows(terminal.screen)[:15])))
                break
            if not logged_lines(events, 2 + step):
                problems.append("after %s the log does not have its line yet" % value)
                break
        else:
            before = reads_shown(terminal.screen)
            if not terminal.wait_for(lambda screen: reads_shown(screen) >= before + 3):
                problems.append("the reads are not counted on the screen: %d, then %d"
                                % (before, reads_shown(terminal.screen)))
        terminal.process.send_signal(signal.SIGINT)
        status = terminal.finish()
        if status is None:
            return "still running %.0f s after Ctrl-C" % LIMIT
        problems += left_as_found(terminal)
        last = steps[-1][1]
        if not matches(terminal.screen, last):
            problems.append("after Ctrl-C the screen shows\n    %s"
                            % "\n    ".join(rows(terminal.screen)[:15]))
        # Drawn over itself: nothing below the panel but what the terminal echoed.
        if any(row.strip() for row in rows(terminal.screen)[len(last) + 1:]):
            problems.append("the panel scrolled instead of being drawn in place")
        if status != -signal.SIGINT:
            problems.append("exit status %d, expected to end by SIGINT" % status)
        calls = terminal.calls()
        if calls[:1] != [INIT] or calls[-1:] != [EXIT] or calls.count(EXIT) != 1:
            problems.append("call log %r" % calls[-3:])
    return "\n  ".join(problems)


def resize(terminal, columns, lines):
    """Gives the terminal a new size while the program is stopped, so that the
    emulator takes what was drawn before at the old size, then tells the
    program, as a terminal tells the foreground job."""
    terminal.process.send_signal(signal.SIGSTOP)
    time.sleep(0.1)
    while select.select([terminal.main], [], [], 0.1)[0] and terminal.take(0):
        pass
    fcntl.ioctl(terminal.main, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))
    terminal.screen.resize(lines, columns)
    terminal.process.send_signal(signal.SIGCONT)
    terminal.process.send_signal(signal.SIGWINCH)


def matches_below(screen, patterns):
    """The panel on the screen, from its head line, wherever that is."""
    shown = rows(screen)
    heads = [index for index, row in enumerate(shown) if row.startswith("equipment 20")]
    return len(heads) == 1 and all(re.fullmatch(pattern, row) for pattern, row
                                   in zip(patterns, shown[heads[0]:] + [None] * len(patterns)))


def panel_rows(screen):
    return [row for row in rows(screen) if row.startswith(("equipment 20", "ingresso", "stato ",
                                                            "cambi ", "letture"))]


def follows_resize(program):
    """The panel follows the terminal's size: widened, or made shorter while
    it still fits, it is drawn again in place, its head line at the top, one
    copy only; narrowed below its width it gives way to the lines, leaving no
    rows of it behind, and the lines go on while the window stays too small;
    large enough again, the panel comes back below the lines, one copy only."""
    with tempfile.TemporaryDirectory() as folder:
        inputs = os.path.join(folder, "inputs")
        write_inputs(inputs, "0x5A,0xC3")
        terminal = Terminal(program, folder, ["watch"],
                            {"RIOSIM_INPUTS_FILE": program.host_path(inputs)})
        counts = r"letture \d+   fallite 0"
        steps = [
            (None, "0x5A,0xC3", panel("risponde", counts, ".#.##.#.##....##", [0] * 16,
                                      "nessun cambio")),
            ((100, 30), "0x5B,0xC3", panel("risponde", counts, "##.##.#.##....##",
                                           [1] + [0] * 15, r"cambiato %s \+0" % T)),
            ((80, 15), "0x5A,0xC3", panel("risponde", counts, ".#.##.#.##....##",
                                          [2] + [0] * 15, r"cambiato %s -0" % T)),
            ((60, 15), "0x5B,0xC3", None),
            ((60, 24), "0x1B,0xC3", None),
            ((100, 24), "0x5A,0xC3", panel("risponde", counts, ".#.##.#.##....##",
                                           [4, 0, 0, 0, 0, 0, 2] + [0] * 9,
                                           r"cambiato %s -0 \+6" % T)),
        ]
        problems = []
        for size, value, expected in steps:
            if size:
                resize(terminal, *size)
            write_inputs(inputs, value)
            if expected:
                def shown(screen, expected=expected):
                    return matches_below(screen, expected) and len(panel_rows(screen)) == 8
            else:
                line = T + " " + " ".join(format(int(byte, 16), "08b")
                                          for byte in value.split(","))

                def shown(screen, line=line):
                    return any(re.match(line, row) for row in rows(screen)) and \
                        not panel_rows(screen)
            if not terminal.wait_for(shown):
                problems.append("at %s after %s the screen shows\n    %s" % (
                    size, value, "\n    ".join(rows(terminal.screen))))
                break
        terminal.process.send_signal(signal.SIGINT)
        status = terminal.finish()
        if status is None:
            return "still running %.0f s after Ctrl-C" % LIMIT
        problems += left_as_found(terminal)
        if status != -signal.SIGINT:
            problems.append("exit status %d, expected to end by SIGINT" % status)
        calls = terminal.calls()
        if calls[:1] != [INIT] or calls[-1:] != [EXIT] or calls.count(EXIT) != 1:
            problems.append("call log %r" % calls[-3:])
    return "\n  ".join(problems)


def redraw_rate(program):
    """Reads every 5 ms for about 1.5 s: the panel is drawn again and again,
    each time over itself, but not more than about ten times a second."""
    with tempfile.TemporaryDirectory() as folder:
        terminal = Terminal(program, folder, ["watch", "--interval", "5", "--count", "300"], {})
        started = time.monotonic()
        status = terminal.finish()
        elapsed = time.monotonic() - started
    frames = terminal.raw.count(b"\x1b[?25l")
    redraws = terminal.raw.count(b"\r\x1b[14A\x1b[?25l")
    if status != 0:
        return "exit status %r" % status
    if redraws != frames - 1:
        return "%d frames, %d of them drawn over the one before" % (frames, redraws)
    if not 5 <= frames <= elapsed * 11 + 2:
        return "%d frames in %.2f s" % (frames, elapsed)
    return None


IOLIST = ("ingresso;sigla;descrizione\r\n0;FC101;Finecorsa porta aperta\r\n"
          "6;+QE1-K12.3:X1-14;Finecorsa porta chiusa\r\n15;LS115;Livello\r\n")


def tag_row(tags):
    """The row of tags under a row of states, right-aligned: a tag over 7 characters by its end."""
    return re.escape(("sigla   " + "".join("%8s" % (tag if len(tag) <= 7 else "~" + tag[-6:])
                                            for tag in tags)).rstrip())


def panel_with_tags(program):
    """With --iolist the panel has a row of tags under each row of states,
    and its last row the last change with the tags; the lines under Wine
    have the tags after the inputs that changed."""
    tags = ["FC101", "", "", "", "", "", "+QE1-K12.3:X1-14"] + [""] * 8 + ["LS115"]
    expected = panel("risponde", "letture 6   fallite 0", ".#.##.#.##....##",
                     [2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2],
                     r"cambiato %s -0 FC101 \+6 \+QE1-K12\.3:X1-14 \+15 LS115" % T)
    expected.insert(5, tag_row(tags[:8]))
    expected.insert(10, tag_row(tags[8:]))
    lines = [T + " 01011010 11000011", T + r" 01011011 11000011 \+0 FC101",
             T + r" 00011011 11000011 -6 \+QE1-K12\.3:X1-14", T + " 00011011 01000011 -15 LS115",
             T + r" 01011010 11000011 -0 FC101 \+6 \+QE1-K12\.3:X1-14 \+15 LS115", ""]
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "elenco.csv"), "w", encoding="ascii", newline="") as file:
            file.write(IOLIST)
        terminal = Terminal(program, folder, COUNT6 + ["--iolist", "elenco.csv"],
                            {"RIOSIM_INPUTS": SEQUENCE})
        status = terminal.finish()
        if status is None:
            return "still running %.0f s after its last read" % LIMIT
        problems = left_as_found(terminal)
        drawn = matches(terminal.screen, expected)
        if not drawn and not (program.windows and matches(terminal.screen, lines)):
            problems.append("the screen shows\n    %s\n  expected\n    %s"
                            % ("\n    ".join(rows(terminal.screen)[:len(expected) + 1]),
                               "\n    ".join(p.replace("\\", "") for p in expected)))
        if drawn:
            problem = lamps(terminal.screen, True, (4, 9))
            if problem:
                problems.append(problem)
            if (terminal.screen.cursor.y, terminal.screen.cursor.x) != (len(expected), 0):
                problems.append("the cursor is not at the start of the line below the panel")
        if status != 0:
            problems.append("exit status %d" % status)
    return "\n  ".join(problems)


KANJI = "\u6f22\u5b57\u5b57"  # three wide characters: six columns
WIDE_IOLIST = ("ingresso;sigla;descrizione\n0;%s;%s\n6;e\u0301\u0301K12%s;x\n15;%s;y\n"
               % (KANJI, "\u6f22" * 60, "\u6f22" * 6, "\u30bf\u30b0" * 8))


def panel_with_wide_tags(program):
    """Tags and a description in wide characters (two columns each) and with
    combining marks (none): the panel's cells stay in line, no row reaches
    the last column, so the terminal wraps none and each redraw lands on the
    panel drawn before."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "elenco.csv"), "w", encoding="utf-8") as file:
            file.write(WIDE_IOLIST)
        terminal = Terminal(program, folder, COUNT6 + ["--iolist", "elenco.csv"],
                            {"RIOSIM_INPUTS": SEQUENCE})
        status = terminal.finish()
        if status is None:
            return "still running %.0f s after its last read" % LIMIT
        problems = left_as_found(terminal, ascii_only=False)
        shown = rows(terminal.screen)
        if shown[0].startswith("equipment 20") and shown[15] == "Ctrl-C per terminare":
            # The cell of input 0 ends in column 15, that of input 6 in 63.
            tags = terminal.screen.buffer[5]
            if tags[10].data + tags[12].data + tags[14].data != KANJI or \
                    tags[62].data != "\u6f22" or tags[56].data != " ":
                problems.append("the tags are out of their cells: %r" % shown[5])
            if not shown[13].startswith("cambiato ") or terminal.screen.buffer[13][79].data != " ":
                problems.append("the last change reaches the last column: %r" % shown[13])
        else:
            problems.append("the screen shows\n    %s" % "\n    ".join(shown))
        if len(panel_rows(terminal.screen)) != 8:
            problems.append("%d rows of panels on the screen" % len(panel_rows(terminal.screen)))
        if (terminal.screen.cursor.y, terminal.screen.cursor.x) != (16, 0):
            problems.append("the cursor is not at the start of the line below the panel")
        if status != 0:
            problems.append("exit status %d" % status)
    return "\n  ".join(problems)


def ended_during_the_panel(program, number, settings):
    """SIGTERM during the panel, or SIGINT while a read never returns (given
    up after its grace): the terminal is left with the cursor shown and the
    attributes reset, as at every other end."""
    with tempfile.TemporaryDirectory() as folder:
        terminal = Terminal(program, folder, ["watch"], settings)
        if not terminal.wait_for(lambda screen: reads_shown(screen) >= 1):
            problems = ["no panel: %r" % rows(terminal.screen)[:3]]
        else:
            problems = []
        time.sleep(0.5)  # a read that does not return is under way
        terminal.process.send_signal(number)
        status = terminal.finish()
        if status is None:
            return "still running %.0f s after the signal" % LIMIT
        problems += left_as_found(terminal)
        given_up = b"readpackibyte non ha risposto" in terminal.raw
        if given_up != bool(settings):
            problems.append("the call given up: %s; %r" % (given_up, terminal.raw[-200:]))
        if status != -number:
            problems.append("exit status %d, expected to end by signal %d" % (status, number))
    return "\n  ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = [(case.name, run_case(program, case)) for case in CASES]
    outcomes.append(("the tags of an I/O list", panel_with_tags(program)))
    if not program.windows:
        # Under Wine the console draws the lines.
        outcomes.append(("the panel follows the inputs until Ctrl-C", live_until_ctrl_c(program)))
        outcomes.append(("redrawn in place, about ten times a second", redraw_rate(program)))
        outcomes.append(("the panel follows a resized terminal", follows_resize(program)))
        outcomes.append(("tags in wide characters", panel_with_wide_tags(program)))
        outcomes.append(("SIGTERM during the panel",
                         ended_during_the_panel(program, signal.SIGTERM, {})))
        outcomes.append(("a read given up during the panel", ended_during_the_panel(
            program, signal.SIGINT, {"RIOSIM_STALL_MS": "300:60000"})))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
