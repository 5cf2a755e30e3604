// The timeline as the page draws it: a fixed number of columns, each a span
// of milliseconds, that say what each input and the bus were at any moment
// within them. However long the log, the drawing keeps its size: when the
// steps pass its last column, each two columns become one.
#pragma once

#include <array>
#include <cstdint>

#include "timeline/timeline.hpp"

constexpr int32_t drawingcolumns = 800;

// What was seen within one column.
struct DrawingColumn {
    // Inputs that were 1, and that were 0, at some moment of the column: both
    // for an input that changed within it.
    InputMask high = 0;
    InputMask low = 0;
    bool answering = false;
    bool failing = false;
    bool unknown = false;
};

struct Drawing {
    // The moment where column 0 begins, and the milliseconds of each column.
    int64_t origin = 0;
    int64_t width = 1;
    bool started = false;
    // The step in force, and the columns used so far.
    Step current;
    int32_t used = 0;
    std::array<DrawingColumn, drawingcolumns> columns{};
};

// Draws the state before a step up to its moment, and the step from there.
void drawstep(Drawing& drawing, const Step& step);

// Draws the last state up to endms, where the drawing ends.
void enddrawing(Drawing& drawing, int64_t endms);
