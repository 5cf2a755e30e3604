// The 16 inputs and the bus over time, from the rows of a log of watch: a
// step at each moment that something changes, within a window of time. No
// file or clock here: rows in, steps out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline/logreader.hpp"

enum class BusState : int8_t {
    unknown,   // between two runs of watch, before the log's first row, after its last
    answering, // reads succeed
    failing,   // reads fail, with the status
};

// From ms on, until the next step: the bus, and the inputs as the last good
// read of the run left them (when inputsknown).
struct Step {
    int64_t ms = 0;
    BusState bus = BusState::unknown;
    int16_t status = 0;
    bool inputsknown = false;
    InputMask inputs = 0;
};

// Only the steps from..to (to excluded); either end open when not given.
struct Window {
    bool hasfrom = false;
    int64_t from = 0;
    bool hasto = false;
    int64_t to = 0;
};

// The distinct statuses of failed reads that a page or a VCD lists.
constexpr size_t listedstatuses = 16;

struct Timeline {
    Window window;
    // The state now, and whether the first step (at the window's start) is out.
    Step current;
    bool started = false;
    bool ended = false;
    bool seenrow = false;
    // A run of watch is under way: its last row was not its orderly end.
    bool runopen = false;
    int64_t firstms = 0;
    int64_t lastms = 0;
    // The offset of the first row: the page's clock.
    int32_t offset = 0;
    int32_t equipment = -1;
    // Rows whose time is before the row above, taken at that row's time.
    int64_t backwards = 0;
    int32_t firstbackwards = 0;
    // Within the window.
    int64_t rows = 0;
    int64_t runs = 0;
    int64_t failures = 0;
    std::array<int64_t, 16> changes{};
    std::vector<int16_t> statuses;
    bool morestatuses = false;
};

// Takes the next row of the log (line is its line in the file); appends to
// steps what follows from it within the window. False, with what is wrong,
// for a row of another equipment than the rows before.
bool takerow(Timeline& timeline, const LogRow& row, int32_t line, std::vector<Step>& steps,
             std::string& problem);

// The end of the log: appends the last steps; returns the moment where the
// drawing ends, a millisecond after the last row or the window's end.
int64_t endtimeline(Timeline& timeline, std::vector<Step>& steps);

// Where the drawing begins: the window's start, or the log's first row.
int64_t timelinestart(const Timeline& timeline);
