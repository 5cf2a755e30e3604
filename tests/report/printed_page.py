"""The wiring check's page in a real browser: headless Chromium prints it to
PDF; the page of 16 inputs (every result, and the longest tags and
descriptions) is one A4 sheet; the printed text has every tag, result and
signature word, the hostile description as its characters; the browser's
DOM has no element that the description could have added."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import chromium  # noqa: E402

HOSTILE = "<script>alert(1)</script> & co"
RESULTS = ["ok", "invertito", "insieme", "scambiato", "bloccato", "rimbalzi",
           "nessuna risposta", "non provato"]
WORDS = ["Verifica del cablaggio", "SAIA RIO 16I DP", "Note", "Eseguito da",
         "Verificato da (committente)", "Data", "Firma"]
TAGS = ["FC101", "FC102", "PS103", "PS104", "LS105", "LS106", "SQ107", "FC108", "QF201", "EM202",
        "QF203", "KM204", "SP205", "SP206", "TT207", "RIS208"]


def run(command):
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True, timeout=120).stdout.decode("utf-8")


def printed(samplepage, kind, folder):
    """The page's HTML file and its PDF's page count and text."""
    page = os.path.join(folder, kind + ".html")
    with open(page, "wb") as file:
        file.write(subprocess.run([samplepage, kind], stdout=subprocess.PIPE, check=True).stdout)
    pdf = os.path.join(folder, kind + ".pdf")
    chromium(page, "--print-to-pdf=" + pdf)
    info = run(["pdfinfo", pdf])
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    size = re.search(r"^Page size:.*\((\w+)\)", info, re.M)
    text = run(["pdftotext", "-layout", pdf, "-"])
    return page, pages, size.group(1) if size else None, text


def check_sample(samplepage, folder):
    page, pages, size, text = printed(samplepage, "sample", folder)
    problems = []
    if pages != 1 or size != "A4":
        problems.append("%d pages of %s" % (pages, size))
    flat = re.sub(r"\s+", " ", text)
    for word in TAGS + RESULTS + WORDS + [HOSTILE]:
        if word not in flat:
            problems.append("%r not in the printed text" % word)
    dom = chromium(page, "--dump-dom").decode("utf-8")
    if re.search(r"<script", dom, re.I):
        problems.append("a script element in the DOM")
    if re.search(r"<(img|link|iframe|object|embed)\b", dom, re.I):
        problems.append("an element that loads something in the DOM")
    if "&lt;script&gt;alert(1)&lt;/script&gt; &amp; co" not in dom:
        problems.append("the hostile description is not text in the DOM")
    return "; ".join(problems)


def check_longest(samplepage, folder):
    _, pages, size, text = printed(samplepage, "longest", folder)
    problems = []
    if pages != 1 or size != "A4":
        problems.append("%d pages of %s" % (pages, size))
    if text.count("+QE1-K12.3:X1-14") != 16:
        problems.append("%d of the 16 tags whole on the page" % text.count("+QE1-K12.3:X1-14"))
    for word in ["Firma", "Verificato da (committente)"]:
        if word not in text:
            problems.append("%r not on the page" % word)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--samplepage", required=True, help="the program that writes a sample page")
    args = parser.parse_args()
    outcomes = []
    with tempfile.TemporaryDirectory() as folder:
        for name, check in [("16 inputs of every result, a hostile description", check_sample),
                            ("16 inputs, the longest tags and descriptions", check_longest)]:
            try:
                outcomes.append((name, check(args.samplepage, folder)))
            except (RuntimeError, subprocess.SubprocessError, OSError) as error:
                outcomes.append((name, str(error)))
    failed = 0
    for name, problem in outcomes:
        print(("FAIL %s\n  %s" % (name, problem)) if problem else "ok   %s" % name)
        failed += 1 if problem else 0
    print("%d passed, %d failed" % (len(outcomes) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
