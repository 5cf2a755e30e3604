// Binds APPLICOM.dll where a linked import would find it, without the
// current directory, where anyone may have left a DLL of that name.
#include <windows.h>

#include <string>

#include "applicom.hpp"

namespace {

const wchar_t libraryname[] = L"APPLICOM.dll";

bool isabsolutefolder(const std::wstring& folder)
{
    const bool drive =
        folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
    const bool unc = folder.size() >= 3 && folder[0] == L'\\' && folder[1] == L'\\';
    return drive || unc;
}

std::wstring searchpath()
{
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring path(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"PATH", path.data(), size);
    path.resize(length < size ? length : 0);
    return path;
}

// Each absolute folder of PATH in turn, tried by full path; relative entries
// would resolve against the current directory and are skipped.
HMODULE loadfrompath()
{
    const std::wstring path = searchpath();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L';', start);
        if (end == std::wstring::npos) {
            end = path.size();
        }
        std::wstring folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
            folder = folder.substr(1, folder.size() - 2);
        }
        if (!isabsolutefolder(folder)) {
            continue;
        }
        if (folder.back() != L'\\' && folder.back() != L'/') {
            folder += L'\\';
        }
        HMODULE module =
            LoadLibraryExW((folder + libraryname).c_str(), nullptr,
                           LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (module != nullptr) {
            return module;
        }
    }
    return nullptr;
}

HMODULE loadlibrary()
{
    SetDllDirectoryW(L"");
    // A missing library is reported by the program, not by a system dialog.
    DWORD previousmode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousmode);
    // The program's folder and the system folders.
    HMODULE module = LoadLibraryExW(libraryname, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr) {
        module = loadfrompath();
    }
    SetThreadErrorMode(previousmode, nullptr);
    return module;
}

template <typename Function> bool resolve(HMODULE module, const char* name, Function& function)
{
    const FARPROC address = GetProcAddress(module, name);
    // Through the generic function type, which converts to any other without a warning.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

} // namespace

bool bindfieldbuslibrary(FieldbusLibrary& library)
{
    library = FieldbusLibrary{};
    // The library stays loaded for the whole run.
    HMODULE module = loadlibrary();
    if (module == nullptr) {
        return false;
    }
    FieldbusLibrary found;
    if (resolve(module, "initbus", found.initbus) && resolve(module, "exitbus", found.exitbus) &&
        resolve(module, "readpackibyte", found.readpackibyte) &&
        resolve(module, "writepackqbyte", found.writepackqbyte)) {
        library = found;
        return true;
    }
    FreeLibrary(module);
    return false;
}
