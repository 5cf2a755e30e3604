"""Headless Chromium, as the checks of the printed page and the README's
picture run it: a profile of its own, no network of its own accord."""

import os
import shutil
import subprocess
import tempfile

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--no-pdf-header-footer", "--hide-scrollbars"]


def chromium(page, *arguments, timeout=120):
    """Runs chromium on the page file with a new empty profile; returns its standard output."""
    program = shutil.which("chromium")
    if program is None:
        raise RuntimeError("chromium is not installed (Debian package chromium)")
    with tempfile.TemporaryDirectory() as profile:
        result = subprocess.run(
            [program] + FLAGS + ["--user-data-dir=" + profile] + list(arguments)
            + ["file://" + os.path.abspath(page)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            timeout=timeout)
    if result.returncode != 0:
        raise RuntimeError("chromium %s: status %d: %s" % (
            " ".join(arguments), result.returncode, result.stderr[-500:].decode("utf-8", "replace")))
    return result.stdout
