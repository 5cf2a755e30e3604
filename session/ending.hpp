// How a session's status is settled at its end.
#pragma once

#include <chrono>
#include <ostream>

// The exit status of a session that ends now, which would otherwise end with
// status: that of the interruption, or 4 when out can no longer be written.
int endingstatus(const std::ostream& out, int status);

// The same for a command, once out is flushed and the bus closed.
int closingstatus(std::ostream& out, int status);

// Waits until deadline; false when the session was interrupted first.
bool waituntil(std::chrono::steady_clock::time_point deadline);

// Says on err what is left to say at the program's end: an exitbus that did
// not answer 0, and why standard output could not be written when that is
// what status 4 stands for. The status stays as it is.
void reportending(std::ostream& err, int status);
