// The writer of standard output: a write that the output does not take
// never holds an interrupted session.
#pragma once

#include <cstddef>
#include <string>

// Once interrupted, how long a write waits for an output that takes nothing.
constexpr int outputdropms = 200;

// True when standard output leads to a reader that has gone (a closed pipe),
// found without writing to it; that counts as a failed write.
bool outputclosed();

// Writes length bytes on standard output: one system call, unless the system
// takes fewer bytes at a time; on Windows in text mode, as the standard
// streams write. A write that the output does not take waits for it and for
// the interruption together: once the session is interrupted, what the
// output does not take within outputdropms is dropped, and so is every later
// write. Returns the bytes written, fewer when standard output failed or
// the session was interrupted.
size_t writestandardoutput(const char* bytes, size_t length);

// The system's reason why a write of standard output failed, or empty when
// none did.
std::string outputproblem();
