// How the commands show moments: times of day and ISO 8601 times.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

// The local time of day as HH:MM:SS.mmm.
std::string timeofday(std::chrono::system_clock::time_point moment);

// The local time in ISO 8601 with milliseconds and the offset from UTC:
// 2026-03-29T10:15:02.118+02:00.
std::string isotime(std::chrono::system_clock::time_point moment);

// The same from its parts: local calendar time, milliseconds, and seconds east of UTC.
std::string isotimeof(const std::tm& local, int millisecond, int32_t utcoffset);

// The local time in ISO 8601 to the second, for a moment known only so far
// (a file's last change): 2026-12-15T17:02:11+01:00.
std::string isosecondtime(std::time_t seconds);
