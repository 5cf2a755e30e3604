"""timeline against the built program: a log that watch --log itself wrote
(two runs appended, failures among them) becomes a VCD whose header, names
and rising times a small reader checks, and that sigrok-cli, where it is
installed, reads back with the log's inputs and bus at each row's time;
CR LF gives the same VCD; a window starts at the state it had; a cut last
row is left out with a line; a log it cannot read is refused with its line
(status 2); an output that would replace the log, or cannot be written,
status 4."""

import argparse
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, report  # noqa: E402

HEADER = "ora;byte0;byte1;ingressi;saliti;scesi;status"
NEWEST = "ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status"
ROW = "2026-03-09T10:15:02.118+01:00;0x5A;0xC3;11000011 01011010;;;0\n"
# Two runs of watch: changes, a failure and the good read after it, a pulse of one read.
RUNS = [
    {"RIOSIM_INPUTS": "0x00,0x00*4;0x01,0x00*3;0x03,0x00*2;0x02,0x80*1;0x00,0x80",
     "RIOSIM_READ_STATUS": "0*6,2*3,0"},
    {"RIOSIM_INPUTS": "0x10,0x01*3;0x00,0x01*1;0x10,0x01", "RIOSIM_READ_STATUS": "0*5,7,0"},
]
WIRES = ["bus"] + ["in%d" % n for n in range(16)]


def iso_ms(text):
    """Milliseconds since the epoch of the log's ISO 8601 time."""
    match = re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)\.(\d{3})([+-])(\d\d):(\d\d)",
                         text)
    if not match:
        raise ValueError("a time of the log: %r" % text)
    year, month, day, hour, minute, second, milli = (int(g) for g in match.groups()[:7])
    import calendar
    seconds = calendar.timegm((year, month, day, hour, minute, second))
    offset = (int(match.group(9)) * 3600 + int(match.group(10)) * 60) * \
        (-1 if match.group(8) == "-" else 1)
    return (seconds - offset) * 1000 + milli


def log_rows(text):
    """(ms, bus 1 or 0, the 16 inputs as bits of a number or None) of each row."""
    rows = []
    for row in csv.DictReader(io.StringIO(text), delimiter=";"):
        status = int(row["status"])
        inputs = int(row["byte0"], 16) | int(row["byte1"], 16) << 8 if status == 0 else None
        rows.append((iso_ms(row["ora"]), 1 if status == 0 else 0, inputs))
    return rows


def read_vcd(text):
    """The header's declarations and the changes: (names, date, timescale,
    [(time, {wire: value})]); raises on a time that does not rise."""
    head, _, body = text.partition("$enddefinitions $end")
    names = re.findall(r"\$var wire 1 (\S+) (\S+) \$end", head)
    date = re.search(r"\$date (.*?) \$end", head).group(1)
    timescale = re.search(r"\$timescale (.*?) \$end", head).group(1)
    codes = {code: name for code, name in names}
    changes = []
    body = re.sub(r"\$comment.*?\$end", "", body, flags=re.S)
    for token in body.split():
        if token.startswith("#"):
            time = int(token[1:])
            if changes and time <= changes[-1][0]:
                raise ValueError("time %d after %d" % (time, changes[-1][0]))
            changes.append((time, {}))
        elif token[0] in "01x":
            changes[-1][1][codes[token[1:]]] = token[0]
    return [name for _, name in names], date, timescale, changes


def values_at(changes, time):
    state = {}
    for at, values in changes:
        if at > time:
            break
        state.update(values)
    return state


def vcd_times(rows, first_run):
    """(index, time) of each row that changes the bus or the inputs, at the
    time the VCD gives it: its own, or a millisecond after the change before
    when that is as late; the gap between the runs (unknown from a
    millisecond after the first run's last row) takes its own time too, by
    the same rule, with None for its index."""
    origin = rows[0][0]
    times = []
    last = None
    state = None
    for index, (ms, bus, inputs) in enumerate(rows):
        if index == first_run and ms > rows[index - 1][0] + 1:
            # Rows of a busy machine's reads in one millisecond push the
            # first run's last change, and the gap after it, later.
            gap = rows[index - 1][0] + 1 - origin
            last = gap if last is None else max(gap, last + 1)
            times.append((None, last))
            state = None
        now = (bus, inputs if inputs is not None else (state or (0, None))[1])
        if now == state:
            continue
        time = ms - origin if last is None else max(ms - origin, last + 1)
        times.append((index, time))
        last, state = time, now
    return times


def check_vcd(vcd, rows, first_run):
    """What the VCD must say of the log's rows; a list of problems."""
    names, date, timescale, changes = read_vcd(vcd)
    problems = []
    if names != WIRES:
        problems.append("wires %s" % names)
    if timescale != "1 ms" or iso_ms(date) != rows[0][0]:
        problems.append("timescale %r, date %r" % (timescale, date))
    origin = rows[0][0]
    for index, time in vcd_times(rows, first_run):
        if index is None:
            continue
        _, bus, inputs = rows[index]
        state = values_at(changes, time)
        if state.get("bus") != str(bus):
            problems.append("row %d: bus %s" % (index + 2, state.get("bus")))
        if inputs is not None:
            got = "".join(state.get("in%d" % n, "?") for n in range(16))
            want = "".join("1" if inputs >> n & 1 else "0" for n in range(16))
            if got != want:
                problems.append("row %d: inputs %s, the log %s" % (index + 2, got, want))
    last = changes[-1][0]
    if last <= rows[-1][0] - origin:
        problems.append("no time after the last change")
    return problems, changes


def check_sigrok(path, rows, first_run):
    """sigrok-cli's CSV of the VCD: one sample a millisecond from time 0."""
    result = subprocess.run(["sigrok-cli", "-I", "vcd", "-i", path, "-O", "csv"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if result.returncode != 0:
        return ["sigrok-cli: %s" % result.stderr.decode("utf-8", "replace")]
    lines = [line for line in result.stdout.decode().splitlines()
             if line and not line.startswith(";") and not line.startswith("META")]
    names = re.search(r"; Channels \(\d+/\d+\): (.*)", result.stdout.decode()).group(1).split(", ")
    samples = [dict(zip(names, line.split(","))) for line in lines[1:]]
    problems = [] if names == WIRES else ["sigrok's channels %s" % names]
    for index, time in vcd_times(rows, first_run):
        if index is None:
            continue
        _, bus, inputs = rows[index]
        sample = samples[time] if time < len(samples) else {}
        if sample.get("bus") != str(bus):
            problems.append("sigrok, row %d: bus %s" % (index + 2, sample.get("bus")))
        if inputs is not None:
            got = "".join(sample.get("in%d" % n, "?") for n in range(16))
            want = "".join("1" if inputs >> n & 1 else "0" for n in range(16))
            if got != want:
                problems.append("sigrok, row %d: %s, the log %s" % (index + 2, got, want))
    return problems


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as file:
        file.write(data)


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as file:
        return file.read()


PREPARED = {}
PLACES = []


def run(program, folder, library, arguments, settings=None):
    """Runs the program in folder, placed once for each library in a folder beside."""
    if (folder, library) not in PREPARED:
        place = tempfile.mkdtemp(prefix="program-")
        PLACES.append(place)
        PREPARED[(folder, library)] = program.prepare(place, library)
    command, extra = PREPARED[(folder, library)]
    return program.run_command(command + list(arguments), dict(settings or {}, **extra), folder)


def make_log(program, folder):
    """watch --log, twice, into log.csv; its text and the rows of the first run."""
    counts = []
    for settings in RUNS:
        result = run(program, folder, "sim", [
            "watch", "--interval", "5", "--count", "14", "--lines", "--log", "log.csv"], settings)
        if result.returncode not in (0, 3):
            raise RuntimeError("watch: %d %r" % (result.returncode, result.stderr))
        counts.append(read(folder, "log.csv").count(b"\n") - 1)
    return read(folder, "log.csv").decode("ascii"), counts[0]


def timeline(program, folder, *arguments):
    return run(program, folder, "missing", ["timeline"] + list(arguments))


def case_watch_log(program, folder):
    text, first_run = make_log(program, folder)
    rows = log_rows(text)
    result = timeline(program, folder, "log.csv", "--vcd", "log.vcd", "--html", "log.html")
    expected = program.expected_output(b"file scritto: log.vcd\nfile scritto: log.html\n")
    if (result.returncode, result.stdout, result.stderr) != (0, expected, b""):
        return "status %d, %r, %r" % (result.returncode, result.stdout, result.stderr)
    vcd = read(folder, "log.vcd").decode("ascii")
    problems, changes = check_vcd(vcd, rows, first_run)
    # Between the two runs: unknown, from a millisecond after the first run's
    # last row (or after its last change, when that is as late).
    gaps = [time for index, time in vcd_times(rows, first_run) if index is None]
    between = values_at(changes, gaps[0]) if gaps else {}
    if set(between.values()) != {"x"} or len(between) != 17:
        problems.append("between the runs, at %r: %r" % (gaps, between))
    if "status delle letture fallite: 2 7 $end" not in vcd:
        problems.append("the statuses' comment: %r" % vcd[-120:])
    if shutil.which("sigrok-cli"):
        problems += check_sigrok(os.path.join(folder, "log.vcd"), rows, first_run)
    page = read(folder, "log.html").decode("utf-8")
    if "<script" in page or "Cronologia degli ingressi" not in page:
        problems.append("the page")
    write(folder, "crlf.csv", text.replace("\n", "\r\n").encode("ascii"))
    result = timeline(program, folder, "crlf.csv", "--vcd", "crlf.vcd")
    if result.returncode != 0 or read(folder, "crlf.vcd").decode("ascii") != vcd:
        problems.append("CR LF: status %d, another VCD" % result.returncode)
    return "; ".join(problems[:6]) or None


def case_window(program, folder):
    text, _ = make_log(program, folder)
    rows = log_rows(text)
    # From the fourth row's time (a good read), as a local time of day, to a second later.
    start = text.splitlines()[4].split(";")[0]
    result = timeline(program, folder, "log.csv", "--vcd", "part.vcd", "--from", start[11:23],
                      "--to", start[:19] + ".999" + start[23:])
    if result.returncode != 0:
        return "status %d, %r" % (result.returncode, result.stderr)
    names, date, _, changes = read_vcd(read(folder, "part.vcd").decode("ascii"))
    first = values_at(changes, 0)
    want = "".join("1" if rows[3][2] >> n & 1 else "0" for n in range(16))
    got = "".join(first.get("in%d" % n, "?") for n in range(16))
    if date != start or got != want:
        return "date %s, at its start %s, the row %s" % (date, got, want)
    if changes[-1][0] != iso_ms(start[:19] + ".999" + start[23:]) - iso_ms(start):
        return "its end at %d" % changes[-1][0]
    return None


# (name, the log's bytes, arguments after the log, status, standard error's
# pattern, the outputs that must be there afterwards)
REFUSALS = [
    ("another header", b"ingresso;sigla;descrizione\n0;FC101;x\n", ["--vcd", "out.vcd"], 2,
     re.escape("rioconsole: log.csv, riga 1: la prima riga non e' l'intestazione del log (%s)\n"
               % NEWEST), []),
    ("an empty file", b"", ["--vcd", "out.vcd"], 2,
     re.escape("rioconsole: log.csv, riga 1: file vuoto\n"), []),
    ("the header alone", (HEADER + "\n").encode(), ["--html", "out.html"], 2,
     re.escape("rioconsole: log.csv, riga 2: nessuna riga dopo l'intestazione\n"), []),
    ("a time that cannot be read", (HEADER + "\n" + ROW + "ieri;;;;;;2\n").encode(),
     ["--vcd", "out.vcd"], 2, re.escape("rioconsole: log.csv, riga 3: ora non valida: 'ieri'\n"),
     []),
    ("a half last row", (HEADER + "\n" + ROW + ROW[:40]).encode(), ["--vcd", "out.vcd"], 0,
     re.escape("rioconsole: log.csv, riga 3: riga senza fine riga in fondo al log, "
               "tralasciata\n"), ["out.vcd"]),
    ("no such log", None, ["--vcd", "out.vcd"], 2,
     re.escape("rioconsole: impossibile leggere il log 'log.csv': ") + r"[^\n]+\n", []),
    ("the VCD over the log", (HEADER + "\n" + ROW).encode(), ["--vcd", "log.csv"], 4,
     re.escape("rioconsole: 'log.csv' e' il log letto: un altro nome per il file da "
               "scrivere\n"), []),
    ("a folder that is not there", (HEADER + "\n" + ROW).encode(),
     ["--html", os.path.join("no", "such", "page.html")], 4,
     re.escape("rioconsole: impossibile scrivere '%s': " % os.path.join("no", "such", "page.html"))
     + r"[^\n]+\n", []),
    ("neither output", (HEADER + "\n" + ROW).encode(), [], 2,
     re.escape("rioconsole: timeline vuole --vcd FILE, --html FILE o entrambi\n") + "uso: .*\n",
     []),
    ("a window outside the log", (HEADER + "\n" + ROW).encode(),
     ["--vcd", "out.vcd", "--from", "11:00:00"], 2,
     re.escape("rioconsole: --from e --to fuori dal log, che va da "
               "2026-03-09T10:15:02.118+01:00 a 2026-03-09T10:15:02.118+01:00\n"), []),
]


def run_refusal(program, case, folder):
    name, contents, arguments, status, err, outputs = case
    if contents is not None:
        write(folder, "log.csv", contents)
    result = timeline(program, folder, "log.csv", *arguments)
    errors = result.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
    if program.windows:
        errors = errors.replace("\\", "/")
        err = err.replace("\\\\", "/")
    left = sorted(f for f in os.listdir(folder) if f != "log.csv")
    if result.returncode != status or not re.fullmatch(err, errors, re.S) or left != outputs:
        return "status %d, %r, files %s" % (result.returncode, errors, left)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = []
    for name, case in (("a log that watch wrote, two runs", case_watch_log),
                       ("--from and --to", case_window)):
        with tempfile.TemporaryDirectory() as folder:
            outcomes.append((name, case(program, folder)))
    for case in REFUSALS:
        with tempfile.TemporaryDirectory() as folder:
            outcomes.append((case[0], run_refusal(program, case, folder)))
    for place in PLACES:
        shutil.rmtree(place, ignore_errors=True)
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
