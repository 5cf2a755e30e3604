"""The wiring check against the built program: sequences of reads from the
simulated module, no keys (standard input at its end), each case's lines,
report and exit status; keys that come without their line end; a bus that
never answers, or stops; reports that cannot be written or are not to be
replaced; an interruption in the middle of a check, with the report on disk
as it goes."""

import argparse
import hashlib
import os
import re
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import (Program, add_arguments, gap_said, read_call_log,  # noqa: E402
                     read_call_times, report)
from texts import EXIT, INIT  # noqa: E402

VERDICTS = ["ok", "invertito", "insieme", "scambiato", "bloccato", "rimbalzi",
            "nessuna risposta", "non provato"]
START = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d"  # the local time of a first change
LIMIT = 30.0


def reads(*steps):
    """A RIOSIM_INPUTS sequence from (byte 0, byte 1, reads) steps."""
    return ";".join("0x%02X,0x%02X*%d" % step for step in steps)


def transcript(rest, onatrest, results):
    """Standard output of a whole check: (input, verdict, detail) for each input
    in turn, and "asked" after them for an input left "non provato" that had
    been asked for."""
    lines = ["verifica del cablaggio: un ingresso alla volta, azionato e rilasciato",
             "tasti: Invio passa all'ingresso successivo, s salta un ingresso che non si "
             "raggiunge, r ripete il precedente, q termina",
             "stato di riposo: " + rest, "ingressi attivi a riposo: " + onatrest]

    def shown(number, verdict, detail):
        return "ingresso %d: %s%s" % (number, verdict, " (%s)" % detail if detail else "")
    for number, verdict, detail, *asked in results:
        if verdict != "non provato" or asked:
            lines.append("ingresso %d (byte %d, bit %d): azionare e rilasciare"
                         % (number, number // 8, number % 8))
        if verdict != "non provato":
            lines.append(shown(number, verdict, detail))
    lines += ["", "riepilogo della verifica del cablaggio"]
    lines += [shown(*result[:3]) for result in results]
    counts = [sum(1 for result in results if result[1] == v) for v in VERDICTS]
    lines.append("esiti: " + ", ".join("%s %d" % pair for pair in zip(VERDICTS, counts)))
    lines += ["", "Eseguito da:", "Data:", "Firma:", "rapporto scritto: {report}"]
    return "".join(line + "\n" for line in lines)


def rows(*results):
    """The report's pattern: (input, verdict, detail, edges) for each row; the
    time fields are there when something changed."""
    text = re.escape("ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;"
                     "durata_ms") + r"\n"
    for number, verdict, detail, edges, *names in results:
        tag, description = names if names else ("", "")
        times = ";" if verdict in ("nessuna risposta", "non provato") else START + r";\d+"
        text += "%d;%d;%d;%s;%s;%s;%s;%d;%s\\n" % (
            number, number // 8, number % 8, re.escape(tag), re.escape(description),
            re.escape(verdict), re.escape(detail), edges, times)
    return text


def timed(*steps):
    """A RIOSIM_INPUTS sequence in time from (byte 0, byte 1, milliseconds)
    steps, from initbus on; the last step's bytes hold."""
    *held, (last0, last1, _) = steps
    return ";".join(["0x%02X,0x%02X@%d" % step for step in held] + ["0x%02X,0x%02X" % (
        last0, last1)])


# The inputs in time, not in reads, so that a busy machine that makes fewer
# reads changes nothing: rest for longer than the 300 ms that settle the
# inputs, presses of 150 ms (seen by late reads too), each within the 1 s
# that an input is awaited.
# Counted in reads, for the cases that do not judge on time: at --interval 1
# each read is at least 1 ms after the one before.
REST = (0x00, 0x00, 400)
UNTIMED = b"rioconsole: input terminato e nessun --timeout: un ingresso che non risponde " \
          b"tiene la verifica fino a Ctrl-C"
# Edges 35 ms apart: bounce, and each phase seen by reads 1 ms apart even
# when a busy machine makes them late.
CHATTER = [(0x40, 0x00, 35), (0x00, 0x00, 35)] * 3
# (name, inputs, timeout, RIOSIM_INPUTS, output, report pattern, status, keys)
CASES = [
    ("clean contacts, one closed at rest, a second press of its own", "0,1,9", None,
     timed((0x00, 0x02, 700), (0x01, 0x02, 150), (0x00, 0x02, 700), (0x02, 0x02, 150),
           (0x00, 0x02, 100), (0x02, 0x02, 150), (0x00, 0x02, 700), (0x00, 0x00, 150),
           (0x00, 0x02, 0)),
     transcript("00000000 00000010", "9", [(0, "ok", ""), (1, "ok", ""), (9, "invertito", "")]),
     rows((0, "ok", "", 2), (1, "ok", "", 4), (9, "invertito", "", 2)), 0, b""),
    ("swapped both ways, bridged, chattering and dead", "2,3,4,6,7", "1",
     timed((0x00, 0x00, 700), (0x08, 0x00, 150), (0x00, 0x00, 700), (0x04, 0x00, 150),
           (0x00, 0x00, 700), (0x30, 0x00, 150), (0x00, 0x00, 700), *CHATTER, (0x00, 0x00, 0)),
     transcript("00000000 00000000", "nessuno",
                [(2, "scambiato", "3"), (3, "scambiato", "2"), (4, "insieme", "4+5"),
                 (6, "rimbalzi", "6"), (7, "nessuna risposta", "")]),
     rows((2, "scambiato", "3", 0), (3, "scambiato", "2", 0), (4, "insieme", "4+5", 2),
          (6, "rimbalzi", "6", 6), (7, "nessuna risposta", "", 0)), 5, b""),
]


def run(program, folder, arguments, inputs, log_path, report_path, keys=b""):
    settings = dict(RIOSIM_INPUTS=inputs, RIOSIM_LOG=program.host_path(log_path))
    arguments = arguments + ["--report", program.host_path(report_path)]
    return program.run(folder, program.expected_output(keys), settings, "sim", LIMIT,
                       ["check", "--interval", "1"] + arguments)


def check_log(log_path):
    log, threads = read_call_log(log_path)
    if log[:1] != [INIT] or log[-1:] != [EXIT] or log.count(EXIT) != 1 or len(threads) != 1:
        return "call log %r ... %r from %d threads" % (log[:2], log[-2:], len(threads))
    return None


def fewer_edges(got, expected):
    """Whether the output differs from the one expected only in the edges of
    a chatter, of which late reads of a busy machine see fewer."""
    def masked(text):
        return re.sub(r"rimbalzi \(\d+\)", "rimbalzi (n)", text)
    return got != expected and masked(got) == masked(expected)


def run_case(program, case):
    """A case; run again, up to five times in all, when its output says a gap
    in the reads, which no case here asks for, or shows fewer edges of a
    chatter (a busy machine)."""
    for _ in range(5):
        problems, gap = run_case_once(program, case)
        if not problems or not gap:
            break
    return problems


def run_case_once(program, case):
    name, inputs, timeout, sequence, output, pattern, status, keys = case
    arguments = ["--inputs", inputs] + (["--timeout", timeout] if timeout else [])
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        report_path = os.path.join(folder, "loopcheck.csv")
        result = run(program, folder, arguments, sequence, log_path, report_path, keys)
        problems = [check_log(log_path)]
        written = open(report_path, "rb").read().decode("ascii") \
            if os.path.exists(report_path) else None
    got = result.stdout.decode("latin-1").replace("\r\n", "\n")
    output = output.replace("{report}", program.host_path(report_path))
    if got != output:
        problems.append("standard output:\n%s\nexpected:\n%s" % (got, output))
    if written is None or not re.fullmatch(pattern, written):
        problems.append("report %r does not match %r" % (written, pattern))
    expected_errors = [] if timeout else [UNTIMED]
    own = [line for line in result.stderr.replace(b"\r", b"").splitlines()
           if line.startswith(b"rioconsole")]
    if result.returncode != status or own != expected_errors:
        problems.append("status %d, standard error %r" % (result.returncode, result.stderr))
    return "; ".join(p for p in problems if p), gap_said(got) or fewer_edges(got, output)


# What is in the files that a refused report leaves as they are.
KEPT = {"file": b"signed\n", "iolist": b"ingresso;sigla;descrizione\n0;FC101;x\n"}


def refused_reports(program):
    """A report that cannot be written there, or is not to be replaced, ends the
    check before any library call, with the reason and status 4; a file that
    is there is left as it was, and nothing is left beside it."""
    problems = []
    cases = [("a folder that does not exist", "missing/loopcheck.csv", None, []),
             ("a folder's name", "loopcheck.csv", "folder", []),
             ("an existing report without --force", "loopcheck.csv", "file", []),
             ("the I/O list read, even with --force", "loopcheck.csv", "iolist",
              ["--force", "--iolist", "loopcheck.csv"])]
    if not program.windows:
        # A device as well: a file of the program's would take its name.
        cases.append(("a pipe, even with --force", "loopcheck.csv", "pipe", ["--force"]))
    if not program.windows and os.geteuid() != 0:
        cases.append(("a folder that cannot be written", "locked/loopcheck.csv", "locked", []))
    for name, relative, existing, extra in cases:
        with tempfile.TemporaryDirectory() as folder:
            log_path = os.path.join(folder, "calls.log")
            report_path = os.path.join(folder, relative)
            if existing == "folder":
                os.mkdir(report_path)
            elif existing in ("file", "iolist"):
                with open(report_path, "wb") as file:
                    file.write(KEPT[existing])
            elif existing == "pipe":
                os.mkfifo(report_path)
            elif existing == "locked":
                os.mkdir(os.path.dirname(report_path), 0o555)
            result = run(program, folder, ["--inputs", "0", "--timeout", "1"] + extra, "0x00,0x00", log_path,
                         report_path)
            calls, _ = read_call_log(log_path)
            left = sorted(os.listdir(folder))
            kept = open(report_path, "rb").read() if existing in KEPT else None
            pipe = existing == "pipe" and stat.S_ISFIFO(os.stat(report_path).st_mode)
        if existing == "file":
            expected = rb"rioconsole: il rapporto [^\n]*loopcheck\.csv esiste gia': --force per " \
                       rb"sostituirlo\r?\n"
        elif existing == "iolist":
            expected = rb"rioconsole: il rapporto [^\n]*loopcheck\.csv e' l'elenco I/O letto: un " \
                       rb"altro nome per il rapporto\r?\n"
        else:
            expected = rb"rioconsole: impossibile scrivere il rapporto [^\n]*loopcheck\.csv: " \
                       rb"\S[^\n]*\r?\n"
        if result.returncode != 4 or result.stdout or not re.fullmatch(expected, result.stderr):
            problems.append("%s: status %d, %r, %r" % (name, result.returncode,
                                                        result.stdout[:100], result.stderr))
        if calls:
            problems.append("%s: library calls %r" % (name, calls[:2]))
        left = [entry for entry in left if entry not in ("calls.log", "app")]  # app: the .exe's own
        if left != {"folder": ["loopcheck.csv"], "file": ["loopcheck.csv"], "pipe": ["loopcheck.csv"],
                    "iolist": ["loopcheck.csv"], "locked": ["locked"]}.get(existing, []):
            problems.append("%s: files left %r" % (name, left))
        if existing in KEPT and kept != KEPT[existing]:
            problems.append("%s: the file was changed" % name)
        if existing == "pipe" and not pipe:
            problems.append("%s: the pipe was replaced" % name)
    return "; ".join(problems)


def start(program, folder, arguments, settings, keys=True):
    command, extra = program.prepare(folder, "sim")
    env = program.environment(dict(extra, **settings))
    return subprocess.Popen(command + ["check"] + arguments,
                            stdin=subprocess.PIPE if keys else subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=folder)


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


def finish(process, limit):
    """Waits for the end (standard input is the feeder's); the output is small."""
    try:
        process.wait(timeout=limit)
        status = process.returncode
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = None
    out, err = process.stdout.read(), process.stderr.read()
    return status, out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")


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


def interrupted(program):
    """An interruption while an input is awaited: the report on disk already
    holds the verdict given, the rest non provato; at the end it has every
    input, and the bus is closed once."""
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "calls.log")
        report_path = os.path.join(folder, "loopcheck.csv")
        process = start(program, folder, ["--inputs", "0-2", "--interval", "1", "--report",
                                          program.host_path(report_path)],
                        dict(RIOSIM_LOG=program.host_path(log_path),
                             RIOSIM_INPUTS=reads(REST, (0x01, 0x00, 60), REST)))
        asked = program.expected_output(b"ingresso 1 (byte 0, bit 1): azionare e rilasciare\n")
        received = b""
        deadline = time.monotonic() + LIMIT
        while asked not in received and time.monotonic() < deadline:
            chunk = os.read(process.stdout.fileno(), 4096)
            if not chunk:
                break
            received += chunk
        time.sleep(0.2)
        early = open(report_path, "rb").read().decode("ascii") \
            if os.path.exists(report_path) else None
        process.send_signal(signal.SIGINT)
        try:
            rest, _ = process.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return "still running %.0f s after SIGINT" % LIMIT
        problems = [check_log(log_path)]
        written = open(report_path, "rb").read().decode("ascii") \
            if os.path.exists(report_path) else None
        left = sorted(name for name in os.listdir(folder) if name not in ("calls.log", "app"))
    pattern = rows((0, "ok", "", 2), (1, "non provato", "", 0), (2, "non provato", "", 0))
    if early is None or not re.fullmatch(pattern, early):
        problems.append("report while running %r" % early)
    if written is None or not re.fullmatch(pattern, written):
        problems.append("report %r" % written)
    if left != ["loopcheck.csv"]:
        problems.append("files left %r" % left)
    if b"riepilogo della verifica" not in rest:
        problems.append("no summary: %r" % rest[-200:])
    expected = 0xC000013A & 0xFF if program.windows else -signal.SIGINT
    if process.returncode != expected:
        problems.append("status %d" % process.returncode)
    return "; ".join(p for p in problems if p)


IOLIST = ("ingresso;sigla;descrizione\r\n"
          "3;PS104;\"Pressostato aria; linea 2\"\r\n"
          "0;FC101;<script>alert(1)</script> & co\r\n").encode("utf-8")


def set_inputs(path, value):
    """Replaces the inputs file in one step: a read never sees half of it."""
    with open(path + ".new", "w", encoding="ascii") as file:
        file.write(value + "\n")
    os.replace(path + ".new", path)


def operate(inputs, value):
    set_inputs(inputs, value)
    time.sleep(0.2)
    set_inputs(inputs, "0x00,0x00")
    time.sleep(1.0)


def report_after_a_full_disk(program):
    """A report that the disk cannot take for a while (the file size limit,
    as the program sees a full disk) is said once, and written whole at the
    next result once it can be: no result is lost, and the check ends as its
    verdicts say. Linux only: the limit is a POSIX one."""
    with tempfile.TemporaryDirectory() as folder:
        inputs = os.path.join(folder, "inputs")
        report_path = os.path.join(folder, "verifica.csv")
        set_inputs(inputs, "0x00,0x00")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_INPUTS_FILE=inputs))
        process = subprocess.Popen(
            command + ["check", "--inputs", "0-2", "--timeout", "20", "--report", report_path],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
            cwd=folder, preexec_fn=lambda: signal.signal(signal.SIGXFSZ, signal.SIG_IGN))
        deadline = time.monotonic() + LIMIT
        while not os.path.exists(report_path) and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.5)
        # Full: the report with a verdict no longer fits.
        size = os.path.getsize(report_path) if os.path.exists(report_path) else 0
        resource.prlimit(process.pid, resource.RLIMIT_FSIZE, (size, resource.RLIM_INFINITY))
        operate(inputs, "0x01,0x00")
        resource.prlimit(process.pid, resource.RLIMIT_FSIZE,
                         (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        operate(inputs, "0x02,0x00")
        operate(inputs, "0x04,0x00")
        status, out, err = finish(process, LIMIT)
        written = open(report_path, "rb").read().decode("ascii") \
            if os.path.exists(report_path) else None
    problems = []
    if status != 0:
        problems.append("status %r" % status)
    if err.count(b"rioconsole: impossibile scrivere il rapporto ") != 1:
        problems.append("standard error %r" % err)
    if b"rapporto scritto: " not in out:
        problems.append("standard output %r" % out[-300:])
    pattern = rows((0, "ok", "", 2), (1, "ok", "", 2), (2, "ok", "", 2))
    if written is None or not re.fullmatch(pattern, written):
        problems.append("report %r does not match %r" % (written, pattern))
    return "; ".join(problems)


def with_an_io_list(program):
    """The list's inputs in its order, each named by its tag and description;
    both reports, the CSV with the list's columns and the page to print; a list
    that is refused opens no bus. The files' names have letters outside any
    ANSI code page, which a Windows program keeps only from the UTF-16
    command line."""
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        listed = os.path.join(folder, "elenco Łódź.csv")
        with open(listed, "wb") as stream:
            stream.write(IOLIST)
        csv = os.path.join(folder, "verifica €.csv")
        page = os.path.join(folder, "verifica €.html")
        log_path = os.path.join(folder, "calls.log")
        # Wine takes the command line in the Unix locale's encoding.
        settings = dict(RIOSIM_INPUTS=timed((0, 0, 700), (0x08, 0x00, 60), (0, 0, 940),
                                            (0x01, 0x00, 60), (0, 0, 0)),
                        RIOSIM_LOG=program.host_path(log_path), LC_ALL="C.UTF-8")
        result = program.run(folder, program.expected_output(b""), settings, "sim", LIMIT,
                             ["check", "--interval", "1", "--timeout", "5", "--iolist",
                              program.host_path(listed), "--report", program.host_path(csv),
                              "--report", program.host_path(page)])
        out = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        for line in ["ingresso 3 (byte 0, bit 3) PS104 Pressostato aria; linea 2: azionare e "
                     "rilasciare", "ingresso 3 PS104: ok",
                     "ingresso 0 (byte 0, bit 0) FC101 <script>alert(1)</script> & co: azionare "
                     "e rilasciare", "ingresso 0 FC101: ok",
                     "rapporto scritto: " + program.host_path(csv),
                     "rapporto scritto: " + program.host_path(page)]:
            if line + "\n" not in out:
                problems.append("no line %r in %r" % (line, out))
        if out.find("ingresso 3 (") > out.find("ingresso 0 (") >= 0:
            problems.append("not in the list's order: %r" % out)
        written = open(csv, "rb").read().decode("utf-8") if os.path.exists(csv) else None
        pattern = rows((3, "ok", "", 2, "PS104", '"Pressostato aria; linea 2"'),
                       (0, "ok", "", 2, "FC101", "<script>alert(1)</script> & co"))
        if written is None or not re.fullmatch(pattern, written):
            problems.append("report %r does not match %r" % (written, pattern))
        html = open(page, "rb").read().decode("utf-8") if os.path.exists(page) else ""
        if "PS104" not in html or "&lt;script&gt;alert(1)&lt;/script&gt; &amp; co" not in html \
                or "<script" in html.lower():
            problems.append("page %r" % html[:200])
        # A file's last change is known to the second, and shown so; the
        # digest names the revision read.
        facts = r"%s, %d byte, modificato \d\d/\d\d/\d{4} \d\d:\d\d:\d\d, " \
                r"<span class=\"n\">SHA-256 %s<" % (
                    re.escape(program.host_path(listed)), len(IOLIST),
                    hashlib.sha256(IOLIST).hexdigest()[:16])
        if not re.search(facts, html):
            problems.append("page names no list as %r: %r" % (facts, html[:1500]))
        if result.returncode != 0:
            problems.append("status %d, standard error %r" % (result.returncode, result.stderr))
        problems.append(check_log(log_path))

    with tempfile.TemporaryDirectory() as folder:
        listed = os.path.join(folder, "elenco.csv")
        with open(listed, "wb") as stream:
            stream.write(b"ingresso;sigla;descrizione\n3;PS104;x\n17;FC;y\n")
        log_path = os.path.join(folder, "calls.log")
        settings = dict(RIOSIM_LOG=program.host_path(log_path))
        result = program.run(folder, program.expected_output(b""), settings, "sim", LIMIT,
                             ["check", "--iolist", program.host_path(listed)])
        refusal = ("rioconsole: %s, riga 3: " % program.host_path(listed)).encode()
        if result.returncode != 2 or refusal not in result.stderr or os.path.exists(log_path):
            problems.append("a refused list: status %d, standard error %r"
                            % (result.returncode, result.stderr))
    return "; ".join(p for p in problems if p)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = [(case[0], run_case(program, case)) for case in CASES]
    outcomes.append(("reports that cannot be written or are not to be replaced",
                     refused_reports(program)))
    outcomes.append(("keys without their line end", keys_without_their_line_end(program)))
    outcomes.append(("a bus that never answers", bus_never_answers(program)))
    outcomes.append(("at another equipment", at_another_equipment(program)))
    outcomes.append(("a bus gone after the first verdict", bus_gone_after_a_verdict(program)))
    outcomes.append(("--interval beyond --timeout", interval_beyond_timeout(program)))
    outcomes.append(("an interruption in the middle of a check", interrupted(program)))
    outcomes.append(("with an I/O list", with_an_io_list(program)))
    if not program.windows:
        outcomes.append(("a report after a full disk", report_after_a_full_disk(program)))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
