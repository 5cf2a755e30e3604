// Where watch reports its reads: the lines, or the panel on a console, and
// the event log beside either.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

#include "eventlog.hpp"
#include "formatting.hpp"
#include "panel.hpp"
#include "requests/busrequests.hpp"

// What the lines remember between reads.
struct WatchState {
    bool seengood = false;
    uint8_t last[2] = {0, 0};
    bool failing = false;
    int16_t failstatus = 0;
};

// Takes a read into state; true when it is an event that the lines show
// (the first good read, a change, a new failing status, the good read after
// a failure), which is then in event.
bool nextevent(WatchState& state, const Reply& reply, WatchEvent& event);

struct WatchSink {
    std::ostream* out = nullptr;
    EventLog* log = nullptr;
    bool panel = false;
    bool nocolor = false;
    bool logfailed = false;
    WatchState state;
    PanelState board;
    // A panel is on the screen; the board has a read that it does not show yet.
    bool drawn = false;
    bool pending = false;
    std::chrono::steady_clock::time_point lastdraw;
};

// Reports on out, the panel when out is a console and lines is false, the
// lines otherwise; and on log when it is open.
WatchSink startwatch(std::ostream& out, EventLog& log, bool lines);

// Reports a read; false when the log could not be written.
bool reportread(WatchSink& sink, const Reply& reply);

// Draws the panel's last state and leaves the console as it was found, then
// closes the log; false when the log could not be written.
bool endwatch(WatchSink& sink);
