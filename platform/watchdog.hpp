// The watch over a library call that does not return after an interruption:
// it gives the call up and ends the program, and never calls the library.
// How it keeps time is the platform's (platform/*/interruption.cpp): timers and the
// signal handlers on POSIX, a thread of its own on Windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Long enough for any call that still answers, short enough for someone who
// pressed Ctrl-C because the driver hangs; inside the 5 s that Windows gives
// at the closing of the console. Each call has it from the interruption or
// from its own start, whichever is later: exitbus after a slow read too.
constexpr int watchgracems = 3000;
// How often a call that starts later is looked for.
constexpr int watchtickms = 100;

// The steady clock in milliseconds, safe in a signal handler: the watch's and the calls' times.
inline int64_t steadyclockms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When a library call is in progress, gives it up: a line on standard error
// names it and the program ends at once with the interruption's status.
// Otherwise returns. Safe in a signal handler.
void giveupcallinprogress();

// After an interruption at interruptedms (steadyclockms), gives up the call in
// progress once it has not returned watchgracems after the interruption or
// after its own start, whichever is later. Otherwise returns the
// milliseconds until it should look again. Safe in a signal handler.
int watchcallinprogress(int64_t interruptedms);
