"""watch --iolist against the built program: the lines with the tags of the
list after each change, the event log's columns unchanged; lists in UTF-8
with a byte-order mark and CR LF, and in Windows-1252; a plant's export
with columns not read, named once on standard error; a list that is
refused, or cannot be read, stops the program before the bus opens, with
status 2 and one line."""

import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from commands_cases import HEADER, T, events  # noqa: E402
from program import Program, add_arguments, read_call_log, report  # noqa: E402
from texts import EXIT, INIT  # noqa: E402

SEQUENCE = "0x00,0x00;0x08,0x00;0x48,0x00;0x40,0x00;0x01,0x80"
LIST = ("ingresso;sigla;descrizione\n0;FC101;Finecorsa porta aperta\n"
        "3;PS104;\"Pressostato aria; linea 2\"\n6;FC107;Finecorsa\n15;;Riserva\n")
LINES = [T + "00000000 00000000", T + r"00001000 00000000 \+3 PS104",
         T + r"01001000 00000000 \+6 FC107", T + "01000000 00000000 -3 PS104",
         T + r"00000001 10000000 \+0 FC101 -6 FC107 \+15"]
# The same events as without a list.
LOG = HEADER + events("20;inizio;0x00;0x00;00000000 00000000;;;0",
                      "20;cambio;0x08;0x00;00001000 00000000;3;;0",
                      "20;cambio;0x48;0x00;01001000 00000000;6;;0",
                      "20;cambio;0x40;0x00;01000000 00000000;;3;0",
                      "20;cambio;0x01;0x80;00000001 10000000;0 15;6;0",
                      "20;fine;0x01;0x80;00000001 10000000;;;0")

# (name, the list file's bytes, the pattern of standard output, of standard
# error, exit status, whether the bus is opened)
CASES = [
    ("UTF-8 with a byte-order mark, CR LF", b"\xef\xbb\xbf" + LIST.replace("\n", "\r\n").encode(),
     "".join(line + "\n" for line in LINES), "", 0, True),
    ("Windows-1252, a spreadsheet's plain CSV",
     "input,tag,description\n3,UR\xc0,Umidit\xe0\n".encode("cp1252"),
     "".join(line + "\n" for line in
             [T + "00000000 00000000", T + "00001000 00000000 \\+3 UR\xc0",
              T + r"01001000 00000000 \+6", T + "01000000 00000000 -3 UR\xc0",
              T + r"00000001 10000000 \+0 -6 \+15"]), "", 0, True),
    ("a plant's export: byte.bit, columns not read named once, a spreadsheet's empty ones",
     ("ingresso;sigla;descrizione;morsetto;cavo;;\r\n0.0;FC101;Finecorsa;X1:1;W1;;\r\n"
      "0.3;PS104;Pressostato;X1:4;W1;;\r\n0.6;FC107;Finecorsa;X1:7;;;\r\n1.7;;Riserva;;;;\r\n"
      ";;;;;;\r\n").encode(),
     "".join(line + "\n" for line in LINES),
     re.escape("rioconsole: elenco.csv, riga 1: colonne ignorate 'morsetto', 'cavo'\n"), 0, True),
    ("input 17 on line 5", (LIST[:LIST.index("15;")] + "17;X;\n").encode(), "",
     re.escape("rioconsole: elenco.csv, riga 5: ingresso 17 fuori da 0-15\n"), 2, False),
    ("an input twice", (LIST + "3;PS105;\n").encode(), "",
     re.escape("rioconsole: elenco.csv, riga 6: ingresso 3 gia' alla riga 3\n"), 2, False),
    ("an empty file", b"", "", re.escape("rioconsole: elenco.csv, riga 1: file vuoto: manca "
                                         "l'intestazione ingresso;sigla;descrizione\n"), 2, False),
    ("no such file", None, "",
     re.escape("rioconsole: impossibile leggere l'elenco I/O 'elenco.csv': ") + r"[^\n]+\n", 2,
     False),
]


def run_case(program, case):
    name, contents, out, err, status, opened = case
    with tempfile.TemporaryDirectory() as folder:
        if contents is not None:
            with open(os.path.join(folder, "elenco.csv"), "wb") as file:
                file.write(contents)
        log_path = os.path.join(folder, "calls.log")
        events_path = os.path.join(folder, "events.csv")
        command, extra = program.prepare(folder, "sim")
        arguments = ["watch", "--interval", "0", "--count", "5", "--iolist", "elenco.csv",
                     "--log", program.host_path(events_path)]
        result = program.run_command(command + arguments, dict(
            extra, RIOSIM_INPUTS=SEQUENCE, RIOSIM_LOG=program.host_path(log_path)), folder)
        calls, _ = read_call_log(log_path)
        logged = open(events_path, "rb").read().decode("ascii") \
            if os.path.exists(events_path) else None
    problems = []
    got = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    if not re.fullmatch(out, got):
        problems.append("standard output %r does not match %r" % (got, out))
    errors = result.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
    if not re.fullmatch(err, errors):
        problems.append("standard error %r does not match %r" % (errors, err))
    if result.returncode != status:
        problems.append("status %d, expected %d" % (result.returncode, status))
    if opened:
        if calls[:1] != [INIT] or calls[-1:] != [EXIT] or calls.count(EXIT) != 1:
            problems.append("call log %r" % calls)
        if logged is None or not re.fullmatch(LOG, logged):
            problems.append("event log %r does not match %r" % (logged, LOG))
    else:
        if calls:
            problems.append("the bus was opened: %r" % calls)
        if logged is not None:
            problems.append("an event log was made: %r" % logged)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    return report([(case[0], run_case(program, case)) for case in CASES])


if __name__ == "__main__":
    sys.exit(main())
