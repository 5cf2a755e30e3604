// The ways a session is ended from outside: POSIX signals (SIGINT, SIGTERM,
// SIGHUP), and on Windows Ctrl-C, Ctrl-Break and the closing of the console.
// Either way the session ends in order: no further prompt, no further
// library call but one exitbus.
#pragma once

#include <chrono>
#include <istream>
#include <ostream>

// Installs the handlers; called once, before the bus is opened. Also makes
// a write to a closed pipe fail instead of ending the program.
void watchforinterruption();

bool sessioninterrupted();

// The exit status of an interrupted session.
int interruptionstatus();

// Standard input as the operator's entries come: a wait for input ends at
// once, at its end, when the session is interrupted.
std::istream& operatorinput();

// Called at the end of the operator's input: true when it ended because the
// session was interrupted.
bool inputendedbyinterruption();

// The exit status of a session that ends now, which would otherwise end with
// status: that of the interruption, or 4 when out can no longer be written.
int endingstatus(const std::ostream& out, int status);

// Waits until deadline; false when the session was interrupted first.
bool waituntil(std::chrono::steady_clock::time_point deadline);

// Waits for milliseconds, or less when the session is interrupted.
void waitawhile(int milliseconds);
