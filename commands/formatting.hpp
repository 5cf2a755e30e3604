// How the commands show bytes, inputs and times: the one home of the bit
// and time formats.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

// Eight binary digits, bit 7 first.
std::string bitsof(uint8_t byte);

// "byte <address> = <signed decimal> 0x<hex> <bits>"
std::string byteline(int32_t address, int8_t value);

// " +N" for each input that went to 1 and " -N" for each that went to 0, in
// rising order of N = 8 * byte + bit.
std::string inputchanges(const uint8_t before[2], const uint8_t after[2]);

// The local time of day as HH:MM:SS.mmm.
std::string timeofday(std::chrono::system_clock::time_point moment);

// The local time in ISO 8601 with milliseconds and the offset from UTC:
// 2026-03-29T10:15:02.118+02:00.
std::string isotime(std::chrono::system_clock::time_point moment);

// The same from its parts: local calendar time, milliseconds, and seconds east of UTC.
std::string isotimeof(const std::tm& local, int millisecond, int32_t utcoffset);

// "problemi relativi all'equipment numero 20 (status S)"
std::string problemwithstatus(int16_t status);

// A read that watch reports: the bytes read, or the status of a failed read.
struct WatchEvent {
    int16_t status = 0;
    uint8_t bytes[2] = {0, 0};
    // The good read before this one, whose changes the event lists.
    bool haveprevious = false;
    uint8_t previous[2] = {0, 0};
};

// A line of watch after its time stamp: "01011010 11000011 +0 -6", or the
// problem line of a failed read.
std::string watchline(const WatchEvent& event);
