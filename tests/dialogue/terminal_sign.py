"""The registered sign of the start-up message as a terminal shows it: in
the terminal's UTF-8 form when the locale says UTF-8, as the single byte
0xAE otherwise and on a pipe. The menu writes it on standard output, a
command on standard error. On Windows, a folder name outside ASCII in the
reason line shows on a console as it is named. The menu's message has no
line end: on a terminal the reason on standard error comes on a line of its
own after it, and says what to do; on pipes it begins no blank line."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import pyte
except ImportError:
    # Debian's python3-pyte, for a Python that is not Debian's own.
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, report  # noqa: E402

UTF8 = b"applicom\xc2\xae communication"
SINGLE_BYTE = b"applicom\xae communication"

# (name, locale, on a terminal, expected text, arguments)
POSIX_CASES = [
    ("UTF-8 terminal", "C.UTF-8", True, UTF8, []),
    ("terminal in the C locale", "C", True, SINGLE_BYTE, []),
    ("pipe in a UTF-8 locale", "C.UTF-8", False, SINGLE_BYTE, []),
    ("a command's standard error on a UTF-8 terminal", "C.UTF-8", True, UTF8, ["read"]),
    ("a command's standard error on a pipe", "C.UTF-8", False, SINGLE_BYTE, ["read"]),
]
WINDOWS_CASES = [
    ("console", "C.UTF-8", True, UTF8, []),
    ("pipe", "C.UTF-8", False, SINGLE_BYTE, []),
    ("a command's standard error on a console", "C.UTF-8", True, UTF8, ["read"]),
    ("a command's standard error on a pipe", "C.UTF-8", False, SINGLE_BYTE, ["read"]),
]


def read_all(fd):
    data = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal's other end has closed
            return data
        if not chunk:
            return data
        data += chunk


def read_terminal(process, main_end, terminal_end):
    os.close(terminal_end)
    output = read_all(main_end)
    os.close(main_end)
    process.wait(timeout=60)
    return output


def folder_name_on_a_console(program):
    """The program in a folder named with a letter outside ASCII, and no library."""
    with tempfile.TemporaryDirectory() as folder:
        app = os.path.join(folder, "Societ\u00e0")
        os.makedirs(app)
        executable = os.path.join(app, os.path.basename(program.program))
        shutil.copy(program.program, executable)
        main_end, terminal_end = os.openpty()
        process = subprocess.Popen(program.emulator + [executable, "read"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=terminal_end, cwd=folder,
                                   env=program.environment({"LC_ALL": "C.UTF-8"}))
        output = read_terminal(process, main_end, terminal_end)
    shown = "Societ\u00e0; ".encode("utf-8")
    return None if shown in output else "got %r" % output[-300:]


# (name, library, settings, what the reason must say)
REASON_CASES = [
    ("no library", "missing", {}, (rb"rioconsole-sim", rb"installare")),
    ("initbus fails", "sim", {"RIOSIM_INITBUS_STATUS": "1"}, (rb"initbus ha risposto",)),
]
WINDOWS_ADVICE = (rb"installare", rb"accanto al programma, in ")


def screen_rows(output):
    """The rows that a terminal of 80 columns shows for the output."""
    screen = pyte.Screen(80, 24)
    pyte.ByteStream(screen).feed(output)
    return [row.rstrip() for row in screen.display]


def reason_on_its_own_line(program):
    """The menu with standard output and standard error on one terminal,
    then on two pipes."""
    problems = []
    for name, library, settings, says in REASON_CASES:
        if program.windows and library == "missing":
            says = WINDOWS_ADVICE
        with tempfile.TemporaryDirectory() as folder:
            command, extra = program.prepare(folder, library)
            env = program.environment(dict(extra, LC_ALL="C.UTF-8", **settings))
            main_end, terminal_end = os.openpty()
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=terminal_end,
                                       stderr=terminal_end, env=env, cwd=folder)
            rows = screen_rows(read_terminal(process, main_end, terminal_end))
            piped = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=env, cwd=folder, timeout=60)
        errors = program.own_errors(piped.stderr)
        message = [index for index, row in enumerate(rows)
                   if row.endswith("communication software")]
        # A long reason wraps: its words are looked for with the blanks left out.
        words = "".join(rows).replace(" ", "")
        if not message or not rows[message[0] + 1].startswith("rioconsole: ") \
                or not all(word.decode().replace(" ", "") in words for word in says) \
                or "RUNPATH" in words:
            problems.append("%s on a terminal:\n    %s" % (name, "\n    ".join(rows[:12])))
        if not errors.startswith(b"rioconsole: ") or not piped.stdout.endswith(b"software "):
            problems.append("%s on pipes: %r %r" % (name, piped.stdout[-60:], errors[:200]))
    return "; ".join(problems) or None


def run(program, folder, locale, terminal, arguments):
    """The stream that carries the message: standard output for the menu,
    standard error for a command."""
    command, extra = program.prepare(folder, "sim")
    command = command + arguments
    env = program.environment(dict(extra, RIOSIM_INITBUS_STATUS="1", LC_ALL=locale))
    message = "stderr" if arguments else "stdout"
    if not terminal:
        streams = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL,
                   message: subprocess.PIPE}
        result = subprocess.run(command, stdin=subprocess.DEVNULL, env=env, cwd=folder,
                                timeout=60, **streams)
        return result.stderr if arguments else result.stdout
    main_end, terminal_end = os.openpty()
    streams = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, message: terminal_end}
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, env=env, cwd=folder,
                               **streams)
    return read_terminal(process, main_end, terminal_end)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    outcomes = []
    for name, locale, terminal, expected, arguments in (
            WINDOWS_CASES if program.windows else POSIX_CASES):
        with tempfile.TemporaryDirectory() as folder:
            output = run(program, folder, locale, terminal, arguments)
        outcomes.append((name, None if expected in output else "got %r" % output))
    outcomes.append(("the menu's reason on its own line, saying what to do",
                     reason_on_its_own_line(program)))
    if program.windows:
        outcomes.append(("a folder name outside ASCII on a console",
                         folder_name_on_a_console(program)))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
