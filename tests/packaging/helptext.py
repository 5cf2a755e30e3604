"""What the program's --help names: its commands, each with its options, its
own options, and the exit statuses; and what a command's own --help lists
of its options; so that the manual page, the bash completion and README can
be checked against it and cannot drift apart."""

import re
import subprocess


def help_text(program, emulator=(), command=()):
    """What rioconsole --help writes, or with command, rioconsole COMMAND --help."""
    arguments = list(command) + ["--help"]
    answer = subprocess.run(list(emulator) + [program] + arguments, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60)
    if answer.returncode != 0:
        raise RuntimeError("rioconsole %s: %d %r" % (" ".join(arguments), answer.returncode,
                                                    answer.stderr))
    return answer.stdout.decode("latin-1").replace("\r\n", "\n")


def named(text):
    """({command: [its options]}, [the program's own options], [exit statuses])."""
    commands = {}
    options = []
    last = None
    for line in text.splitlines():
        match = re.match(r"  rioconsole (\S.*?)(?:   |$)", line)
        if match:
            words = match.group(1).split()
        elif last and re.match(r"\s+\[-", line):
            # A command's options that go on on the next line.
            words = [last] + line.split()
        else:
            last = None
            continue
        if words[0].isupper():
            # "COMANDO --help": what every command takes, not a command.
            last = None
            continue
        if words[0].startswith("-"):
            options += [word for word in words if word.startswith("-")]
            last = None
        else:
            last = words[0]
            commands.setdefault(last, [])
            commands[last] += [word.strip("[]") for word in words[1:]
                               if word.strip("[]").startswith("--")]
    statuses = []
    paragraph = re.search(r"Stato d'uscita:(.*?)(?:\n\n|$)", text, re.S)
    if paragraph:
        statuses = re.findall(r"(?:^|,)\s*(\d+(?:\+N)?) ", paragraph.group(1))
    return commands, options, statuses


def command_options(text):
    """The options of a command's --help as its table lists them, each with the
    name of its value: ["--interval MS", "--lines", ...]."""
    return [" ".join(match.group(1).split())
            for match in re.finditer(r"^  (--\S+(?: [A-Z]+)?)(?:  |$)", text, re.M)]
