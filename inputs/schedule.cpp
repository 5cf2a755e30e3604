/*
 * Picks the slot of the next read: with interval 10, slot 2 and now 57, slot 3 is 27 late, so slot
 * 5 is returned.
 */
#include "inputs/schedule.hpp"

int64_t nextslot(int64_t start, int64_t interval, int64_t slot, int64_t now)
{
    const int64_t next = slot + 1;
    const int64_t late = now - (start + next * interval);
    if (late > interval) {
        return next + late / interval;
    }
    return next;
}
