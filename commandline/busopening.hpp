// How a command opens the bus, and what it says when the communication
// software is not there.
#pragma once

#include "fieldbus/applicom.hpp"
#include "session/streams.hpp"

// Writes the non-resident line on standard error; returns its status.
int answernotresident(CommandStreams& streams);

// For a command's run: opens the bus; false, with the reason written and
// the status to end with, when the communication software does not answer;
// false, with the interruption's status and nothing written, when the
// session was interrupted first.
bool openbusforcommand(const FieldbusLibrary& library, CommandStreams& streams, int& status);
