// The local time, for time-stamped output.
#pragma once

#include <cstdint>
#include <ctime>

// The local calendar time of a moment; all zero when it cannot be had.
std::tm localtimeof(std::time_t moment);

// How far local time is ahead of UTC at a moment, in seconds (negative
// west of Greenwich); 0 when it cannot be had.
int32_t utcoffsetof(std::time_t moment);

// A steady clock in milliseconds, safe in a signal handler.
int64_t steadyclockms();
