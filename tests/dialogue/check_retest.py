"""A re-test against the built program: from a previous report with faults,
only the faults and the inputs not tested are asked again, in the report's
order (--inputs narrows them); the new reports hold every input of the old
one, the old result beside the new on the rows checked again, the others as
they were; the previous report is never replaced, even with --force; a
previous report that is not one of ours is refused with its line, and
neither opens the bus."""

import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, gap_said, report  # noqa: E402

LIMIT = 30.0
HEADER = "ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms"
PREVIOUS = (HEADER + "\n"
            "0;0;0;=A1+QE01-B00;Finecorsa già aperto;ok;;2;2026-12-16T08:15:02.431+01:00;180\n"
            "1;0;1;-K3;Ritorno contattore;scambiato;2 +QE1-S2;0;"
            "2026-12-16T08:15:09.020+01:00;380\n"
            "2;0;2;+QE1-S2;Pulsante;nessuna risposta;;0;;\n"
            "5;0;5;;;ok;;2;2026-12-16T08:15:20.000+01:00;200\n"
            "3;0;3;PS104;Pressostato;non provato;;0;;\n").encode("utf-8")
START = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d;\d+"
# The inputs in time from initbus, not in reads, so that a busy machine that
# makes fewer reads changes nothing: rest for longer than the 300 ms that
# settle the inputs, presses of 150 ms, each well within --timeout.
REST = "0x00,0x00@700"
IDLE = "0x00,0x00"


def press(byte):
    return "0x%02X,0x00@150" % byte


def run(program, folder, arguments, inputs=IDLE):
    """Runs the check from a folder of its own inside folder; returns its
    result and whether it opened the bus."""
    own = tempfile.mkdtemp(dir=folder)
    log = os.path.join(own, "calls.log")
    settings = dict(RIOSIM_INPUTS=inputs, RIOSIM_LOG=program.host_path(log), LC_ALL="C.UTF-8")
    result = program.run(own, program.expected_output(b""), settings, "sim", LIMIT,
                         ["check", "--interval", "1", "--timeout", "2"] + arguments)
    return result, os.path.exists(log)


def asked(output):
    return [int(number) for number in re.findall(r"^ingresso (\d+) \(byte", output, re.M)]


def steady(case, program, attempts=5):
    """A case that reads the module; run again, up to attempts times, while
    its output says a gap in the reads (a busy machine), which no case here
    asks for."""
    for _ in range(attempts):
        problems, out = case(program)
        if not problems or not gap_said(out):
            break
    return problems


def whole_retest(program):
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        previous = os.path.join(folder, "prima verifica.csv")
        with open(previous, "wb") as stream:
            stream.write(PREVIOUS)
        new = {kind: os.path.join(folder, "riverifica." + kind) for kind in ("csv", "html", "xlsx")}
        arguments = ["--retest", program.host_path(previous), "--site", "Depuratore Nord, QE01"]
        for path in new.values():
            arguments += ["--report", program.host_path(path)]
        inputs = ";".join([REST, press(0x02), REST, press(0x04), REST, press(0x08), IDLE])
        result, _ = run(program, folder, arguments, inputs)
        out = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if asked(out) != [1, 2, 3]:
            problems.append("asked for %r, not 1, 2, 3 in the report's order" % asked(out))
        for line in ["impianto: Depuratore Nord, QE01",
                     "riverifica del rapporto %s: di nuovo gli ingressi 1-3"
                     % program.host_path(previous)]:
            if line + "\n" not in out:
                problems.append("no line %r in %r" % (line, out))
        written = open(new["csv"], "rb").read().decode("utf-8") \
            if os.path.exists(new["csv"]) else ""
        pattern = (re.escape(HEADER + ";esito_precedente") + r"\n" +
                   re.escape("0;0;0;=A1+QE01-B00;Finecorsa già aperto;ok;;2;"
                             "2026-12-16T08:15:02.431+01:00;180;") + r"\n" +
                   re.escape("1;0;1;-K3;Ritorno contattore;ok;;2;") + START + ";scambiato\n" +
                   re.escape("2;0;2;+QE1-S2;Pulsante;ok;;2;") + START + ";nessuna risposta\n" +
                   re.escape("5;0;5;;;ok;;2;2026-12-16T08:15:20.000+01:00;200;") + r"\n" +
                   re.escape("3;0;3;PS104;Pressostato;ok;;2;") + START + ";non provato\n")
        if not re.fullmatch(pattern, written):
            problems.append("new report %r does not match %r" % (written, pattern))
        page = open(new["html"], "rb").read().decode("utf-8") if os.path.exists(new["html"]) else ""
        for text in ["Riverifica del rapporto " + program.host_path(previous),
                     "<th>Esito precedente</th>", "<b>incompleta</b>; ingressi verificati: 0-3, 5 "
                     "(5 di 16)", "<td class=\"previous\">scambiato</td><td class=\"result\">ok</td>",
                     "Depuratore Nord, QE01"]:
            if text not in page:
                problems.append("%r not on the page" % text)
        if not os.path.exists(new["xlsx"]) or open(new["xlsx"], "rb").read(2) != b"PK":
            problems.append("no workbook")
        if open(previous, "rb").read() != PREVIOUS:
            problems.append("the previous report changed")
        if result.returncode != 0:
            problems.append("status %d, standard error %r" % (result.returncode, result.stderr))
    return "; ".join(problems), out


def narrowed_retest(program):
    """--inputs 2,5: only 2 is asked again (5 passed before); it does not
    answer now, and the check fails."""
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        previous = os.path.join(folder, "prima.csv")
        with open(previous, "wb") as stream:
            stream.write(PREVIOUS)
        new = os.path.join(folder, "dopo.csv")
        result, _ = run(program, folder, ["--retest", program.host_path(previous), "--inputs",
                                          "2,5", "--report", program.host_path(new)])
        out = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if asked(out) != [2]:
            problems.append("asked for %r, not 2" % asked(out))
        written = open(new, "rb").read().decode("utf-8") if os.path.exists(new) else ""
        if "\n2;0;2;+QE1-S2;Pulsante;nessuna risposta;;0;;;nessuna risposta\n" not in written or \
                "\n1;0;1;-K3;Ritorno contattore;scambiato;2 +QE1-S2;0;" \
                "2026-12-16T08:15:09.020+01:00;380;\n" not in written:
            problems.append("new report %r" % written)
        if result.returncode != 5:
            problems.append("status %d, standard error %r" % (result.returncode, result.stderr))
    return "; ".join(problems), out


def refused(program):
    """Refusals before the bus opens, the files as they were."""
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        previous = os.path.join(folder, "prima.csv")
        elsewise = os.path.join(folder, "elenco.csv")
        passed = os.path.join(folder, "passata.csv")
        files = {previous: PREVIOUS, elsewise: b"ingresso;sigla;descrizione\n0;FC101;x\n",
                 passed: (HEADER + "\n0;0;0;;;ok;;2;;\n").encode()}
        for path, contents in files.items():
            with open(path, "wb") as stream:
                stream.write(contents)
        host = program.host_path
        cases = [
            (["--retest", host(elsewise)], 2,
             "rioconsole: %s, riga 1: non e' un rapporto della verifica" % host(elsewise)),
            (["--retest", host(os.path.join(folder, "nessuno.csv"))], 2,
             "rioconsole: impossibile leggere il rapporto"),
            (["--retest", host(passed)], 2,
             "rioconsole: %s: nessun guasto o ingresso non provato" % host(passed)),
            (["--retest", host(previous), "--report", host(previous), "--force"], 4,
             "rioconsole: il rapporto %s e' il rapporto da riverificare" % host(previous)),
        ]
        for arguments, status, line in cases:
            result, opened = run(program, folder, arguments)
            errors = result.stderr.decode("utf-8", "replace")
            if result.returncode != status or line not in errors or opened:
                problems.append("%r: status %d, bus %s, standard error %r"
                                % (arguments, result.returncode,
                                   "opened" if opened else "not opened", errors))
        for path, contents in files.items():
            if open(path, "rb").read() != contents:
                problems.append("%s changed" % path)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    return report([("a re-test of the faults and untested inputs", steady(whole_retest, program)),
                   ("a re-test narrowed by --inputs", steady(narrowed_retest, program)),
                   ("previous reports refused, the files as they were", refused(program))])


if __name__ == "__main__":
    sys.exit(main())
