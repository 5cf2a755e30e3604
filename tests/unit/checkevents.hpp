// Events fed to the wiring check as the command feeds it: reads good and
// failed, keys and pauses, at the moments a clock shows. For the tests of
// its verdicts and its lines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "check/wiringcheck.hpp"

// Bit N is input N.
uint16_t on(std::initializer_list<int> inputs);

constexpr uint16_t none = 0;
constexpr int64_t interval = 10;

enum class EventKind { read, fail, key, pause, end };

struct Event {
    EventKind kind;
    uint16_t inputs = 0;
    int16_t status = 0;
    std::string line;
    int32_t times = 1;
    // After each read, or the length of a pause.
    int64_t milliseconds = interval;
};

Event reads(uint16_t inputs, int32_t times = 1, int64_t step = interval);

Event fails(int16_t status, int32_t times = 1);

// Reads at rest for just the quiet time: they end an activation, and
// settle the inputs.
Event quiet(uint16_t rest = none, int64_t step = interval);

Event settle(uint16_t rest = none);

Event key(const char* line);

// Time passes without a read, as over a read that does not return.
Event pause(int64_t milliseconds);

Event end();

struct Transcript {
    std::vector<std::string> lines;
    std::vector<std::string> notes;
};

// Feeds the events to the check from moment 0 on: each read at the moment
// the clock shows, which then moves on; keys at the moment of the read to
// come. Over a pause the check is told the time at each of its deadlines,
// as the command does.
struct Checker {
    CheckState state;
    Transcript transcript;
    int64_t moment = 0;

    explicit Checker(const std::vector<int8_t>& inputs, int64_t timeoutms = 0);

    void take(const CheckOutput& output);

    void feed(const std::vector<Event>& events);

    void feedone(const Event& event);

    bool said(const std::string& line) const;
};
