"""The wiring check against the built program: sequences of reads from the
simulated module, no keys (standard input at its end), each case's lines,
report and exit status. Its timeouts and its bus are in check_timeouts.py,
its reports in check_reports.py."""

import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from check_runs import check_log, rows, run, timed  # noqa: E402
from program import Program, add_arguments, gap_said, report  # noqa: E402

VERDICTS = ["ok", "invertito", "insieme", "scambiato", "bloccato", "rimbalzi",
            "nessuna risposta", "non provato"]


def transcript(rest, onatrest, results):
    """Standard output of a whole check: (input, verdict, detail) for each input
    in turn, and "asked" after them for an input left "non provato" that had
    been asked for."""
    lines = ["verifica del cablaggio: un ingresso alla volta, azionato e rilasciato",
             "tasti: Invio passa all'ingresso successivo, s salta un ingresso che non si "
             "raggiunge, r ripete il precedente, q termina",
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
    lines += ["", "Eseguito da:", "Data:", "Firma:", "rapporto scritto: {report}"]
    return "".join(line + "\n" for line in lines)


UNTIMED = b"rioconsole: input terminato e nessun --timeout: un ingresso che non risponde " \
          b"tiene la verifica fino a Ctrl-C"
# Edges 35 ms apart: bounce, and each phase seen by reads 1 ms apart even
# when a busy machine makes them late.
CHATTER = [(0x40, 0x00, 35), (0x00, 0x00, 35)] * 3
# The inputs in time, not in reads, so that a busy machine that makes fewer
# reads changes nothing: rest for longer than the 300 ms that settle the
# inputs, presses of 150 ms (seen by late reads too), each within the 1 s
# that an input is awaited.
# (name, inputs, timeout, RIOSIM_INPUTS, output, report pattern, status, keys)
CASES = [
    ("clean contacts, one closed at rest, a second press of its own", "0,1,9", None,
     timed((0x00, 0x02, 700), (0x01, 0x02, 150), (0x00, 0x02, 700), (0x02, 0x02, 150),
           (0x00, 0x02, 100), (0x02, 0x02, 150), (0x00, 0x02, 700), (0x00, 0x00, 150),
           (0x00, 0x02, 0)),
     transcript("00000000 00000010", "9", [(0, "ok", ""), (1, "ok", ""), (9, "invertito", "")]),
     rows((0, "ok", "", 2), (1, "ok", "", 4), (9, "invertito", "", 2)), 0, b""),
    ("swapped both ways, bridged, chattering and dead", "2,3,4,6,7", "1",
     timed((0x00, 0x00, 700), (0x08, 0x00, 150), (0x00, 0x00, 700), (0x04, 0x00, 150),
           (0x00, 0x00, 700), (0x30, 0x00, 150), (0x00, 0x00, 700), *CHATTER, (0x00, 0x00, 0)),
     transcript("00000000 00000000", "nessuno",
                [(2, "scambiato", "3"), (3, "scambiato", "2"), (4, "insieme", "4+5"),
                 (6, "rimbalzi", "6"), (7, "nessuna risposta", "")]),
     rows((2, "scambiato", "3", 0), (3, "scambiato", "2", 0), (4, "insieme", "4+5", 2),
          (6, "rimbalzi", "6", 6), (7, "nessuna risposta", "", 0)), 5, b""),
]


def fewer_edges(got, expected):
    """Whether the output differs from the one expected only in the edges of
    a chatter, of which late reads of a busy machine see fewer."""
    def masked(text):
        return re.sub(r"rimbalzi \(\d+\)", "rimbalzi (n)", text)
    return got != expected and masked(got) == masked(expected)


def run_case(program, case):
    """A case; run again, up to five times in all, when its output says a gap
    in the reads, which no case here asks for, or shows fewer edges of a
    chatter (a busy machine)."""
    for _ in range(5):
        problems, gap = run_case_once(program, case)
        if not problems or not gap:
            break
    return problems


def run_case_once(program, case):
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
    output = output.replace("{report}", program.host_path(report_path))
    if got != output:
        problems.append("standard output:\n%s\nexpected:\n%s" % (got, output))
    if written is None or not re.fullmatch(pattern, written):
        problems.append("report %r does not match %r" % (written, pattern))
    expected_errors = [] if timeout else [UNTIMED]
    own = [line for line in result.stderr.replace(b"\r", b"").splitlines()
           if line.startswith(b"rioconsole")]
    if result.returncode != status or own != expected_errors:
        problems.append("status %d, standard error %r" % (result.returncode, result.stderr))
    return "; ".join(p for p in problems if p), gap_said(got) or fewer_edges(got, output)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = [(case[0], run_case(program, case)) for case in CASES]
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
