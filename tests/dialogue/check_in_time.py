"""The wiring check on a real site's troubles, the simulated module's inputs
and statuses given in time from initbus (not in reads), the keys sent when
the lines that ask for them appear: a read that hangs, a selector left
on, presses in quick succession, a photocell that flickers at the start,
one on at the start that clears, a bridge, the bus lost and back with
another input on, a skipped input, an input on at rest outside the check.
The reports on a slow or full disk are check_disks.py's. The machine may be busy: a case whose output says a gap in the reads
that it did not ask for is run again, up to five times in all."""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, read_call_times, report  # noqa: E402

LIMIT = 60.0
ATTEMPTS = 5
STALL = 4000  # the read that hangs, in ms


def timed(*steps):
    """A timed RIOSIM_INPUTS from (inputs mask, milliseconds) steps and a last mask."""
    *held, last = steps
    parts = ["0x%02X,0x%02X@%d" % (mask & 0xFF, mask >> 8, ms) for mask, ms in held]
    return ";".join(parts + ["0x%02X,0x%02X" % (last & 0xFF, last >> 8)])


def presses(*pressed, rest=0):
    """Inputs at rest, with each (mask, from ms, to ms) pressed on top, in order."""
    steps, now = [], 0
    for mask, start, end in pressed:
        steps += [(rest, start - now), (rest | mask, end - start)]
        now = end
    return timed(*steps, rest)


class Run:
    """The program in a scratch folder, its standard output taken line by
    line; each key (a text to wait for, a delay in seconds, bytes) is sent
    once its text has appeared. Standard input ends after the last key."""

    def __init__(self, program, folder, arguments, settings, keys=(), preload=None,
                 preexec=None):
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, **settings))
        if preload:
            env["LD_PRELOAD"] = preload
        self.keys = list(keys)
        self.lines = []
        self.seen = threading.Condition()
        self.process = subprocess.Popen(
            command + ["check", "--interval", "10"] + arguments, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=folder,
            preexec_fn=preexec)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.errors = []
        self.errreader = threading.Thread(target=self.readerrors, daemon=True)
        self.errreader.start()
        self.sender = threading.Thread(target=self.send, daemon=True)
        self.sender.start()

    def read(self):
        for line in self.process.stdout:
            with self.seen:
                self.lines.append(line.decode("latin-1").rstrip("\r\n"))
                self.seen.notify_all()
        with self.seen:
            self.lines.append(None)
            self.seen.notify_all()

    def readerrors(self):
        self.errors.append(self.process.stderr.read())

    def wait_for(self, text, limit=LIMIT):
        deadline = time.monotonic() + limit
        with self.seen:
            while True:
                if any(line is not None and text in line for line in self.lines):
                    return True
                if None in self.lines or time.monotonic() > deadline:
                    return False
                self.seen.wait(0.1)

    def send(self):
        try:
            for text, delay, data in self.keys:
                if not self.wait_for(text):
                    break
                time.sleep(delay)
                self.process.stdin.write(data)
                self.process.stdin.flush()
            self.process.stdin.close()
        except (BrokenPipeError, ValueError, OSError):
            pass

    def finish(self):
        try:
            status = self.process.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        self.reader.join(5)
        self.errreader.join(5)
        out = [line for line in self.lines if line is not None]
        err = (self.errors[0] if self.errors else b"").decode("latin-1").replace("\r\n", "\n")
        return status, out, err


def verdicts(out):
    """The summary's verdict of each input: {input: "ok"}, "non provato (saltato)"."""
    found, summary = {}, False
    for line in out:
        if line == "riepilogo della verifica del cablaggio":
            summary = True
        elif summary and line.startswith("ingresso "):
            number, said = line[len("ingresso "):].split(": ", 1)
            found[int(number.split(" ")[0])] = said
    return found


def read_gaps(log_path, skip=1):
    """The longest time between two reads of the call log, past the first ones."""
    times = [moment for call, moment, _ in read_call_times(log_path)
             if call.startswith("readpackibyte")]
    times = times[skip:]
    return max((b - a for a, b in zip(times, times[1:])), default=0)


class Case:
    def __init__(self, name, arguments, settings, expected, keys=(), lines=(), status=None,
                 gap=False, linux=False):
        self.name, self.arguments, self.settings = name, arguments, settings
        self.expected, self.keys, self.lines = expected, keys, lines
        self.status, self.gap, self.linux = status, gap, linux


# --interval 10 and --timeout 5 unless said; the inputs from initbus on, in ms.
ASK = "ingresso %d (byte %d, bit %d)"


def asked(number):
    return ASK % (number, number // 8, number % 8)


CASES = [
    Case("input 1 pressed during a read that takes 4 s, then 2", ["--inputs", "0-2"],
         {"RIOSIM_INPUTS": presses((0x01, 1000, 1200), (0x02, 2500, 2700), (0x04, 7000, 7200)),
          "RIOSIM_STALL_MS": "2000:%d" % STALL},
         {0: "ok", 1: re.compile(r"non provato \(letture sospese (\d+) ms\)"), 2: "ok"},
         lines=[re.compile(r"letture sospese \d+ ms")], status=5, gap=True),
    Case("a selector left on, the next contact 1.5 s later", ["--inputs", "0-1"],
         {"RIOSIM_INPUTS": timed((0, 1000), (0x01, 1500), (0x03, 200), 0x01)},
         {0: "bloccato (0)", 1: "non provato"}, keys=[(asked(1), 0.2, b"q\n")], status=5),
    Case("the next contact pressed 200 ms after a release, before its prompt",
         ["--inputs", "0-1"],
         {"RIOSIM_INPUTS": presses((0x01, 1000, 1150), (0x02, 1350, 1500), (0x02, 2300, 2450))},
         {0: "ok", 1: "ok"}, status=0),
    Case("a photocell that flickers at the start, then 0 and 1 1 s apart", ["--inputs", "0-1"],
         {"RIOSIM_INPUTS": timed(*[(0x20 if step % 2 == 0 else 0, 50) for step in range(20)],
                                 (0, 1000), (0x01, 200), (0, 800), (0x02, 200), 0)},
         {0: "ok", 1: "ok"}, status=0),
    Case("a photocell on at the start, cleared at 1 s, then 0 and 1 1 s apart", ["--inputs", "0-1"],
         {"RIOSIM_INPUTS": timed((0x20, 1000), (0, 1000), (0x01, 200), (0, 800), (0x02, 200), 0)},
         {0: "ok", 1: "ok"}, lines=["ingressi attivi a riposo: 5 (fuori verifica)",
                                    "nuovo stato di riposo: 00000000 00000000"], status=0),
    Case("inputs 3 and 4 bridged", ["--inputs", "3-4"],
         {"RIOSIM_INPUTS": presses((0x18, 1000, 1200))},
         {3: "insieme (3+4)", 4: "non provato"}, keys=[(asked(4), 0.2, b"q\n")], status=5),
    Case("the bus lost 2 s in 2's turn, back with input 7 on", ["--inputs", "2-3"],
         {"RIOSIM_INPUTS": presses((0x04, 3500, 3700), (0x08, 4500, 4700), rest=0x80)
          .replace("0x80,0x00@3500", "0x00,0x00@2700;0x80,0x00@800", 1),
          "RIOSIM_READ_STATUS": "0@700,2@2000,0"},
         {2: "ok", 3: "ok"}, lines=["nuovo stato di riposo: 10000000 00000000"], status=0),
    Case("s at 3's turn", ["--inputs", "3-4", "--report", "verifica.html"],
         {"RIOSIM_INPUTS": presses((0x10, 2000, 2200))},
         {3: "non provato (saltato)", 4: "ok"}, keys=[(asked(3), 0.3, b"s\n")], status=5),
    Case("an input on at rest outside --inputs", ["--inputs", "0-3", "--report", "verifica.html"],
         {"RIOSIM_INPUTS": "0x20,0x00"}, {0: "non provato", 1: "non provato", 2: "non provato",
                                          3: "non provato"},
         keys=[(asked(0), 0.2, b"q\n")], lines=["ingressi attivi a riposo: 5 (fuori verifica)"],
         status=5),
]


def unasked_gaps(case, out):
    """The gaps in the reads that the output says, but the one the case asks for."""
    said = [int(found.group(1)) for found in (
        re.fullmatch(r"letture sospese (\d+) ms", line) for line in out) if found]
    return [ms for ms in said if not (case.gap and ms >= STALL - 500)]


def judge(case, status, out, err, folder):
    problems = []
    found = verdicts(out)
    for number, expected in case.expected.items():
        said = found.get(number)
        good = said is not None and (expected.fullmatch(said) if hasattr(expected, "fullmatch")
                                     else said == expected)
        if not good:
            problems.append("input %d: %r, expected %r" % (number, said, getattr(
                expected, "pattern", expected)))
    if any(": insieme (" in line for line in out) and not any(
            "insieme" in str(getattr(e, "pattern", e)) for e in case.expected.values()):
        problems.append("insieme said")
    for line in case.lines:
        if not any((line.fullmatch(got) if hasattr(line, "fullmatch") else got == line)
                   for got in out):
            problems.append("no line %r" % getattr(line, "pattern", line))
    if case.status is not None and status != case.status:
        problems.append("status %r" % status)
    if any(a.startswith("--report") for a in case.arguments):
        page = os.path.join(folder, "verifica.html")
        text = open(page, encoding="utf-8").read() if os.path.exists(page) else ""
        if case.name.startswith("s at"):
            row = re.search(r'<tr class="(\w+)"><td class="number">3</td>', text)
            if row is None or row.group(1) != "untested":
                problems.append("the skipped input's row on the page: %r" % (row and row.group(1)))
        if "outside" in case.name and "5 (fuori verifica)" not in text:
            problems.append("the page does not list input 5 as on at rest")
    return problems


def run_case(program, case):
    tried = []
    for attempt in range(ATTEMPTS):
        with tempfile.TemporaryDirectory() as folder:
            run = Run(program, folder, case.arguments + ["--timeout", "5"], case.settings,
                      case.keys)
            status, out, err = run.finish()
            problems = judge(case, status, out, err, folder)
        gaps = unasked_gaps(case, out)
        if not problems:
            return None
        if not gaps:
            return "; ".join(problems) + "\n" + "\n".join(out) + "\n" + err
        tried.append("attempt %d: letture sospese %d ms" % (attempt + 1, gaps[0]))
    return "a gap in the reads at every attempt: " + "; ".join(tried)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    args = parser.parse_args()
    program = Program(args)
    outcomes = [(case.name, run_case(program, case)) for case in CASES]
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
