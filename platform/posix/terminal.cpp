#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/terminal.hpp"

namespace {

std::string closingtext;

// A terminal that says it cannot move the cursor.
bool terminalisdumb()
{
    const char* name = std::getenv("TERM");
    return name == nullptr || *name == '\0' || std::strcmp(name, "dumb") == 0;
}

} // namespace

bool startvtoutput(int columns, int rows, const std::string& closing)
{
    if (isatty(STDOUT_FILENO) != 1 || terminalisdumb()) {
        return false;
    }
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
        (size.ws_col < columns || size.ws_row < rows)) {
        return false;
    }
    closingtext = closing;
    return true;
}

bool writevt(std::ostream& out, const std::string& text)
{
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

void endvtoutput(std::ostream& out)
{
    (void)writevt(out, closingtext);
}
