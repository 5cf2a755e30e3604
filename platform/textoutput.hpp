// Console output that depends on the platform.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

enum class StandardStream { output, error };

// True when the stream is an interactive console rather than a pipe or a file.
bool isconsole(StandardStream stream);

// Writes before, the registered sign and after on out, which is the given
// standard stream, in one piece. On a pipe or a file the sign is the single
// byte 0xAE; on an interactive console it is written so that the console
// shows it as ®. before and after are ASCII.
void writewithregisteredsign(std::ostream& out, StandardStream stream, bool outisconsole,
                             const std::string& before, const std::string& after);

// Writes a UTF-8 text and a line end on out, which is the given standard
// stream, so that a console shows every character as it is (file and folder
// names above all); on a pipe or a file, in the system's own character set.
void writetextline(std::ostream& out, StandardStream stream, bool outisconsole,
                   const std::string& text);
