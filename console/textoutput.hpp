// Console output that depends on the platform.
#pragma once

#include <ostream>

// True when standard output is an interactive console rather than a pipe or a file.
bool standardoutputisconsole();

// Writes " non-resident applicom® communication software ". On a pipe or a
// file the registered sign is the single byte 0xAE; on an interactive console
// it is written so that the console shows it as ®.
void writenonresident(std::ostream& out, bool outisconsole);
