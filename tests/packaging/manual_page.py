"""Checks the manual page: groff (-ww) and man -l render it without a word
of warning; it has its sections in order and the program's version; every
command, option and exit status that --help names is in it, each where it
belongs; every simulator variable of README is in ENVIRONMENT; and its
examples of read give what the program gives."""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dialogue"))

from helptext import help_text, named  # noqa: E402
from program import report  # noqa: E402

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS",
            "ENVIRONMENT", "FILES", "EXAMPLES", "DIAGNOSTICS", "SEE ALSO"]
# Macros whose arguments alternate between two fonts, with no space between.
ALTERNATING = {".BI", ".BR", ".IB", ".IR", ".RB", ".RI"}


def text_of(line):
    """The words of a line of the page, with its font macros taken out."""
    line = line.replace("\\-", "-").replace("\\(rg", "(R)").replace("\\&", "")
    line = re.sub(r"\\\|", "", line)
    if not line.startswith("."):
        return line
    macro, _, rest = line.partition(" ")
    # roff's arguments: words, or text in double quotes.
    words = [quoted or word for quoted, word in re.findall(r'"([^"]*)"?|(\S+)', rest)]
    return ("" if macro in ALTERNATING else " ").join(words)


def structure(source):
    """{section: {subsection or '': [tags of its .TP entries]}}, and each section's text."""
    sections, texts = {}, {}
    section = subsection = None
    lines = source.splitlines()
    for index, line in enumerate(lines):
        if line.startswith(".SH "):
            section, subsection = text_of(line), ""
            sections[section] = {"": []}
            texts[section] = []
        elif line.startswith(".SS ") and section:
            subsection = text_of(line)
            sections[section][subsection] = []
        elif line == ".TP" and section:
            sections[section][subsection].append(text_of(lines[index + 1]))
        elif section and not line.startswith('.\\"'):
            texts[section].append(text_of(line))
    return sections, {name: " ".join(words) for name, words in texts.items()}


def clean_environment(**settings):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("RIOSIM_") and k != "LD_LIBRARY_PATH"}
    env.update(settings)
    return env


def check_rendering(page):
    problems = []
    groff = subprocess.run(["groff", "-ww", "-man", "-z", page], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
    if groff.returncode != 0 or groff.stdout or groff.stderr:
        problems.append("groff -ww: %d %s" % (groff.returncode, groff.stderr))
    man = subprocess.run(["man", "-l", page], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, env=clean_environment(MANWIDTH="80", MANPAGER="cat"))
    if man.returncode != 0 or man.stderr or "RIOCONSOLE(1)" not in man.stdout:
        problems.append("man -l: %d %s" % (man.returncode, man.stderr))
    return problems


def check_contents(source, sections, texts, help_names, version):
    commands, options, statuses = help_names
    problems = []
    if list(sections) != SECTIONS:
        problems.append("sections %r, not %r" % (list(sections), SECTIONS))
        return problems
    title = re.search(r'^\.TH RIOCONSOLE 1 \S+ "rioconsole ([^"]+)"', source, re.M)
    if not title or title.group(1) != version:
        problems.append("title %r, not version %s" % (title and title.group(0), version))
    synopsis = texts["SYNOPSIS"]
    described = {tag.split()[0] for tag in sections["COMMANDS"][""]}
    for command, its_options in commands.items():
        if "rioconsole " + command not in synopsis:
            problems.append("%s not in SYNOPSIS" % command)
        if command not in described:
            problems.append("%s not in COMMANDS" % command)
        listed = {tag.split()[0] for tag in sections["OPTIONS"].get("Options of " + command, [])}
        missing = [option for option in its_options if option not in listed]
        if missing:
            problems.append("options of %s not in OPTIONS: %r" % (command, missing))
    own = {word for tag in sections["OPTIONS"][""] for word in tag.split(", ")}
    missing = [option for option in options if option not in own]
    if missing:
        problems.append("options not in OPTIONS: %r" % missing)
    listed = set(sections["EXIT STATUS"][""])
    missing = [status for status in statuses if status not in listed]
    if missing:
        problems.append("statuses not in EXIT STATUS: %r" % missing)
    return problems


def check_environment(sections, readme):
    with open(readme, encoding="utf-8") as stream:
        variables = re.findall(r"^\| `(RIOSIM_\w+)` \|", stream.read(), re.M)
    listed = set(sections["ENVIRONMENT"].get("The simulated module", []))
    missing = [variable for variable in variables if variable not in listed]
    if not variables or missing:
        return ["README's variables %r, not in ENVIRONMENT: %r" % (variables, missing)]
    return []


def check_examples(source, program):
    """Runs each "$ [VARIABLE=value ...] rioconsole-sim read ..." of EXAMPLES and
    compares what the built program, against the simulated module, writes."""
    problems = []
    examples = "\n".join(re.findall(r"^\.EX\n(.*?)^\.EE", source, re.M | re.S))
    examples = examples.replace("\\-", "-")
    runs = re.findall(r"^\$ ((?:RIOSIM_\w+=\S+ )*)rioconsole-sim (read[^\n]*)\n"
                      r"((?:[^$\n][^\n]*\n)*)", examples + "\n", re.M)
    for settings, arguments, expected in runs:
        env = clean_environment(**dict(s.split("=", 1) for s in settings.split()))
        answer = subprocess.run([program] + arguments.split(), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=env, timeout=60)
        if answer.stdout != expected:
            problems.append("example %s%s: the program writes %r, the page %r"
                            % (settings, arguments, answer.stdout, expected))
    if len(runs) < 2:
        problems.append("examples of read: %r" % runs)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True, help="the configured rioconsole.1")
    parser.add_argument("--program", required=True, help="a rioconsole whose RUNPATH leads "
                                                         "to the simulated module")
    parser.add_argument("--readme", required=True)
    args = parser.parse_args()
    with open(args.page, encoding="utf-8") as stream:
        source = stream.read()
    sections, texts = structure(source)
    version = subprocess.run([args.program, "--version"], stdout=subprocess.PIPE,
                             text=True).stdout.split()[-1]
    outcomes = [
        ("rendering", "; ".join(check_rendering(args.page))),
        ("sections and --help", "; ".join(
            check_contents(source, sections, texts, named(help_text(args.program)), version))),
    ]
    if "ENVIRONMENT" in sections:
        outcomes.append(("simulator variables", "; ".join(check_environment(sections,
                                                                             args.readme))))
    outcomes.append(("examples", "; ".join(check_examples(source, args.program))))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
