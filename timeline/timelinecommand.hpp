// timeline: a log of watch drawn as the 16 inputs over time, into a value
// change dump and a page to print. No bus: the log is read a piece at a
// time, so that memory does not grow with it.
#pragma once

#include "session/streams.hpp"
#include "timeline/timelineoptions.hpp"

// Returns the exit status: 2 for a log or an I/O list that cannot be read or
// is refused, or a window that misses the log; 4 for an output that cannot
// be written.
int runtimeline(const TimelineOptions& options, CommandStreams& streams);
