// Standard output as a stream that hands each text to the platform whole.
#pragma once

#include <ostream>

// Standard output without a buffer of its own, for a writer that hands it
// whole texts: each write of the stream is one writestandardoutput.
std::ostream& standardoutput();
