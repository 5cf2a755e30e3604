// Reads on a steady schedule: read k is due at start + k * interval, so that
// the time the reads take does not add up.
#pragma once

#include <cstdint>

// The slot of the read after the one made in slot, when it is now (all in
// one unit from the same origin, interval above 0): the next slot, or, when
// that has passed by more than a whole interval, the last slot that has begun,
// so that missed reads are skipped rather than made in a burst.
int64_t nextslot(int64_t start, int64_t interval, int64_t slot, int64_t now);
