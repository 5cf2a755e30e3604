// Where watch reports its reads: the lines, or the panel on a console, and
// the event log beside either.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

#include "requests/busrequests.hpp"
#include "watch/eventlog.hpp"
#include "watch/panel.hpp"
#include "watch/watchevents.hpp"

struct WatchSink {
    std::ostream* out = nullptr;
    EventLog* log = nullptr;
    bool panel = false;
    // The panel gave way to lines in a window too small for it; it comes
    // back when the window is large enough again.
    bool gaveway = false;
    // JSON Lines in place of the lines.
    bool json = false;
    bool nocolor = false;
    bool logfailed = false;
    // The equipment read, which the log names.
    int16_t equipment = moduleequipment;
    WatchState state;
    // The tags of the lines and the panel; no input listed without one.
    IoList list;
    PanelState board;
    // A panel is on the screen; the board has a read that it does not show yet.
    bool drawn = false;
    bool pending = false;
    std::chrono::steady_clock::time_point lastdraw;
};

// How watch reports: lines even on a console, or JSON Lines; the equipment
// read.
struct WatchForm {
    bool lines = false;
    bool json = false;
    int16_t equipment = moduleequipment;
};

// Reports the reads of the equipment on out: JSON Lines with json, else the
// panel when out is a console and lines is false, the lines otherwise, with
// the tags of list; and on log when it is open.
WatchSink startwatch(std::ostream& out, EventLog& log, const WatchForm& form, const IoList& list);

// Reports a read; false when the log could not be written.
bool reportread(WatchSink& sink, const Reply& reply);

// Draws the panel's last state and leaves the console as it was found, then
// closes the log, after the row of the run's end with its last read when
// orderly; false when the log could not be written.
bool endwatch(WatchSink& sink, bool orderly);
