// The module that the requests reach, a SAIA RIO 16I DP: its inputs are the
// bits that a request may carry, and the menu's equipment is its address.
// The one home of both facts.
#pragma once

#include <cstdint>

#include "fieldbus/busblock.hpp"

using bus::moduleequipment;

constexpr int32_t inputcount = 16;
