// The wiring check as a command: it connects the check's logic to the bus,
// the operator's keys on standard input and the report file.
#pragma once

#include "check/checkoptions.hpp"
#include "inputs/iolist.hpp"
#include "platform/wholefile.hpp"
#include "session/streams.hpp"

// What the check reads and writes beside the bus: the I/O list, and the
// reports' files, readied before the bus is opened.
struct CheckFiles {
    bool havelist = false;
    IoList list;
    std::string listsize;
    std::string listmodified;
    WholeFile csv;
    WholeFile page;
};

// Before the bus is opened: reads the I/O list and readies each report's
// file. Returns 0, or the exit status with a line on standard error: 2 for
// an I/O list that cannot be read or is refused, 4 for a report that cannot
// be written there or names a file that is not to be replaced.
int preparecheck(const CheckOptions& options, CommandStreams& streams, CheckFiles& files);

// Runs the check on an open bus and closes it; returns the exit status.
int runcheck(const CheckOptions& options, CommandStreams& streams, CheckFiles& files);

// Removes what preparecheck left of the reports' temporary files.
void dropcheckfiles(CheckFiles& files);
