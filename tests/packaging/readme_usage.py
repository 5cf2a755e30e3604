"""Checks README's "Commands for scripts and commissioning" against the
program: each command that has options is in its list, with the options
that the command's own --help lists, in the same order and with the same
value names; its example of an unknown command shows what the program
writes, usage line and all; it names exactly the packages that
scripts/packages.txt installs; and it stays a newcomer's page: short, with
contents whose every entry leads to a section, and links that lead to
files."""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dialogue"))

from helptext import command_options, help_text, named  # noqa: E402
from program import report  # noqa: E402

SECTION = "## Commands for scripts and commissioning"
EXAMPLE = "reed"


def code_blocks(readme):
    """The code blocks of the section, up to its first subsection."""
    start = readme.find("\n" + SECTION + "\n")
    if start < 0:
        return []
    section = re.split(r"^##", readme[start + len(SECTION) + 2:], maxsplit=1, flags=re.M)[0]
    return re.findall(r"^```\w*\n(.*?)^```", section, re.M | re.S)


def listed_options(block):
    """{command: [its options as the list shows them]}, for each command shown
    with options in brackets."""
    commands = {}
    for line in block.splitlines():
        match = re.match(r"rioconsole (\w+) ((?:[A-Z]+ )*\[.*)", line)
        if match:
            commands[match.group(1)] = [" ".join(group.split()) for group in
                                        re.findall(r"\[(--[^\]]+)\]", match.group(2))]
    return commands


def check_options(blocks, program):
    problems = []
    listed = listed_options(blocks[0]) if blocks else {}
    commands = named(help_text(program))[0]
    for command in sorted(set(listed) | {name for name, its in commands.items() if its}):
        given = command_options(help_text(program, command=[command]))
        if listed.get(command) != given:
            problems.append("README's rioconsole %s: %r, its --help: %r"
                            % (command, listed.get(command), given))
    if not listed:
        problems.append("no command with options in README's list")
    return problems


def check_example(blocks, program):
    """The lines after "$ rioconsole reed", up to the next command or the end
    of the block, against what the program writes, both streams."""
    shown = None
    for block in blocks:
        match = re.search(r"^\$ rioconsole %s\n((?:[^$\n][^\n]*\n)*)" % EXAMPLE, block, re.M)
        if match:
            shown = match.group(1)
    if shown is None:
        return ["no example of rioconsole %s in README" % EXAMPLE]
    answer = subprocess.run([program, EXAMPLE], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=60)
    written = (answer.stdout + answer.stderr).decode("utf-8", "replace").replace("\r\n", "\n")
    if written != shown:
        return ["rioconsole %s: the program writes %r, README %r" % (EXAMPLE, written, shown)]
    return []


def check_packages(readme, packages):
    """The packages README names after "scripts/packages.txt", against the file."""
    match = re.search(r"`scripts/packages\.txt`[^:]*:(.*?)\.\n", readme, re.S)
    named = re.findall(r"`([^`]+)`", match.group(1)) if match else []
    with open(packages, encoding="utf-8") as stream:
        listed = [line.strip() for line in stream if line.strip()]
    if named != listed:
        return ["README names %r, scripts/packages.txt holds %r" % (named, listed)]
    return []


# A newcomer reads it at one sitting; the rest is in the manual page and docs/.
LONGEST = 250


def anchor(heading):
    """GitHub's anchor of a heading."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def check_shape(readme, folder):
    problems = []
    lines = readme.count("\n")
    if lines > LONGEST:
        problems.append("%d lines, more than %d" % (lines, LONGEST))
    anchors = {anchor(h) for h in re.findall(r"^#+ (.*)$", readme, re.M)}
    for target in re.findall(r"\]\(#([^)]+)\)", readme):
        if target not in anchors:
            problems.append("contents lead to no section: #%s" % target)
    for target in re.findall(r"\]\((?!#|https?:)([^)]+)\)", readme):
        if not os.path.exists(os.path.join(folder, target)):
            problems.append("a link to no file: %s" % target)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--packages", required=True, help="scripts/packages.txt")
    args = parser.parse_args()
    with open(args.readme, encoding="utf-8") as stream:
        readme = stream.read()
    blocks = code_blocks(readme)
    return report([
        ("packages", "; ".join(check_packages(readme, args.packages))),
        ("a newcomer's page", "; ".join(check_shape(readme, os.path.dirname(
            os.path.abspath(args.readme))))),
        ("options of each command", "; ".join(check_options(blocks, args.program))),
        ("example of an unknown command", "; ".join(check_example(blocks, args.program))),
    ])


if __name__ == "__main__":
    sys.exit(main())
