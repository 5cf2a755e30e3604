// The wiring check as a command: it connects the check's logic to the bus,
// the operator's keys on standard input and the report file.
#pragma once

#include "commandline/options.hpp"
#include "session/streams.hpp"

// Runs the check on an open bus and closes it; returns the exit status.
int runcheck(const CheckOptions& options, CommandStreams& streams);
