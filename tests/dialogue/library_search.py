"""Where rioconsole looks for the fieldbus library, and where it must not.
Each case places the program and libraries, answers the menu with 3, and
checks whether the program found a complete library, and what standard
error says when it did not."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from program import Program, add_arguments, report  # noqa: E402
from texts import NOT_RESIDENT, menu  # noqa: E402

# (name, where the program goes, {folder: library}, environment, resident,
#  pattern for standard error when not resident)
# Folders are relative to the case's scratch folder, which is also the
# current directory, but for the Windows folder and the 32-bit system folder
# of the Wine prefix ("%windows%", "%syswow64%"), where a file is placed for
# the case alone; "$" in the environment and "{folder}" in the pattern
# stand for the scratch folder as the program sees it. Each library goes in as the file that
# the program loads, but the dependency, which keeps its own name.
NOT_FOUND = r"rioconsole: \S+ non trovata; cercata "
POSIX_CASES = [
    ("LD_LIBRARY_PATH comes ahead of the program's RUNPATH", None,
     {"lib": "incomplete"}, {"LD_LIBRARY_PATH": "$/lib"}, False, r".*manca la funzione"),
    ("found through LD_LIBRARY_PATH", "bin", {"lib": "sim"}, {"LD_LIBRARY_PATH": "$/lib"}, True,
     None),
    ("not loaded from the current directory", "bin", {".": "sim"}, {}, False, NOT_FOUND),
    ("a 32-bit library is named as such", "bin", {"lib": "sim32"}, {"LD_LIBRARY_PATH": "$/lib"},
     False, r"rioconsole: libapplicom\.so e' costruita per 32 bit: usare un rioconsole [^\n]+\n$"),
]
WINDOWS_CASES = [
    ("found beside the program", "app", {"app": "sim"}, {}, True, None),
    ("found in an absolute folder on PATH", "app", {"libs": "sim"}, {"WINEPATH": "$\\libs"}, True,
     None),
    ("found in a quoted folder on PATH with forward slashes", "app", {"my;libs": "sim"},
     {"WINEPATH": "\"$/my;libs\""}, True, None),
    ("a relative folder on PATH is skipped", "app", {"libs": "sim"}, {"WINEPATH": "libs"}, False,
     NOT_FOUND + r".*programma"),
    ("not loaded from the current directory", "app", {".": "sim"}, {}, False, NOT_FOUND),
    ("a library lacking a function is not resident", "app", {"app": "incomplete"}, {}, False,
     r"rioconsole: alla libreria APPLICOM\.dll manca la funzione writepackqbyte"),
    ("missing", "app", {}, {}, False,
     NOT_FOUND + r"nella cartella del programma.*: {folder}\\app; (?i:C:\\windows\\system32; "
     r"C:\\windows); "),
    ("a folder on PATH twice, and the system folders on PATH, are listed once", "app", {},
     {"WINEPATH": "$\\libs;$/LIBS\\;c:\\WINDOWS\\system32\\;C:/Windows"}, False,
     NOT_FOUND + r".*: {folder}\\app; (?i:C:\\windows\\system32; C:\\windows); "
     r"{folder}\\libs; "),
    ("found in the Windows folder", "app", {"%windows%": "sim"}, {}, True, None),
    ("a 32-bit library in the 32-bit system folder is named, with the zip to take", "app",
     {"%syswow64%": "sim32"}, {}, False,
     r"rioconsole: (?i:C:\\windows\\syswow64)\\APPLICOM\.dll e' costruita per x86 a 32 bit: "
     r"usare rioconsole-[0-9.]+-win32\r?\n$"),
    ("the library's own DLL is found on PATH", "app", {"app": "dependent", "deps": "dependency"},
     {"WINEPATH": "$\\deps"}, True, None),
    ("a DLL that the library needs is missing", "app", {"app": "dependent"}, {}, False,
     r"rioconsole: APPLICOM\.dll trovata in {folder}\\app, ma manca una libreria da cui dipende"),
    ("the library's own DLL is not loaded from the current directory", "app",
     {"app": "dependent", ".": "dependency"}, {}, False,
     r"rioconsole: APPLICOM\.dll trovata in {folder}\\app, ma manca una libreria da cui dipende"),
    ("the library's own DLL is not loaded from a relative folder on PATH", "app",
     {"app": "dependent", "deps": "dependency"}, {"WINEPATH": "deps"}, False,
     r"rioconsole: APPLICOM\.dll trovata in {folder}\\app, ma manca una libreria da cui dipende"),
    ("a 32-bit library is named as such", "app", {"app": "sim32"}, {}, False,
     r"rioconsole: {folder}\\app\\APPLICOM\.dll e' costruita per x86 a 32 bit: usare "
     r"rioconsole-[0-9.]+-win32\r?\n$"),
    ("a library that does not load lets the search go on", "app",
     {"app": "sim32", "libs": "sim"}, {"WINEPATH": "$\\libs"}, True, None),
]


SYSTEM_FOLDERS = {"%windows%": "windows", "%syswow64%": os.path.join("windows", "syswow64")}


def place(program, folder, where, library):
    """Places the library; returns the file placed outside the scratch folder, if any."""
    if where in SYSTEM_FOLDERS:
        target = os.path.join(os.environ["WINEPREFIX"], "drive_c", SYSTEM_FOLDERS[where])
    else:
        target = os.path.join(folder, where)
    os.makedirs(target, exist_ok=True)
    source = program.libraries[library]
    name = os.path.basename(source) if library == "dependency" else program.library_name()
    shutil.copy(source, os.path.join(target, name))
    return os.path.join(target, name) if where in SYSTEM_FOLDERS else None


def listed_twice(errors):
    """A folder that the reason line lists more than once, as Windows compares names."""
    if "; cercata " not in errors or ": " not in errors:
        return None
    listed = errors.splitlines()[0].split(" di PATH: ", 1)[-1].split("; ")
    seen = set()
    for folder in listed:
        key = folder.replace("/", "\\").rstrip("\\").lower()
        if key in seen:
            return folder
        seen.add(key)
    return None


def run_case(program, case):
    placed = []
    try:
        return run_placed(program, case, placed)
    finally:
        for file in placed:
            os.remove(file)


def run_placed(program, case, placed):
    name, program_folder, libraries, settings, resident, reason = case
    with tempfile.TemporaryDirectory() as folder:
        if program_folder is None:
            executable = program.program
        else:
            os.makedirs(os.path.join(folder, program_folder))
            executable = os.path.join(folder, program_folder, os.path.basename(program.program))
            shutil.copy(program.program, executable)
        for where, library in libraries.items():
            outside = place(program, folder, where, library)
            if outside:
                placed.append(outside)
        seen = program.host_path(folder)
        env = program.environment({key: value.replace("$", seen)
                                   for key, value in settings.items()})
        result = subprocess.run(program.emulator + [executable], input=b"3\n",
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                cwd=folder, timeout=60)
    expected = program.expected_output(menu()) if resident else NOT_RESIDENT
    expected_status = 0 if resident else 1
    if result.stdout != expected or result.returncode != expected_status:
        return "got status %d and %r; standard error %r" % (
            result.returncode, result.stdout[:80], result.stderr[:300])
    errors = program.own_errors(result.stderr).decode("latin-1")
    if reason is None and errors:
        return "standard error: %r" % errors[:300]
    if reason is not None:
        pattern = reason.replace("{folder}", re.escape(seen))
        if not re.match(pattern, errors, re.DOTALL):
            return "standard error %r does not match %r" % (errors[:300], pattern)
    twice = listed_twice(errors)
    if twice:
        return "%s listed twice in %r" % (twice, errors[:600])
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    add_arguments(parser)
    program = Program(parser.parse_args())
    cases = WINDOWS_CASES if program.windows else POSIX_CASES
    # The sanitizer and clang builds have no 32-bit library.
    cases = [case for case in cases
             if program.libraries["sim32"] or "sim32" not in case[2].values()]
    return report([(case[0], run_case(program, case)) for case in cases])

if __name__ == "__main__":
    sys.exit(main())
