/*
 * Builds the folder list for APPLICOM.dll and looks for the file in it. searchorder joins the
 * program, system and Windows folders with PATH's absolute folders and drops repeats by a
 * case-folded comparison. searchlibrary then tries each folder's full path through the finder and
 * stops at the first load. pemachine and the two mapping functions read a found file's PE header
 * to name its architecture and the matching build. Every file check and load goes through
 * LibraryFinder, never the system directly.
 */
#include "fieldbus/librarysearch.hpp"

#include <algorithm>

namespace {

// Reads length bytes, least significant first: {0x4C, 0x01} gives 0x014C, since the loop starts at
// the last byte and each earlier byte lands lower.
uint32_t littleendian(const unsigned char* bytes, int length)
{
    uint32_t value = 0;
    for (int index = length - 1; index >= 0; --index) {
        value = value << 8U | bytes[index];
    }
    return value;
}

// Folds a letter to upper case, as Windows compares file names: ASCII and
// the Latin-1 letters, which cover the names met on these PCs.
wchar_t foldcase(wchar_t character)
{
    // Lower-case ASCII and Latin-1 0xE0 to 0xFE lie 0x20 above their capitals, e.g. 0xE9 becomes
    // 0xC9; 0xF7 is the division sign, not a letter.
    if ((character >= L'a' && character <= L'z') ||
        (character >= 0xE0 && character <= 0xFE && character != 0xF7)) {
        return static_cast<wchar_t>(character - 0x20);
    }
    return character == L'/' ? L'\\' : character;
}

std::wstring comparablefolder(const std::wstring& folder)
{
    std::wstring folded;
    for (const wchar_t character : folder) {
        folded += foldcase(character);
    }
    while (folded.size() > 3 && folded.back() == L'\\') {
        folded.pop_back();
    }
    return folded;
}

} // namespace

bool isabsolutefolder(const std::wstring& folder)
{
    // Only '\\' is accepted after the drive colon; absolutepathfolders turns '/' into '\\' before
    // asking. An entry under three characters, the empty one included, is never absolute.
    const bool drive = folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\';
    const bool unc = folder.size() >= 3 && folder[0] == L'\\' && folder[1] == L'\\';
    return drive || unc;
}

std::vector<std::wstring> absolutepathfolders(const std::wstring& path)
{
    std::vector<std::wstring> folders;
    std::wstring entry;
    bool quoted = false;
    auto finishentry = [&folders, &entry]() {
        if (isabsolutefolder(entry)) {
            folders.push_back(entry);
        }
        entry.clear();
    };
    for (const wchar_t character : path) {
        // A quote only toggles the state and is dropped, so a ';' inside quotes stays in the
        // entry: "C:\a;b";D:\x gives C:\a;b and D:\x.
        if (character == L'"') {
            quoted = !quoted;
        } else if (character == L';' && !quoted) {
            finishentry();
        } else {
            entry += character == L'/' ? L'\\' : character;
        }
    }
    finishentry();
    return folders;
}

bool samefolder(const std::wstring& one, const std::wstring& other)
{
    return comparablefolder(one) == comparablefolder(other);
}

std::vector<std::wstring> searchorder(const std::wstring& programfolder,
                                      const std::wstring& systemfolder,
                                      const std::wstring& windowsfolder,
                                      const std::wstring& pathvalue)
{
    std::vector<std::wstring> candidates = {programfolder, systemfolder, windowsfolder};
    const std::vector<std::wstring> onpath = absolutepathfolders(pathvalue);
    candidates.insert(candidates.end(), onpath.begin(), onpath.end());
    std::vector<std::wstring> folders;
    for (const std::wstring& candidate : candidates) {
        // The first spelling of a folder wins: with program folder C:\App and PATH c:\app\;D:\bin,
        // only D:\bin is added from PATH.
        const bool seen = std::any_of(folders.begin(), folders.end(), [&](const std::wstring& f) {
            return samefolder(f, candidate);
        });
        // An empty name, such as an unknown program folder, is dropped rather than joined into a
        // relative file name.
        if (!candidate.empty() && !seen) {
            folders.push_back(candidate);
        }
    }
    return folders;
}

std::wstring joinpath(const std::wstring& folder, const std::wstring& file)
{
    if (!folder.empty() && folder.back() == L'\\') {
        return folder + file;
    }
    return folder + L'\\' + file;
}

LibrarySearch searchlibrary(const std::vector<std::wstring>& folders, const std::wstring& filename,
                            const LibraryFinder& finder)
{
    LibrarySearch search;
    for (const std::wstring& folder : folders) {
        const std::wstring file = joinpath(folder, filename);
        // A missing file is skipped without a record, so firstfound only ever names a file that
        // was there.
        if (!finder.exists(file)) {
            continue;
        }
        uint32_t error = 0;
        search.module = finder.load(file, error);
        if (search.module != nullptr) {
            search.loaded = file;
            return search;
        }
        // Later failures leave the first failure's file, folder and error in place.
        if (search.firstfound.empty()) {
            search.firstfound = file;
            search.firstfolder = folder;
            search.firsterror = error;
        }
    }
    return search;
}

uint16_t pemachine(const unsigned char* bytes, size_t size)
{
    constexpr size_t headeroffsetat = 0x3C;
    // The DOS header's 'MZ' and the 4-byte offset of the PE header at 0x3C must both fit in the
    // bytes.
    if (size < headeroffsetat + 4 || bytes[0] != 'M' || bytes[1] != 'Z') {
        return 0;
    }
    const uint32_t header = littleendian(bytes + headeroffsetat, 4);
    // Keeping header at most size - 6 puts the four signature bytes and the two machine bytes
    // after them inside the buffer.
    if (header > size - 6 || bytes[header] != 'P' || bytes[header + 1] != 'E' ||
        bytes[header + 2] != 0 || bytes[header + 3] != 0) {
        return 0;
    }
    return static_cast<uint16_t>(littleendian(bytes + header + 4, 2));
}

Architecture machinearchitecture(uint16_t machine)
{
    // PE machine values for x86, x64, ARM64 and 32-bit ARM.
    switch (machine) {
    case 0x014C:
        return Architecture::x86;
    case 0x8664:
        return Architecture::x8664;
    case 0xAA64:
        return Architecture::arm64;
    case 0x01C4:
        return Architecture::arm32;
    default:
        return Architecture::unknown;
    }
}

std::string buildformachine(uint16_t machine)
{
    // Only x86 and x64 libraries have a build; ARM and unknown machines get the empty string.
    switch (machine) {
    case 0x014C:
        return "win32";
    case 0x8664:
        return "win64";
    default:
        return "";
    }
}
