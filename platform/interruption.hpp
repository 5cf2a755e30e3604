// The ways a session is ended from outside: POSIX signals (SIGINT, SIGTERM,
// SIGHUP), and on Windows Ctrl-C, Ctrl-Break and the closing of the console,
// logoff and shutdown. Either way the handler only records the interruption
// and wakes the main thread, which ends the session in order: no further
// prompt, no further library call but one exitbus, on its own thread. A
// library call that has not returned 3 s after the interruption, or at a
// second one, is given up: a line on standard error names it and the
// program ends at once, without exitbus.
#pragma once

#include <chrono>
#include <cstddef>
#include <istream>
#include <ostream>

// Installs the handlers and starts the watch over a library call that does
// not return; called once, before the bus is opened. Also makes a write to a
// closed pipe fail instead of ending the program.
void watchforinterruption();

bool sessioninterrupted();

// The exit status of an interrupted session.
int interruptionstatus();

// What the usage text says of that status.
const char* interruptionstatushelp();

// Standard input as the operator's entries come: a wait for input ends at
// once, at its end, when the session is interrupted.
std::istream& operatorinput();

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
// found without writing to it.
bool outputclosed();

// Both safe in a signal handler: writes text and a line end on
// standard error without the streams, which the main thread may hold; ends
// the program at once with the interruption's status.
void writeerrorline(const char* text, size_t length);
[[noreturn]] void endnow();
