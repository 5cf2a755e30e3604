// The scan command: asks each equipment of its list for one input byte, one
// request at a time, and gives the live list: a grid on a console, a line
// per equipment on a pipe, or JSON Lines.
#pragma once

#include "scan/scanoptions.hpp"
#include "session/streams.hpp"

// Runs the scan on an open bus and closes it; returns the exit status:
// success when at least one equipment answered, a bus failure when none did.
int runscan(const ScanOptions& options, CommandStreams& streams);
