// How the commands show bytes and inputs: the one home of those formats.
#pragma once

#include <cstdint>
#include <string>

// Eight binary digits, bit 7 first.
std::string bitsof(uint8_t byte);

// The 16 inputs as digits, the one order of every row of them: byte 0 then
// byte 1, each from bit 7 down, as read shows a byte: "01011010 11000011".
std::string inputdigits(const uint8_t bytes[2]);

// "0x5A"
std::string hexbyte(uint8_t byte);

// "byte <address> = <signed decimal> 0x<hex> <bits>"
std::string byteline(int32_t address, uint8_t byte);

// " +N" for each input that went to 1 and " -N" for each that went to 0, in
// rising order of N.
std::string inputchanges(const uint8_t before[2], const uint8_t after[2]);

// The same with each input's tag from the I/O list after its number, when
// it has one: " +3 PS104 -6 FC107".
struct IoList;
std::string inputchanges(const uint8_t before[2], const uint8_t after[2], const IoList& list);

// The inputs that went to 1 (rising) or to 0, in rising order, separated by a space.
std::string inputsthatwent(const uint8_t before[2], const uint8_t after[2], bool rising);

// "problemi relativi all'equipment numero 20 (status S)"
std::string problemwithstatus(int16_t equipment, int16_t status);
