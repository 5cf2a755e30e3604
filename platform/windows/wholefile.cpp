#include <io.h>
#include <windows.h>

#include "platform/wholefile.hpp"

namespace {

// A path in the program's ANSI code page, as the C library's fopen takes
// it, in the wide characters of the system's own calls.
std::wstring widepath(const std::string& path)
{
    const int size = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (size <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(size), L'\0');
    (void)MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), size);
    wide.resize(static_cast<size_t>(size - 1));
    return wide;
}

} // namespace

bool syncfile(std::FILE* file)
{
    return _commit(_fileno(file)) == 0;
}

bool replacefile(const std::string& from, const std::string& to)
{
    // std::rename does not replace an existing file on Windows.
    const std::wstring widefrom = widepath(from);
    const std::wstring wideto = widepath(to);
    return !widefrom.empty() && !wideto.empty() &&
           MoveFileExW(widefrom.c_str(), wideto.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
