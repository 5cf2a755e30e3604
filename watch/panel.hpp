// The live panel that watch draws on a console: a plain state of the 16
// inputs in, the text that draws it out. No console, bus or clock here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "inputs/iolist.hpp"
#include "requests/module.hpp"

// The panel's size on the screen; each row stays short of the last column,
// where a terminal would wait to wrap. With an I/O list, a row of tags
// under each row of states; at the end, a line that says how to end.
constexpr int panelrows = 14;
constexpr int panelrowswithtags = 16;
constexpr int panelcolumns = 80;

struct PanelState {
    // The equipment read, which the head line names.
    int16_t equipment = moduleequipment;
    int64_t reads = 0;
    int64_t failedreads = 0;
    // 0 while the bus answers; otherwise the status of the last read.
    int16_t busstatus = 0;
    bool seengood = false;
    // The bytes of the last good read.
    uint8_t bytes[2] = {0, 0};
    // How many times each input changed since the start.
    int64_t changes[16] = {};
    // Times of day: of the last read, and of the last change ("" before any).
    std::string lastread;
    std::string lastchange;
    // " +N -N" of the last change, with the tags of the list.
    std::string lastchanges;
    // The input of the last change when it was the only one, otherwise -1.
    int32_t lastinput = -1;
    // The I/O list, when the panel shows its tags, and each tag as its
    // cell shows it.
    bool tagged = false;
    IoList list;
    std::array<std::string, 16> celltags;
};

// Each tag as a cell of the panel shows it: whole when it fits; otherwise
// cut so that tags that differ read differently, its end first (where
// reference designations such as =A1+QE01-B00 differ), after a '~'.
std::array<std::string, 16> celltagsof(const IoList& list);

// The panel shows the tags and descriptions of the list's inputs.
void usetags(PanelState& state, const IoList& list);

// The rows that the panel takes.
int panelheight(const PanelState& state);

// Counts a read made at time: its status, and its bytes when status is 0.
void countread(PanelState& state, int16_t status, const uint8_t bytes[2], const std::string& time);

// The text that draws the panel at the cursor, or over the panel drawn last
// when redraw is true, with the cursor hidden while it draws. It leaves the
// cursor shown at the start of the line below the panel. Without colour,
// the inputs that are on keep their shape and brightness.
std::string drawpanel(const PanelState& state, bool redraw, bool nocolor);

// What leaves the console as it was after the last panel: attributes reset,
// cursor shown.
std::string panelclosing();

// What clears the panel drawn last, from the line below it, and leaves the
// cursor where its first row was.
std::string panelerase(const PanelState& state);
