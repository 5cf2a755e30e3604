// The signal handler only records the signal, stops further requests and
// writes a byte to a pipe of its own: every wait of the program watches that
// pipe beside what it waits for, so a signal that comes just before a wait
// still ends it at once. The program then closes the bus and ends by the
// signal. The watch over a library call that does not return keeps time
// with a timer: SIGALRM, and a second signal, give up a call in progress.
// The program keeps to its one thread.
#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <streambuf>

#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/watchdog.hpp"
#include "requests/busrequests.hpp"

namespace {

const int endingsignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> caughtsignal{0};
int wakeread = -1;
int wakewrite = -1;

void armwatch(int milliseconds)
{
    itimerval timer = {};
    timer.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    timer.it_value.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    (void)setitimer(ITIMER_REAL, &timer, nullptr);
}

extern "C" void onsignal(int signalnumber)
{
    const int savederrno = errno;
    int none = 0;
    // The first signal decides the exit status; a second one only hurries the end.
    if (caughtsignal.compare_exchange_strong(none, signalnumber)) {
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
    giveupcallinprogress();
    // A call that starts later, exitbus above all, is looked for again.
    armwatch(watchtickms);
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
void endbysignal(int signalnumber)
{
    (void)std::signal(signalnumber, SIG_DFL);
    sigset_t unblocked;
    (void)sigemptyset(&unblocked);
    (void)sigaddset(&unblocked, signalnumber);
    (void)sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    (void)raise(signalnumber);
}

} // namespace

void watchforinterruption()
{
    (void)makepipe(wakeread, wakewrite);
    struct sigaction action = {};
    action.sa_handler = onsignal;
    (void)sigemptyset(&action.sa_mask);
    // A library call that a signal meets goes on; the session ends after it.
    action.sa_flags = SA_RESTART;
    for (const int signalnumber : endingsignals) {
        (void)sigaddset(&action.sa_mask, signalnumber);
    }
    for (const int signalnumber : endingsignals) {
        (void)sigaction(signalnumber, &action, nullptr);
    }
    action.sa_handler = onwatchtimer;
    (void)sigaction(SIGALRM, &action, nullptr);
    (void)std::signal(SIGPIPE, SIG_IGN);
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
           "(Ctrl-C 130, SIGTERM 143, SIGHUP 129)";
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
    return poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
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
