/*
 * Serializes bus access across threads with one process-wide exclusive slim reader/writer lock.
 */
#include <windows.h>

#include "buslock.hpp"

namespace {

SRWLOCK buslock = SRWLOCK_INIT;

} // namespace

void lockbus()
{
    AcquireSRWLockExclusive(&buslock);
}

void unlockbus()
{
    ReleaseSRWLockExclusive(&buslock);
}
