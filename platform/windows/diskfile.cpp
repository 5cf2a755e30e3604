/*
 * Tells on Windows whether a path or an open stream is a disk file: a path is refused when
 * windowsdevicename accepts it, and a stream when its handle is not of disk type.
 */
#include <io.h>
#include <windows.h>

#include <cstring>

#include "platform/devicenames.hpp"
#include "platform/diskfile.hpp"

bool diskfilename(const std::string& path, std::string& reason)
{
    if (windowsdevicename(path)) {
        reason = devicenamereason;
        return false;
    }
    return true;
}

bool ondisk(std::FILE* file, std::string& reason)
{
    const intptr_t number = _get_osfhandle(_fileno(file));
    HANDLE handle = nullptr;
    static_assert(sizeof handle == sizeof number, "a handle fits its number");
    // Copies the C runtime's intptr_t into a HANDLE without a cast between an integer and a
    // pointer.
    std::memcpy(&handle, &number, sizeof handle);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        reason = notondiskreason;
        return false;
    }
    return true;
}
