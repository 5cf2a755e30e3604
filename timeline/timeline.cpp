/*
 * Turns log rows into Steps. takerow works out each row's bus state and inputs and counts what
 * falls within the window. It then passes each step to settle, which alone appends to the output
 * and holds back the state before the window. Timeline carries all state between calls, so rows
 * must come in file order. endtimeline closes the last run, once, after the last row.
 */
#include "timeline/timeline.hpp"

#include <algorithm>

namespace {

bool inwindow(const Window& window, int64_t ms)
{
    return (!window.hasfrom || ms >= window.from) && (!window.hasto || ms < window.to);
}

// The state from step.ms on: before the window only remembered; the first
// step within it comes with the state at the window's start.
void settle(Timeline& timeline, const Step& step, std::vector<Step>& steps)
{
    if (timeline.ended) {
        return;
    }
    // The first step at or after window.to ends output for good: this and every later step is
    // dropped.
    if (timeline.window.hasto && step.ms >= timeline.window.to) {
        timeline.ended = true;
        return;
    }
    if (!timeline.started) {
        const int64_t start = timelinestart(timeline);
        if (step.ms < start) {
            timeline.current = step;
            return;
        }
        timeline.started = true;
        // A step exactly at the start needs no copy. Example: from 100, a step at 50 is only
        // remembered, and one at 150 emits the state from 50 at 100, then itself.
        if (step.ms > start) {
            Step first = timeline.current;
            first.ms = start;
            steps.push_back(first);
        }
    }
    timeline.current = step;
    steps.push_back(step);
}

void notestatus(Timeline& timeline, int16_t status)
{
    std::vector<int16_t>& statuses = timeline.statuses;
    if (std::find(statuses.begin(), statuses.end(), status) != statuses.end()) {
        return;
    }
    // Only the first 16 distinct statuses are kept. A further new one just sets morestatuses, and
    // repeats are ignored.
    if (statuses.size() == listedstatuses) {
        timeline.morestatuses = true;
        return;
    }
    statuses.push_back(status);
}

void count(Timeline& timeline, const Step& step, bool newrun)
{
    ++timeline.rows;
    if (newrun) {
        ++timeline.runs;
    }
    if (step.bus == BusState::failing) {
        ++timeline.failures;
        notestatus(timeline, step.status);
        return;
    }
    // current still holds the previous step, because takerow counts before settle. Inputs are
    // compared only within a run, against a state whose inputs are known.
    if (!newrun && timeline.current.inputsknown) {
        const auto changed = static_cast<InputMask>(timeline.current.inputs ^ step.inputs);
        for (int32_t input = 0; input < inputcount; ++input) {
            if ((changed & inputbit(input)) != 0) {
                ++timeline.changes[static_cast<size_t>(input)];
            }
        }
    }
}

Step unknownat(int64_t ms)
{
    Step step;
    step.ms = ms;
    return step;
}

} // namespace

bool takerow(Timeline& timeline, const LogRow& row, int32_t line, std::vector<Step>& steps,
             std::string& problem)
{
    int64_t ms = row.ms;
    if (!timeline.seenrow) {
        timeline.firstms = ms;
        timeline.offset = row.offset;
        timeline.equipment = row.equipment;
        timeline.lastms = ms;
    } else if (row.equipment != timeline.equipment) {
        problem = "equipment " + std::to_string(row.equipment) + ", le righe prima sono " +
                  "dell'equipment " + std::to_string(timeline.equipment);
        return false;
    } else if (ms < timeline.lastms) {
        // A clock set back: the row at the time of the row above.
        if (timeline.backwards++ == 0) {
            timeline.firstbackwards = line;
        }
        ms = timeline.lastms;
    }
    // A row with no run open starts a run even when it is not a first read.
    const bool newrun = !timeline.runopen || row.kind == RowKind::first;
    // A run's end is its last row: unknown from then to the next run's first read.
    if (newrun && timeline.seenrow && ms > timeline.lastms + 1) {
        settle(timeline, unknownat(timeline.lastms + 1), steps);
    }
    // What the reads before in this run knew of the inputs.
    const Step before = timeline.runopen && !newrun ? timeline.current : Step{};
    Step step;
    step.ms = ms;
    if (row.status != 0) {
        step.bus = BusState::failing;
        step.status = row.status;
        // A failed read keeps the inputs of the run's last good read, and is unknown at a run's
        // start.
        step.inputsknown = !newrun && before.inputsknown;
        step.inputs = step.inputsknown ? before.inputs : 0;
    } else {
        step.bus = BusState::answering;
        step.inputsknown = true;
        step.inputs = row.inputs;
    }
    // Counting happens before settle, so count compares with the state before this row.
    if (inwindow(timeline.window, ms)) {
        count(timeline, step, newrun);
    }
    settle(timeline, step, steps);
    timeline.seenrow = true;
    timeline.lastms = ms;
    timeline.runopen = row.kind != RowKind::end;
    return true;
}

int64_t endtimeline(Timeline& timeline, std::vector<Step>& steps)
{
    // The drawing ends at window.to, or a millisecond after the last row.
    const int64_t end = timeline.window.hasto ? timeline.window.to : timeline.lastms + 1;
    if (timeline.seenrow) {
        // The unknown state after the last row. settle drops it when it falls at or after
        // window.to.
        settle(timeline, unknownat(timeline.lastms + 1), steps);
        timeline.runopen = false;
    }
    if (!timeline.started) {
        // No step within the window: the state at its start holds all through.
        timeline.started = true;
        Step first = timeline.current;
        first.ms = timelinestart(timeline);
        steps.push_back(first);
    }
    timeline.ended = true;
    // Keeps the end at least a millisecond after the start, so the span drawn is never empty.
    return std::max(end, timelinestart(timeline) + 1);
}

int64_t timelinestart(const Timeline& timeline)
{
    return timeline.window.hasfrom ? timeline.window.from : timeline.firstms;
}
