// The simulated bus: SAIA RIO 16I DP modules, each with sixteen inputs, read
// as two bytes, and a sixteen-bit output image that packed writes change.
#pragma once

#include <cstdint>
#include <vector>

#include "fieldbus/busblock.hpp"

namespace sim {

// The one module of a bus that no setting names.
using bus::moduleequipment;

// Statuses that the simulated library returns of its own accord.
constexpr int16_t statusok = 0;
constexpr int16_t statusnotopen = 1;     // called before initbus or after exitbus
constexpr int16_t statusnoequipment = 2; // no module at that equipment number
constexpr int16_t statusoutside = 3;     // request outside the module's bytes or bits
constexpr int16_t statusinputsfile = 4;  // the inputs file cannot be read or parsed

struct Module {
    uint8_t inputs[2];
    // Bit n is output n.
    uint16_t outputs;
};

// Copies count input bytes from byte address on into buffer. The buffer is
// left alone on failure.
int16_t readinputs(const Module& module, int16_t count, int32_t address, int8_t* buffer);

// Sets count output bits from bit address on: bit k of the request is bit k
// of buffer, byte 0 first.
int16_t writeoutputs(Module& module, int16_t count, int32_t address, const int8_t* buffer);

// The index of the module at equipment among the bus's equipment numbers,
// or -1 when there is none there.
int32_t stationat(const std::vector<int16_t>& equipments, int16_t equipment);

} // namespace sim
