// The console is left as it was found by the main thread alone, at the end
// of the session, as for every other end: a console event only records the
// interruption (platform/windows/interruption.cpp), and the main thread,
// which may be writing sequences, writes the closing text after them.
#include <windows.h>

#include <atomic>

#include "platform/terminal.hpp"

namespace {

HANDLE output = nullptr;
DWORD foundmode = 0;
std::string closingtext;
// A console still drawn on, for an end from another thread.
std::atomic<bool> drawing{false};
// The window's size at the last look.
SHORT windowcolumns = 0;
SHORT windowrows = 0;

// Some consoles take the mode and still show the sequences as text: a
// sequence that moves nothing must leave the cursor where it was. What it
// wrote otherwise is blanked out.
bool sequencestaken()
{
    CONSOLE_SCREEN_BUFFER_INFO before = {};
    CONSOLE_SCREEN_BUFFER_INFO after = {};
    static const char probe[] = "\x1b[0m";
    const auto length = static_cast<DWORD>(sizeof probe - 1);
    DWORD written = 0;
    if (GetConsoleScreenBufferInfo(output, &before) == 0 ||
        WriteConsoleA(output, probe, length, &written, nullptr) == 0 ||
        GetConsoleScreenBufferInfo(output, &after) == 0) {
        return false;
    }
    if (after.dwCursorPosition.X == before.dwCursorPosition.X &&
        after.dwCursorPosition.Y == before.dwCursorPosition.Y) {
        return true;
    }
    DWORD blanked = 0;
    (void)FillConsoleOutputCharacterA(output, ' ', length, before.dwCursorPosition, &blanked);
    (void)SetConsoleCursorPosition(output, before.dwCursorPosition);
    return false;
}

// The console window's size; false when it cannot be known.
bool windowsize(SHORT& columns, SHORT& rows)
{
    CONSOLE_SCREEN_BUFFER_INFO screen = {};
    if (GetConsoleScreenBufferInfo(output, &screen) == 0) {
        return false;
    }
    columns = static_cast<SHORT>(screen.srWindow.Right - screen.srWindow.Left + 1);
    rows = static_cast<SHORT>(screen.srWindow.Bottom - screen.srWindow.Top + 1);
    return true;
}

} // namespace

bool startvtoutput(int columns, int rows, const std::string& closing)
{
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == nullptr || output == INVALID_HANDLE_VALUE || GetConsoleMode(output, &mode) == 0) {
        return false;
    }
    windowcolumns = 0;
    windowrows = 0;
    if (windowsize(windowcolumns, windowrows) && (windowcolumns < columns || windowrows < rows)) {
        return false;
    }
    // Windows before 10 has no such mode and refuses it.
    if (SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        return false;
    }
    if (!sequencestaken()) {
        (void)SetConsoleMode(output, mode);
        return false;
    }
    foundmode = mode;
    closingtext = closing;
    drawing = true;
    return true;
}

void endvtoutput(std::ostream& out)
{
    drawing = false;
    (void)writevt(out, closingtext);
    (void)SetConsoleMode(output, foundmode);
}

void endvtoutputnow()
{
    if (!drawing.exchange(false)) {
        return;
    }
    // Straight to the console, as the line on standard error before it.
    DWORD written = 0;
    (void)WriteFile(output, closingtext.data(), static_cast<DWORD>(closingtext.size()), &written,
                    nullptr);
    (void)SetConsoleMode(output, foundmode);
}

ConsoleResize consoleresized(int columns, int rows)
{
    SHORT nowcolumns = 0;
    SHORT nowrows = 0;
    if (!windowsize(nowcolumns, nowrows) ||
        (nowcolumns == windowcolumns && nowrows == windowrows)) {
        return ConsoleResize::none;
    }
    windowcolumns = nowcolumns;
    windowrows = nowrows;
    return nowcolumns >= columns && nowrows >= rows ? ConsoleResize::fits : ConsoleResize::toosmall;
}
