"""Headless Chromium, as the checks of the printed page and the README's
picture run it: a profile of its own, no network of its own accord."""

import os
import shutil
import subprocess
import tempfile

FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--no-pdf-header-footer", "--hide-scrollbars"]


def profileenvironment(profile):
    """The environment with every folder Chromium writes of its own accord
    (its settings, dconf's cache, its shared data) inside the profile."""
    env = dict(os.environ)
    env["HOME"] = profile
    for name, folder in (("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_DATA_HOME", "data"), ("XDG_STATE_HOME", "state")):
        env[name] = os.path.join(profile, folder)
    return env


def chromium(page, *arguments, timeout=120, headerfooter=False):
    """Runs chromium on the page file with a new empty profile; returns its
    standard output. With headerfooter, a PDF gets the browser's own header
    and footer where the page leaves room for them, as a print from its
    dialogue does by default."""
    program = shutil.which("chromium")
    if program is None:
        raise RuntimeError("chromium is not installed (Debian package chromium)")
    # Its sandbox refuses to start as root; every other user keeps it.
    flags = FLAGS + (["--no-sandbox"] if os.geteuid() == 0 else [])
    if headerfooter:
        flags.remove("--no-pdf-header-footer")
    with tempfile.TemporaryDirectory() as profile:
        result = subprocess.run(
            [program] + flags + ["--user-data-dir=" + profile] + list(arguments)
            + ["file://" + os.path.abspath(page)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            timeout=timeout, env=profileenvironment(profile))
    if result.returncode != 0:
        raise RuntimeError("chromium %s: status %d: %s" % (
            " ".join(arguments), result.returncode, result.stderr[-500:].decode("utf-8", "replace")))
    return result.stdout
