#include "inputs/inputbits.hpp"

InputMask inputmask(const uint8_t bytes[2])
{
    return static_cast<InputMask>(bytes[0] | static_cast<unsigned>(bytes[1]) << 8U);
}

bool inputison(const uint8_t bytes[2], int32_t input)
{
    return (inputmask(bytes) & inputbit(input)) != 0;
}

int32_t countinputs(InputMask mask)
{
    int32_t count = 0;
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
