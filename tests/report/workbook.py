"""The check's workbook as spreadsheets read it: openpyxl reads back every
cell with its type and value (tags such as =A1+QE01-B00 as text, never a
formula; numbers as numbers; times as date-times), the header row bold and
frozen, each column as wide as its longest cell; LibreOffice opens it
headless and converts it to CSV, every sheet with its cells as written and
shown, and to PDF."""

import argparse
import datetime
import glob
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from runner import runchecks, writesample  # noqa: E402

try:
    import openpyxl
except ImportError:
    # Debian's python3-openpyxl, for a Python that is not Debian's own.
    sys.path.append("/usr/lib/python3/dist-packages")
    import openpyxl

HEADER = ["ingresso", "byte", "bit", "sigla", "descrizione", "esito", "dettaglio", "fronti",
          "inizio", "durata_ms", "risposta_di"]
SAMPLE = [
    [0, 0, 0, "FC101", "Finecorsa porta aperta", "ok", None, 2,
     datetime.datetime(2026, 12, 16, 8, 15, 47, 739000), 180, "0"],
    [2, 0, 2, "PS103", "Pressostato aria; linea 1", "scambiato", "3", 2,
     datetime.datetime(2026, 12, 16, 8, 17, 21, 217000), 226, "3"],
    [4, 0, 4, "LS105", "Livello serbatoio acqua: massimo", "insieme", "4, 5", 2,
     datetime.datetime(2026, 12, 16, 8, 18, 55, 695000), 272, "4, 5"],
    [7, 0, 7, "FC108", "<script>alert(1)</script> & co", "nessuna risposta", None, 0,
     None, None, None],
    [8, 1, 0, "QF201", "Relè termico pompa P1", "ok", None, 2,
     datetime.datetime(2026, 12, 16, 8, 21, 16, 912000), 364, "8"],
    [14, 1, 6, "TT207", "Termostato quadro elettrico", "non provato", "status 2", 0,
     None, None, None],
]


def workbook(samplepage, kind, folder):
    return writesample(samplepage, os.path.join(folder, kind + ".xlsx"), kind, "workbook")


def values(sheet):
    return [[cell.value for cell in row] for row in sheet.iter_rows()]


def check_openpyxl(samplepage, folder):
    book = openpyxl.load_workbook(workbook(samplepage, "sample", folder))
    problems = []
    if book.sheetnames != ["Intestazione", "Ingressi"]:
        return "sheets %r" % book.sheetnames
    inputs = book["Ingressi"]
    rows = values(inputs)
    if rows[0] != HEADER:
        problems.append("header %r" % rows[0])
    if not all(cell.font.b for cell in inputs[1]):
        problems.append("the header is not bold")
    if inputs.freeze_panes != "A2":
        problems.append("frozen at %r, not under the header" % inputs.freeze_panes)
    byinput = {row[0]: row for row in rows[1:]}
    for expected in SAMPLE:
        row = byinput.get(expected[0])
        if row != expected:
            problems.append("row %r, not %r" % (row, expected))
    for row in inputs.iter_rows(min_row=2):
        for cell in row[3:7]:
            if cell.value is not None and cell.data_type != "s":
                problems.append("%s is %r, not text" % (cell.coordinate, cell.data_type))
    for index, name in enumerate(HEADER):
        letter = openpyxl.utils.get_column_letter(index + 1)
        longest = max(len(str(row[index])) if row[index] is not None else 0 for row in rows)
        if isinstance(rows[1][index], datetime.datetime):
            longest = len("16/12/2026 08:15:47.739")
        width = inputs.column_dimensions[letter].width
        if not longest < width <= longest + 3:
            problems.append("column %s %s wide for %d characters" % (name, width, longest))
    head = dict((row[0], row[1]) for row in values(book["Intestazione"]) if row and row[0])
    for label, value in [("Impianto", "Impianto di depurazione Nord, quadro QE1, commessa 2026-118"),
                         ("Equipment", 20), ("Esito", "non conforme: 6 guasti; incompleta"),
                         ("Ingressi verificati", "0-13 (14 di 16)"),
                         ("Inizio", datetime.datetime(2026, 12, 16, 8, 14, 40)),
                         ("SHA-256", "3f9a0c4be21d7718"), ("Dimensione (byte)", 1423)]:
        if head.get(label) != value:
            problems.append("%s is %r, not %r" % (label, head.get(label), value))
    # The longest tags, with '=' and '+', are text; a re-test has the result before.
    longest = openpyxl.load_workbook(workbook(samplepage, "retest", folder))["Ingressi"]
    rows = values(longest)
    if rows[0][5] != "esito_precedente" or rows[1][5] != "nessuna risposta" or rows[2][5]:
        problems.append("re-test's previous results %r" % [row[5] for row in rows[:3]])
    if rows[1][3] != "=A1+QE01-B00-X00" or longest["D2"].data_type != "s":
        problems.append("the tag %r of type %s" % (rows[1][3], longest["D2"].data_type))
    return "; ".join(problems)


def libreoffice(arguments, folder):
    program = shutil.which("libreoffice") or shutil.which("soffice")
    if program is None:
        raise RuntimeError("libreoffice is not installed (Debian package libreoffice-calc-nogui)")
    home = os.path.join(folder, "libreoffice")
    env = dict(os.environ, HOME=home)
    result = subprocess.run(
        [program, "-env:UserInstallation=file://" + os.path.join(home, "profile"), "--headless",
         "--norestore"] + arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, timeout=240, env=env)
    if result.returncode != 0:
        raise RuntimeError("libreoffice: status %d: %s" % (
            result.returncode, result.stderr[-500:].decode("utf-8", "replace")))


def check_libreoffice(samplepage, folder):
    book = workbook(samplepage, "sample", folder)
    out = os.path.join(folder, "converted")
    # Every sheet, UTF-8, ';', each cell as its format shows it.
    libreoffice(["--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,false,true,true,"
                 "false,false,-1", "--outdir", out, book], folder)
    libreoffice(["--convert-to", "pdf", "--outdir", out, book], folder)
    problems = []
    sheets = sorted(glob.glob(os.path.join(out, "*.csv")))
    names = [os.path.basename(sheet) for sheet in sheets]
    if names != ["sample-Ingressi.csv", "sample-Intestazione.csv"]:
        return "sheets converted: %r" % names
    with open(sheets[0], encoding="utf-8") as file:
        lines = file.read().splitlines()
    for line in [";".join(HEADER),
                 "0;0;0;FC101;Finecorsa porta aperta;ok;;2;16/12/2026 08:15:47.739;180;0",
                 '7;0;7;FC108;<script>alert(1)</script> & co;nessuna risposta;;0;;;',
                 "8;1;0;QF201;Relè termico pompa P1;ok;;2;16/12/2026 08:21:16.912;364;8",
                 '2;0;2;PS103;"Pressostato aria; linea 1";scambiato;3;2;'
                 '16/12/2026 08:17:21.217;226;3']:
        if line not in lines:
            problems.append("%r not among the converted rows" % line)
    with open(sheets[1], encoding="utf-8") as file:
        head = file.read()
    for line in ["Inizio;16/12/2026 08:14:40.000", 'Esito;"non conforme: 6 guasti; incompleta"',
                 "SHA-256;3f9a0c4be21d7718", "Equipment;20"]:
        if line not in head.splitlines():
            problems.append("%r not in the converted head" % line)
    text = subprocess.run(["pdftotext", "-layout", os.path.join(out, "sample.pdf"), "-"],
                          stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
    for word in ["FC101", "Relè termico pompa P1", "Impianto",
                 "nessuna risposta"]:
        if word not in text:
            problems.append("%r not in the PDF" % word)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--samplepage", required=True, help="the program that writes a sample")
    args = parser.parse_args()
    return runchecks([("read back by openpyxl", check_openpyxl),
                      ("opened by LibreOffice, converted to CSV and PDF", check_libreoffice)],
                     args.samplepage)


if __name__ == "__main__":
    sys.exit(main())
