#!/usr/bin/env python3
"""Feeds rioconsole a generated session through a pipe and reports the wall
time, the operations per second, the peak memory and, where strace is
installed, the system calls that wrote the output. Then runs
`rioconsole watch --interval 0 --count N` against constant inputs, without
and with `--log` to a file, and reports the reads per second
and the CPU time per read of each.

    python3 scripts/benchmark.py [--operations N] [--watch-reads N] [--program PATH]

The session runs entries 1, 2 and 0 in turn, each with its answers and the
pause, against the simulated module, and ends with 3."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OPERATIONS = [b"1\n1\n0\n", b"2\n0\n", b"0\n3\n2\n5\n-1\n0\n"]


def session(operations):
    return b"".join(OPERATIONS[i % 3] for i in range(operations)) + b"3\n"


def build(program):
    if program:
        return program
    subprocess.run(["cmake", "--preset", "program"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "program", "--target", "rioconsole",
                    "applicom"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(ROOT, "build", "program", "app", "rioconsole")


def environment():
    return {k: v for k, v in os.environ.items() if not k.startswith("RIOSIM_")}


def timed_run(program, stdin):
    with tempfile.TemporaryFile() as source:
        source.write(stdin)
        source.seek(0)
        started = time.monotonic()
        # Standard input from a file, standard output into a pipe read here.
        process = subprocess.Popen([program], stdin=source, stdout=subprocess.PIPE,
                                   env=environment())
        received = 0
        peak = 0
        while True:
            chunk = process.stdout.read(65536)
            if not chunk:
                break
            received += len(chunk)
            peak = max(peak, high_water_mark(process.pid))
        status = process.wait()
        elapsed = time.monotonic() - started
    return status, elapsed, received, peak


def high_water_mark(pid):
    """The process's peak resident memory in KiB so far. Read from /proc, since
    the rusage of a child also counts the memory of the parent it was forked from."""
    try:
        with open("/proc/%d/status" % pid, encoding="ascii") as file:
            for line in file:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def count_writes(program, stdin):
    """The write calls on standard output, counted by strace, or None."""
    if not shutil.which("strace"):
        return None
    with tempfile.TemporaryDirectory() as folder:
        trace = os.path.join(folder, "trace")
        source = os.path.join(folder, "input")
        with open(source, "wb") as file:
            file.write(stdin)
        with open(source, "rb") as file:
            subprocess.run(["strace", "-f", "-e", "trace=write,writev", "-o", trace, program],
                           stdin=file, stdout=subprocess.DEVNULL, env=environment(), check=False)
        with open(trace, encoding="utf-8", errors="replace") as file:
            return sum(1 for line in file if re.search(r"\bwritev?\(1,", line))


def watch_run(program, reads, options=()):
    """Wall time, CPU time and exit status of a watch over constant inputs."""
    started = time.monotonic()
    process = subprocess.Popen([program, "watch", "--interval", "0", "--count", str(reads)]
                               + list(options), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, env=environment())
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return time.monotonic() - started, usage.ru_utime + usage.ru_stime, process.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--operations", type=int, default=100000)
    parser.add_argument("--watch-reads", type=int, default=1000000)
    parser.add_argument("--program", help="a built rioconsole (default: build the default preset)")
    args = parser.parse_args()

    program = build(args.program)
    stdin = session(args.operations)
    status, elapsed, received, peak_kib = timed_run(program, stdin)
    if status != 0:
        print("rioconsole ended with status %d" % status)
        return 1
    print("operations:        %d" % args.operations)
    print("input:             %d bytes" % len(stdin))
    print("output:            %d bytes" % received)
    print("wall time:         %.3f s" % elapsed)
    print("operations/second: %.0f" % (args.operations / elapsed))
    print("peak memory:       %.1f MiB" % (peak_kib / 1024))
    writes = count_writes(program, stdin)
    if writes is not None:
        print("output writes:     %d (%.2f per operation)" % (writes, writes / args.operations))

    print("watch reads:       %d" % args.watch_reads)
    with tempfile.TemporaryDirectory() as folder:
        rates = []
        for name, options in (("watch", ()),
                              ("watch --log", ("--log", os.path.join(folder, "events.csv")))):
            elapsed, cpu, status = watch_run(program, args.watch_reads, options)
            if status != 0:
                print("rioconsole %s ended with status %d" % (name, status))
                return 1
            rates.append(args.watch_reads / elapsed)
            print("%-19s%.3f s, %.0f reads/s, %.2f us of CPU per read"
                  % (name + ":", elapsed, rates[-1], cpu / args.watch_reads * 1e6))
    print("--log:             %.1f%% of the reads/s without" % (100 * rates[1] / rates[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
