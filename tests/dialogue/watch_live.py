"""watch on a terminal while it runs (through pyte, as in watch_panel.py):
the panel follows the inputs as they change and the terminal's size,
redraws in place at most about ten times a second, and leaves the terminal
as it was found (cursor shown, attributes reset, the last panel left on
the screen) after Ctrl-C, after SIGTERM and after a read given up. Linux
only: under Wine the console draws the lines."""

import argparse
import fcntl
import os
import re
import select
import signal
import struct
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, report  # noqa: E402
from terminal import (LIMIT, T, Terminal, left_as_found, matches, panel, panel_rows,  # noqa: E402
                      rows)
from texts import EXIT, INIT  # noqa: E402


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
    outcomes = [("the panel follows the inputs until Ctrl-C", live_until_ctrl_c(program))]
    outcomes.append(("redrawn in place, about ten times a second", redraw_rate(program)))
    outcomes.append(("the panel follows a resized terminal", follows_resize(program)))
    outcomes.append(("SIGTERM during the panel",
                     ended_during_the_panel(program, signal.SIGTERM, {})))
    outcomes.append(("a read given up during the panel", ended_during_the_panel(
        program, signal.SIGINT, {"RIOSIM_STALL_MS": "300:60000"})))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
