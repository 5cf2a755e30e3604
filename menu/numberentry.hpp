// Number entry: one decimal number per entry, read the way the standard
// formatted-input conversions read it, but with a defined result for any
// number of digits.
#pragma once

#include <cstdint>
#include <istream>

enum class EntryKind { number, notanumber, endofinput };

struct Entry {
    EntryKind kind;
    // The number modulo 2^32, as a 32-bit conversion stores it; 0 unless kind is number.
    uint32_t value;
};

// Skips white space (line ends included), then takes an optional sign and
// decimal digits. The character that ends the number stays in the input. On
// notanumber the offending characters also stay in the input.
Entry readnumber(std::istream& in);

// Drops the rest of the current input line, its line end included.
void discardline(std::istream& in);

// The low 16 or 32 bits of an entry as a signed value of that width.
int16_t low16(uint32_t value);
int32_t low32(uint32_t value);
int8_t low8(uint32_t value);
