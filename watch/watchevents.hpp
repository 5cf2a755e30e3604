// Which reads watch reports, and the line of each: no bus, console or clock.
#pragma once

#include <cstdint>
#include <string>

#include "inputs/failurefilter.hpp"

// What a reported read is to its run: the run's first read, a change, a
// failure (or a new failing status), the good read after a failure, or the
// last read at the run's orderly end.
enum class EventKind { start, change, failure, recovery, end };

// A read that watch reports: the bytes read, or the status of a failed read.
struct WatchEvent {
    EventKind kind = EventKind::start;
    int16_t status = 0;
    uint8_t bytes[2] = {0, 0};
    // The good read before this one, whose changes the event lists.
    bool haveprevious = false;
    uint8_t previous[2] = {0, 0};
};

// What the lines remember between reads.
struct WatchState {
    bool started = false;
    // The last read: its status, and its bytes when status is 0.
    int16_t laststatus = 0;
    bool seengood = false;
    uint8_t last[2] = {0, 0};
    FailureFilter failure;
};

// Takes a read (its status, and its bytes when status is 0) into state;
// true when it is an event that the lines show (the first good read, a
// change, a new failing status, the good read after a failure), which is
// then in event.
bool nextevent(WatchState& state, int16_t status, const uint8_t bytes[2], WatchEvent& event);

// The row of a run's orderly end, with its last read; false when the run
// made no read.
bool endevent(const WatchState& state, WatchEvent& event);

// A line of watch after its time stamp: "01011010 11000011 +0 -6", or the
// problem line of a failed read.
std::string watchline(const WatchEvent& event, int16_t equipment);

// The same with the tags of the I/O list after the inputs that changed:
// "01011011 11000011 +0 FC101".
struct IoList;
std::string watchline(const WatchEvent& event, int16_t equipment, const IoList& list);
