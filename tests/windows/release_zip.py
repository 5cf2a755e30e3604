"""Makes the Windows release zip with cpack and checks it: its name and
SHA256SUMS beside it, its one folder with rioconsole.exe, LEGGIMI.txt and
LICENSE.txt (zipcontents.py), an .exe for the expected machine that imports
system DLLs only (no MinGW runtime), carries no symbols, no link time, is
built for address space layout randomisation and no execution of data, and
has the project's version and copyright in its version resource and its
application manifest, and, where an emulator runs it, that the .exe from the
zip says not resident alone and runs the dialogue once the simulated
APPLICOM.dll is put beside it, and that LEGGIMI.txt names every result of
check as the program gives them, --timeout and PowerShell's .\\rioconsole.exe."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dialogue"))

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))

from checksums import check_checksums  # noqa: E402
from peresources import check_resources, timestamp  # noqa: E402
from program import report  # noqa: E402
from zipcontents import check_zip  # noqa: E402
from texts import NOT_RESIDENT, menu  # noqa: E402

# DLLs that every Windows has; shell32 gives the command line as UTF-16.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll",
               "shell32.dll"}
FORMATS = {"i386": "pei-i386", "x86-64": "pei-x86-64"}
# The DllCharacteristics that each machine's .exe must have: DYNAMIC_BASE and
# NX_COMPAT, with HIGH_ENTROPY_VA on 64-bit.
PROTECTIONS = {"i386": {"DYNAMIC_BASE", "NX_COMPAT"},
               "x86-64": {"DYNAMIC_BASE", "NX_COMPAT", "HIGH_ENTROPY_VA"}}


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
    flags = re.search(r"^DllCharacteristics\s+([0-9a-fA-F]+)\n((?:\t+\S+\n)*)", headers, re.M)
    found = set(flags.group(2).split()) if flags else set()
    if not PROTECTIONS[machine] <= found:
        problems.append("DllCharacteristics lack %r" % sorted(PROTECTIONS[machine] - found))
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


def check_guide(emulator, program, folder):
    """LEGGIMI.txt names every result that check gives (from its summary
    line, with the library beside the program), --timeout, and the way
    PowerShell starts the program."""
    with open(os.path.join(os.path.dirname(program), "LEGGIMI.txt"), encoding="ascii") as stream:
        guide = stream.read().replace("\r\n", "\n")
    problems = []
    run = subprocess.run(emulator + [program, "check", "--inputs", "0", "--timeout", "1"],
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         cwd=folder, env=clean_environment(), timeout=120)
    summary = [line for line in run.stdout.decode("latin-1").splitlines()
               if line.startswith("esiti: ")]
    results = [re.sub(r" \d+$", "", part) for part in summary[0][len("esiti: "):].split(", ")] \
        if summary else []
    section = guide[guide.find("Gli esiti di check"):]
    missing = [name for name in results if not re.search(r"^  %s  " % re.escape(name), section,
                                                         re.M)]
    if len(results) < 8 or missing:
        problems.append("results %r, not in LEGGIMI.txt: %r" % (results, missing))
    for text in ("--timeout S", ".\\rioconsole.exe", "accanto al programma"):
        if text not in guide:
            problems.append("LEGGIMI.txt does not say %r" % text)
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
    parser.add_argument("--epoch", type=int, required=True,
                        help="the release's time (SOURCE_DATE_EPOCH), in seconds")
    args = parser.parse_args()
    emulator = [e for e in args.emulator.split(";") if e]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([args.cpack, "--config", args.config, "-B", folder], check=True,
                       stdout=subprocess.DEVNULL)
        zips = [name for name in os.listdir(folder) if name.endswith(".zip")]
        outcomes = [("zip's name", zips != [args.zip] and
                     "expected %s, found %r" % (args.zip, zips))]
        if zips != [args.zip]:
            return report(outcomes)
        outcomes.append(("SHA256SUMS", "; ".join(check_checksums(folder, zips))))
        unpacked = os.path.join(folder, "unpacked")
        outcomes.append(("zip's folder and texts", "; ".join(
            check_zip(os.path.join(folder, zips[0]), unpacked, args.epoch))))
        program = os.path.join(unpacked, args.zip[:-len(".zip")], "rioconsole.exe")
        if not os.path.exists(program):
            return report(outcomes)
        executable = check_executable(args.objdump, program, args.machine)
        with open(program, "rb") as stream:
            linked = timestamp(stream.read(4096))
        if linked not in (0, args.epoch):
            executable.append("link time %d in the .exe, not 0 or the release's %d"
                              % (linked, args.epoch))
        outcomes.append(("rioconsole.exe", "; ".join(executable)))
        outcomes.append(("resources", "; ".join(check_resources(program, args.version,
                                                                args.machine))))
        if emulator:
            outcomes.append(("runs from the zip's folder", "; ".join(
                check_runs(emulator, program, args.library, folder))))
            outcomes.append(("LEGGIMI.txt: the results of check, --timeout, PowerShell",
                             "; ".join(check_guide(emulator, program, folder))))
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
