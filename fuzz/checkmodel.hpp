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
    // Whether the event being taken is Enter, or r.
    bool enter = false;
    bool again = false;
    // The time rules (checktiming.cpp): the run of good reads unchanged,
    // without a failure or a gap, since runstart, and the last good read;
    // waitbegin: the start or the last verdict; the activation of the input
    // asked for, once it began: its first read, each input's first change
    // away from rest in it (-1: none), and the moments of its own edges.
    int64_t runstart = 0;
    int64_t lastgoodat = -1;
    int64_t waitbegin = 0;
    int64_t activestart = 0;
    std::vector<int64_t> firstaway = std::vector<int64_t>(16, -1);
    std::vector<int64_t> ownedges;
    int32_t runreads = 0;
    // Whether the last read failed; whether every input has been at rest for
    // the settle since its last change; whether the rest state changed in the
    // event being taken; whether the inputs were settled before the read
    // being taken (the time may judge on them before the read's inputs);
    // whether an activation began.
    bool failed = false;
    bool ready = false;
    bool restchanged = false;
    bool quietbefore = false;
    bool active = false;
};

// The lines of one event, in order; before: the inputs at the last good read
// before the event, which every key and every timeout is judged on.
void checklines(Model& model, const CheckOutput& output, uint16_t before);

// A read this much later than the one before is a gap in the reads.
bool gapped(int64_t sincelast);
// A read, before its lines are checked: back, the inputs its lines say are
// back at a former rest state.
void timingread(Model& model, int16_t status, uint16_t value, int64_t moment, bool gap,
                uint16_t back);
// After the lines of an event: value, the inputs at the last good read.
void timingafter(Model& model, uint16_t value);
// The lines that take a rest state, that ask for an input, and a verdict.
void checkrestline(Model& model, const std::string& line);
void checkturnbegins(Model& model, const std::string& line);
void checkjudged(Model& model, const std::string& verdict, const std::string& detail,
                 uint16_t named, const std::string& line);
