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

// A moment as local time says it: the calendar, the milliseconds, and how
// far local time was ahead of UTC, in seconds.
struct LocalMoment {
    int32_t year = 1970;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    int32_t utcoffset = 0;
};

// The days of a month (1-12) of the Gregorian calendar.
int32_t daysinmonth(int32_t year, int32_t month);

LocalMoment localmoment(std::chrono::system_clock::time_point moment);
LocalMoment localmomentofseconds(std::time_t seconds);

// 2026-12-16T08:14:40.431+01:00, or without the milliseconds.
std::string isotextof(const LocalMoment& moment, bool milliseconds);

// Reads what isotextof writes, either way; false for anything else or a
// calendar time that does not exist.
bool readisotime(const std::string& text, LocalMoment& moment);

// As people read it: "16/12/2026 08:14:40".
std::string readabletime(const LocalMoment& moment);

// "08:15:02.431"
std::string timeofdayof(const LocalMoment& moment);

// "UTC+01:00"
std::string utcoffsettext(int32_t utcoffset);
