/*
 * Serves a simulated module's two input bytes to reads, sets bits of its sixteen-bit output image
 * on writes, and finds a module's index among the bus's equipment numbers. A request outside the
 * module's bytes or bits returns statusoutside before anything is copied or changed.
 */
#include "simmodule/module.hpp"

#include <cstddef>

namespace sim {

int16_t readinputs(const Module& module, int16_t count, int32_t address, int8_t* buffer)
{
    // No sum with address, which may be any 32-bit value.
    if (count < 1 || count > 2 || address < 0 || address > 2 - count) {
        return statusoutside;
    }
    for (int16_t index = 0; index < count; ++index) {
        buffer[index] = static_cast<int8_t>(module.inputs[address + index]);
    }
    return statusok;
}

int16_t writeoutputs(Module& module, int16_t count, int32_t address, const int8_t* buffer)
{
    // Each bound is checked on its own before address + count is summed, so the sum stays small.
    // For example, address 14 and count 3 fail because 17 > 16, while count 0 passes and changes
    // no bit.
    if (count < 0 || count > 16 || address < 0 || address > 15 || address + count > 16) {
        return statusoutside;
    }
    // The bytes are widened as unsigned so that a negative int8_t adds no sign bits. Byte 0 is the
    // low half and byte 1 the high half, so 0x05,0x01 gives request 0x0105.
    const uint32_t request = static_cast<uint8_t>(buffer[0]) |
                             (static_cast<uint32_t>(static_cast<uint8_t>(buffer[1])) << 8U);
    uint32_t image = module.outputs;
    // Only bits address to address + count - 1 change. For example, address 4, count 2 and request
    // 0b01 set output 4 and clear output 5.
    for (int32_t bit = 0; bit < count; ++bit) {
        const uint32_t target = 1U << static_cast<uint32_t>(address + bit);
        if ((request >> static_cast<uint32_t>(bit) & 1U) != 0) {
            image |= target;
        } else {
            image &= ~target;
        }
    }
    module.outputs = static_cast<uint16_t>(image);
    return statusok;
}

// A linear scan that returns the first match; equipmentsfrom removes duplicates, so that match is
// the only one.
int32_t stationat(const std::vector<int16_t>& equipments, int16_t equipment)
{
    for (std::size_t index = 0; index < equipments.size(); ++index) {
        if (equipments[index] == equipment) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

} // namespace sim
