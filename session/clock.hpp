// The local time of day, for time-stamped output.
#pragma once

#include <ctime>

// The local calendar time of a moment; all zero when it cannot be had.
std::tm localtimeof(std::time_t moment);
