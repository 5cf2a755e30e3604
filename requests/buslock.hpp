// Serialises the library calls with a session end that runs on a thread of
// its own (the Windows console control handler). Where a session ends on the
// main thread, as after a POSIX signal, it does nothing.
#pragma once

void lockbus();
void unlockbus();

struct BusLock {
    BusLock()
    {
        lockbus();
    }
    ~BusLock()
    {
        unlockbus();
    }
    BusLock(const BusLock&) = delete;
    BusLock& operator=(const BusLock&) = delete;
    BusLock(BusLock&&) = delete;
    BusLock& operator=(BusLock&&) = delete;
};
