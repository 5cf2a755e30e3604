#!/usr/bin/env python3
"""Feeds rioconsole a generated menu session through a pipe and times it
against a floor: bench/writefloor.cpp, built with the program, which makes
the same write calls with the same byte counts, reads the same input the
same way and does nothing else. rioconsole, the floor and the floor with
an idle thread beside (as rioconsole's watchdog) run in turn, round by
round, each round beginning with the next one; the figures are the medians
of the rounds' ratios, for the wall time and for the CPU time. The rounds
run twice: standard output into a pipe that the script reads, then into
one that cat reads, as a user pipes the program. Where
valgrind is installed it also counts the instructions of each, which do
not depend on the machine's load. Then it runs
`rioconsole watch --interval 0 --count N` against constant inputs and
reports the reads per second and the CPU time per read, without and with
`--log` to a file.

    python3 scripts/benchmark.py [--operations N] [--rounds N] [--watch-reads N]
                                 [--watch-runs N] [--program PATH]

The session runs entries 1, 2 and 0 in turn, each with its answers and the
pause, against the simulated module, and ends with 3. The floor's writes
are rioconsole's own, taken once on a session of each operation from a
standard output that keeps each write apart (a packet socket)."""

import argparse
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "program")
OPERATIONS = [b"1\n1\n0\n", b"2\n0\n", b"0\n3\n2\n5\n-1\n0\n"]
END = b"3\n"
INSTRUCTION_OPERATIONS = 10000
INSTRUCTION_READS = 100000


def session(operations):
    return b"".join(OPERATIONS[i % 3] for i in range(operations)) + END


def build():
    subprocess.run(["cmake", "--preset", "program"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "program", "--target", "rioconsole",
                    "applicom", "writefloor"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return (os.path.join(BUILD, "app", "rioconsole"),
            os.path.join(BUILD, "bench", "writefloor"))


def environment():
    return {k: v for k, v in os.environ.items() if not k.startswith("RIOSIM_")}


def input_file(folder, stdin):
    path = os.path.join(folder, "input%d" % len(os.listdir(folder)))
    with open(path, "wb") as file:
        file.write(stdin)
    return path


def piped_run(command, input_path, watch_memory=False):
    """Standard input from a file, standard output into a pipe read here.
    Returns the exit status, wall time, CPU time, bytes received and, when
    asked, the peak memory in KiB."""
    with open(input_path, "rb") as source:
        started = time.monotonic()
        process = subprocess.Popen(command, stdin=source, stdout=subprocess.PIPE,
                                   env=environment())
        received = 0
        peak = 0
        while True:
            chunk = os.read(process.stdout.fileno(), 1 << 20)
            if not chunk:
                break
            received += len(chunk)
            if watch_memory:
                peak = max(peak, high_water_mark(process.pid))
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.monotonic() - started
        process.returncode = os.waitstatus_to_exitcode(status)
        process.stdout.close()
    return process.returncode, elapsed, usage.ru_utime + usage.ru_stime, received, peak


def cat_run(command, input_path):
    """Standard input from a file, standard output into a pipe that another
    process reads (cat, into /dev/null), as a user pipes it. Returns the exit
    status, wall time and CPU time."""
    with open(input_path, "rb") as source:
        started = time.monotonic()
        process = subprocess.Popen(command, stdin=source, stdout=subprocess.PIPE,
                                   env=environment())
        reader = subprocess.Popen(["cat"], stdin=process.stdout, stdout=subprocess.DEVNULL)
        process.stdout.close()
        _, status, usage = os.wait4(process.pid, 0)
        reader.wait()
        elapsed = time.monotonic() - started
    return os.waitstatus_to_exitcode(status), elapsed, usage.ru_utime + usage.ru_stime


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


def traced_writes(command, input_path):
    """The byte counts of the writes on standard output, in order. Standard
    output is a packet socket, which keeps each write apart."""
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    with open(input_path, "rb") as source, ours:
        with theirs:
            process = subprocess.Popen(command, stdin=source, stdout=theirs.fileno(),
                                       env=environment())
        counts = []
        while True:
            message = ours.recv(1 << 20)
            if not message:
                break
            counts.append(len(message))
        if process.wait() != 0:
            sys.exit("%s ended with status %d" % (command[0], process.returncode))
        return counts


def floor_arguments(program, folder):
    """The floor's command line: the writes before the first entry, then the
    lines and the writes of each operation, taken from rioconsole's own."""
    start = traced_writes([program], input_file(folder, END))
    arguments = [",".join(map(str, start))]
    for operation in OPERATIONS:
        writes = traced_writes([program], input_file(folder, operation + END))
        if writes[:len(start)] != start:
            sys.exit("an operation's session does not begin as the empty one")
        arguments.append("%d:%s" % (operation.count(b"\n"),
                                    ",".join(map(str, writes[len(start):]))))
    return arguments


def instructions(command, input_path=None):
    """Instructions executed in user space, counted by callgrind. The
    figures are the difference between two runs, which leaves out the start."""
    with open(input_path or os.devnull, "rb") as source:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                                + command, stdin=source, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, env=environment(), check=True)
    collected = re.search(rb"Collected : (\d+)", result.stderr)
    return int(collected.group(1))


def rounds(commands, input_path, count, through_cat=False):
    """Runs the commands in turn, count rounds, each round beginning with
    the next one; returns the wall and CPU times of each, round by round.
    Standard output is a pipe read here, or one that cat reads."""
    times = [[] for _ in commands]
    for round_number in range(count):
        received = set()
        for offset in range(len(commands)):
            index = (round_number + offset) % len(commands)
            if through_cat:
                status, wall, cpu = cat_run(commands[index], input_path)
            else:
                status, wall, cpu, size, _ = piped_run(commands[index], input_path)
                received.add(size)
            if status != 0:
                sys.exit("%s ended with status %d" % (commands[index][0], status))
            times[index].append((wall, cpu))
        if len(received) > 1:
            sys.exit("rioconsole and the floor wrote different byte counts: %s" % received)
        print("  round %2d: wall %s s, CPU %s s" % (
            round_number + 1, " / ".join("%.3f" % runs[-1][0] for runs in times),
            " / ".join("%.3f" % runs[-1][1] for runs in times)))
    return times


def median_ratio(times, over):
    """The median, over the rounds, of the ratio of one command's times to another's."""
    return [statistics.median(a[kind] / b[kind] for a, b in zip(times, over)) for kind in (0, 1)]


def watch_run(program, reads, options=()):
    """Wall time, CPU time and exit status of a watch over constant inputs."""
    started = time.monotonic()
    process = subprocess.Popen([program, "watch", "--interval", "0", "--count", str(reads)]
                               + list(options), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, env=environment())
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return time.monotonic() - started, usage.ru_utime + usage.ru_stime, process.returncode


def session_benchmark(program, floor, args, folder):
    stdin = session(args.operations)
    input_path = input_file(folder, stdin)
    status, _, _, received, peak_kib = piped_run([program], input_path, watch_memory=True)
    if status != 0:
        sys.exit("rioconsole ended with status %d" % status)
    print("operations:        %d" % args.operations)
    print("input:             %d bytes" % len(stdin))
    print("output:            %d bytes" % received)
    print("peak memory:       %.1f MiB" % (peak_kib / 1024))
    arguments = floor_arguments(program, folder)
    commands = [[program], [floor] + arguments, [floor, "--thread"] + arguments]
    writes = [len(traced_writes(command, input_path)) for command in commands[:2]]
    print("output writes:     %d (%.2f per operation); the floor's: %d"
          % (writes[0], writes[0] / args.operations, writes[1]))
    print("floor:             writefloor [--thread] %s" % " ".join(arguments))
    print("wall / CPU time of rioconsole, the floor, the floor with a thread, %d rounds:"
          % args.rounds)
    times = rounds(commands, input_path, args.rounds)
    wall = statistics.median(run[0] for run in times[0])
    cpu = statistics.median(run[1] for run in times[0])
    print("rioconsole:        %.3f s wall, %.3f s CPU, %.0f operations/second (medians)"
          % (wall, cpu, args.operations / wall))
    compare_with_floor(commands, times, folder)
    print("the same, standard output into a pipe that cat reads, %d rounds:" % args.rounds)
    times = rounds(commands, input_path, args.rounds, through_cat=True)
    compare_with_floor(commands, times, None)


def compare_with_floor(commands, times, folder):
    own, bare, threaded = times
    for name, run, over in (("rioconsole / floor", own, bare),
                            ("rioconsole / floor with a thread", own, threaded),
                            ("floor with a thread / floor", threaded, bare)):
        print("%-33s wall %.2f, CPU %.2f (median of the rounds' ratios)"
              % (name + ":", *median_ratio(run, over)))
    if folder is not None and shutil.which("valgrind"):
        empty = input_file(folder, session(0))
        counted = input_file(folder, session(INSTRUCTION_OPERATIONS))
        counts = [(instructions(command, counted) - instructions(command, empty))
                  / INSTRUCTION_OPERATIONS for command in commands]
        print("instructions:      %.0f per operation; the floor %.0f, with a thread %.0f"
              " (callgrind, %d operations less none)" % (*counts, INSTRUCTION_OPERATIONS))


def watch_benchmark(program, args):
    with tempfile.TemporaryDirectory() as folder:
        rates = []
        for name, options in (("watch", ()),
                              ("watch --log", ("--log", os.path.join(folder, "events.csv")))):
            rates.append(watch_variant(program, args, name, options))
    print("--log:             %.1f%% of the reads/s without" % (100 * rates[1] / rates[0]))


def watch_variant(program, args, name, options):
    """Reports one form of watch; returns its reads per second."""
    runs = []
    for _ in range(args.watch_runs):
        elapsed, cpu, status = watch_run(program, args.watch_reads, options)
        if status != 0:
            sys.exit("rioconsole %s ended with status %d" % (name, status))
        runs.append((elapsed, cpu))
    elapsed = statistics.median(run[0] for run in runs)
    cpu = statistics.median(run[1] for run in runs)
    print("%s reads: %d (median of %d runs)" % (name, args.watch_reads, args.watch_runs))
    print("  wall time:       %.3f s" % elapsed)
    print("  reads/second:    %.0f" % (args.watch_reads / elapsed))
    print("  CPU per read:    %.2f us" % (cpu / args.watch_reads * 1e6))
    if shutil.which("valgrind"):
        many, one = [instructions([program, "watch", "--interval", "0", "--count", str(reads)]
                                  + list(options)) for reads in (INSTRUCTION_READS + 1, 1)]
        print("  instructions:    %.0f per read (callgrind, %d reads less one)"
              % ((many - one) / INSTRUCTION_READS, INSTRUCTION_READS + 1))
    return args.watch_reads / elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--operations", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=9,
                        help="runs of rioconsole and of the floor with and without a thread, in turn")
    parser.add_argument("--watch-reads", type=int, default=1000000)
    parser.add_argument("--watch-runs", type=int, default=5)
    parser.add_argument("--program", help="another built rioconsole to time (the floor is "
                        "built all the same)")
    args = parser.parse_args()

    program, floor = build()
    program = args.program or program
    with tempfile.TemporaryDirectory() as folder:
        session_benchmark(program, floor, args, folder)
    watch_benchmark(program, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
