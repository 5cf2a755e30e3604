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
    millisecond = static_cast<int>(((sinceepoch % 1000) + 1000) % 1000);
    return std::chrono::system_clock::to_time_t(moment - milliseconds(millisecond));
}

// ISO 8601 with fraction (".118", or nothing) after the seconds.
std::string isotext(const std::tm& local, const char* fraction, int32_t utcoffset)
{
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
    return isotext(localtimeof(seconds), "", utcoffsetof(seconds));
}
