// Where the Windows program looks for APPLICOM.dll: the file itself is looked
// for folder by folder and loaded by its full path, so that no folder outside
// the list (the current directory above all) can supply it. Free of Windows
// headers, so that the unit tests drive it with stand-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fieldbus/bindreport.hpp"

// The absolute folders of a PATH value, in order: split on ';' outside double
// quotes, quotes removed, '/' turned into '\'; empty and relative entries
// (which would resolve against the current directory) are skipped.
std::vector<std::wstring> absolutepathfolders(const std::wstring& path);

bool isabsolutefolder(const std::wstring& folder);

// True when two folder names name the same folder as Windows compares them:
// letters of either case, '/' or '\\', with or without a trailing '\\'.
bool samefolder(const std::wstring& one, const std::wstring& other);

// The folders that a linked import is looked for in under the safe search
// mode, without the current directory: the program's folder, the system
// folder, the Windows folder, then the absolute folders of PATH. Empty names
// are left out, and so is a folder that comes again.
std::vector<std::wstring> searchorder(const std::wstring& programfolder,
                                      const std::wstring& systemfolder,
                                      const std::wstring& windowsfolder,
                                      const std::wstring& pathvalue);

std::wstring joinpath(const std::wstring& folder, const std::wstring& file);

struct LibraryFinder {
    std::function<bool(const std::wstring& file)> exists;
    // Loads a file by its full path; null with the system's error on failure.
    std::function<void*(const std::wstring& file, uint32_t& error)> load;
};

struct LibrarySearch {
    void* module = nullptr;
    std::wstring loaded;
    // When nothing loaded: the first file that was there, its folder, and why
    // it did not load.
    std::wstring firstfound;
    std::wstring firstfolder;
    uint32_t firsterror = 0;
};

// Tries filename in each folder in turn; a file that is there but does not
// load lets the search go on.
LibrarySearch searchlibrary(const std::vector<std::wstring>& folders, const std::wstring& filename,
                            const LibraryFinder& finder);

// The machine field of a PE file's header, 0 when the bytes are not one.
uint16_t pemachine(const unsigned char* bytes, size_t size);

// The architecture a PE machine value stands for, and the build of this
// program that loads such a library (empty when there is none).
Architecture machinearchitecture(uint16_t machine);
std::string buildformachine(uint16_t machine);
