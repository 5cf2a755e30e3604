// The timeline as one self-contained HTML page (UTF-8, inline style, no
// scripts, nothing loaded from elsewhere) that prints on one A4 sheet in
// landscape: a lane for the bus and for each input, the time in local clock
// time, a count of changes per input. Its size does not grow with the log:
// at most one mark per lane for each column of the drawing. Everything that
// comes from outside is escaped.
#pragma once

#include <cstdint>
#include <string>

#include "inputs/iolist.hpp"
#include "timeline/drawing.hpp"
#include "timeline/timeline.hpp"

// What the page says of where the timeline comes from.
struct PageHead {
    std::string logname;
    std::string version;
    int32_t equipment = 0;
    // The I/O list's name; empty without one.
    std::string iolistname;
};

// The whole page, for the drawing from start to end.
std::string timelinepage(const PageHead& head, const Timeline& timeline, const Drawing& drawing,
                         const IoList& list, int64_t start, int64_t end);
