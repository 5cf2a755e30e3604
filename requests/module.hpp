// The module that the requests reach, a SAIA RIO 16I DP: its inputs are the
// bits that a request may carry, and the menu's equipment is its address.
// The one home of both facts.
#pragma once

#include <cstdint>

#include "fieldbus/busblock.hpp"

using bus::moduleequipment;

// The equipment numbers a request may name: stations 0 to 125, and 126, where
// a new station answers before it is given its address.
constexpr int16_t lastequipment = 126;

constexpr int32_t inputcount = 16;
