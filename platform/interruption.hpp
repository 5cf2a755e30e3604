// The ways a session is ended from outside: POSIX signals (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT), and on Windows Ctrl-C, Ctrl-Break and the closing of the console,
// logoff and shutdown. Either way the handler only records the interruption
// and wakes the main thread, which ends the session in order: no further
// prompt, no further library call but one exitbus, on its own thread. A
// library call that has not returned 3 s after the interruption or after its
// own start, whichever is later, or at a second one, is given up: a line on standard error names it
// and the program ends at once, without exitbus.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// Installs the handlers and starts the watch over a library call that does
// not return; called once, first of all: a write to a closed pipe then fails
// instead of ending the program. A signal that the program was started with
// ignored stays ignored.
void watchforinterruption();

bool sessioninterrupted();

// The exit status of an interrupted session.
int interruptionstatus();

// What the usage text says of that status.
const char* interruptionstatushelp();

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

// The program's last step, once the bus is closed: an interrupted program
// ends the way the platform's callers expect of an interrupted program (on
// POSIX by the signal itself). Otherwise returns status.
int leavesession(int status);

// Waits for milliseconds, or less when the session is interrupted.
void waitawhile(int milliseconds);

// True when standard output leads to a reader that has gone (a closed pipe),
// found without writing to it; that counts as a failed write.
bool outputclosed();

// Writes length bytes on standard output: one system call, unless the system
// takes fewer bytes at a time; on Windows in text mode, as the standard
// streams write. A write that the output does not take waits for it and for
// the interruption together: once the session is interrupted, what the
// output does not take within a moment is dropped, and so is every later
// write. Returns the bytes written, fewer when standard output failed or
// the session was interrupted.
size_t writestandardoutput(const char* bytes, size_t length);

// The system's reason why a write of standard output failed, or empty when
// none did.
std::string outputproblem();

// Both safe in a signal handler: writes text and a line end on
// standard error without the streams, which the main thread may hold; ends
// the program at once with the interruption's status.
void writeerrorline(const char* text, size_t length);
[[noreturn]] void endnow();
