// The settings of the simulated library, from its environment variables:
// the equipment numbers of its modules, statuses to force, the inputs of
// successive reads or a file that holds them, and how long each function
// takes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

constexpr uint8_t defaultinputs[2] = {0x5A, 0xC3};

// Statuses forced on successive calls of one function, each for a number of
// calls; the last one holds for every call after it. Empty: the module
// answers for itself.
struct StatusSequence {
    std::vector<int16_t> statuses;
    std::vector<int64_t> repeats;
    size_t calls = 0;
    // Each status for a number of milliseconds from initbus on, not calls.
    bool timed = false;
};

using InputBytes = std::array<uint8_t, 2>;

// The inputs of successive reads, each for a number of reads; or, timed,
// each for a number of milliseconds from initbus on.
struct InputSequence {
    std::vector<InputBytes> inputs;
    std::vector<int64_t> repeats;
    bool timed = false;
};

// One read that does not return for a while, as a driver that hangs: the
// first at or after afterms from initbus takes lengthms longer.
struct Stall {
    int32_t afterms = -1;
    int32_t lengthms = 0;
};

struct Delays {
    int32_t initbus = 0;
    int32_t exitbus = 0;
    int32_t read = 0;
    int32_t write = 0;
};

// Each of these reads one variable; a value that cannot be parsed is
// ignored, with a line on standard error.
StatusSequence statusesfrom(const char* variable);

// The inputs of successive reads, ';'-separated, each with an optional
// repeat count ("*N": N reads) or, in a timed sequence, each but the last
// with how long it holds ("@MS": MS milliseconds); the last holds for every
// later read.
InputSequence inputsequencefrom(const char* variable);

// "AFTER:LENGTH", both in milliseconds.
Stall stallfrom(const char* variable);

// How long each function takes: "N" for reads and writes, or
// "function:N,...", function one of initbus, exitbus, read, write.
Delays delaysfrom(const char* variable);

// The equipment numbers of the bus's modules, in rising order: "20",
// "3-5,126"; each from 0 to 126. The one module at 20 when unset.
std::vector<int16_t> equipmentsfrom(const char* variable);

// Where a module's inputs come from: a file, or else a sequence.
struct StationInputs {
    std::string file;
    InputSequence sequence;
};

// The inputs of the module at equipment: its own settings (the variables
// named with _N after them, N its equipment number) or else the bus's
// (RIOSIM_INPUTS_FILE, RIOSIM_INPUTS); of either, the file wins.
StationInputs stationinputsfrom(int16_t equipment);

// A variable's name for the module at equipment: "RIOSIM_READ_STATUS_21".
std::string stationvariable(const char* variable, int16_t equipment);

// The inputs from the file, read again at each read so that they can be
// changed while a program runs. False when it cannot be read or parsed.
bool inputsfromfile(const std::string& path, InputBytes& inputs);

} // namespace sim
