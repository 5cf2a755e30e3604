/*
 * Parses signed decimal numbers directly from an istream's buffer and narrows the 32-bit result to
 * signed 8, 16 or 32 bits. readnumber skips white space, leaves the character after the number
 * unread, and sets eofbit only when nothing but white space remained. Callers use discardline
 * after notanumber to get past the rejected text. The low functions reinterpret the low bits as
 * two's complement through arithmetic on values kept within the target's range.
 */
#include "menu/numberentry.hpp"

namespace {

using traits = std::istream::traits_type;

bool iswhite(traits::int_type character)
{
    // '\t', '\n', '\v', '\f' and '\r' are one run of codes.
    return character == ' ' || (character >= '\t' && character <= '\r');
}

bool isdecimaldigit(traits::int_type character)
{
    return character >= '0' && character <= '9';
}

} // namespace

Entry readnumber(std::istream& in)
{
    // sgetc and snextc read the stream's buffer in place: a virtual call
    // only when the buffer is used up.
    std::streambuf* source = in.rdbuf();
    // sgetc looks at a character without taking it; snextc takes it and looks at the next.
    traits::int_type next = source->sgetc();
    while (iswhite(next)) {
        next = source->snextc();
    }
    if (traits::eq_int_type(next, traits::eof())) {
        in.setstate(std::ios::eofbit);
        return {EntryKind::endofinput, 0};
    }

    bool negative = false;
    if (next == '+' || next == '-') {
        negative = next == '-';
        // A sign is taken before the digit test, so in "-x" the '-' is consumed and 'x' remains.
        next = source->snextc();
    }
    if (!isdecimaldigit(next)) {
        return {EntryKind::notanumber, 0};
    }

    uint32_t value = 0;
    while (isdecimaldigit(next)) {
        // Unsigned arithmetic wraps: the digits are taken modulo 2^32.
        value = value * 10U + static_cast<uint32_t>(next - '0');
        next = source->snextc();
    }
    // Negation is done in unsigned arithmetic: "-5" gives 0xFFFFFFFB, which low32 turns back into
    // -5.
    return {EntryKind::number, negative ? 0U - value : value};
}

void discardline(std::istream& in)
{
    std::streambuf* source = in.rdbuf();
    for (traits::int_type next = source->sbumpc(); !traits::eq_int_type(next, traits::eof());
         next = source->sbumpc()) {
        // Without a line end, reading stops at end of input.
        if (next == '\n') {
            return;
        }
    }
}

int8_t low8(uint32_t value)
{
    const uint32_t bits = value & 0xFFU;
    // 0x1FF keeps 0xFF, which becomes 255 - 256 = -1.
    return static_cast<int8_t>(bits < 0x80U ? static_cast<int32_t>(bits)
                                            : static_cast<int32_t>(bits) - 0x100);
}

int16_t low16(uint32_t value)
{
    const uint32_t bits = value & 0xFFFFU;
    return static_cast<int16_t>(bits < 0x8000U ? static_cast<int32_t>(bits)
                                               : static_cast<int32_t>(bits) - 0x10000);
}

int32_t low32(uint32_t value)
{
    if (value < 0x80000000U) {
        return static_cast<int32_t>(value);
    }
    // ~value is below 0x80000000, so its negation fits: 0xFFFFFFFB gives ~value 4, then -4 - 1 =
    // -5.
    return -static_cast<int32_t>(~value) - 1;
}
