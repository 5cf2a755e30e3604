/*
 * Gives up an abandoned library call. When abandoncall names one, writes its name in a 128-byte
 * line on standard error and ends the program through endnow.
 */
#include "watchdog.hpp"

#include <algorithm>
#include <cstring>

#include "requests/busrequests.hpp"

namespace {

// Appends text to line within its size; no allocation, for a signal handler.
void append(char* line, size_t size, size_t& length, const char* text)
{
    const size_t room = size - length;
    // Text past the array's end is cut off, so length never exceeds size.
    const size_t taken = std::min(std::strlen(text), room);
    std::memcpy(line + length, text, taken);
    length += taken;
}

} // namespace

void giveupcallinprogress()
{
    const char* call = abandoncall();
    if (call == nullptr) {
        return;
    }
    char line[128];
    size_t length = 0;
    append(line, sizeof line, length, "rioconsole: ");
    append(line, sizeof line, length, call);
    append(line, sizeof line, length, " non ha risposto: il bus non e' stato chiuso");
    writeerrorline(line, length);
    endnow();
}
