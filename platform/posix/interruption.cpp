// The signal handler only records the signal, stops further requests and
// writes a byte to a pipe of its own: every wait of the program watches that
// pipe beside what it waits for, so a signal that comes just before a wait
// still ends it at once. The program then closes the bus and ends by the
// signal. The watch over a library call that does not return keeps time
// with a timer: its signal, and a second interruption, give up a call in
// progress. Standard output, when it is a pipe or a terminal, is written
// without blocking, beside the same pipe: a reader that takes nothing never
// holds an interrupted session. The program keeps to its one thread.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/watchdog.hpp"
#include "requests/busrequests.hpp"

namespace {

const int endingsignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The signal of the watch's timer.
constexpr int watchsignal = SIGALRM;

std::atomic<int> caughtsignal{0};
std::atomic<int64_t> interruptedms{0};
int wakeread = -1;
int wakewrite = -1;
timer_t watchtimer = {};
bool havewatchtimer = false;

void armwatch(int milliseconds)
{
    if (!havewatchtimer) {
        return;
    }
    itimerspec timer = {};
    timer.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    timer.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    (void)timer_settime(watchtimer, 0, &timer, nullptr);
}

extern "C" void onsignal(int signalnumber)
{
    const int savederrno = errno;
    int none = 0;
    // The first signal decides the exit status; a second one only hurries the end.
    if (caughtsignal.compare_exchange_strong(none, signalnumber)) {
        interruptedms = steadyclockms();
        stoprequests();
        const char byte = 1;
        const ssize_t woken = write(wakewrite, &byte, 1);
        (void)woken;
        armwatch(watchgracems);
    } else {
        giveupcallinprogress();
    }
    errno = savederrno;
}

extern "C" void onwatchtimer(int /*signalnumber*/)
{
    const int savederrno = errno;
    // Looked at again when the call in progress is due, or for a call that starts later.
    armwatch(watchcallinprogress(interruptedms));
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

// Waits for fd to be readable, or for the wake pipe; timeoutms < 0 waits
// without a limit. True when fd is ready (or in error: the read will say).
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

class OperatorInput : public std::streambuf {
  public:
    bool holdsinput()
    {
        return gptr() != egptr();
    }

    // Moves what was read ahead into text.
    void takeheld(std::string& text)
    {
        text.append(gptr(), egptr());
        setg(buffer, buffer, buffer);
    }

  protected:
    int_type underflow() override
    {
        for (;;) {
            if (!waitreadable(STDIN_FILENO, -1)) {
                return traits_type::eof();
            }
            const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
            if (length > 0) {
                setg(buffer, buffer, buffer + length);
                return traits_type::to_int_type(buffer[0]);
            }
            if (length < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return traits_type::eof();
        }
    }

  private:
    char buffer[4096] = {};
};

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

// Standard output as written: for a pipe or a terminal, opened again on a
// description of its own that does not block (the one the program was given
// is shared with others, and is left as it is).
int outputfd = STDOUT_FILENO;
// Once interrupted, how long a write waits for an output that takes nothing.
constexpr int outputdropms = 200;
bool outputdropped = false;
int outputerror = 0;

void prepareoutput()
{
    struct stat output = {};
    if (fstat(STDOUT_FILENO, &output) != 0 ||
        (!S_ISFIFO(output.st_mode) && !S_ISCHR(output.st_mode))) {
        return;
    }
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK) != 0) {
        return;
    }
    const int reopened = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (reopened >= 0) {
        outputfd = reopened;
    }
}

void noteoutputerror(int error)
{
    if (outputerror == 0) {
        outputerror = error;
    }
}

// Waits for standard output to take more, or for the interruption; once
// interrupted, a little longer for an output that still drains. False when
// what is left is to be dropped.
bool waitwritable()
{
    for (;;) {
        const bool interrupted = caughtsignal != 0;
        pollfd waits[2] = {{outputfd, POLLOUT, 0}, {wakeread, POLLIN, 0}};
        const int ready = poll(waits, interrupted ? 1 : 2, interrupted ? outputdropms : -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || waits[0].revents != 0) {
            // Ready, or in error: the write will say.
            return true;
        }
        if (interrupted) {
            return false;
        }
    }
}

} // namespace

void watchforinterruption()
{
    struct sigaction action = {};
    (void)sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    (void)sigaction(SIGPIPE, &action, nullptr);
    (void)makepipe(wakeread, wakewrite);
    prepareoutput();
    sigevent expiry = {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = watchsignal;
    havewatchtimer = timer_create(CLOCK_MONOTONIC, &expiry, &watchtimer) == 0;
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
    action.sa_handler = onwatchtimer;
    (void)sigaction(watchsignal, &action, nullptr);
}

bool sessioninterrupted()
{
    return caughtsignal != 0;
}

int interruptionstatus()
{
    return exitsignalbase + caughtsignal;
}

const char* interruptionstatushelp()
{
    return "128+N interrotto dal segnale N, per il quale termina una volta chiuso il bus\n"
           "(Ctrl-C 130, SIGTERM 143, SIGHUP 129, SIGQUIT 131)";
}

namespace {

OperatorInput& operatorbuffer()
{
    static OperatorInput buffer;
    return buffer;
}

} // namespace

std::istream& operatorinput()
{
    static std::istream stream(&operatorbuffer());
    return stream;
}

KeysTaken takeoperatorkeys(std::string& text)
{
    if (operatorbuffer().holdsinput()) {
        operatorbuffer().takeheld(text);
        return KeysTaken::some;
    }
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0 || input.revents == 0) {
        return KeysTaken::some;
    }
    char chunk[4096];
    const ssize_t length = read(STDIN_FILENO, chunk, sizeof chunk);
    if (length > 0) {
        text.append(chunk, static_cast<size_t>(length));
        return KeysTaken::some;
    }
    if (length < 0 && (errno == EINTR || errno == EAGAIN)) {
        return KeysTaken::some;
    }
    // A terminal reads on after Ctrl-D; a pipe or a file has ended.
    return length == 0 && isatty(STDIN_FILENO) == 1 ? KeysTaken::paused : KeysTaken::ended;
}

bool waitforinput(std::chrono::steady_clock::time_point deadline)
{
    if (operatorbuffer().holdsinput()) {
        return true;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return waitreadable(STDIN_FILENO, milliseconds > 0 ? static_cast<int>(milliseconds) : 0);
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

void waitawhile(int milliseconds)
{
    (void)waitreadable(-1, milliseconds);
}

bool outputclosed()
{
    pollfd output = {STDOUT_FILENO, 0, 0};
    if (poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0) {
        noteoutputerror(EPIPE);
        return true;
    }
    return false;
}

size_t writestandardoutput(const char* bytes, size_t length)
{
    size_t written = 0;
    while (written < length && !outputdropped) {
        const ssize_t part = write(outputfd, bytes + written, length - written);
        if (part > 0) {
            written += static_cast<size_t>(part);
        } else if (part < 0 && errno == EINTR) {
            continue;
        } else if (part < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            outputdropped = !waitwritable();
        } else {
            noteoutputerror(part < 0 ? errno : EIO);
            break;
        }
    }
    return written;
}

std::string outputproblem()
{
    return outputerror != 0 ? std::strerror(outputerror) : "";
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
    endbysignal(caughtsignal);
    _exit(interruptionstatus());
}
