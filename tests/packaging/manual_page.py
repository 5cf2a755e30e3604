"""Checks the manual page: groff (-ww) and man -l render it without a word
of warning; it has its sections in order and the program's version; every
command, option and exit status that --help names is in it, each where it
belongs; ENVIRONMENT lists the simulator variables of docs/simulator.md and every variable
that the sources of the program and of the simulated module read (not the
fuzzers' or the benchmark's), and no other, with the simulated module's
repeat counts; and every example runs, against a tree laid out as the
packages install it (the program, which finds no simulated module by
itself, and rioconsole-sim with the simulated module), and gives what the
page shows, times of day aside; one that says a gap in the reads, which the
page does not show, runs again, up to five times in all (a busy machine)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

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
    line = line.replace("\\(aq", "'")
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


# What reads a variable: the C library, the Windows one, the program's own
# wrapper of it; and the simulated module's settings, named where it reads them.
READERS = re.compile(r'\b(?:getenv|GetEnvironmentVariable[AW]?|environmentvariable)\(\s*L?"(\w+)"')
SETTINGS = re.compile(r'"(RIOSIM_[A-Z_]+)"')
# Read by the dynamic loader, not the program.
LOADER = {"LD_LIBRARY_PATH"}


def variables_read(source):
    """The environment variables that the sources of the program and of the
    simulated module read; rioconsole-field's (simmodule/field) are in its own page."""
    found = set()
    for folder, folders, files in os.walk(source):
        folders[:] = [f for f in folders if f not in ("build", "tests", "fuzz", "bench", ".git")
                      and not (f == "field" and os.path.basename(folder) == "simmodule")]
        for name in files:
            if name.endswith((".cpp", ".hpp")):
                with open(os.path.join(folder, name), encoding="utf-8") as stream:
                    text = stream.read()
                found |= set(READERS.findall(text))
                if os.path.basename(folder) == "simmodule":
                    found |= set(SETTINGS.findall(text))
    return found


def check_environment(sections, texts, source, simulator):
    listed = {tag for tags in sections["ENVIRONMENT"].values() for tag in tags}
    read = variables_read(source)
    problems = []
    with open(simulator, encoding="utf-8") as stream:
        documented = re.findall(r"^\| `(RIOSIM_\w+)` \|", stream.read(), re.M)
    if not documented or set(documented) - listed:
        problems.append("docs/simulator.md's variables %r, not in ENVIRONMENT: %r"
                        % (documented, sorted(set(documented) - listed)))
    if not read or read - listed:
        problems.append("read by the sources, not in ENVIRONMENT: %r" % sorted(read - listed))
    if listed - read - LOADER:
        problems.append("in ENVIRONMENT, read by no source: %r" % sorted(listed - read - LOADER))
    if "*N" not in texts["ENVIRONMENT"]:
        problems.append("ENVIRONMENT does not say what *N repeats")
    return problems


TIME_OF_DAY = re.compile(r"\b\d\d:\d\d:\d\d\.\d\d\d\b")


def installed_tree(folder, program, library, launcher):
    """The folder of PATH of a tree laid out as the packages install it."""
    bin_folder = os.path.join(folder, "usr", "bin")
    simulator = os.path.join(folder, "usr", "lib", "rioconsole", "simulator")
    os.makedirs(bin_folder)
    os.makedirs(simulator)
    # A copy: its RUNPATH, relative to it, leads to no simulated module.
    shutil.copy(program, os.path.join(bin_folder, "rioconsole"))
    shutil.copy(launcher, os.path.join(bin_folder, "rioconsole-sim"))
    os.chmod(os.path.join(bin_folder, "rioconsole-sim"), 0o755)
    shutil.copy(library, os.path.join(simulator, os.path.basename(library)))
    return bin_folder


def examples(source):
    """(command, expected output) of each "$ " line of EXAMPLES, but of the
    examples that leave a program running (a command ending in &)."""
    section = source[source.index(".SH EXAMPLES"):source.index(".SH DIAGNOSTICS")]
    found = []
    for block in re.findall(r"^\.EX\n(.*?)^\.EE", section, re.M | re.S):
        lines = [text_of(line) for line in block.splitlines()]
        if any(line.startswith("$ ") and line.rstrip().endswith("&") for line in lines):
            continue
        for line in lines:
            if line.startswith("$ "):
                found.append([line[2:], ""])
            elif found:
                found[-1][1] += line + "\n"
    return found


def check_examples(source, program, library, launcher):
    problems = []
    runs = examples(source)
    with tempfile.TemporaryDirectory() as folder:
        bin_folder = installed_tree(os.path.join(folder, "root"), program, library, launcher)
        work = os.path.join(folder, "work")
        os.makedirs(work)
        env = clean_environment(PATH=bin_folder + os.pathsep + "/usr/bin:/bin", LANG="C.UTF-8")
        for command, expected in runs:
            before = set(os.listdir(work))
            for _ in range(5):
                answer = subprocess.run(["sh", "-c", command], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        encoding="latin-1", env=env, cwd=work, timeout=60)
                # A gap in the reads that the page does not show is a busy
                # machine's: the example runs again, without the files it made.
                if "letture sospese " not in answer.stdout or "letture sospese " in expected:
                    break
                for name in set(os.listdir(work)) - before:
                    path = os.path.join(work, name)
                    if os.path.isdir(path):
                        shutil.rmtree(path)
                    else:
                        os.remove(path)
            if TIME_OF_DAY.sub("HH:MM:SS.mmm", answer.stdout) != \
                    TIME_OF_DAY.sub("HH:MM:SS.mmm", expected):
                problems.append("example %r: the program writes %r, the page %r"
                                % (command, answer.stdout, expected))
        if not any(" check " in command for command, _ in runs) or len(runs) < 5:
            problems.append("examples run: %r" % [command for command, _ in runs])
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True, help="the configured rioconsole.1")
    parser.add_argument("--program", required=True, help="a rioconsole whose RUNPATH leads "
                                                         "to the simulated module")
    parser.add_argument("--simulator", required=True, help="docs/simulator.md")
    parser.add_argument("--source", required=True, help="the sources, for what they read")
    parser.add_argument("--library", required=True, help="the simulated module")
    parser.add_argument("--launcher", required=True, help="the configured rioconsole-sim")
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
        outcomes.append(("environment", "; ".join(check_environment(sections, texts,
                                                                     args.source, args.simulator))))
    outcomes.append(("examples", "; ".join(check_examples(source, args.program, args.library,
                                                          args.launcher))))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
