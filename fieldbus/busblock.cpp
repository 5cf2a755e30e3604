/*
 * Defines the request block's fields; setstartvalues writes back the very values they start with,
 * field for field.
 */
#include "fieldbus/busblock.hpp"

namespace bus {

int16_t channel = 0;
int16_t equipment = moduleequipment;
int16_t count = 0;
int32_t address = 0;
int8_t buffer[2] = {0, 0};
int16_t status = 0;

void setstartvalues()
{
    channel = 0;
    equipment = moduleequipment;
    count = 0;
    address = 0;
    buffer[0] = 0;
    buffer[1] = 0;
    status = 0;
}

} // namespace bus
