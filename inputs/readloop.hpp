// The reads of the commands that follow the inputs (watch, check): both
// bytes on a steady schedule, read k due at start + k * interval, so that
// the time the reads take does not add up. Between reads the loop waits for
// the next one, hands the operator's keys and the moments at which the
// command has something to do to the command, and ends at an interruption.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "requests/busrequests.hpp"

struct ReadLoop {
    int16_t equipment = moduleequipment;
    // 0: each read right after the one before.
    int32_t intervalms = 0;
    // Takes a read that the library answered; false ends the loop.
    std::function<bool(const Reply&)> report;
    // True once the command is done; none: never.
    std::function<bool()> over;
    // Whether the operator's keys are looked at (after every read, even when
    // reads leave no time to wait, and whenever they come), and taking them;
    // none: no keys.
    std::function<bool()> keysopen;
    std::function<void()> takekeys;
    // The next moment at which the time alone gives the command something
    // to do, and doing it; none: no such moment.
    std::function<std::chrono::steady_clock::time_point()> deadline;
    std::function<void()> atdeadline;
};

// Reads until report is false, over is true, a request is not sent (the
// session is ending) or the session is interrupted while it waits.
void runreadloop(const ReadLoop& loop);
