"""Where rioconsole looks for the fieldbus library, and where it must not.
Each case places the program and a library, answers the menu with 3, and
checks whether the program found a complete library."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, report  # noqa: E402
from texts import NOT_RESIDENT, menu  # noqa: E402

# (name, where the program goes, {folder: library}, environment, resident)
# Folders are relative to the case's scratch folder, which is also the
# current directory; "$" in the environment stands for that folder.
POSIX_CASES = [
    ("LD_LIBRARY_PATH comes ahead of the program's RUNPATH", None,
     {"lib": "incomplete"}, {"LD_LIBRARY_PATH": "$/lib"}, False),
    ("found through LD_LIBRARY_PATH", "bin", {"lib": "sim"}, {"LD_LIBRARY_PATH": "$/lib"}, True),
    ("not loaded from the current directory", "bin", {".": "sim"}, {}, False),
]
WINDOWS_CASES = [
    ("found beside the program", "app", {"app": "sim"}, {}, True),
    ("found in an absolute folder on PATH", "app", {"libs": "sim"}, {"WINEPATH": "$\\libs"}, True),
    ("a relative folder on PATH is skipped", "app", {"libs": "sim"}, {"WINEPATH": "libs"}, False),
    ("not loaded from the current directory", "app", {".": "sim"}, {}, False),
    ("a library lacking a function is not resident", "app", {"app": "incomplete"}, {}, False),
    ("missing", "app", {}, {}, False),
]


def run_case(program, case):
    name, program_folder, libraries, settings, resident = case
    with tempfile.TemporaryDirectory() as folder:
        if program_folder is None:
            executable = program.program
        else:
            os.makedirs(os.path.join(folder, program_folder))
            executable = os.path.join(folder, program_folder, os.path.basename(program.program))
            shutil.copy(program.program, executable)
        for place, library in libraries.items():
            target = os.path.join(folder, place)
            os.makedirs(target, exist_ok=True)
            shutil.copy(program.libraries[library], os.path.join(target, program.library_name()))
        env = program.environment({key: value.replace("$", program.host_path(folder))
                                   for key, value in settings.items()})
        result = subprocess.run(program.emulator + [executable], input=b"3\n",
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                cwd=folder, timeout=60)
    expected = program.expected_output(menu()) if resident else NOT_RESIDENT
    expected_status = 0 if resident else 1
    if result.stdout != expected or result.returncode != expected_status:
        return "got status %d and %r" % (result.returncode, result.stdout[:80])
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    cases = WINDOWS_CASES if program.windows else POSIX_CASES
    return report([(case[0], run_case(program, case)) for case in cases])

if __name__ == "__main__":
    sys.exit(main())
