// The timeline as a value change dump (IEEE 1364 VCD), as logic analysers
// and waveform viewers read it: 1-bit wires only, one for the bus and one
// per input, in milliseconds. Written a piece at a time as the steps come.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "inputs/iolist.hpp"
#include "timeline/timeline.hpp"

struct VcdHead {
    // The start as an ISO 8601 time, and "rioconsole 1.1.0".
    std::string date;
    std::string version;
    int32_t equipment = -1;
    std::array<std::string, 16> names;
};

// The wire of each input: its tag, each character that a VCD name cannot
// hold as _; in<N> for an input without a tag, or whose name an input
// before it has.
std::array<std::string, 16> vcdnames(const IoList& list);

// The declarations, up to $enddefinitions.
std::string vcdheader(const VcdHead& head);

struct VcdWriter {
    // The moment of time 0.
    int64_t origin = 0;
    bool started = false;
    // The last time written, and the values then.
    int64_t time = 0;
    Step last;
};

// Appends the value changes of a step. A step in the same millisecond as
// the one before (or before it) goes a millisecond after it, so that no
// change is hidden by the next.
void vcdstep(VcdWriter& writer, const Step& step, std::string& out);

// Appends the time at which the drawing ends, after the last change, and
// after it a comment with the statuses of the failed reads.
void vcdend(VcdWriter& writer, int64_t endms, const Timeline& timeline, std::string& out);
