"""Makes the Windows release zip with cpack and checks it: its name,
rioconsole.exe and README.md and nothing else, an .exe for the expected
machine that imports system DLLs only (no MinGW runtime), carries no
symbols, and has the project's version in its version resource and its
application manifest, and, where an emulator runs it, that the .exe from
the zip says not resident alone and runs the dialogue once the simulated
APPLICOM.dll is put beside it."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dialogue"))

from peresources import check_resources  # noqa: E402
from program import report  # noqa: E402
from texts import NOT_RESIDENT, menu  # noqa: E402

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll"}
FORMATS = {"i386": "pei-i386", "x86-64": "pei-x86-64"}


def check_executable(objdump, program, machine):
    problems = []
    headers = subprocess.run([objdump, "-p", program], stdout=subprocess.PIPE, check=True,
                             text=True).stdout
    if "file format %s" % FORMATS[machine] not in headers:
        problems.append("not a %s program: %r" % (machine, headers[:200]))
    imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
    foreign = sorted(name for name in imports
                     if name not in SYSTEM_DLLS and not name.startswith("api-ms-win-"))
    if not imports or foreign:
        problems.append("imports %r, of which not system DLLs: %r" % (sorted(imports), foreign))
    symbols = subprocess.run([objdump, "-t", program], stdout=subprocess.PIPE, text=True).stdout
    if re.search(r"\b_?main\b", symbols):
        problems.append("the program carries its symbols")
    return problems


def clean_environment():
    # A clean simulator environment, whatever the caller has exported.
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("RIOSIM_") and k not in ("LD_LIBRARY_PATH", "WINEPATH")}
    env["WINEDEBUG"] = "-all"
    return env


def check_runs(emulator, program, library, folder):
    problems = []

    def run():
        return subprocess.run(emulator + [program], input=b"3\n", stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, cwd=folder, env=clean_environment(),
                              timeout=60)

    alone = run()
    if (alone.returncode, alone.stdout) != (1, NOT_RESIDENT):
        problems.append("without a library: %d %r" % (alone.returncode, alone.stdout))
    shutil.copy(library, os.path.join(os.path.dirname(program), "APPLICOM.dll"))
    beside = run()
    if (beside.returncode, beside.stdout) != (0, menu().replace(b"\n", b"\r\n")):
        problems.append("with the library: %d %r" % (beside.returncode, beside.stdout[:80]))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--zip", required=True, help="the zip's expected file name")
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--machine", required=True, choices=sorted(FORMATS))
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--library", required=True)
    parser.add_argument("--emulator", default="")
    args = parser.parse_args()
    emulator = [e for e in args.emulator.split(";") if e]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([args.cpack, "--config", args.config, "-B", folder], check=True,
                       stdout=subprocess.DEVNULL)
        zips = [name for name in os.listdir(folder) if name.endswith(".zip")]
        if zips != [args.zip]:
            failures.append("expected %s, found %r" % (args.zip, zips))
        else:
            with zipfile.ZipFile(os.path.join(folder, zips[0])) as archive:
                names = sorted(archive.namelist())
                if names != ["README.md", "rioconsole.exe"]:
                    failures.append("zip holds %r" % names)
                app = os.path.join(folder, "app")
                archive.extractall(app)
            program = os.path.join(app, "rioconsole.exe")
            failures += check_executable(args.objdump, program, args.machine)
            failures += check_resources(program, args.version, args.machine)
            if emulator:
                failures += check_runs(emulator, program, args.library, folder)
    return report([("release zip", "; ".join(failures))])

if __name__ == "__main__":
    sys.exit(main())
