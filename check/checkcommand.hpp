// The wiring check as a command: it connects the check's logic to the bus,
// the operator's keys on standard input and the report file.
#pragma once

#include "check/checkoptions.hpp"
#include "check/previousreport.hpp"
#include "inputs/iolist.hpp"
#include "inputs/times.hpp"
#include "platform/wholefile.hpp"
#include "session/streams.hpp"

// What the check reads and writes beside the bus: the I/O list, the
// previous report of a re-test, and the reports' files, readied before the
// bus is opened.
struct CheckFiles {
    bool havelist = false;
    IoList list;
    int64_t listsize = 0;
    LocalMoment listmodified;
    // The first 16 hexadecimal digits of the list's SHA-256.
    std::string listdigest;
    bool retest = false;
    PreviousReport previous;
    LocalMoment previousmodified;
    // The inputs to check, in order.
    std::vector<int8_t> inputs;
    WholeFile csv;
    WholeFile page;
    WholeFile workbook;
};

// Before the bus is opened: reads the I/O list and readies each report's
// file. Returns 0, or the exit status with a line on standard error: 2 for
// an I/O list or a previous report that cannot be read or is refused, or a
// re-test with nothing to check again; 4 for a report that cannot be
// written there or names a file that is not to be replaced.
int preparecheck(const CheckOptions& options, CommandStreams& streams, CheckFiles& files);

// Runs the check on an open bus and closes it; returns the exit status.
int runcheck(const CheckOptions& options, CommandStreams& streams, CheckFiles& files);

// "rioconsole: impossibile scrivere il rapporto PATH: REASON"
std::string reportproblem(const std::string& path, const std::string& reason);

// Removes what preparecheck left of the reports' temporary files.
void dropcheckfiles(CheckFiles& files);
