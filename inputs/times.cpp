/*
 * Formats and parses moments in local time. secondsof splits a system_clock moment into whole
 * seconds and milliseconds; localtimeof and utcoffsetof give the calendar and the offset; isotext
 * or fixed snprintf patterns write them. LocalMoment holds those parts so that a moment can be
 * written again later. readisotime reads just the two shapes that isotextof writes and checks that
 * the calendar time exists.
 */
#include "inputs/times.hpp"

#include <cstdio>

#include "platform/clock.hpp"

namespace {

// A moment as whole seconds and the milliseconds past them.
std::time_t secondsof(std::chrono::system_clock::time_point moment, int& millisecond)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto sinceepoch = duration_cast<milliseconds>(moment.time_since_epoch()).count();
    // Keeps the milliseconds in 0-999 before the epoch too: at -1500 ms, % 1000 gives -500, adding
    // 1000 gives 500, and the seconds become -2.
    millisecond = static_cast<int>(((sinceepoch % 1000) + 1000) % 1000);
    // Removing the milliseconds first hands to_time_t a whole second, so how it rounds does not
    // matter.
    return std::chrono::system_clock::to_time_t(moment - milliseconds(millisecond));
}

// ISO 8601 with fraction (".118", or nothing) after the seconds.
std::string isotext(const std::tm& local, const char* fraction, int32_t utcoffset)
{
    // The offset is written as hours and minutes of its absolute value, with the sign apart, and
    // any leftover seconds are dropped: -16200 gives 270 minutes, "-04:30".
    const int32_t minutes = (utcoffset < 0 ? -utcoffset : utcoffset) / 60;
    // Room for any int in each field.
    char text[112];
    (void)std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%s%c%02d:%02d",
                        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, fraction, utcoffset < 0 ? '-' : '+',
                        static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return text;
}

} // namespace

std::string timeofday(std::chrono::system_clock::time_point moment)
{
    int millisecond = 0;
    // The fraction is written as exactly three digits, so 5 ms shows as ".005".
    const std::tm local = localtimeof(secondsof(moment, millisecond));
    char text[16];
    (void)std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                        local.tm_sec, millisecond);
    return text;
}

std::string isotime(std::chrono::system_clock::time_point moment)
{
    int millisecond = 0;
    const std::time_t seconds = secondsof(moment, millisecond);
    return isotimeof(localtimeof(seconds), millisecond, utcoffsetof(seconds));
}

std::string isotimeof(const std::tm& local, int millisecond, int32_t utcoffset)
{
    char fraction[16];
    (void)std::snprintf(fraction, sizeof fraction, ".%03d", millisecond);
    return isotext(local, fraction, utcoffset);
}

std::string isosecondtime(std::time_t seconds)
{
    // An empty fraction leaves the seconds as the last field before the offset.
    return isotext(localtimeof(seconds), "", utcoffsetof(seconds));
}

namespace {

LocalMoment momentofparts(const std::tm& local, int32_t millisecond, int32_t utcoffset)
{
    LocalMoment moment;
    // std::tm counts years from 1900 and months from 0; LocalMoment keeps them as written.
    moment.year = local.tm_year + 1900;
    moment.month = local.tm_mon + 1;
    moment.day = local.tm_mday;
    moment.hour = local.tm_hour;
    moment.minute = local.tm_min;
    moment.second = local.tm_sec;
    moment.millisecond = millisecond;
    moment.utcoffset = utcoffset;
    return moment;
}

// The digits of text from position on, exactly count of them.
bool readdigits(const std::string& text, size_t& position, size_t count, int32_t& value)
{
    // A text too short fails before anything is read; a non-digit fails later, with value partly
    // built and position not moved.
    if (position + count > text.size()) {
        return false;
    }
    value = 0;
    for (size_t index = 0; index < count; ++index) {
        const char digit = text[position + index];
        if (digit < '0' || digit > '9') {
            return false;
        }
        value = value * 10 + (digit - '0');
    }
    position += count;
    return true;
}

bool readbyte(const std::string& text, size_t& position, char expected)
{
    if (position >= text.size() || text[position] != expected) {
        return false;
    }
    ++position;
    return true;
}

} // namespace

int32_t daysinmonth(int32_t year, int32_t month)
{
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // For example 1900 is not a leap year, while 2000 and 2024 are.
    const bool leapyear = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1-12; readisotime checks this before it calls here.
    return month == 2 && leapyear ? 29 : days[month - 1];
}

LocalMoment localmoment(std::chrono::system_clock::time_point moment)
{
    int millisecond = 0;
    const std::time_t seconds = secondsof(moment, millisecond);
    return momentofparts(localtimeof(seconds), millisecond, utcoffsetof(seconds));
}

LocalMoment localmomentofseconds(std::time_t seconds)
{
    return momentofparts(localtimeof(seconds), 0, utcoffsetof(seconds));
}

std::string isotextof(const LocalMoment& moment, bool milliseconds)
{
    // The other std::tm fields stay zero, since isotext reads only the six set here.
    std::tm local = {};
    local.tm_year = moment.year - 1900;
    local.tm_mon = moment.month - 1;
    local.tm_mday = moment.day;
    local.tm_hour = moment.hour;
    local.tm_min = moment.minute;
    local.tm_sec = moment.second;
    return milliseconds ? isotimeof(local, moment.millisecond, moment.utcoffset)
                        : isotext(local, "", moment.utcoffset);
}

bool readisotime(const std::string& text, LocalMoment& moment)
{
    LocalMoment read;
    size_t at = 0;
    int32_t offsethours = 0;
    int32_t offsetminutes = 0;
    if (!readdigits(text, at, 4, read.year) || !readbyte(text, at, '-') ||
        !readdigits(text, at, 2, read.month) || !readbyte(text, at, '-') ||
        !readdigits(text, at, 2, read.day) || !readbyte(text, at, 'T') ||
        !readdigits(text, at, 2, read.hour) || !readbyte(text, at, ':') ||
        !readdigits(text, at, 2, read.minute) || !readbyte(text, at, ':') ||
        !readdigits(text, at, 2, read.second)) {
        return false;
    }
    // The fraction is optional, but a dot must be followed by exactly three digits: ":02.1+01:00"
    // is refused.
    if (at < text.size() && text[at] == '.' &&
        !(readbyte(text, at, '.') && readdigits(text, at, 3, read.millisecond))) {
        return false;
    }
    // An offset is required, so a trailing "Z" or no offset at all is refused.
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) {
        return false;
    }
    const bool west = text[at++] == '-';
    if (!readdigits(text, at, 2, offsethours) || !readbyte(text, at, ':') ||
        !readdigits(text, at, 2, offsetminutes) || at != text.size()) {
        return false;
    }
    // month is tested before daysinmonth is called, and || stops at the first failing test, so
    // daysinmonth never sees a month outside 1-12. A second of 60 is refused.
    if (read.month < 1 || read.month > 12 || read.day < 1 ||
        read.day > daysinmonth(read.year, read.month) || read.hour > 23 || read.minute > 59 ||
        read.second > 59 || offsethours > 23 || offsetminutes > 59) {
        return false;
    }
    // For example "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    read.utcoffset = (west ? -1 : 1) * (offsethours * 3600 + offsetminutes * 60);
    moment = read;
    return true;
}

std::string readabletime(const LocalMoment& moment)
{
    char text[96];
    (void)std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d",
                        static_cast<int>(moment.day), static_cast<int>(moment.month),
                        static_cast<int>(moment.year), static_cast<int>(moment.hour),
                        static_cast<int>(moment.minute), static_cast<int>(moment.second));
    return text;
}

std::string timeofdayof(const LocalMoment& moment)
{
    char text[64];
    (void)std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(moment.hour),
                        static_cast<int>(moment.minute), static_cast<int>(moment.second),
                        static_cast<int>(moment.millisecond));
    return text;
}

std::string utcoffsettext(int32_t utcoffset)
{
    // Same rule as isotext: 3600 gives "UTC+01:00" and -1800 gives "UTC-00:30".
    const int32_t minutes = (utcoffset < 0 ? -utcoffset : utcoffset) / 60;
    char text[48];
    (void)std::snprintf(text, sizeof text, "UTC%c%02d:%02d", utcoffset < 0 ? '-' : '+',
                        static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return text;
}
