"""A machine with only some tools, for the builds that must need no more:
a folder of links to the tools allowed, which is all of PATH, and a cmake in
it that, when it configures, searches no system folder either, so that
neither a program nor a package (GoogleTest, Python) found elsewhere on this
machine is seen."""

import glob
import os
import shutil
import stat

# What a compiler brings with it on Debian (binutils), and what every
# machine has (coreutils), beside cmake and make.
BINUTILS = ["as", "ld", "ar", "ranlib", "strip", "nm", "objcopy", "objdump", "readelf"]
BASICS = ["cmake", "cpack", "make", "dirname", "mkdir", "cat", "rm", "uname"]

CMAKE_WRAPPER = """#!/bin/sh
# cmake, but a configure searches no system folder: only PATH, this folder.
if [ "$1" = --preset ] || [ "$1" = -S ]; then
  exec {cmake} "$@" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
fi
exec {cmake} "$@"
"""


def make(folder, tools):
    """Links the tools (names, or patterns such as x86_64-w64-mingw32-*) into
    folder/bin; returns the environment to run in and the tools not found."""
    bin_folder = os.path.join(folder, "bin")
    os.makedirs(bin_folder)
    missing = []
    for tool in BASICS + tools:
        if "*" in tool:
            found = sorted({path for entry in os.environ["PATH"].split(os.pathsep) if entry
                            for path in glob.glob(os.path.join(entry, tool))})
        else:
            found = [shutil.which(tool)] if shutil.which(tool) else []
        if not found:
            missing.append(tool)
        for path in found:
            link = os.path.join(bin_folder, os.path.basename(path))
            if not os.path.lexists(link):
                os.symlink(path, link)
    cmake = os.path.join(bin_folder, "cmake")
    real = os.path.realpath(cmake)
    os.remove(cmake)
    with open(cmake, "w") as stream:
        stream.write(CMAKE_WRAPPER.format(cmake=real))
    os.chmod(cmake, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
    env = {"PATH": bin_folder, "HOME": folder, "LANG": "C.UTF-8", "TMPDIR": folder}
    return env, missing
