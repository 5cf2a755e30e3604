// Why the communication software is not resident: one line on standard
// error for each case, beside the non-resident message. The one home of the
// reasons' words.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "fieldbus/bindreport.hpp"
#include "platform/textoutput.hpp"

// Writes " non-resident applicom® communication software " on out, which is
// the given standard stream: the sign as the platform writes it
// (writewithregisteredsign).
void writenonresident(std::ostream& out, StandardStream stream, bool outisconsole);

// The reason for a library that could not be bound, without the program's
// name; empty when there is no problem.
std::string bindreason(const BindReport& report);

// Writes the reason line for a library that could not be bound on err, which
// is standard error; errisconsole says whether it is a console. newlinefirst:
// the line follows a text without a line end on the same screen (the menu's
// non-resident message on a terminal), so it begins with one.
void writebindreason(std::ostream& err, bool errisconsole, const BindReport& report,
                     bool newlinefirst);
// Writes the reason line for an initbus that answered status.
void writeinitbusreason(std::ostream& err, int16_t status, bool newlinefirst);
