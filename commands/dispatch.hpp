// Runs a command line: the answers that need no bus, and the commands that
// open the bus, run and close it.
#pragma once

#include "commandline/options.hpp"
#include "fieldbus/applicom.hpp"
#include "fieldbus/bindreport.hpp"
#include "session/streams.hpp"

// True for the commands that answer without the bus.
bool needsnobus(const Command& command);

// Writes the answer of a bad command line, a help, the version or a refused
// write; returns the exit status.
int answerwithoutbus(const Command& command, CommandStreams& streams);

// Runs a command that needs the bus; returns the exit status.
int runcommand(const Command& command, CommandStreams& streams, const FieldbusLibrary& library,
               const BindReport& report);
