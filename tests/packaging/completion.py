"""Checks the bash completion: bash -n parses it; sourced into a bash with
no start-up files, it completes, for rioconsole and rioconsole-sim alike,
the commands and options of a table of command lines, file names after an
option that takes a file, and nothing where a number is due; and every
command and option that --help names is completed."""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dialogue"))

from helptext import help_text, named  # noqa: E402
from program import report  # noqa: E402

COMMANDS = ["read", "write", "watch", "check", "scan", "timeline", "--help", "-h", "--version"]
WATCH = ["--equipment", "--interval", "--count", "--lines", "--json", "--log", "--iolist"]
CHECK = ["--equipment", "--inputs", "--interval", "--timeout", "--report", "--iolist", "--site",
         "--retest", "--force"]
TIMELINE = ["--vcd", "--html", "--iolist", "--from", "--to"]

# (the words typed, the last one being completed; what is offered)
CASES = [
    ("rioconsole ", COMMANDS),
    ("rioconsole w", ["write", "watch"]),
    ("rioconsole --", ["--help", "--version"]),
    ("rioconsole-sim re", ["read"]),
    ("rioconsole read ", ["0", "1", "--equipment", "--json"]),
    ("rioconsole read 1 ", ["--equipment", "--json"]),
    ("rioconsole read 0", []),
    ("rioconsole write ", ["--equipment"]),
    ("rioconsole write 3 2", []),
    ("rioconsole read --equipment ", []),
    ("rioconsole read --equipment 21 ", ["0", "1", "--json"]),
    ("rioconsole read 1 --", ["--equipment", "--json"]),
    ("rioconsole write 3 2 5 -1 --", ["--equipment"]),
    ("rioconsole scan ", ["--equipment", "--json"]),
    ("rioconsole scan --json --", ["--equipment"]),
    ("rioconsole scan --equipment ", []),
    ("rioconsole watch ", WATCH),
    ("rioconsole watch --", WATCH),
    ("rioconsole watch --l", ["--lines", "--log"]),
    ("rioconsole watch --interval ", []),
    ("rioconsole watch --count ", []),
    ("rioconsole watch --interval 100 --", ["--equipment", "--count", "--lines", "--json", "--log",
                                            "--iolist"]),
    ("rioconsole watch --lines --log wiring.csv --count 5 ", ["--equipment", "--interval", "--json",
                                                             "--iolist"]),
    ("rioconsole watch --iolist ", ["loopcheck.csv", "reports", "wiring.csv"]),
    ("rioconsole watch --log ", ["loopcheck.csv", "reports", "wiring.csv"]),
    ("rioconsole watch --log w", ["wiring.csv"]),
    ("rioconsole check ", CHECK),
    ("rioconsole check --inputs ", []),
    ("rioconsole check --timeout ", []),
    ("rioconsole check --inputs 0-7 --", ["--equipment", "--interval", "--timeout", "--report",
                                          "--iolist", "--site", "--retest", "--force"]),
    ("rioconsole check --site ", []),
    ("rioconsole check --retest l", ["loopcheck.csv"]),
    ("rioconsole check --report l", ["loopcheck.csv"]),
    ("rioconsole check --report reports/", ["reports/march.csv"]),
    ("rioconsole-sim watch --c", ["--count"]),
    ("rioconsole timeline ", TIMELINE + ["loopcheck.csv", "reports", "wiring.csv"]),
    ("rioconsole timeline w", ["wiring.csv"]),
    ("rioconsole timeline wiring.csv ", TIMELINE),
    ("rioconsole timeline --html page.html ",
     ["--vcd", "--iolist", "--from", "--to", "loopcheck.csv", "reports", "wiring.csv"]),
    ("rioconsole timeline wiring.csv --vcd w", ["wiring.csv"]),
    ("rioconsole timeline wiring.csv --html page.html --", ["--vcd", "--iolist", "--from", "--to"]),
    ("rioconsole timeline wiring.csv --from ", []),
    ("rioconsole --version ", []),
    ("rioconsole reed ", []),
]

# Sources the completion, registers it, and completes each line of standard
# input (the words of a command line) with one line of output for each:
# what complete -p says, then the offers separated by tabs.
DRIVER = r"""
source "$1" || exit 1
while IFS= read -r line; do
    read -r -a COMP_WORDS <<< "$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    registered=$(complete -p "${COMP_WORDS[0]}" 2>&1)
    _rioconsole "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf '%s' "$registered"
    ((${#COMPREPLY[@]} == 0)) || printf '\t%s' "${COMPREPLY[@]}"
    printf '\n'
done
"""


def complete(script, lines, folder):
    answer = subprocess.run(["bash", "--norc", "--noprofile", "-c", DRIVER, "driver", script],
                            input="".join(line + "\n" for line in lines), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, cwd=folder, timeout=60)
    if answer.returncode != 0 or answer.stderr:
        raise RuntimeError("bash: %d %s" % (answer.returncode, answer.stderr))
    results = []
    for output in answer.stdout.splitlines():
        registration, *offers = output.split("\t")
        results.append((registration, sorted(offers)))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--script", required=True, help="the completion script")
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    script = os.path.abspath(args.script)
    syntax = subprocess.run(["bash", "-n", script], stderr=subprocess.PIPE, text=True)
    outcomes = [("bash -n", syntax.returncode != 0 and syntax.stderr)]
    if syntax.returncode != 0:
        return report(outcomes)
    commands, options, _ = named(help_text(args.program))
    # Every command and option of --help: the command alone, and its options.
    from_help = [("rioconsole ", sorted(set(commands) | set(options)), True)]
    from_help += [("rioconsole %s " % command, sorted(its), True)
                  for command, its in commands.items() if its]
    with tempfile.TemporaryDirectory() as folder:
        for name in ("wiring.csv", "loopcheck.csv"):
            open(os.path.join(folder, name), "w").close()
        os.makedirs(os.path.join(folder, "reports"))
        open(os.path.join(folder, "reports", "march.csv"), "w").close()
        table = [(line, sorted(expected), False) for line, expected in CASES] + from_help
        try:
            results = complete(script, [line for line, _, _ in table], folder)
        except RuntimeError as error:
            return report(outcomes + [("completing", str(error))])
    for (line, expected, subset), (registration, offered) in zip(table, results):
        name = "%r (%s)" % (line, "--help" if subset else "table")
        command = line.split()[0]
        if registration != "complete -F _rioconsole %s" % command:
            outcomes.append((name, "registered as %r" % registration))
        elif subset and not set(expected) <= set(offered):
            outcomes.append((name, "--help names %r, not offered: %r"
                             % (expected, sorted(set(expected) - set(offered)))))
        elif not subset and offered != expected:
            outcomes.append((name, "offers %r, not %r" % (offered, expected)))
        else:
            outcomes.append((name, None))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
