"""Runs rioconsole, Linux or Windows build, in a scratch folder of its own
with the simulated library (or none) where the program looks for it."""

import os
import re
import shutil
import subprocess

# What Wine itself may write when a process ends while one of its threads
# waits inside Wine's server: not the program's.
WINE_NOISE = re.compile(rb"wine client error:[0-9a-f]+: [^\n]*\n?")
# The status of a program ended by Ctrl-C under Wine: the low byte of
# 0xC000013A, which is all that Wine passes on.
WINDOWS_CTRL_C = 0xC000013A & 0xFF


class Program:
    def __init__(self, args):
        self.program = os.path.abspath(args.program)
        self.emulator = [e for e in (args.emulator or "").split(";") if e]
        self.windows = self.program.lower().endswith(".exe")
        self.libraries = {"sim": args.library, "incomplete": args.incomplete_library,
                          "dependent": args.dependent_library, "dependency": args.dependency,
                          "sim32": args.library32, "missing": None}

    def library_name(self):
        return "APPLICOM.dll" if self.windows else "libapplicom.so"

    def host_path(self, path):
        """A path as the program sees it: Wine maps the Unix root to drive Z:."""
        return "Z:" + path.replace("/", "\\") if self.windows else path

    def environment(self, settings):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("RIOSIM_") and k not in ("LD_LIBRARY_PATH", "WINEPATH")}
        env.setdefault("WINEDEBUG", "-all")
        env.update(settings)
        return env

    def prepare(self, folder, library):
        """Places the program and the chosen library; returns the command to run."""
        library_file = self.libraries[library]
        if self.windows:
            # A copy of the .exe with the library beside it, where a linked import finds it.
            app = os.path.join(folder, "app")
            os.makedirs(app)
            program = os.path.join(app, os.path.basename(self.program))
            shutil.copy(self.program, program)
            if library_file:
                shutil.copy(library_file, os.path.join(app, self.library_name()))
            return self.emulator + [program], {}
        if library == "sim":
            return self.emulator + [self.program], {}
        # A copy of the program whose RUNPATH leads nowhere; LD_LIBRARY_PATH may add a library.
        bin_dir = os.path.join(folder, "bin")
        os.makedirs(bin_dir)
        program = os.path.join(bin_dir, os.path.basename(self.program))
        shutil.copy(self.program, program)
        extra = {}
        if library_file:
            lib_dir = os.path.join(folder, "lib")
            os.makedirs(lib_dir)
            shutil.copy(library_file, os.path.join(lib_dir, self.library_name()))
            extra["LD_LIBRARY_PATH"] = lib_dir
        return self.emulator + [program], extra

    def expected_output(self, text):
        # Text-mode standard output on Windows writes CR LF for each line break.
        return text.replace(b"\n", b"\r\n") if self.windows else text

    def own_errors(self, errors):
        """Standard error as the program wrote it."""
        return WINE_NOISE.sub(b"", errors) if self.windows else errors

    def run_command(self, command, settings, folder, timeout=60):
        """Runs a prepared command line with no standard input."""
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.environment(settings),
                                cwd=folder, timeout=timeout)
        result.stderr = self.own_errors(result.stderr)
        return result

    def run(self, folder, stdin, settings=None, library="sim", timeout=60, arguments=()):
        """Runs the program with arguments, stdin as its standard input."""
        command, extra = self.prepare(folder, library)
        command = command + list(arguments)
        env = self.environment(dict(settings or {}, **extra))
        result = subprocess.run(command, input=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, cwd=folder, timeout=timeout)
        result.stderr = self.own_errors(result.stderr)
        return result


def interrupted_status(program, status):
    """What the parent sees of a program ended by the signal status - 128."""
    return WINDOWS_CTRL_C if program.windows else -(status - 128)


def read_call_times(path):
    """The simulated library's log: (call, milliseconds since initbus, thread)
    for each call, the call without its time and thread."""
    if not os.path.exists(path):
        return []
    with open(path, encoding="ascii") as file:
        lines = file.read().splitlines()
    entries = []
    for line in lines:
        call, _, thread = line.rpartition(" thread=")
        call, _, moment = call.rpartition(" ms=")
        entries.append((call, int(moment), thread))
    return entries


def read_call_log(path):
    """The simulated library's log: the calls without their time and thread,
    and the set of threads that made them."""
    entries = read_call_times(path)
    return [call for call, _, _ in entries], {thread for _, _, thread in entries}


def gap_said(output):
    """Whether a line of the output (text or bytes) says a gap in the reads,
    the first line too: one during the first settle comes before any other."""
    text = output.decode("latin-1") if isinstance(output, bytes) else output
    return any(line.startswith("letture sospese ") for line in text.splitlines())


def add_arguments(parser):
    parser.add_argument("--program", required=True)
    parser.add_argument("--library", required=True, help="the simulated library")
    parser.add_argument("--incomplete-library", required=True)
    parser.add_argument("--emulator", default="", help="CMake list that runs the program")
    # Windows only: the loader's cases.
    parser.add_argument("--dependent-library", help="a simulated library that imports --dependency")
    parser.add_argument("--dependency")
    parser.add_argument("--library32", help="the simulated library built for 32-bit x86")


def report(outcomes):
    """Prints each (name, problem or None) and the closing count; returns the exit status."""
    failed = 0
    for name, problem in outcomes:
        if problem:
            failed += 1
            print("FAIL %s\n  %s" % (name, problem))
        else:
            print("ok   %s" % name)
    passed = len(outcomes) - failed
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0
