// The state of a wiring check and what its steps give back: the types that
// the check's logic, its lines and its steps share, and its time rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "inputs/failurefilter.hpp"
#include "inputs/iolist.hpp"
#include "requests/module.hpp"

// Every input at rest this long, in milliseconds, and for this many good
// reads, ends an activation; the same makes the inputs settled.
constexpr int64_t quietms = 300;
constexpr int32_t quietreads = 2;

// Two edges of one input closer than this, in milliseconds, are a worn
// contact's bounce; a human's presses of a push button are further apart.
// Inputs whose first changes are closer than this change together (a bridge).
constexpr int64_t bouncems = 40;

// A read later than the interval of the reads by more than this, in
// milliseconds (a slow driver, a machine too busy to make the reads on
// time), ends a gap in the reads: said, and never judged.
constexpr int64_t readgapms = 150;

// A bus that does not answer for this many timeouts in a row, and at least
// this many milliseconds, ends the check.
constexpr int64_t silencefactor = 10;
constexpr int64_t silenceminms = 10000;

// No moment at which the passing time alone changes anything.
constexpr int64_t nodeadline = std::numeric_limits<int64_t>::max();

enum class Verdict : int8_t {
    pending, // not judged yet
    ok,
    invertito,
    insieme,
    scambiato,
    bloccato,
    rimbalzi,
    nessunarisposta,
    nonprovato,
};

struct InputResult {
    int8_t input = 0;
    Verdict verdict = Verdict::pending;
    // "3+4", "5", the edge count, "status 2"; empty when the verdict has none.
    std::string detail;
    // The edges of this input seen in its activation.
    int32_t edges = 0;
    // Whether an activation was seen, and the moments of its first and last
    // change, as the reads carried them.
    bool changed = false;
    int64_t firstchange = 0;
    int64_t lastchange = 0;
};

enum class CheckPhase : int8_t {
    settling,  // waiting for the inputs to settle, to take them as the rest state
    waiting,   // an input was asked for: waiting for its activation to begin
    following, // an activation is on: waiting for its end
    over,      // the summary is written; no event changes anything
};

// Input masks: bit N is input N.
struct Activation {
    uint16_t away = 0; // the inputs that left the rest state
    // Of those, the inputs that left it within bouncems of the first change,
    // and the ones that left it later, apart.
    uint16_t together = 0;
    uint16_t apart = 0;
    uint16_t last = 0; // the inputs at the last good read
    int32_t edges = 0; // those of the input asked for
    int64_t firstedge = 0;
    bool bounced = false;
    int64_t firstchange = 0;
    int64_t lastchange = 0;
    int64_t lastedge = 0;
    // When each input left the rest state in it.
    int64_t leftat[16] = {};
};

struct CheckState {
    // The equipment whose inputs are checked, which the lines name.
    int16_t equipment = moduleequipment;
    // One per input of the list, in its order.
    std::vector<InputResult> results;
    // The tags and descriptions that the lines give after each input's number.
    IoList names;
    // The position in results of the input asked for, or to be asked next.
    size_t current = 0;
    // 0: no timeout and no bound on the waits.
    int64_t timeoutms = 0;
    // The interval at which the caller reads, in milliseconds.
    int64_t intervalms = 0;
    int64_t start = 0;
    // The latest moment seen.
    int64_t now = 0;
    // The last good read.
    int64_t lastgood = 0;
    // Since when, and for how many good reads in a row, the inputs have been
    // as at the last good read (0: a failure came after).
    int64_t stablesince = 0;
    int32_t stablereads = 0;
    // The bus: the status of a failing read, shown once per change.
    FailureFilter failure;
    // The wait in progress (a turn or a settling): when it began, the time
    // the bus answered since, and the inputs that changed since.
    int64_t waitstart = 0;
    int64_t answered = 0;
    Activation activation;
    uint16_t moved = 0;
    // The inputs at the last good read.
    uint16_t value = 0;
    uint16_t rest = 0;
    // The inputs that a verdict left away and the rest state took as they
    // were, and the values they had at rest before.
    uint16_t held = 0;
    uint16_t heldformer = 0;
    CheckPhase phase = CheckPhase::settling;
    // Whether the opening lines were written.
    bool started = false;
    // Whether a bound on the bus ended the check.
    bool busgone = false;
    // Whether the last read was good (neither before the first read), and
    // whether there was a good read at all.
    bool answering = false;
    bool havegood = false;
    // At rest for quietms, at good reads, since the last change.
    bool ready = false;
    // The moment of the last read, good or failing, once there was one.
    bool haveread = false;
    int64_t lastread = 0;
    // After a gap in the reads or a long silence of the bus, in a turn: the
    // inputs settle afresh before anything more is judged.
    bool resettling = false;
};

struct CheckRead {
    // 0: bytes holds the inputs, byte 0 first; otherwise the read failed.
    int16_t status = 0;
    uint8_t bytes[2] = {0, 0};
    // When the read was made, in milliseconds on a steady clock of the
    // caller's; kept in the results as it is. Moments never go back: an
    // earlier one is taken as the latest seen.
    int64_t moment = 0;
};

struct CheckOutput {
    // For standard output, in order, each a whole line without its end.
    std::vector<std::string> lines;
    // For standard error: hints about keys that do nothing.
    std::vector<std::string> notes;
    // A result was given, replaced or dropped: the report is to be written again.
    bool resultschanged = false;
};
