// Binds APPLICOM.dll where a linked import would find it, without the
// current directory, where anyone may have left a DLL of that name. Its own
// DLLs come from its folder and the folders searched for it, through the
// LOAD_LIBRARY_SEARCH_* flags where the system has them (Windows 8 on, and
// Windows 7 with KB2533623); otherwise through the older search.
#include <windows.h>

#include <string>

#include "fieldbus/buscall.hpp"
#include "fieldbus/librarysearch.hpp"
#include "platform/binding.hpp"

namespace {

const wchar_t libraryname[] = L"APPLICOM.dll";
// The PE machine of this program, which its library must share.
const uint16_t ownmachine = sizeof(void*) == 8 ? 0x8664 : 0x014C;

std::string utf8(const std::wstring& text)
{
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

std::wstring environmentvariable(const wchar_t* name)
{
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

std::wstring programfolder()
{
    std::wstring file(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
        if (length == 0) {
            return {};
        }
        if (length < file.size()) {
            file.resize(length);
            break;
        }
        file.resize(file.size() * 2);
    }
    const size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring{} : file.substr(0, slash);
}

// A folder that one of the system's folder functions writes into a buffer.
std::wstring systemnamedfolder(UINT(WINAPI* folderfunction)(LPWSTR, UINT))
{
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = folderfunction(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring{};
}

std::vector<std::wstring> searchfolders()
{
    return searchorder(programfolder(), systemnamedfolder(GetSystemDirectoryW),
                       systemnamedfolder(GetWindowsDirectoryW), environmentvariable(L"PATH"));
}

// The system folder of the other architecture, which a linked import never
// searches but where an installer of the other kind may have put the
// library: SysWOW64 seen from a 64-bit program, the 64-bit system folder
// (through its alias Sysnative) from a 32-bit program on 64-bit Windows.
std::wstring otherarchitecturefolder()
{
    if (sizeof(void*) == 8) {
        return systemnamedfolder(GetSystemWow64DirectoryW);
    }
    BOOL wow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &wow64) == 0 || wow64 == FALSE) {
        return {};
    }
    const std::wstring windows = systemnamedfolder(GetWindowsDirectoryW);
    return windows.empty() ? std::wstring{} : joinpath(windows, L"Sysnative");
}

bool fileexists(const std::wstring& file)
{
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The search of a library's own DLLs that the system offers.
struct DllSearch {
    using AddDirectory = void*(WINAPI*)(PCWSTR);
    using RemoveDirectory = BOOL(WINAPI*)(void*);
    AddDirectory add = nullptr;
    RemoveDirectory remove = nullptr;
};

// AddDllDirectory is there exactly where LoadLibraryExW takes the
// LOAD_LIBRARY_SEARCH_* flags.
DllSearch dllsearch()
{
    DllSearch search;
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel != nullptr) {
        search.add = reinterpret_cast<DllSearch::AddDirectory>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "AddDllDirectory")));
        search.remove = reinterpret_cast<DllSearch::RemoveDirectory>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "RemoveDllDirectory")));
    }
    if (search.add == nullptr || search.remove == nullptr) {
        return {};
    }
    return search;
}

// Loads a file by its full path. Its own DLLs come from its folder, the
// system folder and the folders that APPLICOM.dll itself is looked for in,
// never the current directory or a relative PATH entry. Without the flags,
// the older search: its folder, then the standard search without the
// current directory.
void* loadbyfullpath(const std::wstring& file, uint32_t& error)
{
    const DllSearch search = dllsearch();
    HMODULE module = nullptr;
    if (search.add == nullptr) {
        module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        error = module == nullptr ? GetLastError() : 0;
        return reinterpret_cast<void*>(module);
    }
    const std::vector<std::wstring> folders = searchfolders();
    std::vector<void*> added;
    for (const std::wstring& folder : folders) {
        void* const cookie = search.add(folder.c_str());
        if (cookie != nullptr) {
            added.push_back(cookie);
        }
    }
    module = LoadLibraryExW(file.c_str(), nullptr,
                            LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    error = module == nullptr ? GetLastError() : 0;
    for (void* const cookie : added) {
        (void)search.remove(cookie);
    }
    return reinterpret_cast<void*>(module);
}

uint16_t filemachine(const std::wstring& file)
{
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return 0;
    }
    unsigned char header[4096] = {};
    DWORD length = 0;
    const BOOL read = ReadFile(handle, header, sizeof header, &length, nullptr);
    CloseHandle(handle);
    return read != 0 ? pemachine(header, length) : 0;
}

void describeotherarchitecture(const std::wstring& file, BindReport& report)
{
    const uint16_t machine = filemachine(file);
    report.problem = LibraryProblem::otherarchitecture;
    report.file = utf8(file);
    report.architecture = machinearchitecture(machine);
    report.matchingbuild = buildformachine(machine);
}

// Nothing where a linked import looks: a library of the other architecture
// in the other system folder is named, with the build that loads it.
void describenotfound(const std::vector<std::wstring>& folders, BindReport& report)
{
    const std::wstring other = otherarchitecturefolder();
    const std::wstring file = other.empty() ? std::wstring{} : joinpath(other, libraryname);
    const uint16_t machine = file.empty() || !fileexists(file) ? 0 : filemachine(file);
    if (machine != 0 && !buildformachine(machine).empty() &&
        buildformachine(machine) != buildformachine(ownmachine)) {
        describeotherarchitecture(file, report);
        return;
    }
    report.problem = LibraryProblem::notfoundinfolders;
    report.programfolder = utf8(programfolder());
    for (const std::wstring& folder : folders) {
        report.folders.push_back(utf8(folder));
    }
}

void describefailure(const LibrarySearch& search, const std::vector<std::wstring>& folders,
                     BindReport& report)
{
    if (search.firstfound.empty()) {
        describenotfound(folders, report);
    } else if (search.firsterror == ERROR_BAD_EXE_FORMAT) {
        describeotherarchitecture(search.firstfound, report);
    } else if (search.firsterror == ERROR_MOD_NOT_FOUND) {
        report.problem = LibraryProblem::dependencymissing;
        report.file = utf8(search.firstfound);
        report.folder = utf8(search.firstfolder);
    } else {
        report.problem = LibraryProblem::notloaded;
        report.file = utf8(search.firstfound);
        report.systemerror = std::to_string(search.firsterror);
    }
}

template <typename Function>
bool resolve(HMODULE module, const char* name, int argumentbytes, BoundFunction<Function>& function,
             BindReport& report)
{
    for (const std::string& exportname : exportnames(name, argumentbytes)) {
        const FARPROC address = GetProcAddress(module, exportname.c_str());
        if (address != nullptr) {
            // Through the generic function type, which converts to any other without a warning.
            function = BoundFunction<Function>(reinterpret_cast<void (*)()>(address));
            return true;
        }
    }
    report.problem = LibraryProblem::missingfunction;
    report.function = name;
    return false;
}

} // namespace

BindReport bindfieldbuslibrary(FieldbusLibrary& library)
{
    library = FieldbusLibrary{};
    BindReport report;
    report.library = utf8(libraryname);
    // Takes the current directory out of the standard search, for what the
    // library loads later, and for its own DLLs where the system has no
    // other way.
    SetDllDirectoryW(L"");
    // A missing library is reported by the program, not by a system dialog.
    DWORD previousmode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousmode);
    const std::vector<std::wstring> folders = searchfolders();
    const LibrarySearch search = searchlibrary(folders, libraryname, {fileexists, loadbyfullpath});
    SetThreadErrorMode(previousmode, nullptr);
    if (search.module == nullptr) {
        describefailure(search, folders, report);
        return report;
    }
    // The library stays loaded for the whole run.
    HMODULE module = static_cast<HMODULE>(search.module);
    FieldbusLibrary found;
    if (resolve(module, "initbus", 4, found.initbus, report) &&
        resolve(module, "exitbus", 4, found.exitbus, report) &&
        resolve(module, "readpackibyte", 24, found.readpackibyte, report) &&
        resolve(module, "writepackqbyte", 24, found.writepackqbyte, report)) {
        library = found;
        return report;
    }
    FreeLibrary(module);
    return report;
}
