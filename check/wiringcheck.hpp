// The guided wiring check: what a sequence of reads, of the operator's keys
// and of the passing time makes of each input. No bus, console or clock
// here: the caller feeds the events one at a time, each with its moment, and
// writes the lines that come back; the logic decides every timeout itself.
//
// Rest state. The check waits until the inputs settle (unchanged for
// quietms and quietreads good reads) and takes what they settle to as the
// rest state; it does the same after a verdict that leaves inputs away from
// rest, and says so when the rest state differs from the old one. An input
// that a verdict left away and that later goes back to its former rest value
// gets a line of its own and changes the rest state back: it is never a
// response of the input asked for.
//
// A turn. A line asks for an input. Its activation may begin only once every
// input has been at rest for quietms (a bus failure in between does not undo
// that); it begins at the first read that differs from the rest state and
// ends once every input has been at rest again for quietms and quietreads
// good reads in a row, whatever the interval of the reads. Edges of the input
// less than bouncems apart are bounce; presses further apart are all the
// input's own.
//
// The bus. A failing read is no change; the quiet time of an end starts
// again after it. The timeout of a wait counts only the time in which the
// bus answers. A turn that ends while the bus does not answer, or that had no
// good read, is non provato, the detail naming the status. With a timeout S,
// no good read within S of the start, or a bus that does not answer for
// silencefactor x S (at least silenceminms) later on, ends the check as "q".
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "inputs/failurefilter.hpp"
#include "inputs/iolist.hpp"

// Every input at rest this long, in milliseconds, and for this many good
// reads, ends an activation; the same makes the inputs settled.
constexpr int64_t quietms = 300;
constexpr int32_t quietreads = 2;

// Two edges of one input closer than this, in milliseconds, are a worn
// contact's bounce; a human's presses of a push button are further apart.
constexpr int64_t bouncems = 40;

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
    uint16_t last = 0; // the inputs at the last good read
    int32_t edges = 0; // those of the input asked for
    bool bounced = false;
    int64_t firstchange = 0;
    int64_t lastchange = 0;
    int64_t lastedge = 0;
};

struct CheckState {
    // One per input of the list, in its order.
    std::vector<InputResult> results;
    // The tags and descriptions that the lines give after each input's number.
    IoList names;
    CheckPhase phase = CheckPhase::settling;
    // The position in results of the input asked for, or to be asked next.
    size_t current = 0;
    // Whether the opening lines were written.
    bool started = false;
    // Whether a bound on the bus ended the check.
    bool busgone = false;
    // 0: no timeout and no bound on the waits.
    int64_t timeoutms = 0;
    int64_t start = 0;
    // The latest moment seen.
    int64_t now = 0;

    // The bus: whether the last read was good, or failed, and its status
    // (neither before the first read), the last good read.
    bool answering = false;
    FailureFilter failure;
    bool havegood = false;
    int64_t lastgood = 0;

    // The inputs at the last good read, since when and for how many good
    // reads in a row they have been so (0: a failure came after).
    uint16_t value = 0;
    int64_t stablesince = 0;
    int32_t stablereads = 0;
    // At rest for quietms, at good reads, since the last change.
    bool ready = false;
    uint16_t rest = 0;
    // The inputs that a verdict left away and the rest state took as they
    // were, and the values they had at rest before.
    uint16_t held = 0;
    uint16_t heldformer = 0;

    // The wait in progress (a turn or a settling): when it began, the time
    // the bus answered since, and the inputs that changed since.
    int64_t waitstart = 0;
    int64_t answered = 0;
    uint16_t moved = 0;
    Activation activation;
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

// A check of inputs, each 0 to 15 and none twice, in the order given; its
// timeout in milliseconds (0: none), the moment it starts, and the tags and
// descriptions of the I/O list (none without one).
CheckState startcheck(const std::vector<int8_t>& inputs, int64_t timeoutms, int64_t start,
                      const IoList& names = IoList{});

// One read of both bytes, good or failing.
CheckOutput checkread(CheckState& state, const CheckRead& read);

// One line of the operator's input, without its line end: empty moves on
// from the input asked for, "r" checks the previous input again (the first
// input: that one again), "q" ends the check. Surrounding blanks and the
// case of the letter do not matter; any other line gets a hint, and so do an
// empty line and "r" while no input is asked for. The result of the input
// asked again is dropped.
CheckOutput checkkey(CheckState& state, const std::string& line, int64_t moment);

// The time is now moment: a timeout or a bound on the bus may have passed.
CheckOutput checktime(CheckState& state, int64_t moment);

// The moment at which checktime next has something to do, without a read
// or a key before it; nodeadline when there is none.
int64_t checkdeadline(const CheckState& state);

// The check ends now, as on "q" (an interruption): every input without a
// verdict is nonprovato, and the summary follows. Nothing once it is over.
CheckOutput endcheck(CheckState& state);

// True once the summary is written: by the last verdict, "q" or endcheck.
bool checkover(const CheckState& state);

// True when every input is ok or invertito.
bool checkpassed(const CheckState& state);

// The verdict as the lines and the report name it: "ok", "nessuna risposta".
const char* verdictname(Verdict verdict);
