/*
 * Turns the two input bytes into a 16-bit mask, and a mask into counts and text. inputmask puts
 * byte 0 in bits 0-7 and byte 1 in bits 8-15. listinputs and ranges walk inputs from 0 up to
 * inputcount, and ranges writes a run of set bits as a range only when the run reaches a minimum
 * length.
 */
#include "inputs/inputbits.hpp"

#include <numeric>

InputMask inputmask(const uint8_t bytes[2])
{
    // Bytes {0x01, 0x80} give 0x8001, which is inputs 0 and 15.
    return static_cast<InputMask>(bytes[0] | static_cast<unsigned>(bytes[1]) << 8U);
}

bool inputison(const uint8_t bytes[2], int32_t input)
{
    return (inputmask(bytes) & inputbit(input)) != 0;
}

int32_t countinputs(InputMask mask)
{
    int32_t count = 0;
    // mask & (mask - 1) clears the lowest set bit, so the loop runs once for each input that is
    // on.
    for (; mask != 0; mask = static_cast<InputMask>(mask & (mask - 1U))) {
        ++count;
    }
    return count;
}

std::string listinputs(InputMask mask, const char* separator)
{
    std::string list;
    for (int32_t input = 0; input < inputcount; ++input) {
        if ((mask & inputbit(input)) != 0) {
            list += (list.empty() ? "" : separator) + std::to_string(input);
        }
    }
    return list;
}

namespace {

// Numbers and ranges, a range from shortest inputs in a row on.
std::string ranges(InputMask mask, int32_t shortest)
{
    std::string text;
    for (int32_t input = 0; input < inputcount;) {
        if ((mask & inputbit(input)) == 0) {
            ++input;
            continue;
        }
        int32_t last = input;
        while (last + 1 < inputcount && (mask & inputbit(last + 1)) != 0) {
            ++last;
        }
        // A run that is too short gives only its first input here. The rest are written one by one
        // in the next passes, because input moves to last + 1. Mask 0b1011 with shortest 3 gives
        // "0, 1, 3"; with shortest 2 it gives "0-1, 3".
        if (last - input + 1 < shortest) {
            last = input;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(input) +
                (last > input ? "-" + std::to_string(last) : "");
        input = last + 1;
    }
    return text;
}

} // namespace

std::string inputranges(InputMask mask)
{
    return ranges(mask, 3);
}

std::string compactranges(InputMask mask)
{
    return ranges(mask, 2);
}

InputMask maskofinputs(const std::vector<int8_t>& inputs)
{
    return std::accumulate(inputs.begin(), inputs.end(), InputMask{0},
                           [](InputMask mask, int8_t input) {
                               return static_cast<InputMask>(mask | inputbit(input));
                           });
}
