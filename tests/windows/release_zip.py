"""Makes the Windows release zip with cpack and checks it: rioconsole.exe and
README.md and nothing else, and the .exe from it runs the dialogue once the
simulated APPLICOM.dll is put beside it."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dialogue"))

from program import report  # noqa: E402
from texts import NOT_RESIDENT, menu  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--emulator", default="")
    args = parser.parse_args()
    emulator = [e for e in args.emulator.split(";") if e]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([args.cpack, "--config", args.config, "-B", folder], check=True,
                       stdout=subprocess.DEVNULL)
        zips = [name for name in os.listdir(folder) if name.endswith(".zip")]
        if len(zips) != 1:
            failures.append("expected one zip, found %r" % zips)
        else:
            with zipfile.ZipFile(os.path.join(folder, zips[0])) as archive:
                names = sorted(archive.namelist())
                if names != ["README.md", "rioconsole.exe"]:
                    failures.append("zip holds %r" % names)
                app = os.path.join(folder, "app")
                archive.extractall(app)
            program = os.path.join(app, "rioconsole.exe")
            # A clean simulator environment, whatever the caller has exported.
            env = {k: v for k, v in os.environ.items()
                   if not k.startswith("RIOSIM_") and k not in ("LD_LIBRARY_PATH", "WINEPATH")}
            env["WINEDEBUG"] = "-all"

            def run():
                return subprocess.run(emulator + [program], input=b"3\n", stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, cwd=folder, env=env, timeout=60)

            alone = run()
            if (alone.returncode, alone.stdout) != (1, NOT_RESIDENT):
                failures.append("without a library: %d %r" % (alone.returncode, alone.stdout))
            shutil.copy(args.library, os.path.join(app, "APPLICOM.dll"))
            beside = run()
            if (beside.returncode, beside.stdout) != (0, menu().replace(b"\n", b"\r\n")):
                failures.append("with the library: %d %r" % (beside.returncode, beside.stdout[:80]))
    return report([("release zip", "; ".join(failures))])

if __name__ == "__main__":
    sys.exit(main())
