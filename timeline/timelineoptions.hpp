// What timeline takes from the command line.
#pragma once

#include <string>

// A log of watch into a value change dump, a page, or both.
struct TimelineOptions {
    std::string logfile;
    std::string vcdfile;
    std::string htmlfile;
    // The plant's I/O list, whose tags name the inputs; none when empty.
    std::string iolistfile;
    // The window, as given: read against the log's first row.
    std::string from;
    std::string to;
};
