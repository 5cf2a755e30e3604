// Runs a command line: the answers that need no bus, and the commands of
// the table, each by its row.
#pragma once

#include "commandline/options.hpp"
#include "fieldbus/applicom.hpp"
#include "fieldbus/bindreport.hpp"
#include "session/streams.hpp"

// True for the command lines that are answered without the bus.
bool needsnobus(const Command& command);

// Writes the answer of a bad command line, a help or the version, or runs a
// command whose options need no bus (a refused write); returns the exit status.
int answerwithoutbus(const Command& command, CommandStreams& streams);

// Runs a command that needs the bus; returns the exit status.
int runcommand(const Command& command, CommandStreams& streams, const FieldbusLibrary& library,
               const BindReport& report);
