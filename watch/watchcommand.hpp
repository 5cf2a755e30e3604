// The watch command: reads both bytes on a steady schedule and reports
// each change on the lines or the panel, and in its log.
#pragma once

#include "inputs/iolist.hpp"
#include "session/streams.hpp"
#include "watch/eventlog.hpp"
#include "watch/watchoptions.hpp"

// What watch needs before the bus is opened: its I/O list and its log, when
// they are asked for. The exit status: success, or with the reason on
// standard error, a bad command line for an I/O list that cannot be read or
// is refused, an output failure for a log that cannot be opened.
int preparewatch(const WatchOptions& options, CommandStreams& streams, IoList& list, EventLog& log);

// Runs the watch on an open bus and closes it; returns the exit status.
int runwatch(const WatchOptions& options, CommandStreams& streams, const IoList& list,
             EventLog& log);
