"""Reads the resources of a Windows program (PE, 32 or 64-bit) with no
library but Python's own, and checks rioconsole.exe's: the version resource
(the numbers and texts that Explorer's Properties show, the copyright among
them) and the application manifest; and reads its link time."""

import re
import struct
import xml.etree.ElementTree as ElementTree

RT_VERSION = 16
RT_MANIFEST = 24
LANG_ITALIAN = 0x0410
UNICODE = 1200
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
VOS_NT_WINDOWS32 = 0x40004
VFT_APP = 1

# Windows 7, 8, 8.1, and 10 and 11 (which share theirs).
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
DESCRIPTIONS = {"x86-64": "x86-64", "i386": "x86 a 32 bit"}
# The copyright holder, as LICENSE names it.
AUTHORS = "the rioconsole authors"


def timestamp(data):
    """The link time in a PE file's header, in seconds since 1970; 0 for none."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, pe + 8)[0]


def resources(data):
    """{(type, name, language): bytes} of a PE file's resources; names by number."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if not resource_size:
        return {}
    table = []
    for index in range(sections):
        header = optional + optional_size + 40 * index
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from(
            "<IIII", data, header + 8)
        table.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def offset(rva):
        for address, size, pointer in table:
            if address <= rva < address + size:
                return pointer + rva - address
        raise ValueError("RVA 0x%x outside every section" % rva)

    base = offset(resource_rva)
    found = {}

    def walk(directory, path):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for entry in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * entry)
            if name & 0x80000000:
                length = struct.unpack_from("<H", data, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = data[start:start + 2 * length].decode("utf-16-le")
            if target & 0x80000000:
                walk(target & 0x7FFFFFFF, path + (name,))
            else:
                rva, size = struct.unpack_from("<II", data, base + target)
                found[path + (name,)] = data[offset(rva):offset(rva) + size]

    walk(0, ())
    return found


def version_block(data, start=0):
    """(key, value, children) of one block of a VS_VERSIONINFO, and where it ends."""
    length, value_length, kind = struct.unpack_from("<HHH", data, start)
    end = start + length
    position = start + 6
    key_end = position
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[position:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    if kind == 1:
        # Text: the length counts 16-bit characters, the terminator included.
        value = data[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
        position += 2 * value_length
    else:
        value = data[position:position + value_length]
        position += value_length
    children = []
    position = (position + 3) & ~3
    while position < end:
        child, position = version_block(data, position)
        children.append(child)
        position = (position + 3) & ~3
    return (key, value, children), end


def check_version(found, version, machine):
    problems = []
    blocks = [(key, data) for key, data in found.items() if key[0] == RT_VERSION]
    if len(blocks) != 1:
        return ["%d version resources" % len(blocks)]
    (kind, name, language), data = blocks[0]
    if language != LANG_ITALIAN:
        problems.append("version resource in language 0x%x" % language)
    (key, fixed, children), _ = version_block(data)
    if key != "VS_VERSION_INFO" or len(fixed) != 52:
        return problems + ["not a VS_VERSION_INFO: %r" % key]
    fields = struct.unpack("<13I", fixed)
    major, minor, patch = (int(part) for part in version.split("."))
    numbers = ((major << 16) | minor, patch << 16)
    if fields[0] != VS_FIXEDFILEINFO_SIGNATURE:
        problems.append("signature 0x%x" % fields[0])
    if fields[2:4] != numbers or fields[4:6] != numbers:
        problems.append("file version %r, product version %r, not %r" %
                        (fields[2:4], fields[4:6], numbers))
    if fields[7:10] != (0, VOS_NT_WINDOWS32, VFT_APP):
        problems.append("flags, OS, type: %r" % (fields[7:10],))
    tables = {child[0]: child[2] for child in children}
    strings = tables.get("StringFileInfo", [])
    if [table[0] for table in strings] != ["%04X%04X" % (LANG_ITALIAN, UNICODE)]:
        problems.append("string tables %r" % [table[0] for table in strings])
    else:
        texts = {entry[0]: entry[1] for entry in strings[0][2]}
        expected = {"FileVersion": version, "ProductVersion": version,
                    "ProductName": "rioconsole", "InternalName": "rioconsole",
                    "OriginalFilename": "rioconsole.exe", "CompanyName": AUTHORS}
        description = texts.pop("FileDescription", "")
        copyright_line = texts.pop("LegalCopyright", "")
        if texts != expected:
            problems.append("strings %r, not %r" % (texts, expected))
        if not re.fullmatch(r"Copyright \(c\) 20\d\d(-20\d\d)? " + AUTHORS, copyright_line):
            problems.append("LegalCopyright %r" % copyright_line)
        if not description.startswith("Console del modulo SAIA RIO 16I DP") or \
                not description.endswith(DESCRIPTIONS[machine]):
            problems.append("FileDescription %r" % description)
    translations = [struct.unpack("<HH", var[1]) for var in tables.get("VarFileInfo", [])
                    if var[0] == "Translation"]
    if translations != [(LANG_ITALIAN, UNICODE)]:
        problems.append("Translation %r" % translations)
    return problems


def check_manifest(found):
    manifests = [data for key, data in found.items() if key[0] == RT_MANIFEST]
    if len(manifests) != 1 or (RT_MANIFEST, 1) not in {key[:2] for key in found}:
        return ["manifests: %r" % [key for key in found if key[0] == RT_MANIFEST]]
    problems = []
    root = ElementTree.fromstring(manifests[0])
    if root.tag != ASM_V1 + "assembly" or root.get("manifestVersion") != "1.0":
        problems.append("root %s" % root.tag)
    # Nothing but the rights and the Windows versions: no windowsSettings,
    # where a code page (activeCodePage) would be set.
    children = sorted(child.tag for child in root)
    if children != sorted([ASM_V3 + "trustInfo", COMPATIBILITY + "compatibility"]):
        problems.append("manifest holds %r" % children)
    levels = [(level.get("level"), level.get("uiAccess"))
              for level in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != [("asInvoker", "false")]:
        problems.append("execution level %r" % levels)
    systems = [system.get("Id") for system in root.iter(COMPATIBILITY + "supportedOS")]
    if sorted(systems) != sorted(SUPPORTED_OS):
        problems.append("supportedOS %r" % systems)
    return problems


def check_resources(program, version, machine):
    """Problems with the resources of program, a rioconsole.exe for machine."""
    with open(program, "rb") as stream:
        found = resources(stream.read())
    return check_version(found, version, machine) + check_manifest(found)
