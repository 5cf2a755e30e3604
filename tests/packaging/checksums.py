"""The SHA256SUMS file that cpack writes beside the packages: it lists each
package, and only them, and sha256sum -c finds every one as listed."""

import os
import subprocess


def check_checksums(folder, packages):
    path = os.path.join(folder, "SHA256SUMS")
    if not os.path.exists(path):
        return ["no SHA256SUMS beside %r" % sorted(packages)]
    with open(path) as stream:
        listed = [line.split("  ", 1)[1] for line in stream.read().splitlines() if "  " in line]
    problems = []
    if sorted(listed) != sorted(packages):
        problems.append("SHA256SUMS lists %r, not %r" % (listed, sorted(packages)))
    checked = subprocess.run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=folder,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if checked.returncode != 0:
        problems.append("sha256sum -c SHA256SUMS: %s" % checked.stdout.strip())
    return problems
