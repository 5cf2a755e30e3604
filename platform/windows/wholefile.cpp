#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>
// After windows.h, which it needs: RtlGenRandom, of advapi32.
#include <ntsecapi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/devicenames.hpp"
#include "platform/wholefile.hpp"

namespace {

// UTF-8 to the wide characters of the system's own calls.
std::wstring widename(const std::string& text)
{
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
    if (size <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(size), L'\0');
    (void)MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, wide.data(), size);
    wide.resize(static_cast<size_t>(size - 1));
    return wide;
}

std::string systemreason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        reason.resize(static_cast<size_t>(size > 0 ? size : 0));
        (void)WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size,
                                  nullptr, nullptr);
    }
    if (text != nullptr) {
        (void)LocalFree(text);
    }
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

std::string utf8name(const std::wstring& wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    (void)WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                              size, nullptr, nullptr);
    return text;
}

// The full name of the file that handle is open on, through every link,
// without the \\?\ before a drive or a share that short names do without.
std::wstring finalname(HANDLE handle)
{
    std::wstring name(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(static_cast<size_t>(length) + 1);
    }
    if (name.size() >= MAX_PATH || name.compare(0, 4, L"\\\\?\\") != 0) {
        return name;
    }
    if (name.compare(4, 4, L"UNC\\") == 0) {
        return L"\\" + name.substr(7);
    }
    return name.size() >= 7 && name[5] == L':' ? name.substr(4) : name;
}

std::wstring fullname(const std::wstring& name)
{
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    full.resize(length < size ? length : 0);
    return full;
}

// Looks at the file that is at path, through links: false, with the reason,
// when it cannot be opened or is not a file on a disk (a device or a pipe
// would be replaced by a file of ours); otherwise the file is the one that
// a link names.
bool lookatexisting(const std::wstring& wide, WholeFile& file, std::string& reason)
{
    const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = systemreason(GetLastError());
        return false;
    }
    const DWORD type = GetFileType(handle);
    const std::wstring target = finalname(handle);
    (void)CloseHandle(handle);
    if (type != FILE_TYPE_DISK) {
        reason = notondiskreason;
        return false;
    }
    // Written there, not over the link: as the kernel follows it on POSIX.
    if (!target.empty() &&
        CompareStringOrdinal(target.c_str(), -1, fullname(wide).c_str(), -1, TRUE) != CSTR_EQUAL) {
        file.path = utf8name(target);
    }
    return true;
}

bool maketemporary(WholeFile& file, std::string& reason)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        unsigned char random[8] = {};
        if (RtlGenRandom(random, sizeof random) == FALSE) {
            reason = systemreason(GetLastError());
            return false;
        }
        const std::string name = temporaryname(file.path, random);
        const HANDLE handle = CreateFileW(widename(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            (void)CloseHandle(handle);
            file.temporary = name;
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            reason = systemreason(error);
            return false;
        }
    }
    reason = systemreason(ERROR_FILE_EXISTS);
    return false;
}

} // namespace

bool preparewholefile(const std::string& path, bool replace, WholeFile& file, std::string& reason)
{
    file = WholeFile{};
    file.path = path;
    const std::wstring wide = widename(path);
    if (wide.empty()) {
        reason = systemreason(ERROR_INVALID_NAME);
        return false;
    }
    // Not even opened: a device may act on being opened.
    if (windowsdevicename(path)) {
        reason = devicenamereason;
        return false;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            reason = std::strerror(EISDIR);
            return false;
        }
        if (!lookatexisting(wide, file, reason)) {
            return false;
        }
        file.existed = true;
        if (!replace) {
            return false;
        }
    } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
        // Wine cannot say the attributes of a device under a file's name:
        // what opening it says, when it opens.
        if (lookatexisting(wide, file, reason)) {
            reason = systemreason(error);
        }
        return false;
    }
    // The folder must take a file of ours: known now, not at the first write.
    if (!maketemporary(file, reason)) {
        return false;
    }
    dropwholefile(file);
    return true;
}

bool startwholefile(WholeFile& file, std::string& reason)
{
    if (!maketemporary(file, reason)) {
        return false;
    }
    const HANDLE handle = CreateFileW(widename(file.temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                      TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = systemreason(GetLastError());
        dropwholefile(file);
        return false;
    }
    file.handle = reinterpret_cast<intptr_t>(handle);
    return true;
}

// The handle kept as a number, as the file's own value: a copy of its
// bytes, not a cast from an integer.
static HANDLE handleof(const WholeFile& file)
{
    HANDLE handle = nullptr;
    static_assert(sizeof handle == sizeof file.handle, "a handle fits its number");
    std::memcpy(&handle, &file.handle, sizeof handle);
    return handle;
}

bool appendwholefile(WholeFile& file, const std::string& piece, std::string& reason)
{
    HANDLE const handle = handleof(file);
    size_t done = 0;
    while (done < piece.size()) {
        // At most 1 GiB at a time: WriteFile counts in a DWORD.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(piece.size() - done, 1U << 30U));
        DWORD written = 0;
        if (WriteFile(handle, piece.data() + done, chunk, &written, nullptr) == 0 || written == 0) {
            reason = systemreason(GetLastError());
            dropwholefile(file);
            return false;
        }
        done += written;
    }
    return true;
}

bool finishwholefile(WholeFile& file, std::string& reason)
{
    HANDLE const handle = handleof(file);
    file.handle = -1;
    const std::wstring temporary = widename(file.temporary);
    const std::wstring target = widename(file.path);
    bool done = FlushFileBuffers(handle) != 0;
    DWORD error = done ? ERROR_SUCCESS : GetLastError();
    (void)CloseHandle(handle);
    if (done) {
        // ReplaceFileW keeps the replaced file's attributes and access rights.
        // Where it cannot (Wine with a relative name), the rename alone.
        const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
        done = (exists && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) ||
               MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        error = done ? ERROR_SUCCESS : GetLastError();
    }
    if (!done) {
        reason = systemreason(error);
        dropwholefile(file);
        return false;
    }
    file.temporary.clear();
    return true;
}

void dropwholefile(WholeFile& file)
{
    if (file.handle != -1) {
        (void)CloseHandle(handleof(file));
        file.handle = -1;
    }
    if (!file.temporary.empty()) {
        (void)DeleteFileW(widename(file.temporary).c_str());
        file.temporary.clear();
    }
}

std::FILE* openfile(const std::string& path, const char* mode)
{
    // N: not inherited by a process that the library starts.
    return _wfopen(widename(path).c_str(), widename(std::string(mode) + "N").c_str());
}

std::FILE* openregularfile(const std::string& path, std::string& problem)
{
    errno = 0;
    std::FILE* file = openfile(path, "rb");
    if (file == nullptr) {
        problem = errno != 0 ? std::strerror(errno) : "errore di lettura";
        return nullptr;
    }
    // A device (a console, a serial port) is no file to read whole.
    struct _stat64 status = {};
    if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        problem = "non e' un file ordinario";
        (void)std::fclose(file);
        return nullptr;
    }
    return file;
}

bool filestillnamed(std::FILE* /*file*/, const std::string& /*path*/)
{
    // The C runtime opens a file without FILE_SHARE_DELETE: while it is open,
    // it can be neither renamed nor removed.
    return true;
}

bool truncatefile(std::FILE* file, int64_t size)
{
    return _chsize_s(_fileno(file), size) == 0;
}

bool filefacts(const std::string& path, int64_t& size, int64_t& modified)
{
    WIN32_FILE_ATTRIBUTE_DATA facts = {};
    if (GetFileAttributesExW(widename(path).c_str(), GetFileExInfoStandard, &facts) == 0) {
        return false;
    }
    size = static_cast<int64_t>((static_cast<uint64_t>(facts.nFileSizeHigh) << 32U) |
                                facts.nFileSizeLow);
    const uint64_t ticks = (static_cast<uint64_t>(facts.ftLastWriteTime.dwHighDateTime) << 32U) |
                           facts.ftLastWriteTime.dwLowDateTime;
    // 100 ns ticks since 1601.
    constexpr uint64_t ticksto1970 = 116444736000000000ULL;
    modified = static_cast<int64_t>((ticks - ticksto1970) / 10000000ULL);
    return true;
}
