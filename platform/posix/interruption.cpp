// The signal handler only records the signal, calls the hooks and writes a
// byte to a pipe of its own: every wait of the program watches that pipe
// beside what it waits for, so a signal that comes just before a wait still
// ends it at once. The program then closes the bus and ends by the signal.
// The hooks' clock is a timer whose signal calls them again. The program
// keeps to its one thread.
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iostream>

#include "platform/clock.hpp"
#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/posix/interruptionwake.hpp"
#include "platform/terminal.hpp"

namespace {

const int endingsignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The signal of the hooks' timer: a real-time one, which no library's
// alarm() or sleep() touches.
int timersignal()
{
    return SIGRTMIN;
}

InterruptionHooks hooks;
std::atomic<int> caughtsignal{0};
std::atomic<int64_t> interruptedms{0};
std::atomic<bool> readingfile{false};
int wakeread = -1;
int wakewrite = -1;
timer_t looktimer = {};
bool havelooktimer = false;

void armlook(int milliseconds)
{
    if (!havelooktimer) {
        return;
    }
    itimerspec timer = {};
    timer.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    timer.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    (void)timer_settime(looktimer, 0, &timer, nullptr);
}

void lookagain()
{
    if (hooks.look != nullptr) {
        armlook(hooks.look(interruptedms));
    }
}

bool nothingopen()
{
    return hooks.idle != nullptr && hooks.idle();
}

extern "C" void onsignal(int signalnumber)
{
    const int savederrno = errno;
    int none = 0;
    // The first signal decides the exit status; a second one only hurries the end.
    if (caughtsignal.compare_exchange_strong(none, signalnumber)) {
        interruptedms = steadyclockms();
        if (hooks.stop != nullptr) {
            hooks.stop();
        }
        const char byte = 1;
        const ssize_t woken = write(wakewrite, &byte, 1);
        (void)woken;
        if (readingfile && nothingopen()) {
            endnow();
        }
        lookagain();
    } else if (hooks.hurry != nullptr) {
        hooks.hurry();
    }
    errno = savederrno;
}

extern "C" void onlooktimer(int /*signalnumber*/)
{
    const int savederrno = errno;
    lookagain();
    errno = savederrno;
}

bool makepipe(int& readend, int& writeend)
{
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0) {
        return false;
    }
    for (const int end : ends) {
        (void)fcntl(end, F_SETFD, FD_CLOEXEC);
        (void)fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    readend = ends[0];
    writeend = ends[1];
    return true;
}

// The signal's default action, taken now: the program ends as killed by it.
// Safe in a signal handler.
void endbysignal(int signalnumber)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    (void)sigemptyset(&action.sa_mask);
    (void)sigaction(signalnumber, &action, nullptr);
    sigset_t unblocked;
    (void)sigemptyset(&unblocked);
    (void)sigaddset(&unblocked, signalnumber);
    (void)sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    (void)raise(signalnumber);
}

} // namespace

int interruptionwake()
{
    return wakeread;
}

bool waitreadable(int fd, int timeoutms)
{
    for (;;) {
        if (caughtsignal != 0) {
            return false;
        }
        pollfd waits[2] = {{wakeread, POLLIN, 0}, {fd, POLLIN, 0}};
        const nfds_t count = fd >= 0 ? 2 : 1;
        const int ready = poll(waits, count, timeoutms);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (caughtsignal != 0 || (waits[0].revents & POLLIN) != 0) {
            return false;
        }
        return ready != 0;
    }
}

void watchforinterruption(const InterruptionHooks& given)
{
    hooks = given;
    struct sigaction action = {};
    (void)sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    (void)sigaction(SIGPIPE, &action, nullptr);
    (void)makepipe(wakeread, wakewrite);
    sigevent expiry = {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = timersignal();
    havelooktimer = timer_create(CLOCK_MONOTONIC, &expiry, &looktimer) == 0;
    action.sa_handler = onsignal;
    // A library call that a signal meets goes on; the session ends after it.
    action.sa_flags = SA_RESTART;
    for (const int signalnumber : endingsignals) {
        (void)sigaddset(&action.sa_mask, signalnumber);
    }
    for (const int signalnumber : endingsignals) {
        // One that the program was started with ignored (nohup, a shell's
        // background job) stays ignored, as for any program.
        struct sigaction found = {};
        if (sigaction(signalnumber, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) {
            continue;
        }
        (void)sigaction(signalnumber, &action, nullptr);
    }
    action.sa_handler = onlooktimer;
    (void)sigaction(timersignal(), &action, nullptr);
}

bool sessioninterrupted()
{
    return caughtsignal != 0;
}

int interruptionstatus()
{
    return exitsignalbase + caughtsignal;
}

InterruptionSource interruptionsource()
{
    return InterruptionSource::signal;
}

int leavesession(int status)
{
    const int signalnumber = caughtsignal;
    if (signalnumber == 0) {
        return status;
    }
    std::cout.flush();
    std::cerr.flush();
    endbysignal(signalnumber);
    return status;
}

void markfileread(bool underway)
{
    readingfile = underway;
    if (underway && caughtsignal != 0 && nothingopen()) {
        endnow();
    }
}

void waitawhile(int milliseconds)
{
    (void)waitreadable(-1, milliseconds);
}

void writeerrorline(const char* text, size_t length)
{
    const ssize_t written = write(STDERR_FILENO, text, length);
    const ssize_t ended = write(STDERR_FILENO, "\n", 1);
    (void)written;
    (void)ended;
}

void endnow()
{
    endvtoutputnow();
    endbysignal(caughtsignal);
    _exit(interruptionstatus());
}
