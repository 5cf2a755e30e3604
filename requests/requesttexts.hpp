// The texts of a request that failed or was refused, which the menu dialogue
// and the commands frame each in their own way.
#pragma once

#include <cstdint>
#include <string>

// A read or a write that the library answered with a status other than 0:
// "problemi relativi all'equipment numero 20".
std::string problemtext(int16_t equipment);

// A write that does not fit the module's 16 bits, and is not sent.
std::string refusaltext(int16_t equipment);
