"""The wiring check against the built program: sequences of reads from the
simulated module, no keys (standard input at its end), each case's lines,
report and exit status; a report that cannot be written; an interruption in
the middle of a check."""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, read_call_log, report  # noqa: E402
from texts import EXIT, INIT  # noqa: E402

VERDICTS = ["ok", "invertito", "insieme", "scambiato", "bloccato", "rimbalzi",
            "nessuna risposta", "non provato"]
START = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d"  # the local time of a first change
LIMIT = 30.0


def reads(*steps):
    """A RIOSIM_INPUTS sequence from (byte 0, byte 1, reads) steps."""
    return ";".join("0x%02X,0x%02X*%d" % step for step in steps)


def transcript(rest, onatrest, results):
    """Standard output of a whole check: (input, verdict, detail) for each input
    in turn, and "asked" after them for an input left "non provato" that had
    been asked for."""
    lines = ["verifica del cablaggio: un ingresso alla volta, azionato e rilasciato",
             "tasti: Invio passa all'ingresso successivo, r ripete il precedente, q termina",
             "stato di riposo: " + rest, "ingressi attivi a riposo: " + onatrest]

    def shown(number, verdict, detail):
        return "ingresso %d: %s%s" % (number, verdict, " (%s)" % detail if detail else "")
    for number, verdict, detail, *asked in results:
        if verdict != "non provato" or asked:
            lines.append("ingresso %d (byte %d, bit %d): azionare e rilasciare"
                         % (number, number // 8, number % 8))
        if verdict != "non provato":
            lines.append(shown(number, verdict, detail))
    lines += ["", "riepilogo della verifica del cablaggio"]
    lines += [shown(*result[:3]) for result in results]
    counts = [sum(1 for result in results if result[1] == v) for v in VERDICTS]
    lines.append("esiti: " + ", ".join("%s %d" % pair for pair in zip(VERDICTS, counts)))
    lines += ["", "Eseguito da:", "Data:", "Firma:"]
    return "".join(line + "\n" for line in lines)


def rows(*results):
    """The report's pattern: (input, verdict, detail, edges) for each row; the
    time fields are there when something changed."""
    text = re.escape("ingresso;byte;bit;esito;dettaglio;fronti;inizio;durata_ms") + r"\n"
    for number, verdict, detail, edges in results:
        times = ";" if verdict in ("nessuna risposta", "non provato") else START + r";\d+"
        text += "%d;%d;%d;%s;%s;%d;%s\\n" % (number, number // 8, number % 8,
                                              re.escape(verdict), re.escape(detail), edges, times)
    return text


REST = (0x00, 0x00, 25)
# (name, inputs, timeout, RIOSIM_INPUTS, output, report pattern, status, keys)
CASES = [
    ("Enter moves on, q ends the check", "0-2", None, "0x00,0x00",
     transcript("00000000 00000000", "nessuno",
                [(0, "nessuna risposta", ""), (1, "non provato", "", "asked"),
                 (2, "non provato", "")]),
     rows((0, "nessuna risposta", "", 0), (1, "non provato", "", 0), (2, "non provato", "", 0)),
     5, b"\nq\n"),
    ("clean contacts, one closed at rest", "0,1,9", None,
     reads((0x00, 0x02, 25), (0x01, 0x02, 3), (0x00, 0x02, 25), (0x02, 0x02, 2), (0x00, 0x02, 25),
           (0x00, 0x00, 3), (0x00, 0x02, 1)),
     transcript("00000000 00000010", "9", [(0, "ok", ""), (1, "ok", ""), (9, "invertito", "")]),
     rows((0, "ok", "", 2), (1, "ok", "", 2), (9, "invertito", "", 2)), 0, b""),
    ("swapped both ways, bridged, chattering and dead", "2,3,4,6,7", "1",
     reads(REST, (0x08, 0x00, 3), REST, (0x04, 0x00, 3), REST, (0x30, 0x00, 2), REST,
           (0x40, 0x00, 1), (0x00, 0x00, 1), (0x40, 0x00, 1), (0x00, 0x00, 1), (0x40, 0x00, 1),
           (0x00, 0x00, 1)),
     transcript("00000000 00000000", "nessuno",
                [(2, "scambiato", "3"), (3, "scambiato", "2"), (4, "insieme", "4+5"),
                 (6, "rimbalzi", "6"), (7, "nessuna risposta", "")]),
     rows((2, "scambiato", "3", 0), (3, "scambiato", "2", 0), (4, "insieme", "4+5", 2),
          (6, "rimbalzi", "6", 6), (7, "nessuna risposta", "", 0)), 5, b""),
]


def run(program, folder, arguments, inputs, log_path, report_path, keys=b""):
    settings = dict(RIOSIM_INPUTS=inputs, RIOSIM_LOG=program.host_path(log_path))
    arguments = arguments + ["--report", program.host_path(report_path)]
    return program.run(folder, program.expected_output(keys), settings, "sim", LIMIT,
                       ["check", "--interval", "1"] + arguments)


def check_log(log_path):
    log, threads = read_call_log(log_path)
    if log[:1] != [INIT] or log[-1:] != [EXIT] or log.count(EXIT) != 1 or len(threads) != 1:
        return "call log %r ... %r from %d threads" % (log[:2], log[-2:], len(threads))
    return None


def run_case(program, case):
    name, inputs, timeout, sequence, output, pattern, status, keys = case
    arguments = ["--inputs", inputs] + (["--timeout", timeout] if timeout else [])
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        report_path = os.path.join(folder, "loopcheck.csv")
        result = run(program, folder, arguments, sequence, log_path, report_path, keys)
        problems = [check_log(log_path)]
        written = open(report_path, "rb").read().decode("ascii") \
            if os.path.exists(report_path) else None
    got = result.stdout.decode("latin-1").replace("\r\n", "\n")
    if got != output:
        problems.append("standard output:\n%s\nexpected:\n%s" % (got, output))
    if written is None or not re.fullmatch(pattern, written):
        problems.append("report %r does not match %r" % (written, pattern))
    if result.returncode != status or result.stderr:
        problems.append("status %d, standard error %r" % (result.returncode, result.stderr))
    return "; ".join(p for p in problems if p)


def report_folder_missing(program):
    """The summary is still shown; no file, whole or half, is left."""
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        report_path = os.path.join(folder, "missing", "loopcheck.csv")
        result = run(program, folder, ["--inputs", "0"],
                     reads(REST, (0x01, 0x00, 3), REST), log_path, report_path)
        problems = [check_log(log_path)]
        left = os.listdir(folder)
    if result.returncode != 4 or b"riepilogo della verifica" not in result.stdout:
        problems.append("status %d, standard output %r" % (result.returncode, result.stdout[-200:]))
    if not re.match(rb"rioconsole: [^\n]*loopcheck\.csv\r?\n$", result.stderr):
        problems.append("standard error %r" % result.stderr)
    left = [name for name in left if name not in ("calls.log", "app")]  # app: the .exe's own
    if left:
        problems.append("files left: %r" % left)
    return "; ".join(p for p in problems if p)


def interrupted(program):
    """An interruption while an input is awaited: the report has every input,
    those not reached "non provato", and the bus is closed once."""
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        report_path = os.path.join(folder, "loopcheck.csv")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=program.host_path(log_path),
                                       RIOSIM_INPUTS="0x00,0x00"))
        process = subprocess.Popen(
            command + ["check", "--inputs", "0-2", "--report", program.host_path(report_path)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=env, cwd=folder)
        asked = program.expected_output(b"ingresso 0 (byte 0, bit 0): azionare e rilasciare\n")
        received = b""
        deadline = time.monotonic() + LIMIT
        while asked not in received and time.monotonic() < deadline:
            chunk = os.read(process.stdout.fileno(), 4096)
            if not chunk:
                break
            received += chunk
        process.send_signal(signal.SIGINT)
        try:
            rest, _ = process.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return "still running %.0f s after SIGINT" % LIMIT
        problems = [check_log(log_path)]
        written = open(report_path, "rb").read().decode("ascii") \
            if os.path.exists(report_path) else None
    pattern = rows((0, "non provato", "", 0), (1, "non provato", "", 0),
                   (2, "non provato", "", 0))
    if written is None or not re.fullmatch(pattern, written):
        problems.append("report %r" % written)
    if b"riepilogo della verifica" not in rest:
        problems.append("no summary: %r" % rest[-200:])
    expected = 0xC000013A & 0xFF if program.windows else -signal.SIGINT
    if process.returncode != expected:
        problems.append("status %d" % process.returncode)
    return "; ".join(p for p in problems if p)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = [(case[0], run_case(program, case)) for case in CASES]
    outcomes.append(("a report folder that does not exist", report_folder_missing(program)))
    outcomes.append(("an interruption in the middle of a check", interrupted(program)))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
