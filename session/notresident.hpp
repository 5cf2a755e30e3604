// Why the communication software is not resident: one line on standard
// error for each case, beside the non-resident message.
#pragma once

#include <cstdint>
#include <ostream>

#include "fieldbus/binding.hpp"

// Writes the reason line for a library that could not be bound.
void writebindreason(std::ostream& err, const BindReport& report);
// Writes the reason line for an initbus that answered status.
void writeinitbusreason(std::ostream& err, int16_t status);
