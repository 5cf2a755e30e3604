// The wiring check as a command: it connects the check's logic to the bus,
// the operator's keys on standard input and the report file.
#pragma once

#include "commandline/options.hpp"
#include "platform/wholefile.hpp"
#include "session/streams.hpp"

// Before the bus is opened: readies the report's file, when there is one.
// False, with a line on standard error, when it cannot be written there or
// names a file that is not to be replaced.
bool preparecheck(const CheckOptions& options, CommandStreams& streams, WholeFile& report);

// Runs the check on an open bus and closes it; returns the exit status.
int runcheck(const CheckOptions& options, CommandStreams& streams, WholeFile& report);
