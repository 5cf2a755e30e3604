"""What the cases of the wiring check share: the simulated module's inputs
in reads or in time, the check run with its report, the report's pattern,
and the call log that each case checks."""

import re
import subprocess

from program import read_call_log
from texts import EXIT, INIT

START = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d"  # the local time of a first change
LIMIT = 30.0


def reads(*steps):
    """A RIOSIM_INPUTS sequence from (byte 0, byte 1, reads) steps."""
    return ";".join("0x%02X,0x%02X*%d" % step for step in steps)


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


def start(program, folder, arguments, settings, keys=True):
    command, extra = program.prepare(folder, "sim")
    env = program.environment(dict(extra, **settings))
    return subprocess.Popen(command + ["check"] + arguments,
                            stdin=subprocess.PIPE if keys else subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=folder)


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
