"""watch on a terminal: the program runs with a pseudo-terminal as its
standard output and standard error, and what it writes goes through a
terminal emulator (pyte), whose screen is then checked: the panel after a
sequence of reads, its counters, the head line of a failing bus, NO_COLOR,
the lines where the panel does not fit or is not wanted, a log beside the
panel, the tags of an I/O list, and the terminal as it was found (cursor
shown, attributes reset, the last panel left on the screen) after the last
read. watch_live.py follows the panel while it runs.

Under Wine the console may or may not take the sequences: the screen must
show the panel or the lines, never the sequences as text."""

import argparse
import os
import re
import sys
import tempfile
from collections import namedtuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from commands_cases import HEADER, events  # noqa: E402
from program import Program, add_arguments, report  # noqa: E402
from terminal import (COLUMNS, LIMIT, ROWS, T, Terminal, left_as_found, matches,  # noqa: E402
                      panel, panel_rows, rows)
from texts import EXIT, INIT  # noqa: E402

SEQUENCE = "0x5A,0xC3;0x5B,0xC3;0x1B,0xC3;0x1B,0x43;0x1B,0x43;0x5A,0xC3"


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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = [(case.name, run_case(program, case)) for case in CASES]
    outcomes.append(("the tags of an I/O list", panel_with_tags(program)))
    if not program.windows:
        # Under Wine the console draws the lines.
        outcomes.append(("tags in wide characters", panel_with_wide_tags(program)))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
