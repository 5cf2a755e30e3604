// What read and write take from the command line.
#pragma once

#include <cstdint>

#include "requests/module.hpp"

// read: both bytes from byte 0, or one byte at address, of equipment.
struct ReadOptions {
    int16_t equipment = moduleequipment;
    bool onebyte = false;
    int32_t address = 0;
    // JSON Lines in place of the lines.
    bool json = false;
};

// write: bitcount bits from firstbit on, carried in the two bytes, to equipment.
struct WriteOptions {
    int16_t equipment = moduleequipment;
    int32_t bitcount = 0;
    int32_t firstbit = 0;
    int8_t bytes[2] = {0, 0};
};
