#!/usr/bin/env python3
"""Times `rioconsole scan` against a floor: bench/scanfloor.cpp, built with
the program, which binds the same simulated library and makes the same
calls (initbus, one readpackibyte of one byte for each equipment 0 to 126,
exitbus) and nothing else. Every read takes DELAY milliseconds in the
library (RIOSIM_DELAY_MS), as on a bus where each station costs its time;
the simulated bus has modules at 3, 20 and 21, the one at 21 failing with
status 9. The program and the floor run in turn, round by round; the
figure is the median of the rounds' ratios of wall time, which the scan
must keep within LIMIT.

    python3 scripts/scanbenchmark.py [--rounds N] [--delay MS] [--limit RATIO]
                                     [--program PATH --floor PATH --library PATH]"""

import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "program")


def build():
    subprocess.run(["cmake", "--preset", "program"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "program", "--target", "rioconsole",
                    "applicom", "scanfloor"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return (os.path.join(BUILD, "app", "rioconsole"), os.path.join(BUILD, "bench", "scanfloor"),
            os.path.join(BUILD, "simmodule", "libapplicom.so"))


def timed(command, env):
    start = time.perf_counter()
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    return elapsed, result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--delay", type=int, default=5)
    parser.add_argument("--limit", type=float, default=1.05)
    parser.add_argument("--program")
    parser.add_argument("--floor")
    parser.add_argument("--library")
    args = parser.parse_args()
    if args.program and args.floor and args.library:
        program, floor, library = args.program, args.floor, args.library
    else:
        program, floor, library = build()
    env = {k: v for k, v in os.environ.items() if not k.startswith("RIOSIM_")}
    env.update(RIOSIM_DELAY_MS="read:%d" % args.delay, RIOSIM_EQUIPMENT="3,20,21",
               RIOSIM_READ_STATUS_21="9", LD_LIBRARY_PATH=os.path.dirname(library))
    ratios = []
    for _ in range(args.rounds):
        scan_time, scan = timed([program, "scan"], env)
        floor_time, floored = timed([floor, library, "0", "126"], env)
        if scan.returncode != 0 or floored.returncode != 0:
            sys.exit("scan ended with %d, the floor with %d: %s"
                     % (scan.returncode, floored.returncode, scan.stderr.decode()))
        if len(scan.stdout.splitlines()) != 127:
            sys.exit("scan wrote %d lines, not 127" % len(scan.stdout.splitlines()))
        ratios.append(scan_time / floor_time)
    ratio = statistics.median(ratios)
    print("scan of 127 equipment at %d ms a read: %.3f times the floor (median of %d rounds)"
          % (args.delay, ratio, args.rounds))
    if ratio > args.limit:
        sys.exit("over the limit of %.2f" % args.limit)


if __name__ == "__main__":
    main()
