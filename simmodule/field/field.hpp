// The simulated field that an operator presses from a terminal: keys and
// the passing time in, the inputs and the text of the inputs file out. No
// terminal, file or clock here: the caller feeds each key with its moment,
// calls advance when nextchange comes, and writes filetext when it changes.
#pragma once

#include <cstdint>
#include <string>

namespace field {

// How long a press keeps its input on, and the pause before a press that
// was typed while the input was still on: each is many reads of check at
// its default interval and far longer than its bounce window, so that
// check sees one clean press each time (README: the simulated field).
constexpr int64_t pressms = 200;
constexpr int64_t pausems = 200;
// How long the bus stays lost.
constexpr int64_t lostms = 1000;
// Presses typed ahead for one input beyond this are dropped: a key held
// down repeats faster than the presses end.
constexpr int32_t maxqueued = 4;

constexpr int64_t never = INT64_MAX;

struct Field {
    uint16_t held = 0;
    // Inputs on for a press, and when each press or pause ends.
    uint16_t pressed = 0;
    int64_t until[16] = {};
    // Presses typed while the input was on or pausing.
    int32_t queued[16] = {};
    // The next input key holds or releases its input.
    bool holding = false;
    int64_t lostuntil = 0;
    bool lost = false;
    bool ended = false;
};

// The input that a key names, 0-9 and a-f (A-F too), or -1.
int32_t inputofkey(char key);

// One key at moment now, in milliseconds. Input keys press, 'h' then an
// input key holds or releases, 'l' loses the bus for lostms, 'o' puts every
// input off, 'q' ends.
void presskey(Field& field, char key, int64_t now);

// Ends the presses, pauses and loss of the bus that are due at now.
void advance(Field& field, int64_t now);

// The moment at which advance next changes something, or never.
int64_t nextchange(const Field& field);

// Bit n is input n.
uint16_t inputs(const Field& field);

// The inputs file's text in the form the simulated module reads,
// "0x08,0x00\n", or while the bus is lost a text that is not two bytes.
std::string filetext(const Field& field);
extern const char losttext[];

} // namespace field
