"""The wiring check's page in a real browser: headless Chromium prints it to
PDF. Every page of 16 inputs is one A4 sheet, whatever the results: every
result with a hostile description; the longest tags, descriptions and site
with every input "insieme" with all 16; the same as a re-test. The printed
text has every tag, result, legend and signature word, the outcome in the
head, each detail's inputs as whole numbers and ranges; an incomplete check
says so; the browser's own header and footer find no room on the page; the
DOM has no element that the description could have added."""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import chromium  # noqa: E402
from runner import runchecks, writesample  # noqa: E402

HOSTILE = "<script>alert(1)</script> & co"
RESULTS = ["ok", "invertito", "insieme", "scambiato", "bloccato", "rimbalzi",
           "nessuna risposta", "non provato"]
WORDS = ["Verifica del cablaggio", "SAIA RIO 16I DP", "Note", "Eseguito da",
         "Verificato da (committente)", "Data", "Firma"]
TAGS = ["FC101", "FC102", "PS103", "PS104", "LS105", "LS106", "SQ107", "FC108", "QF201", "EM202",
        "QF203", "KM204", "SP205", "SP206", "TT207", "RIS208"]
# Each result's word at the start of its line of the legend.
LEGEND = [re.compile(r"\b%s ha |\b%s sono |\b%s non |\b%s ingressi " % ((word,) * 4))
          for word in RESULTS]


def run(command):
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True, timeout=120).stdout.decode("utf-8")


def printed(samplepage, kind, folder, headerfooter=False):
    """The page's HTML file and its PDF's page count, paper and text."""
    page = writesample(samplepage, os.path.join(folder, kind + ".html"), kind)
    pdf = os.path.join(folder, kind + ("-browser" if headerfooter else "") + ".pdf")
    chromium(page, "--print-to-pdf=" + pdf, headerfooter=headerfooter)
    info = run(["pdfinfo", pdf])
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    size = re.search(r"^Page size:.*\((\w+)\)", info, re.M)
    text = run(["pdftotext", "-layout", pdf, "-"])
    return page, pages, size.group(1) if size else None, text


def onesheet(pages, size):
    return [] if pages == 1 and size == "A4" else ["%d pages of %s" % (pages, size)]


def missing(text, words):
    flat = re.sub(r"\s+", " ", text)
    return ["%r not in the printed text" % word for word in words if word not in flat]


def legendmissing(text):
    flat = re.sub(r"\s+", " ", text)
    return ["no line of the legend for %r" % word
            for word, line in zip(RESULTS, LEGEND) if not line.search(flat)]


def check_sample(samplepage, folder):
    page, pages, size, text = printed(samplepage, "sample", folder)
    problems = onesheet(pages, size) + legendmissing(text)
    problems += missing(text, TAGS + RESULTS + WORDS + [HOSTILE, "non conforme: 6 guasti; incompleta",
                                                        "ingressi verificati: 0-13 (14 di 16)",
                                                        "16/12/2026 08:14:40", "UTC+01:00",
                                                        "SHA-256 3f9a0c4be21d7718"])
    if "2026-12-16T" in text:
        problems.append("a time in ISO 8601 on the page")
    dom = chromium(page, "--dump-dom").decode("utf-8")
    if re.search(r"<script", dom, re.I):
        problems.append("a script element in the DOM")
    if re.search(r"<(img|link|iframe|object|embed)\b", dom, re.I):
        problems.append("an element that loads something in the DOM")
    if "&lt;script&gt;alert(1)&lt;/script&gt; &amp; co" not in dom:
        problems.append("the hostile description is not text in the DOM")
    return "; ".join(problems)


def wholedetails(text, tags):
    """The 16 rows' tags whole, and each row's detail the whole range 0-15."""
    problems = []
    whole = sum(text.count(tag) for tag in tags)
    if whole != 16:
        problems.append("%d of the 16 tags whole on the page" % whole)
    rows = [line for line in text.splitlines() if any(tag in line for tag in tags)]
    broken = [line for line in rows if not re.search(r"insieme\s+0-15\s", line)]
    if broken:
        problems.append("a detail that is not 0-15 whole on its row: %r" % broken[0])
    return problems


def check_longest(samplepage, folder, kind="longest"):
    _, pages, size, text = printed(samplepage, kind, folder)
    tags = ["=A1+QE01-B%02d-X%d" % (input, input % 10) for input in range(16)]
    problems = onesheet(pages, size) + wholedetails(text, tags) + legendmissing(text)
    problems += missing(text, ["Firma", "Verificato da (committente)", "Fiume Nord,",
                               "non conforme: 16 guasti", "ingressi verificati: 0-15 (16 di 16)"])
    if kind == "retest":
        problems += missing(text, ["precedente", "nessuna risposta",
                                   "Riverifica del rapporto", "del 16/12/2026 08:31:02"])
    return "; ".join(problems)


def check_incomplete(samplepage, folder):
    _, pages, size, text = printed(samplepage, "incomplete", folder)
    problems = onesheet(pages, size)
    problems += missing(text, ["Esito: incompleta; ingressi verificati: 0-1 (2 di 16)",
                               "non provato"])
    return "; ".join(problems)


def check_browserhead(samplepage, folder):
    """As printed from the browser with its header and footer on: the page
    leaves them no room, so neither the file's address nor the title show."""
    _, pages, size, text = printed(samplepage, "longest", folder, headerfooter=True)
    problems = onesheet(pages, size)
    if "file:" in text or folder in text:
        problems.append("the browser's footer with the file's address on the page")
    if text.count("Verifica del cablaggio") != 1:
        problems.append("the browser's header with the page's title on the page")
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--samplepage", required=True, help="the program that writes a sample page")
    args = parser.parse_args()
    return runchecks([
        ("16 inputs of every result, a hostile description", check_sample),
        ("16 inputs insieme with all 16, the longest texts", check_longest),
        ("the same as a re-test", lambda page, at: check_longest(page, at, "retest")),
        ("4 inputs of 16, cut short", check_incomplete),
        ("no room for the browser's header and footer", check_browserhead)], args.samplepage)


if __name__ == "__main__":
    sys.exit(main())
