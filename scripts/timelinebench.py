#!/usr/bin/env python3
"""Times `rioconsole timeline` on a long log of `watch --log` against a pass
that only splits the same file into its fields,
`awk -F';' '{n += NF} END {print n}'`, the least that any reader of the
log does. The log is made here: ROWS rows (a million unless given) of the
form of 1.1.0, a run of watch every RUN rows, an input changing every few
milliseconds to seconds, a failed read now and then. The two run in turn,
ROUNDS times, on logs of a quarter, a half and all of ROWS rows; the
figures are the medians of the wall times and of their ratio, and the peak
memory of each (GNU time's `%M`, as `/usr/bin/time -v` reports it), with
the sizes of the VCD and of the page written.

    python3 scripts/timelinebench.py [--rows N] [--rounds N] [--program PATH]
                                     [--awk PATH] [--keep FOLDER]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIME = "/usr/bin/time"
HEADER = "ora;byte0;byte1;ingressi;saliti;scesi;status\n"


def build():
    subprocess.run(["cmake", "--preset", "program"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "program", "--target", "rioconsole"],
                   cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(ROOT, "build", "program", "app", "rioconsole")


def stamp(ms):
    """ISO 8601 at +01:00, as watch writes it."""
    seconds, milli = divmod(ms + 3600000, 1000)
    parts = time.gmtime(seconds)
    return "%04d-%02d-%02dT%02d:%02d:%02d.%03d+01:00" % (
        parts.tm_year, parts.tm_mon, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
        milli)


def inputs(mask):
    return ";".join(["0x%02X" % (mask & 0xFF), "0x%02X" % (mask >> 8),
                     format(mask >> 8, "08b") + " " + format(mask & 0xFF, "08b")])


def changes(before, after, rising):
    went = after & ~before if rising else before & ~after
    return " ".join(str(n) for n in range(16) if went >> n & 1)


def makelog(path, rows, run):
    """rows rows, a new run every run rows; deterministic."""
    generator = random.Random(1364)
    ms = 1773047702118
    mask = 0x5AC3
    failing = False
    with open(path, "w", newline="\n") as log:
        log.write(HEADER)
        for row in range(rows):
            if row % run == 0:
                ms += 60000
                mask = generator.randrange(65536)
                log.write("%s;%s;;;0\n" % (stamp(ms), inputs(mask)))
                failing = False
                continue
            ms += generator.choice((1, 3, 10, 40, 200, 1500))
            if not failing and generator.random() < 0.002:
                failing = True
                log.write("%s;;;;;;%d\n" % (stamp(ms), generator.choice((2, 3, 9))))
                continue
            before = mask
            if not failing or generator.random() < 0.5:
                mask ^= 1 << generator.randrange(16)
            failing = False
            log.write("%s;%s;%s;%s;0\n" % (stamp(ms), inputs(mask), changes(before, mask, True),
                                           changes(before, mask, False)))


def timed(command, report):
    """Wall time in seconds and peak memory in KiB of one run, its output
    dropped. The peak is GNU time's: a child of this Python would count
    the Python it was forked from."""
    started = time.monotonic()
    result = subprocess.run([TIME, "-f", "%M", "-o", report] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    wall = time.monotonic() - started
    if result.returncode != 0:
        sys.exit("%s: status %d: %s" % (command[0], result.returncode,
                                        result.stderr.decode("utf-8", "replace")))
    with open(report) as file:
        return wall, int(file.read().split()[-1])


def measure(program, args, folder, rows):
    """One line of figures for a log of rows rows."""
    log = os.path.join(folder, "wiring.csv")
    makelog(log, rows, args.run)
    vcd = os.path.join(folder, "wiring.vcd")
    page = os.path.join(folder, "wiring.html")
    ours = [program, "timeline", log, "--vcd", vcd, "--html", page]
    split = [args.awk, "-F;", "{n += NF} END {print n}", log]
    walls = {"timeline": [], "split": []}
    peaks = {"timeline": [], "split": []}
    ratios = []
    for _ in range(args.rounds):
        for name, command in (("timeline", ours), ("split", split)):
            wall, peak = timed(command, os.path.join(folder, "peak"))
            walls[name].append(wall)
            peaks[name].append(peak)
        ratios.append(walls["timeline"][-1] / walls["split"][-1])
    print("%-10d %.3f s    %.3f s   %.2f   %.1f MiB, %.1f MiB     %.1f MB, %.0f kB" % (
        rows, statistics.median(walls["timeline"]), statistics.median(walls["split"]),
        statistics.median(ratios), max(peaks["timeline"]) / 1024, max(peaks["split"]) / 1024,
        os.path.getsize(vcd) / 1e6, os.path.getsize(page) / 1e3))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--run", type=int, default=100000, help="rows of each run of watch")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--program", help="a built rioconsole (default: build the program preset)")
    parser.add_argument("--awk", default=shutil.which("mawk") or shutil.which("awk"))
    parser.add_argument("--keep", help="a folder to keep the last log and its outputs in")
    args = parser.parse_args()
    if not os.access(TIME, os.X_OK):
        sys.exit("GNU time is needed for the peak memory (Debian package time)")
    program = args.program or build()
    folder = args.keep or tempfile.mkdtemp(prefix="timelinebench-")
    os.makedirs(folder, exist_ok=True)
    print("%s, %d rounds" % (os.path.basename(args.awk), args.rounds))
    try:
        print("rows       timeline   split     ratio  peak timeline, split  VCD, page")
        for rows in (args.rows // 4, args.rows // 2, args.rows):
            measure(program, args, folder, rows)
    finally:
        if not args.keep:
            shutil.rmtree(folder)


if __name__ == "__main__":
    main()
