"""Files that other users and other programs share with the built program
(Linux): two watch --log appending to one log, one of them at the file
size limit, leave every row of both whole; a log renamed or removed while
watch runs is said once on standard error and opened again at its name,
with its header; the program's files are close-on-exec; a report named by
a link that another user planted in a sticky folder that everyone can
write is refused with the reason, status 4, before the bus opens."""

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

from commands_cases import HEADER, ISO  # noqa: E402
from program import Program, add_arguments, read_call_log, report  # noqa: E402

LIMIT = 10.0  # seconds for a row to appear, or for the program to end
ROW = ISO + r";20;[a-z]+;0x[0-9A-F]{2};0x[0-9A-F]{2};[01]{8} [01]{8};[^;\n]*;[^;\n]*;0\n"
NOBODY = 65534
O_CLOEXEC = 0o2000000


def start_watch(program, folder, arguments, inputs, preexec=None):
    command, extra = program.prepare(folder, "sim")
    env = program.environment(dict(extra, RIOSIM_INPUTS=inputs))
    return subprocess.Popen(command + ["watch", "--lines"] + arguments, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=folder,
                            preexec_fn=preexec)


def wait_for_rows(path, count, process):
    """Whether path holds count rows after its header, while the program runs."""
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline and process.poll() is None:
        if os.path.exists(path):
            with open(path, "rb") as file:
                if file.read().count(b"\n") > count:
                    return True
        time.sleep(0.01)
    return False


def finish(process):
    try:
        return process.communicate(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.communicate()


def two_writers(program):
    """watch A, at the file size limit, fails to write its last row after
    watch B has filled the log past that limit: B's rows all stay."""
    with tempfile.TemporaryDirectory() as folder:
        events = os.path.join(folder, "events.csv")
        limit = 4096

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write fails instead
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        first = start_watch(program, folder, ["--interval", "100", "--log", events], "0,0",
                            limit_file_size)
        if not wait_for_rows(events, 1, first):
            first.kill()
            finish(first)
            return "the first watch wrote no row"
        second = start_watch(program, folder, ["--interval", "0", "--count", "300", "--log",
                                               events], ";".join(["0,0", "1,0"] * 150))
        finish(second)
        first.send_signal(signal.SIGINT)  # its row of the end no longer fits
        _, err = finish(first)
        with open(events, "rb") as file:
            text = file.read().decode()
    problems = []
    if not re.fullmatch(HEADER + "(?:" + ROW + ")*", text):
        problems.append("a row not whole: %r" % text[-200:])
    if len(text) < limit or text.count(";20;cambio;") != 299:
        problems.append("%d bytes, %d rows of changes" % (len(text), text.count(";20;cambio;")))
    if b"impossibile scrivere il log" not in err:
        problems.append("the first watch's standard error %r" % err)
    return "; ".join(problems)


def moved_log(program, move):
    """The log taken away after its first row: said once, and the rows after
    it go to a new file at its name, with its header."""
    with tempfile.TemporaryDirectory() as folder:
        events = os.path.join(folder, "events.csv")
        process = start_watch(program, folder, ["--interval", "100", "--count", "30", "--log",
                                                events], ";".join(["0,0", "1,0"] * 15))
        if not wait_for_rows(events, 1, process):
            process.kill()
            finish(process)
            return "no row"
        move(events)
        _, err = finish(process)
        rows = 0
        problems = []
        for path in (events, events + ".old"):
            if os.path.exists(path):
                with open(path, "rb") as file:
                    text = file.read().decode()
                if not re.fullmatch(HEADER + "(?:" + ROW + ")+", text):
                    problems.append("%s holds %r" % (os.path.basename(path), text[:200]))
                rows += text.count(";20;")
    if rows < 30 and not os.path.exists(events + ".old"):
        problems.append("%d rows in the files" % rows)
    notice = ("rioconsole: il log '%s' e' stato spostato o rimosso: gli eventi seguenti vanno in "
              "un file nuovo con quel nome\n" % events).encode()
    if err != notice:
        problems.append("standard error %r" % err)
    if process.returncode != 0:
        problems.append("exit status %d" % process.returncode)
    return "; ".join(problems)


def renamed(path):
    os.rename(path, path + ".old")


def files_close_on_exec(program):
    """Every file that watch holds open is close-on-exec: no child that the
    library starts inherits the log."""
    with tempfile.TemporaryDirectory() as folder:
        events = os.path.join(folder, "events.csv")
        process = start_watch(program, folder, ["--interval", "100", "--log", events], "0,0")
        try:
            if not wait_for_rows(events, 1, process):
                return "no row"
            inherited = []
            fds = "/proc/%d/fd" % process.pid
            for fd in os.listdir(fds):
                target = os.readlink(os.path.join(fds, fd))
                with open("/proc/%d/fdinfo/%s" % (process.pid, fd)) as info:
                    flags = int(re.search(r"flags:\s*([0-7]+)", info.read()).group(1), 8)
                if target.startswith("/") and not target.startswith("/dev/") \
                        and not flags & O_CLOEXEC:
                    inherited.append(target)
            return "inherited: %r" % inherited if inherited else ""
        finally:
            process.send_signal(signal.SIGINT)
            finish(process)


def planted_link(program, owner, refused):
    """check --report through a link in a sticky folder that everyone can
    write: another user's is refused, before the bus opens; this user's is
    followed as before."""
    with tempfile.TemporaryDirectory() as folder:
        shared = os.path.join(folder, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        link = os.path.join(shared, "rapporto.csv")
        os.symlink(os.path.join(folder, "chosen.csv"), link)
        os.lchown(link, owner, owner)
        log_path = os.path.join(folder, "calls.log")
        command, extra = program.prepare(folder, "sim")
        env = program.environment(dict(extra, RIOSIM_LOG=log_path))
        result = subprocess.run(command + ["check", "--inputs", "0", "--timeout", "1", "--report", link], input=b"",
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                cwd=folder, timeout=60)
        log, _ = read_call_log(log_path)
        created = os.path.exists(os.path.join(folder, "chosen.csv"))
    problems = []
    if refused:
        reason = ("rioconsole: impossibile scrivere il rapporto %s: collegamento simbolico di un "
                  "altro utente in una cartella condivisa: non seguito\n" % link).encode()
        if result.returncode != 4:
            problems.append("exit status %d" % result.returncode)
        if result.stderr != reason:
            problems.append("standard error %r" % result.stderr)
        if log or created:
            problems.append("%d library calls, the link's file made: %s" % (len(log), created))
    elif not log:
        problems.append("the bus never opened: %r" % result.stderr)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    if program.windows:
        print("other users, file size limits and /proc are Linux's: nothing to check under Wine")
        return 0
    outcomes = [
        ("two watch --log on one log, one at the file size limit", two_writers(program)),
        ("the log renamed while watch runs", moved_log(program, renamed)),
        ("the log removed while watch runs", moved_log(program, os.remove)),
        ("watch's files are close-on-exec", files_close_on_exec(program)),
        ("check --report through another user's link in a sticky folder",
         planted_link(program, NOBODY, True)),
        ("check --report through this user's link in a sticky folder",
         planted_link(program, os.geteuid(), False)),
    ]
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
