#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/terminal.hpp"

namespace {

std::string closingtext;
std::atomic<bool> resized{false};
// The closing text again, for a signal handler: bytes that stay where they
// are, and whether a console is still drawn on.
char closingbytes[64] = {};
size_t closinglength = 0;
std::atomic<bool> drawing{false};

// A terminal that says it cannot move the cursor.
bool terminalisdumb()
{
    const char* name = std::getenv("TERM");
    return name == nullptr || *name == '\0' || std::strcmp(name, "dumb") == 0;
}

extern "C" void onresize(int /*signalnumber*/)
{
    resized = true;
}

// False when the size is known and smaller than columns by rows.
bool fits(int columns, int rows)
{
    winsize size = {};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0 ||
           (size.ws_col >= columns && size.ws_row >= rows);
}

} // namespace

bool startvtoutput(int columns, int rows, const std::string& closing)
{
    if (isatty(STDOUT_FILENO) != 1 || terminalisdumb() || !fits(columns, rows)) {
        return false;
    }
    closingtext = closing;
    closinglength = closing.size() < sizeof closingbytes ? closing.size() : 0;
    closing.copy(closingbytes, closinglength);
    drawing = true;
    struct sigaction action = {};
    action.sa_handler = onresize;
    (void)sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGWINCH, &action, nullptr);
    return true;
}

void endvtoutput(std::ostream& out)
{
    drawing = false;
    (void)writevt(out, closingtext);
}

void endvtoutputnow()
{
    if (!drawing.exchange(false)) {
        return;
    }
    // Without blocking for the one write, then as it was: a terminal held
    // by flow control takes nothing and holds nothing.
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags == -1 || fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == -1) {
        return;
    }
    const ssize_t written = write(STDOUT_FILENO, closingbytes, closinglength);
    (void)written;
    (void)fcntl(STDOUT_FILENO, F_SETFL, flags);
}

ConsoleResize consoleresized(int columns, int rows)
{
    if (!resized.exchange(false)) {
        return ConsoleResize::none;
    }
    return fits(columns, rows) ? ConsoleResize::fits : ConsoleResize::toosmall;
}
