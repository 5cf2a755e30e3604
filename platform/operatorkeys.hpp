// The operator's input: a wait for it ends at once when the session is
// interrupted.
#pragma once

#include <chrono>
#include <cstdint>
#include <istream>
#include <string>

// Standard input as the operator's entries come: a wait for input ends at
// once, at its end, when the session is interrupted.
std::istream& operatorinput();

// What takeoperatorkeys found at the operator's input.
enum class KeysTaken : int8_t {
    some,   // what has come, maybe nothing, is in the text
    paused, // the end typed on a terminal (Ctrl-D; Ctrl-Z on a console): keys may follow
    ended,  // the end of a pipe or a file: nothing more will come
};

// For a program that reads the bus between keys: appends to text what the
// operator's input holds now, without waiting for a line to end.
KeysTaken takeoperatorkeys(std::string& text);

// Waits until deadline for the operator's input to have something to read,
// or its end. False at the deadline or when the session was interrupted: a
// program that reads the bus between entries asks this before it reads.
bool waitforinput(std::chrono::steady_clock::time_point deadline);
