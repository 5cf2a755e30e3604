"""Reports and logs on Windows that are not files on a disk, and a report
named by a symbolic link. A device's name (reserved in any case and with any
extension, or a device path) and a file that opens as a device are refused
with the reason and status 4 before the bus opens, and nothing is left
beside them; a report with --force through a link is written to the file
the link names, which stays a link."""

import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, read_call_log, report  # noqa: E402

DEVICE_NAMES = ["NUL", "aux.csv", "Con.txt", "com1", "lpt2.html", "NUL .csv", "\\\\.\\NUL",
                "//./nul", "\\\\?\\GLOBALROOT\\Device\\Null"]
# A file name whose link leads to a device: only opening it tells.
DEVICE_LINK = "dispositivo.csv"
# A name that is a device's, or a file that opens as one.
REASONS = rb"(e' il nome di un dispositivo di Windows, non di un file|non e' un file su disco)\r?\n"
CHECK = ["check", "--inputs", "0", "--timeout", "1", "--interval", "1"]


def run(program, folder, arguments):
    log_path = os.path.join(folder, "calls.log")
    settings = dict(RIOSIM_INPUTS="0x00,0x00", RIOSIM_LOG=program.host_path(log_path))
    command, extra = program.prepare(folder, "sim")
    result = program.run_command(command + arguments, dict(settings, **extra), folder)
    calls, _ = read_call_log(log_path)
    left = sorted(entry for entry in os.listdir(folder)
                  if entry not in ("calls.log", "app", DEVICE_LINK))
    return result, calls, left


def refused(program, name, command, lead):
    """A name refused before the bus opens, with nothing left behind."""
    with tempfile.TemporaryDirectory() as folder:
        os.symlink("/dev/null", os.path.join(folder, DEVICE_LINK))
        result, calls, left = run(program, folder, command)
    expected = re.escape(lead.format(name)).encode("latin-1") + REASONS
    if result.returncode != 4 or not re.fullmatch(expected, result.stderr):
        return "%s: status %d, standard error %r" % (name, result.returncode, result.stderr)
    if calls:
        return "%s: library calls %r" % (name, calls[:2])
    if left:
        return "%s: files left %r" % (name, left)
    return None


def devices_refused(program, option):
    problems = []
    for name in DEVICE_NAMES + [DEVICE_LINK]:
        if option == "--report":
            command = CHECK + ["--force", "--report", name]
            lead = "rioconsole: impossibile scrivere il rapporto {}: "
        else:
            command = ["watch", "--count", "2", "--log", name]
            lead = "rioconsole: impossibile aprire il log '{}': "
        problems.append(refused(program, name, command, lead))
    return "; ".join(p for p in problems if p)


def report_through_a_link(program):
    """check --force --report link.csv, where link.csv leads to signed.csv."""
    with tempfile.TemporaryDirectory() as folder:
        signed = os.path.join(folder, "signed.csv")
        link = os.path.join(folder, "link.csv")
        with open(signed, "wb") as file:
            file.write(b"signed\n")
        os.chmod(signed, 0o640)
        os.symlink("signed.csv", link)
        result, calls, left = run(program, folder, CHECK + ["--force", "--report", "link.csv"])
        problems = []
        if not os.path.islink(link) or os.readlink(link) != "signed.csv":
            problems.append("link.csv is no longer the link")
        if not os.path.isfile(signed):
            problems.append("signed.csv is gone")
        elif open(signed, "rb").read() == b"signed\n":
            problems.append("signed.csv was not written")
        if left != ["link.csv", "signed.csv"]:
            problems.append("files left %r" % left)
    own = [line for line in result.stderr.splitlines() if line.startswith(b"rioconsole")]
    if result.returncode not in (0, 5) or calls[-1:] != ["exitbus status=0"] or \
            any(b"rapporto" in line for line in own):
        problems.append("status %d, calls %r, standard error %r"
                        % (result.returncode, calls[-1:], result.stderr))
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    return report([("reports named as devices, even with --force", devices_refused(program, "--report")),
                   ("logs named as devices", devices_refused(program, "--log")),
                   ("a report with --force through a symbolic link", report_through_a_link(program))])


if __name__ == "__main__":
    sys.exit(main())
