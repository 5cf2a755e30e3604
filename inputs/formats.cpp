/*
 * Turns input bytes and bus statuses into the text that the commands print: binary digits, hex, a
 * byte line in signed decimal, and the inputs that changed between two reads. The change lists
 * work on the 16-bit mask from inputbits, where input N is bit N of byte 0 followed by byte 1.
 * inputchanges can also add each changed input's tag from an IoList.
 */
#include "inputs/formats.hpp"

#include <cstdio>

#include "inputs/inputbits.hpp"
#include "inputs/iolist.hpp"
#include "requests/requesttexts.hpp"

std::string bitsof(uint8_t byte)
{
    std::string bits;
    for (int bit = 7; bit >= 0; --bit) {
        // Walks from bit 7 down, so 0x5A gives 01011010.
        bits += ((byte >> static_cast<unsigned>(bit)) & 1U) != 0 ? '1' : '0';
    }
    return bits;
}

std::string inputdigits(const uint8_t bytes[2])
{
    return bitsof(bytes[0]) + " " + bitsof(bytes[1]);
}

std::string hexbyte(uint8_t byte)
{
    char text[8];
    (void)std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

std::string byteline(int32_t address, uint8_t byte)
{
    // The byte is read as signed, so 0xFF is shown as -1 beside 0xFF.
    const auto value = static_cast<int8_t>(byte);
    return "byte " + std::to_string(address) + " = " + std::to_string(value) + " " + hexbyte(byte) +
           " " + bitsof(byte);
}

namespace {

std::string changeswith(const uint8_t before[2], const uint8_t after[2], const IoList* list)
{
    std::string changes;
    for (int32_t input = 0; input < inputcount; ++input) {
        const bool is = inputison(after, input);
        if (inputison(before, input) != is) {
            changes += (is ? " +" : " -") + std::to_string(input);
            // With no list, or an empty tag, only the sign and the number are added.
            const std::string& tag = list != nullptr ? list->inputs[input].tag : std::string();
            changes += tag.empty() ? "" : " " + tag;
        }
    }
    return changes;
}

} // namespace

std::string inputchanges(const uint8_t before[2], const uint8_t after[2])
{
    return changeswith(before, after, nullptr);
}

std::string inputchanges(const uint8_t before[2], const uint8_t after[2], const IoList& list)
{
    return changeswith(before, after, &list);
}

std::string inputsthatwent(const uint8_t before[2], const uint8_t after[2], bool rising)
{
    // XOR keeps the inputs that changed. AND with after keeps those now on, and AND with before
    // keeps those now off. With before = inputs 0,1 and after = inputs 1,2, the changed inputs are
    // 0 and 2: rising gives "2" and falling gives "0".
    const InputMask went = static_cast<InputMask>((inputmask(before) ^ inputmask(after)) &
                                                  (rising ? inputmask(after) : inputmask(before)));
    return listinputs(went, " ");
}

std::string problemwithstatus(int16_t equipment, int16_t status)
{
    return problemtext(equipment) + " (status " + std::to_string(status) + ")";
}
