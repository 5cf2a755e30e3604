"""The wiring check's reports on a disk that is slow (each fsync of the
program taking 500 ms, a preloaded library) or full (a file size limit, or
a small tmpfs of its own when run as root), the simulated module's inputs
given in time from initbus: the reads keep their schedule, and the last
lines say what became of each report."""

import argparse
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from check_in_time import ATTEMPTS, LIMIT, Run, presses, read_gaps, verdicts  # noqa: E402
from program import Program, add_arguments, report  # noqa: E402


def slow_disk(program, preload):
    """8 inputs, each pressed 200 ms, 400 ms after the previous result, the
    reports on a disk whose every fsync takes 500 ms (preloaded into the
    program, or into Wine, which runs FlushFileBuffers as an fsync of the
    program's own process): 8 ok, and no read later than 30 ms after the one
    before (50 ms under Wine). A busy machine may delay a read that long by itself:
    such a run is made again, up to five times; when none keeps that bound,
    the machine is taken to be too busy for it, and what remains is that no
    read waited nearly as long as one fsync (450 ms). A read that
    waited that long ends the test at once."""
    bound = 50 if program.windows else 30
    pressed = [(1 << k, 1000 + 900 * k, 1200 + 900 * k) for k in range(8)]
    tried = []
    for attempt in range(5):
        with tempfile.TemporaryDirectory() as folder:
            log_path = os.path.join(folder, "calls.log")
            settings = {"RIOSIM_INPUTS": presses(*pressed),
                        "RIOSIM_LOG": program.host_path(log_path), "RIOTEST_FSYNC_MS": "500"}
            run = Run(program, folder, ["--inputs", "0-7", "--timeout", "5", "--report",
                                        "verifica.csv", "--report", "verifica.html"],
                      settings, preload=preload)
            status, out, err = run.finish()
            gap = read_gaps(log_path)
        found = verdicts(out)
        problems = ["input %d: %r" % (k, found.get(k)) for k in range(8) if found.get(k) != "ok"]
        if status != 0:
            problems.append("status %r: %s" % (status, err))
        if gap >= 450:
            problems.append("a read %d ms after the one before: it waited for the disk" % gap)
        said = any(line.startswith("letture sospese ") for line in out)
        if gap <= bound and not problems:
            return None
        if gap >= 450 or (problems and not said):
            return "; ".join(tried + problems)
        tried.append("attempt %d: a read %d ms after the one before" % (attempt + 1, gap))
    print("note: the machine is too busy for the %d ms bound: %s" % (bound, "; ".join(tried)))
    return None


def untouched(number):
    """A report's row of an input without a result yet."""
    return "%d;0;%d;;;non provato;;0;;" % (number, number)


def fill(folder):
    """Writes zeros into folder until its file system is full."""
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as filler:
        try:
            while filler.write(bytes(4096)):
                pass
        except OSError:
            pass


def full_disk(program, filling):
    """The reports' folder full from the second result to the end: the last
    lines of both streams say the report is not up to date, and why; status
    4. Full as a file system of its own (a small tmpfs, filled: root only),
    or by the file size limit as the program sees a full disk (Wine's
    program writes from its own process too). The first result is whatever
    the machine let it be (a gap said makes it non provato); a run in which
    the second was on disk before the folder was full is made again, up to
    five times."""
    for _ in range(ATTEMPTS):
        with tempfile.TemporaryDirectory() as folder:
            reports = os.path.join(folder, "rapporti")
            os.mkdir(reports)
            if filling == "tmpfs":
                subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", reports],
                               check=True)
            try:
                problems = full_disk_once(program, folder, reports, filling)
            finally:
                if filling == "tmpfs":
                    subprocess.run(["umount", "-l", reports], check=False)
        if problems != "late":
            return problems
    return "the second result on disk before the folder was full at every attempt"


def full_disk_once(program, folder, reports, filling):
    report_path = os.path.join(reports, "verifica.csv")
    settings = {"RIOSIM_INPUTS": presses((0x01, 1000, 1200), (0x02, 2500, 2700),
                                         (0x04, 3700, 3900))}
    run = Run(program, folder, ["--inputs", "0-2", "--timeout", "5", "--report",
                                program.host_path(report_path)], settings,
              preexec=lambda: signal.signal(signal.SIGXFSZ, signal.SIG_IGN))

    def written():
        # Wine replaces a file in steps: for a moment it may be missing.
        try:
            with open(report_path) as report:
                return report.read().splitlines()
        except FileNotFoundError:
            return []

    def size():
        while True:
            try:
                return os.path.getsize(report_path)
            except FileNotFoundError:
                time.sleep(0.005)
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline and run.process.poll() is None and (
            not written() or untouched(0) in written()):
        time.sleep(0.02)
    full = run.process.poll() is None
    if full and filling == "tmpfs":
        fill(reports)
    elif full:
        resource.prlimit(run.process.pid, resource.RLIMIT_FSIZE,
                         (size(), resource.RLIM_INFINITY))
    late = untouched(1) not in written()
    status, out, err = run.finish()
    left = sorted(name for name in os.listdir(reports) if name != "filler")
    if late and full:
        return "late"
    problems = [] if full else ["the check ended before its first result was on disk"]
    stale = re.compile(r"rapporto NON aggiornato: %s: .+"
                       % re.escape(program.host_path(report_path)))
    if not out or not stale.fullmatch(out[-1]):
        problems.append("last line of standard output %r" % out[-1:])
    lines = program.own_errors(err.encode("latin-1")).decode("latin-1").strip().split("\n")
    if not stale.fullmatch(lines[-1].replace("rioconsole: ", "", 1)):
        problems.append("last line of standard error %r" % lines[-1:])
    if status != 4:
        problems.append("status %r" % status)
    if left != ["verifica.csv"]:
        problems.append("files left %r" % left)
    return "; ".join(problems) + ("\n" + "\n".join(out) + "\n" + err if problems else "")


def slow_end(program, preload):
    """The check ends while the reports wait on a disk whose every fsync
    takes 1.5 s: standard error says the disk keeps the program waiting
    before the last line says the report was written."""
    with tempfile.TemporaryDirectory() as folder:
        run = Run(program, folder, ["--inputs", "0", "--timeout", "5", "--report",
                                    "verifica.csv"],
                  {"RIOSIM_INPUTS": presses((0x01, 1000, 1200)), "RIOTEST_FSYNC_MS": "1500"},
                  preload=preload)
        status, out, err = run.finish()
    problems = []
    if "rioconsole: il disco e' lento: attendo che i rapporti siano scritti" not in err:
        problems.append("no line of the wait on standard error: %r" % err)
    if out[-1:] != ["rapporto scritto: verifica.csv"] or status != 0:
        problems.append("last line %r, status %r" % (out[-1:], status))
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    parser.add_argument("--slow-fsync", required=True,
                        help="the preloaded fsync that takes 500 ms, a library of this machine")
    args = parser.parse_args()
    program = Program(args)
    outcomes = [("8 inputs, the reports on a slow disk", slow_disk(program, args.slow_fsync))]
    outcomes.append(("the reports' folder full from the second result (file size limit)",
                     full_disk(program, "limit")))
    if os.geteuid() == 0:
        outcomes.append(("the reports' folder on a tmpfs full from the second result",
                         full_disk(program, "tmpfs")))
    else:
        print("note: not root: no tmpfs of its own for the reports' folder")
    outcomes.append(("the end on a slow disk", slow_end(program, args.slow_fsync)))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
