// How the commands show bytes, inputs and times: the one home of the bit
// and time formats.
#pragma once

#include <chrono>
#include <cstdint>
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
// 2026-12-16T08:15:02.431+01:00.
std::string isotimestamp(std::chrono::system_clock::time_point moment);

// "problemi relativi all'equipment numero 20 (status S)"
std::string problemwithstatus(int16_t status);
