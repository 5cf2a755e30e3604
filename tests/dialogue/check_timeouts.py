"""The wiring check's timeouts and its bus against the built program: keys
that come without their line end hold up neither the reads nor the
timeouts; a bus that never answers, or stops, or an equipment where there
is none, ends the check in its time; an interval beyond the timeout is
refused."""

import argparse
import os
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from check_runs import LIMIT, finish, reads, start  # noqa: E402
from program import (Program, add_arguments, gap_said, read_call_log,  # noqa: E402
                     read_call_times, report)


def feed(process, steps):
    """Writes each (delay, bytes) to standard input in its time, then closes it."""
    def writer():
        try:
            for delay, data in steps:
                time.sleep(delay)
                process.stdin.write(data)
                process.stdin.flush()
            process.stdin.close()
        except (BrokenPipeError, ValueError):
            pass
    thread = threading.Thread(target=writer, daemon=True)
    thread.start()
    return thread


def keys_without_their_line_end(program):
    """A key typed without its line end holds up neither the reads nor the
    timeouts: both inputs time out on time, while the line never ends. Run
    again, up to five times in all, after a gap in the reads that was said."""
    for _ in range(5):
        problems, gap = keys_without_their_line_end_once(program)
        if not problems or not gap:
            break
    return problems


def keys_without_their_line_end_once(program):
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        began = time.monotonic()
        process = start(program, folder, ["--inputs", "0-1", "--timeout", "1"],
                        dict(RIOSIM_INPUTS="0x00,0x00", RIOSIM_LOG=program.host_path(log_path)))
        writer = feed(process, [(0.5, b"r"), (20.0, b"\n")])
        status, out, err = finish(process, LIMIT)
        writer.join(0)
        took = time.monotonic() - began
        times = [moment for call, moment, _ in read_call_times(log_path)
                 if call.startswith("readpackibyte")]
    problems = []
    if status != 5 or b"ingresso 0: nessuna risposta\ningresso 1 (" not in out or \
            b"ingresso 1: nessuna risposta\n\nriepilogo" not in out:
        problems.append("status %r, standard output %r" % (status, out[-300:]))
    # The 2 s of timeouts read all along, judged in time (a busy machine
    # makes fewer reads): no read waited for the line to end.
    longest = max((b - a for a, b in zip(times, times[1:])), default=None)
    if took > 15 or longest is None or longest > 500 or times[-1] - times[0] < 2000:
        problems.append("%d reads over %s ms, %s ms the longest wait, in %.1f s" % (
            len(times), times[-1] - times[0] if times else 0, longest, took))
    return "; ".join(problems), gap_said(out)


def bus_never_answers(program):
    """With --timeout 1, a bus without a good read ends the check in about 1 s,
    every input non provato, status 3."""
    with tempfile.TemporaryDirectory() as folder:
        began = time.monotonic()
        process = start(program, folder, ["--inputs", "0-2", "--timeout", "1"],
                        dict(RIOSIM_READ_STATUS="2"), keys=False)
        status, out, err = finish(process, LIMIT)
        took = time.monotonic() - began
    expected = b"problemi relativi all'equipment numero 20 (status 2)\n" \
               b"verifica terminata: nessuna lettura riuscita del modulo in 1 s\n\n" \
               b"riepilogo della verifica del cablaggio\n" \
               b"ingresso 0: non provato\ningresso 1: non provato\ningresso 2: non provato\n"
    if status != 3 or not out.startswith(expected) or took > 10:
        return "status %r after %.1f s, standard output %r" % (status, took, out[:300])
    return ""


def at_another_equipment(program):
    """--equipment N: every read at N, the lines name N (an equipment where
    there is none answers 2), the check ends as without a bus."""
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        process = start(program, folder, ["--equipment", "21", "--inputs", "0", "--timeout", "1"],
                        dict(RIOSIM_LOG=program.host_path(log_path)), keys=False)
        status, out, err = finish(process, LIMIT)
        calls, _ = read_call_log(log_path)
    reads = [call for call in calls if call.startswith("readpackibyte")]
    if status != 3 or not out.startswith(b"problemi relativi all'equipment numero 21 (status 2)\n") \
            or not reads or any(" equipment=21 " not in call for call in reads):
        return "status %r, standard output %r, reads %r" % (status, out[:200], reads[:2])
    return ""


def bus_gone_after_a_verdict(program):
    """A bus that answers for input 0's verdict, then never again: the check
    ends 10 s after the last good read, the verdict kept, status 3. Run again,
    up to five times in all, after a gap in the reads that was said: input 1's
    turn across it ends on the gap, not on the bus."""
    for _ in range(5):
        problems, gap = bus_gone_after_a_verdict_once(program)
        if not problems or not gap:
            break
    return problems


def bus_gone_after_a_verdict_once(program):
    with tempfile.TemporaryDirectory() as folder:
        began = time.monotonic()
        process = start(program, folder, ["--inputs", "0-2", "--timeout", "1"],
                        dict(RIOSIM_INPUTS=reads((0, 0, 40), (1, 0, 10), (0, 0, 40)),
                             RIOSIM_READ_STATUS=",".join(["0"] * 100 + ["2"])), keys=False)
        status, out, err = finish(process, LIMIT + 15)
        took = time.monotonic() - began
    summary = b"ingresso 0: ok\ningresso 1: non provato (status 2)\ningresso 2: non provato\n"
    if status != 3 or b"verifica terminata: il modulo non risponde da 10 s\n" not in out or \
            summary not in out or not 9 < took < 25:
        return ("status %r after %.1f s, standard output %r" % (status, took, out[-400:]),
                gap_said(out))
    return "", False


def interval_beyond_timeout(program):
    with tempfile.TemporaryDirectory() as folder:
        result = program.run(folder, b"", {}, "sim", LIMIT,
                             ["check", "--interval", "1500", "--timeout", "1"])
    if result.returncode != 2 or not result.stderr.startswith(
            b"rioconsole: --interval di 1500 millisecondi oltre --timeout di 1 secondi"):
        return "status %d, %r" % (result.returncode, result.stderr)
    return ""


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    return report([("keys without their line end", keys_without_their_line_end(program)),
                   ("a bus that never answers", bus_never_answers(program)),
                   ("at another equipment", at_another_equipment(program)),
                   ("a bus gone after the first verdict", bus_gone_after_a_verdict(program)),
                   ("--interval beyond --timeout", interval_beyond_timeout(program))])


if __name__ == "__main__":
    sys.exit(main())
