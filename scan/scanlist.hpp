// The live list of a scan of the bus: which equipment answers, which does
// not and with what status, which is not asked. A plain state in, the text
// of the grid on a console or of the lines on a pipe out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "requests/module.hpp"

constexpr size_t equipmentcount = lastequipment + 1;

// The grid's size on the screen, each row short of the last column.
constexpr int scanrows = 16;
constexpr int scancolumns = 80;

enum class ScanAnswer { notlisted, waiting, answering, failing };

struct ScanCell {
    ScanAnswer answer = ScanAnswer::notlisted;
    int16_t status = 0;
    uint8_t byte = 0;
};

struct ScanState {
    // The equipment to ask, in their order.
    std::vector<int16_t> order;
    size_t asked = 0;
    size_t answering = 0;
    std::array<ScanCell, equipmentcount> cells;
};

// A scan of order, none of it asked yet.
ScanState startscan(const std::vector<int16_t>& order);

// The answer of the next equipment of the order: its status, and the byte
// read when status is 0.
void countanswer(ScanState& state, int16_t status, uint8_t byte);

// The line of one equipment asked: "20 risponde 0x5A", "21 status 2".
std::string scanline(int16_t equipment, int16_t status, uint8_t byte);

// The same as a line of JSON Lines, read at time (ISO 8601): its time,
// equipment, status and the byte read (none when status is not 0).
std::string scanjson(const std::string& time, int16_t equipment, int16_t status, uint8_t byte);

// The text that draws the grid at the cursor, or over the grid drawn last
// when redraw is true, leaving the cursor at the start of the line below.
std::string drawscan(const ScanState& state, bool redraw, bool nocolor);

// The totals after the grid, each line with its line end: those that answer
// and those that do not, and, when the scan was ended early, how many were
// not asked.
std::string scantotals(const ScanState& state);
