// The model of the wiring check that its fuzz target keeps from the
// check's own lines and the reads, and what it checks of every line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/checkstate.hpp"

[[noreturn]] void fail(const char* what, const std::string& line = "");

uint16_t bit(int input);
bool startswith(const std::string& text, const std::string& lead);

// What the lines and the reads so far tell of the check.
struct Model {
    std::vector<int8_t> inputs;
    bool havevalue = false;
    uint16_t value = 0;
    bool haverest = false;
    uint16_t rest = 0;
    // The input asked for, and the inputs that changed since its line, the
    // moments of their changes, whether it was at rest then, and whether a
    // gap in the reads came since.
    int asked = -1;
    uint16_t changed = 0;
    std::vector<std::vector<int64_t>> edges = std::vector<std::vector<int64_t>>(16);
    bool askedatrest = false;
    bool gap = false;
    // The moment of the last read, once there was one; whether the last key
    // was s.
    bool haveread = false;
    int64_t lastread = 0;
    bool skipping = false;
    // The inputs of the read being taken (the last good one for a key or the
    // time), and the time since the read before it.
    uint16_t incoming = 0;
    int64_t sincelast = 0;
    // The verdict last given to each input in a line; empty: none since its
    // last line asking for it.
    std::vector<std::string> given;
    bool summary = false;
    size_t summaryline = 0;
    std::vector<std::string> summarised;
    // The moment of the event being taken, the check's timeout, and the
    // last good read before it (-1: none yet).
    int64_t now = 0;
    int64_t timeout = 0;
    int64_t lastgood = -1;
    // When the input asked for was asked, the position the next line asking
    // must name (the list's order; r brings back the one before the input
    // asked for, or to be asked next, the first itself), and the position
    // of the input asked for (-1: none).
    int64_t askedat = 0;
    size_t nextask = 0;
    int askpos = -1;
    // Whether the event being taken is Enter.
    bool enter = false;
};

// The lines of one event, in order; before: the inputs at the last good read
// before the event, which every key and every timeout is judged on.
void checklines(Model& model, const CheckOutput& output, uint16_t before);
