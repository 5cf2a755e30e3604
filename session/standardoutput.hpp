// Standard output as streams that hand each text to the platform whole.
#pragma once

#include <ostream>

// Standard output without a buffer of its own, for a writer that hands it
// whole texts: each write of the stream is one writestandardoutput.
std::ostream& standardoutput();

// Standard output for the commands, with a buffer that each flush hands to
// writestandardoutput: a write that the output does not take never holds an
// interrupted session.
std::ostream& commandoutput();
