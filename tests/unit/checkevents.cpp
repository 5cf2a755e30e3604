/*
 * Builds the events that the tests feed to the wiring check and runs them through Checker, which
 * keeps a clock that starts at moment 0. Reads and failed reads are stamped with the clock's
 * moment, then move it on by their milliseconds. Keys arrive at the current moment without moving
 * it. A pause walks the check through each of its deadlines. Every output's lines and notes are
 * appended to one transcript, which said searches.
 */
#include "tests/unit/checkevents.hpp"

#include <algorithm>

// Bit N set for each listed input: on({0, 9}) gives 0x0201; a repeated input changes nothing.
uint16_t on(std::initializer_list<int> inputs)
{
    uint16_t mask = 0;
    for (const int input : inputs) {
        mask = static_cast<uint16_t>(mask | 1U << static_cast<unsigned>(input));
    }
    return mask;
}

Event reads(uint16_t inputs, int32_t times, int64_t step)
{
    return {EventKind::read, inputs, 0, "", times, step};
}

Event fails(int16_t status, int32_t times)
{
    // A failed read carries only its status and moves the clock by the default interval, as a read
    // does.
    return {EventKind::fail, 0, status, "", times, interval};
}

Event quiet(uint16_t rest, int64_t step)
{
    // Enough reads to span the quiet time: quietms / step + 1. With a step of 10, a quiet time of
    // 95 ms gives 10 reads and one of 100 ms gives 11.
    return reads(rest, static_cast<int32_t>(quietms / step) + 1, step);
}

Event settle(uint16_t rest)
{
    return quiet(rest);
}

Event key(const char* line)
{
    return {EventKind::key, 0, 0, line, 1, 0};
}

Event pause(int64_t milliseconds)
{
    return {EventKind::pause, 0, 0, "", 1, milliseconds};
}

Event end()
{
    return {EventKind::end, 0, 0, "", 1, 0};
}

// The third argument to startcheck is 0. Afterwards the check's interval is set to the same 10 ms
// that events step by when none is given.
Checker::Checker(const std::vector<int8_t>& inputs, int64_t timeoutms)
    : state(startcheck(inputs, timeoutms, 0))
{
    state.intervalms = interval;
}

void Checker::take(const CheckOutput& output)
{
    transcript.lines.insert(transcript.lines.end(), output.lines.begin(), output.lines.end());
    transcript.notes.insert(transcript.notes.end(), output.notes.begin(), output.notes.end());
}

void Checker::feed(const std::vector<Event>& events)
{
    for (const Event& event : events) {
        for (int32_t time = 0; time < event.times; ++time) {
            feedone(event);
        }
    }
}

void Checker::feedone(const Event& event)
{
    switch (event.kind) {
    case EventKind::read:
    case EventKind::fail: {
        CheckRead read;
        read.status = event.status;
        // The low byte holds inputs 0 to 7 and the high byte holds 8 to 15; input 9 is bit 1 of
        // bytes[1].
        read.bytes[0] = static_cast<uint8_t>(event.inputs & 0xFFU);
        read.bytes[1] = static_cast<uint8_t>(event.inputs >> 8U);
        // The read is stamped before the clock moves, so the next event sees a moment later by
        // this event's milliseconds.
        read.moment = moment;
        moment += event.milliseconds;
        take(checkread(state, read));
        break;
    }
    case EventKind::key:
        // A key is given the current moment and does not move the clock, so it falls at the moment
        // of the next read.
        take(checkkey(state, event.line, moment));
        break;
    case EventKind::pause: {
        const int64_t until = moment + event.milliseconds;
        // Each deadline that falls within the pause is reported, or the current moment if the
        // deadline has already passed. If a call leaves the deadline unchanged, the loop stops so
        // it cannot spin forever. The clock then jumps to the pause's end, and the check is told
        // that time too.
        for (int64_t deadline = checkdeadline(state); deadline <= until;
             deadline = checkdeadline(state)) {
            take(checktime(state, std::max(deadline, moment)));
            if (checkdeadline(state) == deadline) {
                break;
            }
        }
        moment = until;
        take(checktime(state, moment));
        break;
    }
    case EventKind::end:
        take(endcheck(state));
        break;
    }
}

bool Checker::said(const std::string& line) const
{
    // A line counts only as an exact match of a whole transcript line.
    return std::find(transcript.lines.begin(), transcript.lines.end(), line) !=
           transcript.lines.end();
}
