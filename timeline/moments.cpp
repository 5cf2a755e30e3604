/*
 * Converts between milliseconds since the epoch and local calendar times at a given UTC offset,
 * and parses and prints ISO 8601 text. The date arithmetic counts whole days from 1970-01-01 using
 * years that start in March. Parsing runs small take functions over a TimeScan cursor.
 * parseisotime and parsemoment fill a LocalMoment and hand it to momentof, and the printers go the
 * other way through localmomentat.
 */
#include "timeline/moments.hpp"

#include <cstdio>

namespace {

constexpr int64_t msperday = 86400000;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t daysfromcivil(int64_t year, int64_t month, int64_t day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day is the last day of its counted year.
    year -= month <= 2 ? 1 : 0;
    // Floor division into 400-year eras of 146097 days, so years before 0 fall into the era below
    // instead of rounding toward zero.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearofera = year - era * 400;
    const int64_t dayofyear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayofera = yearofera * 365 + yearofera / 4 - yearofera / 100 + dayofyear;
    // Trace 1970-01-01: year 1969, era 4, yearofera 369, dayofyear 306, dayofera 135080, and 4 ×
    // 146097 + 135080 − 719468 = 0.
    return era * 146097 + dayofera - 719468;
}

void civilfromdays(int64_t days, LocalMoment& local)
{
    // The inverse of daysfromcivil: the same shift and the same floor division into eras, then
    // back from March-based months.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayofera = days - era * 146097;
    const int64_t yearofera =
        (dayofera - dayofera / 1460 + dayofera / 36524 - dayofera / 146096) / 365;
    const int64_t dayofyear = dayofera - (365 * yearofera + yearofera / 4 - yearofera / 100);
    const int64_t monthfrommarch = (5 * dayofyear + 2) / 153;
    local.day = static_cast<int32_t>(dayofyear - (153 * monthfrommarch + 2) / 5 + 1);
    local.month =
        static_cast<int32_t>(monthfrommarch < 10 ? monthfrommarch + 3 : monthfrommarch - 9);
    local.year = static_cast<int32_t>(yearofera + era * 400 + (local.month <= 2 ? 1 : 0));
}

// Where a scan of a time's text has come to.
struct TimeScan {
    std::string_view text;
    size_t at = 0;
};

// Reads exactly count ASCII digits. On a short text or a non-digit it fails without moving
// scan.at, though value may already be partly set.
bool takedigits(TimeScan& scan, size_t count, int32_t& value)
{
    if (scan.text.size() - scan.at < count) {
        return false;
    }
    value = 0;
    for (size_t index = 0; index < count; ++index) {
        const char digit = scan.text[scan.at + index];
        if (digit < '0' || digit > '9') {
            return false;
        }
        value = value * 10 + (digit - '0');
    }
    scan.at += count;
    return true;
}

bool takechar(TimeScan& scan, char expected)
{
    if (scan.at < scan.text.size() && scan.text[scan.at] == expected) {
        ++scan.at;
        return true;
    }
    return false;
}

// HH:MM[:SS[.fraction]], the fraction cut to milliseconds.
bool takeclock(TimeScan& scan, LocalMoment& local)
{
    if (!takedigits(scan, 2, local.hour) || !takechar(scan, ':') ||
        !takedigits(scan, 2, local.minute)) {
        return false;
    }
    // Seconds and milliseconds fall back to 0 when absent, and parsemoment relies on this when it
    // overwrites only a moment's clock.
    local.second = 0;
    local.millisecond = 0;
    if (takechar(scan, ':')) {
        if (!takedigits(scan, 2, local.second)) {
            return false;
        }
        if (takechar(scan, '.') || takechar(scan, ',')) {
            int32_t digits = 0;
            int32_t digit = 0;
            // Any number of fraction digits is taken, but only the first three count, so .1184
            // gives 118 (cut, not rounded), and .5 is scaled below to 500.
            while (takedigits(scan, 1, digit)) {
                if (digits < 3) {
                    local.millisecond = local.millisecond * 10 + digit;
                }
                ++digits;
            }
            if (digits == 0) {
                return false;
            }
            for (; digits < 3; ++digits) {
                local.millisecond *= 10;
            }
        }
    }
    // The ranges are checked only after all fields are read, so 24:00 and a seconds value of 60
    // are refused.
    return local.hour <= 23 && local.minute <= 59 && local.second <= 59;
}

// Z, or +HH:MM, -HH:MM, +HHMM, +HH.
bool takeoffset(TimeScan& scan, int32_t& offset)
{
    if (takechar(scan, 'Z')) {
        offset = 0;
        return true;
    }
    const bool negative = scan.at < scan.text.size() && scan.text[scan.at] == '-';
    if (!takechar(scan, '+') && !takechar(scan, '-')) {
        return false;
    }
    int32_t hours = 0;
    int32_t minutes = 0;
    if (!takedigits(scan, 2, hours)) {
        return false;
    }
    // Hours alone are accepted only at the very end of the text. Anything after them must be an
    // optional colon and two minute digits.
    if (scan.at < scan.text.size()) {
        (void)takechar(scan, ':');
        if (!takedigits(scan, 2, minutes)) {
            return false;
        }
    }
    if (hours > 23 || minutes > 59) {
        return false;
    }
    offset = (negative ? -1 : 1) * (hours * 3600 + minutes * 60);
    return true;
}

bool takedate(TimeScan& scan, LocalMoment& local)
{
    // Exactly four year digits, and daysinmonth bounds the day, so an impossible day of the month
    // is refused.
    return takedigits(scan, 4, local.year) && takechar(scan, '-') &&
           takedigits(scan, 2, local.month) && takechar(scan, '-') &&
           takedigits(scan, 2, local.day) && local.month >= 1 && local.month <= 12 &&
           local.day >= 1 && local.day <= daysinmonth(local.year, local.month);
}

} // namespace

bool parseisotime(std::string_view text, bool offsetneeded, int64_t& ms, int32_t& offset)
{
    TimeScan scan{text};
    LocalMoment local;
    if (!takedate(scan, local) || !(takechar(scan, 'T') || takechar(scan, ' ')) ||
        !takeclock(scan, local)) {
        return false;
    }
    // offset is both input and output. It stays the default when the text has no offset, and is
    // replaced only when the whole parse succeeds.
    int32_t given = offset;
    // Whatever follows the clock must be one complete offset that ends the text. With
    // offsetneeded, an offset is required even when nothing follows.
    if (scan.at < text.size() || offsetneeded) {
        if (!takeoffset(scan, given) || scan.at != text.size()) {
            return false;
        }
    }
    offset = given;
    local.utcoffset = offset;
    ms = momentof(local);
    return true;
}

LocalMoment localmomentat(int64_t ms, int32_t offset)
{
    // Shifts to local wall time first, then splits with floor division: local −1 gives day −1 and
    // inday 86399999, that is 23:59:59.999.
    const int64_t local = ms + static_cast<int64_t>(offset) * 1000;
    const int64_t days = (local >= 0 ? local : local - (msperday - 1)) / msperday;
    const int64_t inday = local - days * msperday;
    LocalMoment time;
    civilfromdays(days, time);
    time.hour = static_cast<int32_t>(inday / 3600000);
    time.minute = static_cast<int32_t>(inday / 60000 % 60);
    time.second = static_cast<int32_t>(inday / 1000 % 60);
    time.millisecond = static_cast<int32_t>(inday % 1000);
    time.utcoffset = offset;
    return time;
}

int64_t momentof(const LocalMoment& local)
{
    const int64_t days = daysfromcivil(local.year, local.month, local.day);
    // Subtracting the offset turns wall time into UTC: 10:00 at +01:00 (3600 seconds) becomes
    // 09:00 UTC.
    return days * msperday + static_cast<int64_t>(local.hour) * 3600000 +
           static_cast<int64_t>(local.minute) * 60000 + static_cast<int64_t>(local.second) * 1000 +
           local.millisecond - static_cast<int64_t>(local.utcoffset) * 1000;
}

bool parsemoment(std::string_view text, int64_t day, int32_t offset, int64_t& ms)
{
    int32_t given = offset;
    if (parseisotime(text, false, ms, given)) {
        return true;
    }
    TimeScan scan{text};
    // Keeps the calendar date of day at offset and replaces only the clock fields. utcoffset is
    // already offset here.
    LocalMoment local = localmomentat(day, offset);
    if (!takeclock(scan, local) || scan.at != text.size()) {
        return false;
    }
    ms = momentof(local);
    return true;
}

std::string isotextat(int64_t ms, int32_t offset)
{
    return isotextof(localmomentat(ms, offset), true);
}

std::string clocktextat(int64_t ms, int32_t offset, bool withms)
{
    const LocalMoment local = localmomentat(ms, offset);
    if (withms) {
        return timeofdayof(local);
    }
    char text[32];
    (void)std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.hour, local.minute,
                        local.second);
    return text;
}
