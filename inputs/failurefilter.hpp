// A bus that keeps failing is reported once, and again when its status changes.
#pragma once

#include <cstdint>

struct FailureFilter {
    bool failing = false;
    int16_t status = 0;
};

// A read failed with status: true when it is to be shown.
inline bool failureshown(FailureFilter& filter, int16_t status)
{
    const bool shown = !filter.failing || status != filter.status;
    filter.failing = true;
    filter.status = status;
    return shown;
}

// A read succeeded: true when it ends a failure.
inline bool failureended(FailureFilter& filter)
{
    const bool ended = filter.failing;
    filter.failing = false;
    return ended;
}
