#include "formatting.hpp"

#include <cstdio>

#include "requests/requesttexts.hpp"
#include "session/clock.hpp"

std::string bitsof(uint8_t byte)
{
    std::string bits;
    for (int bit = 7; bit >= 0; --bit) {
        bits += ((byte >> static_cast<unsigned>(bit)) & 1U) != 0 ? '1' : '0';
    }
    return bits;
}

std::string byteline(int32_t address, int8_t value)
{
    const auto byte = static_cast<uint8_t>(value);
    char hex[8];
    (void)std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
    return "byte " + std::to_string(address) + " = " + std::to_string(value) + " " + hex + " " +
           bitsof(byte);
}

std::string inputchanges(const uint8_t before[2], const uint8_t after[2])
{
    std::string changes;
    for (int input = 0; input < 16; ++input) {
        const auto byte = static_cast<unsigned>(input / 8);
        const auto bit = static_cast<unsigned>(input % 8);
        const bool was = ((before[byte] >> bit) & 1U) != 0;
        const bool is = ((after[byte] >> bit) & 1U) != 0;
        if (was != is) {
            changes += (is ? " +" : " -") + std::to_string(input);
        }
    }
    return changes;
}

namespace {

struct LocalMoment {
    std::tm local;
    int millisecond;
    // The whole seconds since the epoch, in UTC.
    int64_t seconds;
};

LocalMoment localmoment(std::chrono::system_clock::time_point moment)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto sinceepoch =
        static_cast<int64_t>(duration_cast<milliseconds>(moment.time_since_epoch()).count());
    const auto millisecond = static_cast<int>(((sinceepoch % 1000) + 1000) % 1000);
    const std::time_t whole =
        std::chrono::system_clock::to_time_t(moment - milliseconds(millisecond));
    return {localtimeof(whole), millisecond, (sinceepoch - millisecond) / 1000};
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysfromepoch(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearofera = year - era * 400;
    const int64_t dayofyear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayofera = yearofera * 365 + yearofera / 4 - yearofera / 100 + dayofyear;
    return era * 146097 + dayofera - 719468;
}

} // namespace

std::string timeofday(std::chrono::system_clock::time_point moment)
{
    const LocalMoment at = localmoment(moment);
    char text[16];
    (void)std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", at.local.tm_hour, at.local.tm_min,
                        at.local.tm_sec, at.millisecond);
    return text;
}

std::string isotimestamp(std::chrono::system_clock::time_point moment)
{
    const LocalMoment at = localmoment(moment);
    const std::tm& local = at.local;
    // The local time read as if it were UTC, less the moment itself.
    const int64_t localseconds =
        daysfromepoch(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
        int64_t{local.tm_hour} * 3600 + int64_t{local.tm_min} * 60 + local.tm_sec;
    const int64_t offsetminutes = (localseconds - at.seconds) / 60;
    const int64_t offset = offsetminutes < 0 ? -offsetminutes : offsetminutes;
    char text[64];
    (void)std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, at.millisecond, offsetminutes < 0 ? '-' : '+',
                        static_cast<int>(offset / 60), static_cast<int>(offset % 60));
    return text;
}

std::string problemwithstatus(int16_t status)
{
    return std::string(problemtext) + " (status " + std::to_string(status) + ")";
}
