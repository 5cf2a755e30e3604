// Console output that depends on the platform.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

enum class StandardStream { output, error };

// True when the stream is an interactive console rather than a pipe or a file.
bool isconsole(StandardStream stream);

// Writes " non-resident applicom® communication software " on out, which is
// the given standard stream. On a pipe or a file the registered sign is the
// single byte 0xAE; on an interactive console it is written so that the
// console shows it as ®.
void writenonresident(std::ostream& out, StandardStream stream, bool outisconsole);

// Writes a UTF-8 text and a line end on out, which is the given standard
// stream, so that a console shows every character as it is (file and folder
// names above all); on a pipe or a file, in the system's own character set.
void writetextline(std::ostream& out, StandardStream stream, bool outisconsole,
                   const std::string& text);
