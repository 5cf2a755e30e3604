// The names under which Windows opens a device instead of a file on a disk,
// told apart by their text alone. Free of Windows headers, so that the unit
// tests drive it on any platform.
#pragma once

#include <string>

// Why a report or a log is refused when its name is a device's, or when the
// file opened is not on a disk.
constexpr char devicenamereason[] = "e' il nome di un dispositivo di Windows, non di un file";
constexpr char notondiskreason[] = "non e' un file su disco";

// True when Windows would open path (UTF-8, '\\' or '/' between folders) as
// a device: a reserved name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9,
// their superscript-digit forms, CONIN$, CONOUT$) as its last part, in any
// case, with any extension or trailing blanks; a path of the device
// namespace (\\.\ or \??\); a \\?\ path that names no drive's or share's
// file (\\?\GLOBALROOT, a volume).
bool windowsdevicename(const std::string& path);
