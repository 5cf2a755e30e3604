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
// good reads in a row, whatever the interval of the reads. The inputs whose
// first changes lie within bouncems of the first one decide: more than one
// is a bridge, another one alone a swap; an input that changes later, apart,
// gets a line of its own and is not judged, unless it is the input asked
// for and its operation ends while the first ones stay away (a photocell
// that cleared): then it is judged on its own, and the inputs still away
// are the new rest state. An input still away when the
// turn ends is blocked, whatever came after it. Edges of the input less than
// bouncems apart, more than two of them, are bounce; presses further apart
// are all the input's own.
//
// The bus. A failing read is no change; the quiet time of an end starts
// again after it. The timeout of a wait counts only the time in which the
// bus answers. A turn that ends while the bus does not answer, or that had no
// good read, is non provato, the detail naming the status. A bus that
// answers again after more than quietms, and a read later than the interval
// by more than readgapms (said), make the inputs settle afresh before
// anything more is judged, a rest state that differs said and taken, never
// an activation; a turn across such a gap in which the input asked for was
// not seen to change is non provato, the detail naming the gap. With a
// timeout S, no good read within S of the start, or a bus that does not
// answer for silencefactor x S (at least silenceminms) later on, ends the
// check as "q".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/checkstate.hpp"
#include "inputs/iolist.hpp"

// A check of inputs, each 0 to 15 and none twice, in the order given; its
// timeout in milliseconds (0: none), the moment it starts, and the tags and
// descriptions of the I/O list (none without one).
CheckState startcheck(const std::vector<int8_t>& inputs, int64_t timeoutms, int64_t start,
                      const IoList& names = IoList{});

// One read of both bytes, good or failing.
CheckOutput checkread(CheckState& state, const CheckRead& read);

// One line of the operator's input, without its line end: empty moves on
// from the input asked for (operated, whatever was seen), "s" skips it (non
// provato, saltato), "r" checks the previous input again (the first input:
// that one again), "q" ends the check. Surrounding blanks and the
// case of the letter do not matter; any other line gets a hint, and so do an
// empty line, "s" and "r" while no input is asked for. The result of the input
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
