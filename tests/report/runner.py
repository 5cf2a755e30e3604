"""What the checks of the reports in other programs share: the sample
program's output in a file, and the run of named checks with their tally."""

import subprocess
import tempfile


def writesample(samplepage, path, *arguments):
    """The sample program's output for arguments, in the file path."""
    with open(path, "wb") as file:
        file.write(subprocess.run([samplepage] + list(arguments), stdout=subprocess.PIPE,
                                  check=True).stdout)
    return path


def runchecks(checks, samplepage):
    """Runs each (name, check) on the sample program in one temporary
    folder: a check answers its problems in one line, empty when there are
    none. Prints ok or FAIL for each, then the tally; returns the exit
    status."""
    outcomes = []
    with tempfile.TemporaryDirectory() as folder:
        for name, check in checks:
            try:
                outcomes.append((name, check(samplepage, folder)))
            except (RuntimeError, subprocess.SubprocessError, OSError) as error:
                outcomes.append((name, str(error)))
    failed = 0
    for name, problem in outcomes:
        print(("FAIL %s\n  %s" % (name, problem)) if problem else "ok   %s" % name)
        failed += 1 if problem else 0
    print("%d passed, %d failed" % (len(outcomes) - failed, failed))
    return 1 if failed else 0
