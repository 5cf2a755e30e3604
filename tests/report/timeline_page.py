"""The page of timeline in a real browser: headless Chromium prints the page
of a shift's log (16 tags, an intermittent contact, the bus lost for a
while, two runs of watch) to PDF, one A4 sheet in landscape with every tag
in its text; its DOM has no script and nothing that loads; on a log of 24
hours a pulse of one read is on the page as a mark of its lane. With
--picture PNG it makes the README's picture of the shift's page instead."""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import chromium  # noqa: E402

HEADER = "ora;byte0;byte1;ingressi;saliti;scesi;status\n"
TAGS = [("FC101", "Finecorsa porta aperta"), ("FC102", "Finecorsa porta chiusa"),
        ("PS103", "Pressostato aria linea 1"), ("PS104", "Pressostato aria; linea 2"),
        ("LS105", "Livello minimo serbatoio"), ("LS106", "Livello massimo serbatoio"),
        ("SQ107", "Sensore presenza pezzo"), ("FC108", "Finecorsa pistone avanti"),
        ("QF201", "Interruttore motore pompa"), ("EM202", "Arresto di emergenza"),
        ("QF203", "Interruttore motore nastro"), ("KM204", "Contattore nastro"),
        ("SP205", "Selettore manuale/automatico"), ("SP206", "Pulsante di marcia"),
        ("TT207", "Termostato quadro"), ("RIS208", "Riserva <b>&</b>")]
# 2026-03-09T06:00:00.000+01:00
START = 1773032400000


def stamp(ms):
    import time
    seconds, milli = divmod(ms + 3600000, 1000)
    parts = time.gmtime(seconds)
    return "%04d-%02d-%02dT%02d:%02d:%02d.%03d+01:00" % (
        parts.tm_year, parts.tm_mon, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
        milli)


def good(ms, mask, before):
    rose = " ".join(str(n) for n in range(16) if (mask & ~before) >> n & 1) if before is not None \
        else ""
    fell = " ".join(str(n) for n in range(16) if (before & ~mask) >> n & 1) if before is not None \
        else ""
    return "%s;0x%02X;0x%02X;%s %s;%s;%s;0\n" % (stamp(ms), mask & 0xFF, mask >> 8,
                                                 format(mask >> 8, "08b"),
                                                 format(mask & 0xFF, "08b"), rose, fell)


def shift_log():
    """Two runs of watch over a morning: machines cycling, a contact that
    chatters now and then, the bus lost for a few minutes."""
    generator = random.Random(1364)
    rows = [HEADER]
    for first, last in ((0, 100 * 60000), (112 * 60000, 180 * 60000)):
        ms = START + first
        mask = 0b0001000000100101
        rows.append(good(ms, mask, None))
        while ms < START + last:
            ms += generator.randrange(4000, 60000)
            if START + 61 * 60000 < ms < START + 65 * 60000:
                rows.append("%s;;;;;;2\n" % stamp(ms))
                ms = START + 65 * 60000
            before = mask
            mask ^= 1 << generator.choice((0, 1, 2, 6, 7, 8, 10, 11, 13))
            if mask & 1:
                mask &= ~2
            if mask == before:
                continue
            rows.append(good(ms, mask, before))
            if generator.random() < 0.06:
                # The intermittent contact: PS104 drops out for a read.
                rows.append(good(ms + 7, mask ^ 8, mask))
                rows.append(good(ms + 19, mask, mask ^ 8))
    return "".join(rows)


def day_log():
    """24 hours at rest but for input 5, on for one read of 10 ms after 12
    hours, and input 0, on at the end."""
    rows = [HEADER, good(START, 0, None)]
    rows.append(good(START + 12 * 3600000, 0x0020, 0))
    rows.append(good(START + 12 * 3600000 + 10, 0, 0x0020))
    rows.append(good(START + 24 * 3600000, 0x0001, 0))
    return "".join(rows)


def iolist():
    return "ingresso;sigla;descrizione\n" + "".join(
        '%d;%s;"%s"\n' % (n, tag, text) for n, (tag, text) in enumerate(TAGS))


def draw(program, folder, name, log):
    with open(os.path.join(folder, name + ".csv"), "w") as file:
        file.write(log)
    with open(os.path.join(folder, "elenco.csv"), "w") as file:
        file.write(iolist())
    page = os.path.join(folder, name + ".html")
    subprocess.run([program, "timeline", name + ".csv", "--iolist", "elenco.csv", "--html",
                    name + ".html"], cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   timeout=120)
    return page


def run(command):
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True, timeout=120).stdout.decode("utf-8")


def check_shift(program, folder):
    page = draw(program, folder, "shift", shift_log())
    pdf = os.path.join(folder, "shift.pdf")
    chromium(page, "--print-to-pdf=" + pdf)
    info = run(["pdfinfo", pdf])
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts(?: \((\w+)\))?", info, re.M)
    problems = []
    if pages != 1 or size.group(3) != "A4" or float(size.group(1)) <= float(size.group(2)):
        problems.append("%d pages of %s" % (pages, size.group(0)))
    text = re.sub(r"\s+", " ", run(["pdftotext", "-layout", pdf, "-"]))
    for word in [tag for tag, _ in TAGS] + ["Cronologia degli ingressi", "status 2",
                                            "Riserva <b>&</b>"]:
        if word not in text:
            problems.append("%r not in the printed text" % word)
    dom = chromium(page, "--dump-dom").decode("utf-8")
    if re.search(r"<script", dom, re.I) or re.search(r"<(img|link|iframe|object|embed)\b", dom,
                                                     re.I):
        problems.append("a script, or an element that loads something, in the DOM")
    return problems


def check_day(program, folder):
    page = draw(program, folder, "day", day_log())
    dom = chromium(page, "--dump-dom").decode("utf-8")
    lanes = re.findall(r'<path d="([^"]*)" fill="none"', dom)
    # The bus, then inputs 0 to 15: input 5 goes up and down again within a column.
    if len(lanes) != 17:
        return ["%d lanes" % len(lanes)]
    marks = re.findall(r"H(\d+)V2V8", lanes[6])
    others = [n for n in range(1, 16) if n != 5 and "V2" in lanes[n + 1]]
    if len(marks) != 1 or others:
        return ["input 5's lane %r, lanes with a rise %s" % (lanes[6][:80], others)]
    # Halfway through the drawing.
    width = int(re.search(r'viewBox="0 0 (\d+) 10"', dom).group(1))
    if abs(int(marks[0]) / width - 0.5) > 0.005:
        return ["the pulse at x %s of %d" % (marks[0], width)]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--picture", help="make the README's picture into this PNG instead")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        if args.picture:
            page = draw(os.path.abspath(args.program), folder, "shift", shift_log())
            # An A4 sheet in landscape at 96 dots per inch.
            chromium(page, "--window-size=1123,794",
                     "--screenshot=" + os.path.abspath(args.picture))
            return 0
        problems = check_shift(os.path.abspath(args.program), folder)
        problems += check_day(os.path.abspath(args.program), folder)
    for problem in problems:
        print("FAIL %s" % problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
