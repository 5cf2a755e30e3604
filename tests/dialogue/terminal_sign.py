"""The registered sign of the start-up message as a terminal shows it: in
the terminal's UTF-8 form when the locale says UTF-8, as the single byte
0xAE otherwise and on a pipe. The menu writes it on standard output, a
command on standard error. On Windows, a folder name outside ASCII in the
reason line shows on a console as it is named."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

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
    if program.windows:
        outcomes.append(("a folder name outside ASCII on a console",
                         folder_name_on_a_console(program)))
    return report(outcomes)

if __name__ == "__main__":
    sys.exit(main())
