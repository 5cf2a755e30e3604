// The watch over a library call that does not return after an interruption:
// it gives the call up and ends the program, and never calls the library.
// How it keeps time is the platform's (platform/*/interruption.cpp): timers and the
// signal handlers on POSIX, a thread of its own on Windows.
#pragma once

#include <cstddef>

// Long enough for any call that still answers, short enough for someone who
// pressed Ctrl-C because the driver hangs; inside the 5 s that Windows gives
// at the closing of the console.
constexpr int watchgracems = 3000;
// How often a call that starts after the grace, or after a second
// interruption, is looked for.
constexpr int watchtickms = 100;

// When a library call is in progress, gives it up: a line on standard error
// names it and the program ends at once with the interruption's status.
// Otherwise returns. Safe in a signal handler.
void giveupcallinprogress();
