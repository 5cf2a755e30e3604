/*
 * Formats bytes, input changes and times as text for the commands. bitsof is the shared bit form
 * behind byteline and watchline. The time functions use secondsof to split a moment into whole
 * seconds and milliseconds, then use localtimeof to turn the seconds into local calendar time.
 * isotime also adds the UTC offset and passes everything to isotimeof.
 */
#include "formatting.hpp"

#include <cstdio>

#include "requests/requesttexts.hpp"
#include "session/clock.hpp"

std::string bitsof(uint8_t byte)
{
    std::string bits;
    for (int bit = 7; bit >= 0; --bit) {
        // Byte 0x5A gives "01011010".
        bits += ((byte >> static_cast<unsigned>(bit)) & 1U) != 0 ? '1' : '0';
    }
    return bits;
}

std::string byteline(int32_t address, int8_t value)
{
    // The value is reinterpreted as unsigned for the hex and bits, while the decimal stays signed:
    // -1 gives "byte 0 = -1 0xFF 11111111".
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
        // Before {0x01,0x00}, after {0x00,0x40}: input 0 fell and input 14 rose, giving " -0 +14".
        if (was != is) {
            changes += (is ? " +" : " -") + std::to_string(input);
        }
    }
    return changes;
}

namespace {

// A moment as whole seconds and the milliseconds past them.
std::time_t secondsof(std::chrono::system_clock::time_point moment, int& millisecond)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto sinceepoch = duration_cast<milliseconds>(moment.time_since_epoch()).count();
    // Adding 1000 before the second modulo keeps the result in 0..999 for moments before the
    // epoch: -1500 ms gives -500, then 500.
    millisecond = static_cast<int>(((sinceepoch % 1000) + 1000) % 1000);
    // Subtracting the milliseconds leaves a whole second for to_time_t: -1500 ms becomes -2000 ms,
    // which is -2 s, with 500 ms.
    return std::chrono::system_clock::to_time_t(moment - milliseconds(millisecond));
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
    // The sign is printed on its own and the magnitude split into hours and minutes: -19800
    // seconds is 330 minutes, giving "-05:30".
    const int32_t minutes = (utcoffset < 0 ? -utcoffset : utcoffset) / 60;
    // Room for any int in each field.
    char text[96];
    (void)std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, millisecond, utcoffset < 0 ? '-' : '+',
                        static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return text;
}

std::string problemwithstatus(int16_t status)
{
    return std::string(problemtext) + " (status " + std::to_string(status) + ")";
}

std::string watchline(const WatchEvent& event)
{
    if (event.status != 0) {
        return problemwithstatus(event.status);
    }
    // The changes are appended only when a good read came before this one.
    return bitsof(event.bytes[0]) + " " + bitsof(event.bytes[1]) +
           (event.haveprevious ? inputchanges(event.previous, event.bytes) : "");
}
