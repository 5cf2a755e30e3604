#include "requests/unansweredcall.hpp"

#include "platform/clock.hpp"
#include "requests/busrequests.hpp"

namespace {

// Appends text to line within its size; no allocation, for a signal handler.
// The line is written by its length: it needs no terminating null.
void append(char* line, size_t size, size_t& length, const char* text)
{
    for (; *text != '\0' && length < size; ++text) {
        line[length++] = *text;
    }
}

void giveup(const char* call)
{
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

// Any call in progress, at once.
void giveupanycall()
{
    giveup(abandoncall(INT64_MAX));
}

// Gives up the call in progress once its grace is over; otherwise returns
// the milliseconds until it should be looked at again.
int lookatcall(int64_t interruptedms)
{
    const int64_t started = callstartms();
    if (started < 0) {
        return lookagainms;
    }
    const int64_t deadline =
        (started > interruptedms ? started : interruptedms) + unansweredgracems;
    const int64_t left = deadline - steadyclockms();
    if (left > 0) {
        return static_cast<int>(left);
    }
    // Only the call that was looked at: one that started since has its own grace.
    giveup(abandoncall(started));
    return lookagainms;
}

} // namespace

InterruptionHooks unansweredcallhooks()
{
    InterruptionHooks hooks;
    hooks.stop = stoprequests;
    hooks.look = lookatcall;
    hooks.hurry = giveupanycall;
    hooks.idle = busidle;
    return hooks;
}
