"""The dialogue's output reaches standard output only at its flush points:
before each read of an entry and each library call, nowhere else, one write
each. Standard output is a packet socket, which keeps each write apart, so
the table gives every write of a run as the program makes it. Linux only."""

import argparse
import os
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, report  # noqa: E402
from texts import (ADDRESS_PROMPT, BIT_COUNT_PROMPT, CHOICE_PROMPT, DOUBLE_HEADING,  # noqa: E402
                   FIRST_BIT_PROMPT, NOT_RESIDENT, PAUSE, PROBLEM, REFUSED, SINGLE_HEADING,
                   WRITE_HEADING, menu, value_line, value_prompt)

WRITE_PROMPTS = [WRITE_HEADING + BIT_COUNT_PROMPT, FIRST_BIT_PROMPT, value_prompt(0),
                 value_prompt(1)]

# (name, standard input, every write in order, simulator settings, exit status)
CASES = [
    ("entries 1, 2 and 0, then the end", b"1\n1\n0\n2\n0\n0\n3\n2\n5\n-1\n0\n3\n",
     [menu(), SINGLE_HEADING + ADDRESS_PROMPT, value_line(1, -61) + PAUSE, menu(),
      DOUBLE_HEADING, value_line(0, 90) + value_line(1, -61) + PAUSE, menu()]
     + WRITE_PROMPTS + [PAUSE, menu()], {}, 0),
    ("an entry that is not a number", b"xyz\n7\n3\n", [menu(), CHOICE_PROMPT], {}, 0),
    ("a pause answered other than 0", b"2\n5\n0\n3\n",
     [menu(), DOUBLE_HEADING, value_line(0, 90) + value_line(1, -61) + PAUSE, PAUSE, menu()],
     {}, 0),
    ("a failed read", b"1\n0\n0\n3\n", [menu(), SINGLE_HEADING + ADDRESS_PROMPT, PROBLEM + PAUSE,
                                        menu()], {"RIOSIM_READ_STATUS": "9"}, 0),
    ("a failed write", b"0 1 0 1 0 0 3", [menu()] + WRITE_PROMPTS + [PROBLEM + PAUSE, menu()],
     {"RIOSIM_WRITE_STATUS": "6"}, 0),
    ("a refused write", b"0 17 0 1 2 0 3", [menu()] + WRITE_PROMPTS + [REFUSED + PAUSE, menu()],
     {}, 0),
    ("end of input at the address", b"1\n", [menu(), SINGLE_HEADING + ADDRESS_PROMPT], {}, 0),
    ("not resident", b"3\n", [NOT_RESIDENT], {"RIOSIM_INITBUS_STATUS": "7"}, 1),
]


def writes_of(program, folder, stdin, settings):
    """Every write that the program makes on standard output, and its exit status."""
    command, extra = program.prepare(folder, "sim")
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    with tempfile.TemporaryFile() as source, ours:
        source.write(stdin)
        source.seek(0)
        with theirs:
            process = subprocess.Popen(command, stdin=source, stdout=theirs.fileno(),
                                       stderr=subprocess.DEVNULL,
                                       env=program.environment(dict(settings, **extra)),
                                       cwd=folder)
        writes = []
        while True:
            message = ours.recv(1 << 20)
            if not message:
                break
            writes.append(message)
        return writes, process.wait(timeout=60)


def check(program, name, stdin, expected, settings, status):
    with tempfile.TemporaryDirectory() as folder:
        writes, returned = writes_of(program, folder, stdin, settings)
    if returned != status:
        return "exit status %d, expected %d" % (returned, status)
    for index, (got, wanted) in enumerate(zip(writes, expected)):
        if got != wanted:
            return "write %d:\n    got      %r\n    expected %r" % (index + 1, got, wanted)
    if len(writes) != len(expected):
        return "%d writes, expected %d; the last %r" % (len(writes), len(expected), writes[-1:])
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    return report([(case[0], check(program, *case)) for case in CASES])


if __name__ == "__main__":
    sys.exit(main())
