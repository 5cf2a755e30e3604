// The panel's state after a sequence of reads, and the rows that a console
// shows of a frame: for the tests of the panel's drawing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "watch/panel.hpp"

struct Read {
    int16_t status;
    uint8_t byte0;
    uint8_t byte1;
    const char* time;
};

PanelState stateafter(const std::vector<Read>& reads);

// The rows that a console shows for a frame: its text without the control
// sequences, one row per line end.
std::vector<std::string> visiblerows(const std::string& frame);

std::vector<std::string> screen(std::initializer_list<std::string> rows);
