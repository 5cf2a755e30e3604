// Standard output as a console that draws with the standard VT sequences:
// cursor movement, erase in line, bold and reverse video.
#pragma once

#include <ostream>
#include <string>

// True when standard output is a console of at least columns by rows (where
// its size is known) that takes VT sequences, turned on where they must be
// (Windows, keeping the mode found). closing is what leaves the console as
// it was found; endvtoutput writes it.
bool startvtoutput(int columns, int rows, const std::string& closing);

// Writes text on out, which is standard output, and flushes it; false when
// out can no longer be written.
bool writevt(std::ostream& out, const std::string& text);

// Writes the closing text and puts the console's mode back as it was found.
void endvtoutput(std::ostream& out);

// The same for an end that cannot wait for the main thread (a library call
// given up), safe in a signal handler and on another thread: the closing
// text of a console still drawn on, written at once or not at all, never
// waiting for an output that takes nothing.
void endvtoutputnow();

// What a change of the console's size since startvtoutput, or since the last
// look, means for a drawing of columns by rows: none, it still fits, or it no
// longer fits. (Linux: SIGWINCH; Windows: the console's window, looked at.)
enum class ConsoleResize { none, fits, toosmall };
ConsoleResize consoleresized(int columns, int rows);
