// What read and write take from the command line.
#pragma once

#include <cstdint>

// read: both bytes from byte 0, or one byte at address.
struct ReadOptions {
    bool onebyte = false;
    int32_t address = 0;
};

// write: bitcount bits from firstbit on, carried in the two bytes.
struct WriteOptions {
    int32_t bitcount = 0;
    int32_t firstbit = 0;
    int8_t bytes[2] = {0, 0};
};
