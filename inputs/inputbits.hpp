// The module's 16 inputs as the bus carries them: input N is bit N % 8 of
// byte N / 8. The one home of that fact.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "requests/module.hpp"

// The byte and the bit of an input.
constexpr int32_t inputbyte(int32_t input)
{
    return input / 8;
}

constexpr int32_t inputbitinbyte(int32_t input)
{
    return input % 8;
}

// A set of inputs: bit N is input N.
using InputMask = uint16_t;

constexpr InputMask inputbit(int32_t input)
{
    return static_cast<InputMask>(1U << static_cast<unsigned>(input));
}

// The inputs that are on in the two bytes read, byte 0 first.
InputMask inputmask(const uint8_t bytes[2]);

bool inputison(const uint8_t bytes[2], int32_t input);

int32_t countinputs(InputMask mask);

// The inputs of mask in rising order, joined by separator: "3+4".
std::string listinputs(InputMask mask, const char* separator);

// The inputs of a list as a mask.
InputMask maskofinputs(const std::vector<int8_t>& inputs);

// The inputs of mask in rising order as numbers and ranges: "0-3, 7, 9, 12-15".
// Three or more inputs in a row are a range; two are two numbers.
std::string inputranges(InputMask mask);

// The same with two inputs in a row a range too, "0, 2-3", where the inputs
// are counted beside it and a range reads at a glance.
std::string compactranges(InputMask mask);
