// The steps of a wiring check that both its reads and the operator's keys
// take: within the check's logic only.
#pragma once

#include <cstdint>
#include <string>

#include "check/checkstate.hpp"

// In the turn of an input: waiting for it or following its activation.
bool inturn(const CheckState& state);

// Unchanged, at good reads, for the quiet time.
bool settled(const CheckState& state);

// The inputs are to settle before the next turn, and are then the rest state.
void settle(CheckState& state);

// At rest and settled, or the bus not answering: a turn may begin.
bool readyforturn(const CheckState& state);

// Asks for the input at state.current.
void ask(CheckState& state, CheckOutput& output);

// Asks for the input at state.current, or finishes after the last.
void asknext(CheckState& state, CheckOutput& output);

// Follows the activation of the input asked for at a good read, and judges
// it once every input is back at rest.
void follow(CheckState& state, CheckOutput& output);

// Ends the check: every input without a verdict is non provato, and the
// summary follows.
void finish(CheckState& state, CheckOutput& output);

// The turn of the input asked for ends non provato, with detail: skipped, or
// across a gap in the reads.
void skipturn(CheckState& state, const std::string& detail, CheckOutput& output);

// The operator moved on from the input asked for, or its timeout passed.
void moveon(CheckState& state, CheckOutput& output);

// Time passes up to moment: in a wait, only while the bus answers
// (counted: it is known to have answered).
void advance(CheckState& state, int64_t moment, bool counted);

// What the time alone decides: the bounds on the bus, then the timeout of
// the wait in progress.
void checkbounds(CheckState& state, CheckOutput& output);
