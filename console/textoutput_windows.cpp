#include <windows.h>

#include "textoutput.hpp"

namespace {

HANDLE standardoutput()
{
    return GetStdHandle(STD_OUTPUT_HANDLE);
}

} // namespace

bool standardoutputisconsole()
{
    DWORD mode = 0;
    return GetConsoleMode(standardoutput(), &mode) != 0;
}

void writenonresident(std::ostream& out, bool outisconsole)
{
    if (outisconsole) {
        // Wide characters show the sign whatever the console's code page,
        // which is left unchanged for the programs that run after this one.
        static const wchar_t message[] = L" non-resident applicom\u00AE communication software ";
        out.flush();
        DWORD written = 0;
        if (WriteConsoleW(standardoutput(), message,
                          static_cast<DWORD>(sizeof message / sizeof message[0] - 1), &written,
                          nullptr) != 0) {
            return;
        }
    }
    out << " non-resident applicom\xAE communication software ";
    out.flush();
}
