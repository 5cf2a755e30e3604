/*
 * Keeps a fixed-size, downsampling picture of the timeline. Each step paints the previous state
 * across the columns up to the step's moment, then the step itself into its own column. Columns
 * only accumulate by OR, so each records every level and bus state seen within it. When a moment
 * falls past the last column, pairs of columns merge and the width doubles, so older detail
 * coarsens instead of being dropped.
 */
#include "timeline/drawing.hpp"

#include <algorithm>

namespace {

int64_t columnof(const Drawing& drawing, int64_t ms)
{
    // Integer division by the width: with origin 1000 and width 4, moment 1010 falls in column 2.
    return (ms - drawing.origin) / drawing.width;
}

DrawingColumn merged(const DrawingColumn& first, const DrawingColumn& second)
{
    DrawingColumn column;
    column.high = static_cast<InputMask>(first.high | second.high);
    column.low = static_cast<InputMask>(first.low | second.low);
    column.answering = first.answering || second.answering;
    column.failing = first.failing || second.failing;
    column.unknown = first.unknown || second.unknown;
    return column;
}

// Each two columns become one, of twice the span.
void halve(Drawing& drawing)
{
    constexpr size_t half = drawingcolumns / 2;
    for (size_t index = 0; index < half; ++index) {
        drawing.columns[index] = merged(drawing.columns[2 * index], drawing.columns[2 * index + 1]);
    }
    std::fill(drawing.columns.begin() + half, drawing.columns.end(), DrawingColumn{});
    // Rounds up so a lone last used column still counts: 5 used become 3.
    drawing.used = (drawing.used + 1) / 2;
    drawing.width *= 2;
}

void mark(DrawingColumn& column, const Step& step)
{
    if (step.inputsknown) {
        column.high = static_cast<InputMask>(column.high | step.inputs);
        // An input that reads 0 sets its low bit; a step without known inputs marks only the bus
        // state.
        column.low = static_cast<InputMask>(column.low | static_cast<InputMask>(~step.inputs));
    }
    column.answering = column.answering || step.bus == BusState::answering;
    column.failing = column.failing || step.bus == BusState::failing;
    column.unknown = column.unknown || step.bus == BusState::unknown;
}

// The step's state in every column from the moment from to the moment to.
void paint(Drawing& drawing, const Step& step, int64_t from, int64_t to)
{
    // The origin stays fixed, so each halving halves every column index. With width 1, a moment
    // 800 ms past the origin is column 800, and one halving brings it to 400. From is converted
    // only after halving.
    while (columnof(drawing, to) >= drawingcolumns) {
        halve(drawing);
    }
    const int64_t last = columnof(drawing, to);
    for (int64_t index = columnof(drawing, from); index <= last; ++index) {
        mark(drawing.columns[static_cast<size_t>(index)], step);
    }
    drawing.used = std::max(drawing.used, static_cast<int32_t>(last + 1));
}

} // namespace

void drawstep(Drawing& drawing, const Step& step)
{
    if (!drawing.started) {
        drawing.started = true;
        // The first step only sets the origin; there is no earlier state to paint.
        drawing.origin = step.ms;
    } else {
        // The state before reaches the step's column: a change within a
        // column, however short, leaves both levels there.
        paint(drawing, drawing.current, drawing.current.ms, std::max(step.ms, drawing.current.ms));
    }
    // The step becomes the state carried into the next call or into enddrawing.
    paint(drawing, step, step.ms, step.ms);
    drawing.current = step;
}

void enddrawing(Drawing& drawing, int64_t endms)
{
    if (drawing.started) {
        // The end is exclusive, so the last state reaches the column of endms - 1, or at least its
        // own column if endms is earlier.
        paint(drawing, drawing.current, drawing.current.ms,
              std::max(drawing.current.ms, endms - 1));
    }
}
