// The wake of the interruption, for the waits of the other POSIX files: the
// handler writes a byte into a pipe of its own, which every wait watches.
#pragma once

// The pipe's read end; -1 before watchforinterruption, or when it could not be made.
int interruptionwake();

// Waits for fd to be readable, or for the wake; timeoutms < 0 waits without
// a limit, fd < 0 waits only for the wake. True when fd is ready (or in
// error: the read will say); false at the timeout or the interruption.
bool waitreadable(int fd, int timeoutms);
