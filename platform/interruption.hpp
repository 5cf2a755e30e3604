// The ways a session is ended from outside: POSIX signals (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT), and on Windows Ctrl-C, Ctrl-Break and the closing of the console,
// logoff and shutdown. Either way the handler only records the interruption,
// calls what the layer above registered, and wakes the main thread, which
// ends the session in order. The platform keeps time for the layer above
// (a timer on POSIX, a thread of its own on Windows) and knows nothing of
// what it watches.
#pragma once

#include <cstddef>
#include <cstdint>

// What the handler calls; each must be safe in a signal handler (POSIX) and
// on another thread (Windows). Any may be null.
struct InterruptionHooks {
    // At the interruption, before the main thread is woken; it may come
    // again at a further one.
    void (*stop)() = nullptr;
    // Right after stop, then each time the milliseconds it returned have
    // passed; interruptedms is when the first interruption came (steadyclockms).
    int (*look)(int64_t interruptedms) = nullptr;
    // At each further interruption.
    void (*hurry)() = nullptr;
    // Whether nothing is open that the session must close (the bus): an
    // interruption that meets a file being opened or read then ends the
    // program at once.
    bool (*idle)() = nullptr;
};

// Installs the handlers with the given hooks; called once, first of all: a write
// to a closed pipe then fails instead of ending the program. A signal that
// the program was started with ignored stays ignored.
void watchforinterruption(const InterruptionHooks& given);

bool sessioninterrupted();

// The exit status of an interrupted session.
int interruptionstatus();

// How this platform interrupts a session, for the words that say so.
enum class InterruptionSource : int8_t {
    signal,       // POSIX: 128 plus the signal's number
    consoleevent, // Windows: Ctrl-C, Ctrl-Break, the console closed, logoff, shutdown
};
InterruptionSource interruptionsource();

// The program's last step, once the bus is closed: an interrupted program
// ends the way the platform's callers expect of an interrupted program (on
// POSIX by the signal itself). Otherwise returns status.
int leavesession(int status);

// Marks a file being opened or read (underway), or no longer: an open or a
// read can wait without end (a slow share), and a signal does not break it.
// An interruption while one is under way, or already come at its start,
// ends the program at once when the hooks say nothing is open.
void markfileread(bool underway);

// Waits for milliseconds, or less when the session is interrupted.
void waitawhile(int milliseconds);

// Both safe in a signal handler: writes text and a line end on
// standard error without the streams, which the main thread may hold; ends
// the program at once with the interruption's status.
void writeerrorline(const char* text, size_t length);
[[noreturn]] void endnow();
