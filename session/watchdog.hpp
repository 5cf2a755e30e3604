// The watch over a library call that does not return after an interruption.
// It runs on a thread of its own and never calls the library: it only gives
// the call up and ends the program. What it needs of the platform is below,
// in the interruption's per-platform file.
#pragma once

#include <string>

// The watch itself: returns only if the program has no interruption to watch.
void runwatchdog();

// How many interruptions have come so far.
int interruptioncount();

// Waits until an interruption comes or milliseconds pass; < 0 waits without a limit.
void waitforinterruption(int milliseconds);

// Writes a line on standard error without the streams, which the main thread may hold.
void writeerrorline(const std::string& line);

// Ends the program at once with the interruption's status.
[[noreturn]] void endnow();
