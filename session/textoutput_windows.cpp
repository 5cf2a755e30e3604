#include <windows.h>

#include "textoutput.hpp"

namespace {

HANDLE standardhandle(StandardStream stream)
{
    return GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

} // namespace

bool isconsole(StandardStream stream)
{
    DWORD mode = 0;
    return GetConsoleMode(standardhandle(stream), &mode) != 0;
}

void writenonresident(std::ostream& out, StandardStream stream, bool outisconsole)
{
    if (outisconsole) {
        // Wide characters show the sign whatever the console's code page,
        // which is left unchanged for the programs that run after this one.
        static const wchar_t message[] = L" non-resident applicom\u00AE communication software ";
        out.flush();
        DWORD written = 0;
        if (WriteConsoleW(standardhandle(stream), message,
                          static_cast<DWORD>(sizeof message / sizeof message[0] - 1), &written,
                          nullptr) != 0) {
            return;
        }
    }
    out << " non-resident applicom\xAE communication software ";
    out.flush();
}
