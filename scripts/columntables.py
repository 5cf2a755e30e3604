"""Prints the tables of inputs/textcolumns.cpp from this Python's Unicode
data: the code points that a terminal shows in no column (combining marks,
format characters but the soft hyphen, the Hangul medial vowels and final
consonants) and those it shows in two (East Asian wide and fullwidth)."""

import sys
import unicodedata


def unassigned(code):
    return unicodedata.category(chr(code)) == "Cn"


def ranges(test):
    """The ranges of code points that pass test, joined across gaps of
    unassigned code points alone, which no text holds."""
    found = []
    start = None
    for code in range(0x110000 + 1):
        inside = code < 0x110000 and test(code)
        if inside and start is None:
            start = code
        elif not inside and start is not None:
            found.append((start, code - 1))
            start = None
    joined = []
    for first, last in found:
        if joined and all(unassigned(code) for code in range(joined[-1][1] + 1, first)):
            joined[-1] = (joined[-1][0], last)
        else:
            joined.append((first, last))
    return joined


def zero(code):
    character = chr(code)
    if code == 0x00AD:
        return False
    return (unicodedata.category(character) in ("Mn", "Me", "Cf")
            or 0x1160 <= code <= 0x11FF or code == 0x200B)


def wide(code):
    return unicodedata.east_asian_width(chr(code)) in ("W", "F") and not zero(code)


def table(name, found):
    print("// %d ranges." % len(found))
    print("constexpr CodeRange %s[] = {" % name)
    cells = ["{0x%04X, 0x%04X}," % pair for pair in found]
    for start in range(0, len(cells), 4):
        print("    " + " ".join(cells[start:start + 4]))
    print("};")


def main():
    print("// Unicode %s." % unicodedata.unidata_version)
    table("zerocolumns", ranges(zero))
    table("twocolumns", ranges(wide))
    return 0


if __name__ == "__main__":
    sys.exit(main())
