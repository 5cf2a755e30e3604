/*
 * Returns the computer's NetBIOS name as UTF-8, or an empty string when the system cannot give it.
 */
#include <windows.h>

#include "platform/host.hpp"

std::string computername()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the buffer size with room for the null; on success GetComputerNameW sets it to
    // the name's length without the null, so the conversion below leaves the null out.
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(name, &length) == 0) {
        return "";
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        (void)WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), text.data(), size,
                                  nullptr, nullptr);
    }
    return text;
}
