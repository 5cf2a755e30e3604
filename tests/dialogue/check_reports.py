"""The wiring check's reports against the built program: reports that
cannot be written or are not to be replaced; an interruption in the middle
of a check, with the report on disk as it goes; a report that a full disk
holds up for a while; both reports with an I/O list, and a list refused."""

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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from check_runs import LIMIT, check_log, finish, reads, rows, run, start, timed  # noqa: E402
from program import Program, add_arguments, gap_said, read_call_log, report  # noqa: E402

# Counted in reads, for the cases that do not judge on time: at --interval 1
# each read is at least 1 ms after the one before.
REST = (0x00, 0x00, 400)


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


def interrupted(program):
    """An interruption while an input is awaited: the report on disk already
    holds the verdict given, the rest non provato; at the end it has every
    input, and the bus is closed once. Run again, up to five times in all,
    after a gap in the reads that was said."""
    for _ in range(5):
        problems, gap = interrupted_once(program)
        if not problems or not gap:
            break
    return problems


def interrupted_once(program):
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
            return "still running %.0f s after SIGINT" % LIMIT, False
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
    return "; ".join(p for p in problems if p), gap_said(received + rest)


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
    outcomes = [("reports that cannot be written or are not to be replaced",
                 refused_reports(program)),
                ("an interruption in the middle of a check", interrupted(program)),
                ("with an I/O list", with_an_io_list(program))]
    if not program.windows:
        outcomes.append(("a report after a full disk", report_after_a_full_disk(program)))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
