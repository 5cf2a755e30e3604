// The bus request block: every library call receives the addresses of these
// fields, which live for the whole run.
#pragma once

#include <cstdint>

namespace bus {

constexpr int16_t moduleequipment = 20;

extern int16_t channel;
extern int16_t equipment;
extern int16_t count;
extern int32_t address;
extern int8_t buffer[2];
extern int16_t status;

// Puts every field back to its start value, so that each run of the dialogue
// in one process begins like a fresh program.
void setstartvalues();

} // namespace bus
