// The watch command: reads both bytes on a steady schedule and reports
// each change on the lines or the panel, and in its log.
#pragma once

#include "commandline/options.hpp"
#include "session/streams.hpp"
#include "watch/eventlog.hpp"

// What watch needs before the bus is opened: its log, when one is asked
// for. False, with the reason on standard error, when it cannot be opened.
bool preparewatch(const WatchOptions& options, CommandStreams& streams, EventLog& log);

// Runs the watch on an open bus and closes it; returns the exit status.
int runwatch(const WatchOptions& options, CommandStreams& streams, EventLog& log);
