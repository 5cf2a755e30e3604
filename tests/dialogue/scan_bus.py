"""scan against a simulated bus of three modules, the one at 21 failing:
the lines on a pipe, in the order of the list, JSON Lines that Python's
json reads line by line, the grid on a terminal read through pyte, a bus
where nothing answers, and Ctrl-C in the middle, on a pipe and on a
terminal."""

import argparse
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, read_call_log, report  # noqa: E402
from texts import EXIT, INIT, read_call  # noqa: E402
from terminal import Terminal, left_as_found, rows  # noqa: E402

BUS = {"RIOSIM_EQUIPMENT": "3,20,21", "RIOSIM_READ_STATUS_21": "9",
       "RIOSIM_INPUTS_3": "0x01,0x00"}
ISO = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d")
LIMIT = 30


def answer(equipment):
    """What the bus answers at equipment: its status and the byte read."""
    if equipment == 3:
        return 0, 0x01
    if equipment == 20:
        return 0, 0x5A
    return (9 if equipment == 21 else 2), None


def line(equipment):
    status, byte = answer(equipment)
    return "%d risponde 0x%02X" % (equipment, byte) if status == 0 else "%d status %d" % (
        equipment, status)


def calls(equipments):
    """The call log: a read that fails leaves the request block's buffer as it was."""
    made = []
    buffer = 0
    for equipment in equipments:
        status, byte = answer(equipment)
        buffer = byte if status == 0 else buffer
        made.append(read_call(1, 0, (buffer, 0), status, equipment))
    return [INIT] + made + [EXIT]


def run(program, arguments, settings=BUS):
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        result = program.run_command(command + arguments,
                                     dict(settings, RIOSIM_LOG=program.host_path(log_path),
                                          **extra), folder)
        log, threads = read_call_log(log_path)
    return result, log, threads


def lines_on_a_pipe(program, arguments, equipments, status):
    result, log, threads = run(program, arguments)
    problems = []
    got = result.stdout.decode("ascii").replace("\r\n", "\n")
    expected = "".join(line(e) + "\n" for e in equipments)
    if got != expected:
        problems.append("standard output %r, expected %r" % (got[:300], expected[:300]))
    if log != calls(equipments):
        problems.append("call log %r" % log[:6])
    if len(threads) > 1:
        problems.append("library calls from %d threads" % len(threads))
    if result.returncode != status:
        problems.append("exit status %d, expected %d" % (result.returncode, status))
    if result.stderr:
        problems.append("standard error %r" % result.stderr)
    return "\n  ".join(problems)


def json_lines(program):
    equipments = [21, 3, 20, 22]
    result, log, _ = run(program, ["scan", "--json", "--equipment", "21,3,20,22"])
    problems = []
    objects = []
    for text in result.stdout.decode("utf-8").splitlines():
        try:
            objects.append(json.loads(text))
        except ValueError as error:
            problems.append("a line that is not JSON: %r (%s)" % (text, error))
    if [o.get("equipment") for o in objects] != equipments:
        problems.append("equipment %r" % [o.get("equipment") for o in objects])
    for got, equipment in zip(objects, equipments):
        status, byte = answer(equipment)
        if got.get("status") != status or got.get("byte") != ([byte] if status == 0 else []):
            problems.append("at %d: %r" % (equipment, got))
        if not ISO.fullmatch(str(got.get("ora"))):
            problems.append("time %r" % got.get("ora"))
    if log != calls(equipments) or result.returncode != 0:
        problems.append("status %d, call log %r" % (result.returncode, log))
    return "\n  ".join(problems)


def cell(screen, equipment):
    """The text of equipment's cell in the grid: row 2 + tens, 7 columns each after 5."""
    row = rows(screen)[2 + equipment // 10].ljust(80)
    start = 5 + 7 * (equipment % 10)
    return row[start:start + 7].strip(), screen.buffer[2 + equipment // 10][start + 6]


def grid_on_a_terminal(program):
    with tempfile.TemporaryDirectory() as folder:
        terminal = Terminal(program, folder, ["scan"], BUS)
        status = terminal.finish()
        if status is None:
            return "still running after %d s" % LIMIT
        screen = terminal.screen
        problems = left_as_found(terminal)
        shown = rows(screen)
        if shown[0] != "scan del bus: chiesti 127 di 127   rispondono 2   non rispondono 125":
            problems.append("progress line %r" % shown[0])
        expected = {3: "OK", 20: "OK", 21: "9", 22: "2", 0: "2", 126: "2"}
        for equipment, text in expected.items():
            got, char = cell(screen, equipment)
            if got != text:
                problems.append("equipment %d shows %r, not %r" % (equipment, got, text))
            colour = "green" if text == "OK" else "red"
            if not (char.reverse and char.fg == colour):
                problems.append("equipment %d is not %s in reverse video" % (equipment, colour))
        if shown[16:18] != ["rispondono 2: 3 20", "non rispondono 125"]:
            problems.append("totals %r" % shown[15:19])
        if status != 0:
            problems.append("exit status %d" % status)
        if terminal.calls() != calls(range(127)):
            problems.append("call log %r" % terminal.calls()[:4])
    return "\n  ".join(problems)


def ctrl_c_on_a_pipe(program):
    """Ctrl-C after some equipment: the lines so far, whole and in order, and
    one exitbus; the status of the interruption."""
    settings = dict(BUS, RIOSIM_DELAY_MS="read:40")
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(settings, RIOSIM_LOG=log_path, **extra))
        process = subprocess.Popen(command + ["scan"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                   cwd=folder)
        deadline = time.monotonic() + LIMIT
        while len(read_call_log(log_path)[0]) < 25 and time.monotonic() < deadline:
            time.sleep(0.02)
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=LIMIT)
        log, _ = read_call_log(log_path)
    problems = []
    got = out.decode("ascii").splitlines()
    asked = len(log) - 2
    if not 20 <= asked < 127:
        problems.append("%d equipment asked" % asked)
    if got != [line(e) for e in range(len(got))] or len(got) != asked:
        problems.append("lines %r for %d asked" % (got[-3:], asked))
    if log[-1:] != [EXIT] or log.count(EXIT) != 1:
        problems.append("call log ends %r" % log[-2:])
    if process.returncode != -signal.SIGINT:
        problems.append("exit status %d, expected to end by SIGINT" % process.returncode)
    if err:
        problems.append("standard error %r" % err)
    return "\n  ".join(problems)


def ctrl_c_on_a_terminal(program):
    """Ctrl-C in the middle of the grid: what was found so far, the totals
    with those not asked, the terminal as it was found."""
    with tempfile.TemporaryDirectory() as folder:
        terminal = Terminal(program, folder, ["scan"], dict(BUS, RIOSIM_DELAY_MS="read:40"))
        reached = terminal.wait_for(lambda screen: re.match(
            r"scan del bus: chiesti ([3-9]\d) ", rows(screen)[0]))
        terminal.process.send_signal(signal.SIGINT)
        status = terminal.finish()
        problems = [] if reached else ["the grid never showed 30 asked"]
        if status is None:
            return "still running after Ctrl-C"
        problems += left_as_found(terminal)
        shown = rows(terminal.screen)
        asked = int(re.match(r"scan del bus: chiesti (\d+) ", shown[0]).group(1))
        if shown[16:19] != ["rispondono 2: 3 20", "non rispondono %d" % (asked - 2),
                            "non chiesti %d" % (127 - asked)]:
            problems.append("after Ctrl-C the totals are %r" % shown[16:19])
        if cell(terminal.screen, 126)[0] != ".":
            problems.append("equipment 126 is not shown as not asked")
        if status != -signal.SIGINT:
            problems.append("exit status %d, expected to end by SIGINT" % status)
    return "\n  ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = [
        ("every equipment, in order, on a pipe", lines_on_a_pipe(program, ["scan"], range(127), 0)),
        ("a list keeps its order", lines_on_a_pipe(
            program, ["scan", "--equipment", "21,126,3-4,20"], [21, 126, 3, 4, 20], 0)),
        ("none answering: status 3", lines_on_a_pipe(program, ["scan", "--equipment", "0-2"],
                                                     [0, 1, 2], 3)),
        ("JSON Lines", json_lines(program)),
    ]
    if not program.windows:
        # Under Wine the console gets the lines.
        outcomes.append(("the grid on a terminal", grid_on_a_terminal(program)))
        outcomes.append(("Ctrl-C on a pipe", ctrl_c_on_a_pipe(program)))
        outcomes.append(("Ctrl-C on a terminal", ctrl_c_on_a_terminal(program)))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
