// Console output that depends on the platform.
#pragma once

#include <ostream>

enum class StandardStream { output, error };

// True when the stream is an interactive console rather than a pipe or a file.
bool isconsole(StandardStream stream);

// Writes " non-resident applicom® communication software " on out, which is
// the given standard stream. On a pipe or a file the registered sign is the
// single byte 0xAE; on an interactive console it is written so that the
// console shows it as ®.
void writenonresident(std::ostream& out, StandardStream stream, bool outisconsole);
