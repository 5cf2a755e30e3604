// A library call that does not return after an interruption: it is given
// up, and the program ends without exitbus. Nothing here calls the library.
#pragma once

#include <cstdint>

#include "platform/interruption.hpp"

// Long enough for any call that still answers, short enough for someone who
// pressed Ctrl-C because the driver hangs; inside the 5 s that Windows gives
// at the closing of the console. Each call has it from the interruption or
// from its own start, whichever is later: exitbus after a slow read too.
constexpr int unansweredgracems = 3000;
// How often a call that starts later is looked for.
constexpr int lookagainms = 100;

// What the platform calls at an interruption: no request goes out any more;
// a call that has not returned unansweredgracems after the interruption or
// after its own start, whichever is later, or at a further interruption, is
// given up: a line on standard error names it and the program ends at once
// with the interruption's status.
InterruptionHooks unansweredcallhooks();
