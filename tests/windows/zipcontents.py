"""What a Windows release zip must hold, as a Windows user unpacks it: one
folder, named as the zip, with rioconsole.exe, LEGGIMI.txt and LICENSE.txt;
both texts with Windows line ends, the guide in plain ASCII (which every
Notepad shows as it is) naming that folder; the entries sorted by name,
all with the one time of the release."""

import os
import time
import zipfile

TEXTS = ["LEGGIMI.txt", "LICENSE.txt"]


def crlf_problem(name, data):
    if not data.endswith(b"\r\n") or data.count(b"\n") != data.count(b"\r\n") \
            or data.count(b"\r") != data.count(b"\r\n"):
        return "%s: not every line ends in CRLF" % name
    return None


def check_zip(path, into, epoch=None):
    """Problems with the release zip at path, which it unpacks into the folder
    into; epoch: the time that every entry must have (seconds, UTC)."""
    top = os.path.basename(path)[:-len(".zip")]
    problems = []
    with zipfile.ZipFile(path) as archive:
        entries = archive.infolist()
        names = [entry.filename for entry in entries]
        expected = ["%s/%s" % (top, name) for name in sorted(["rioconsole.exe"] + TEXTS)]
        if sorted(names) != expected:
            return ["%s holds %r, not %r" % (os.path.basename(path), names, expected)]
        if names != sorted(names):
            problems.append("entries not in the order of their names: %r" % names)
        times = sorted({entry.date_time for entry in entries})
        if len(times) != 1:
            problems.append("entries with different times: %r" % times)
        elif epoch is not None and times[0] != time.gmtime(epoch - epoch % 2)[:6]:
            problems.append("entries at %r, not at the release's time %r (UTC)"
                            % (times[0], time.gmtime(epoch)[:6]))
        for name in TEXTS:
            data = archive.read("%s/%s" % (top, name))
            problems.append(crlf_problem(name, data))
        guide = archive.read("%s/LEGGIMI.txt" % top)
        if any(byte > 0x7E for byte in guide):
            problems.append("LEGGIMI.txt is not plain ASCII")
        if top.encode() not in guide:
            problems.append("LEGGIMI.txt does not name the folder %s" % top)
        if not archive.read("%s/LICENSE.txt" % top).startswith(b"MIT License\r\n"):
            problems.append("LICENSE.txt is not the MIT licence")
        archive.extractall(into)
    return [problem for problem in problems if problem]
