// The guided wiring check: what a sequence of reads and of the operator's
// keys makes of each input. No bus, console or clock here: the caller feeds
// the events one at a time and writes the lines that come back.
//
// The first good read is the rest state. For each input of the list in
// turn, a line asks for it; its activation begins at the first read that
// differs from the rest state and ends once every input has been at rest for
// 20 good reads in a row. A failing read is no change, and the 20 reads
// start again after it, so that an end is never declared across a gap in
// what was seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "inputs/failurefilter.hpp"

// Reads in a row at rest that end an activation.
constexpr int32_t quietreadsneeded = 20;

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
    // "3+4", "5", the edge count; empty when the verdict has none.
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
    norest,    // waiting for a good read to take as the rest state
    waiting,   // an input was asked for: waiting for a change
    following, // an activation is on: waiting for its end
    over,      // the summary is written; no event changes anything
};

// Input masks: bit N is input N.
struct Activation {
    uint16_t away = 0; // the inputs that left the rest state
    uint16_t last = 0; // the inputs at the last good read
    int32_t edges = 0; // those of the input asked for
    int32_t quietreads = 0;
    int64_t firstchange = 0;
    int64_t lastchange = 0;
};

struct CheckState {
    // One per input of the list, in its order.
    std::vector<InputResult> results;
    CheckPhase phase = CheckPhase::norest;
    // The position in results of the input asked for, or to be asked next.
    size_t current = 0;
    // Whether the opening lines were written.
    bool started = false;
    uint16_t rest = 0;
    // The input asked for again while others were away from rest: its
    // activation may begin only once all are back.
    bool settling = false;
    Activation activation;
    FailureFilter failure;
};

struct CheckRead {
    // 0: bytes holds the inputs, byte 0 first; otherwise the read failed.
    int16_t status = 0;
    uint8_t bytes[2] = {0, 0};
    // When the read was made, in milliseconds on a clock of the caller's:
    // only kept in the results and subtracted.
    int64_t moment = 0;
};

struct CheckOutput {
    // For standard output, in order, each a whole line without its end.
    std::vector<std::string> lines;
    // For standard error: hints about keys that do nothing.
    std::vector<std::string> notes;
    // A line asking for an input was written: its timeout counts from now.
    bool asking = false;
};

// A check of inputs, each 0 to 15 and none twice, in the order given.
CheckState startcheck(const std::vector<int8_t>& inputs);

// One read of both bytes, good or failing.
CheckOutput checkread(CheckState& state, const CheckRead& read);

// One line of the operator's input, without its line end: empty moves on
// from the input asked for, "r" checks the previous input again (the first
// input: that one again), "q" ends the check. Surrounding blanks and the
// case of the letter do not matter; any other line gets a hint, and so do an
// empty line and "r" before there is a rest state to wait from. What was seen
// of the input left by "r" is dropped; an activation of the input asked for
// again begins only once every input has been back at rest.
CheckOutput checkkey(CheckState& state, const std::string& line);

// The timeout of the input asked for passed, counted from the output that
// had asking set: that input is moved on from as by an empty line. Nothing
// when no input is asked for.
CheckOutput checktimeout(CheckState& state);

// The check ends now, as on "q" (an interruption): every input without a
// verdict is nonprovato, and the summary follows. Nothing once it is over.
CheckOutput endcheck(CheckState& state);

// True once the summary is written: by the last verdict, "q" or endcheck.
bool checkover(const CheckState& state);

// True when every input is ok or invertito.
bool checkpassed(const CheckState& state);

// The verdict as the lines and the report name it: "ok", "nessuna risposta".
const char* verdictname(Verdict verdict);
