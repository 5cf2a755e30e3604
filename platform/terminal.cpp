// What drawing on a VT console is the same on every platform.
#include "platform/terminal.hpp"

bool writevt(std::ostream& out, const std::string& text)
{
    out << text;
    out.flush();
    return static_cast<bool>(out);
}
