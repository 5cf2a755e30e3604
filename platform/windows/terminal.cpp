// A console event (Ctrl-C, Ctrl-Break, the closing of the console) may end
// the program before the main thread comes back here: a library call that
// does not return is given up without it. A handler of its own, called
// before the session's, leaves the console as it was found at once, between
// two writes of the main thread, which draws nothing after it.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/terminal.hpp"

namespace {

HANDLE output = nullptr;
DWORD foundmode = 0;
std::string closingtext;
std::timed_mutex writing;
std::atomic<bool> ended{false};

void closeconsole()
{
    DWORD written = 0;
    (void)WriteConsoleA(output, closingtext.data(), static_cast<DWORD>(closingtext.size()),
                        &written, nullptr);
    (void)SetConsoleMode(output, foundmode);
    ended = true;
}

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

BOOL WINAPI onconsoleevent(DWORD /*event*/)
{
    // A console write that never returns (output paused) must not hold the end.
    const bool locked = writing.try_lock_for(std::chrono::milliseconds(500));
    if (!ended) {
        closeconsole();
    }
    if (locked) {
        writing.unlock();
    }
    // The session's own handler runs next.
    return FALSE;
}

} // namespace

bool startvtoutput(int columns, int rows, const std::string& closing)
{
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == nullptr || output == INVALID_HANDLE_VALUE || GetConsoleMode(output, &mode) == 0) {
        return false;
    }
    CONSOLE_SCREEN_BUFFER_INFO screen = {};
    if (GetConsoleScreenBufferInfo(output, &screen) != 0 &&
        (screen.srWindow.Right - screen.srWindow.Left + 1 < columns ||
         screen.srWindow.Bottom - screen.srWindow.Top + 1 < rows)) {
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
    ended = false;
    (void)SetConsoleCtrlHandler(onconsoleevent, TRUE);
    return true;
}

bool writevt(std::ostream& out, const std::string& text)
{
    const std::lock_guard<std::timed_mutex> lock(writing);
    if (!ended) {
        out << text;
        out.flush();
    }
    return static_cast<bool>(out);
}

void endvtoutput(std::ostream& out)
{
    const std::lock_guard<std::timed_mutex> lock(writing);
    (void)SetConsoleCtrlHandler(onconsoleevent, FALSE);
    if (!ended) {
        out.flush();
        closeconsole();
    }
}
