// The signal handler only records the signal, stops further requests and
// writes a byte to two pipes of its own: every wait of the main thread
// watches the first beside what it waits for, so a signal that comes just
// before a wait still ends it at once; the watchdog's thread waits on the
// second. The main thread then closes the bus and ends by the signal.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <streambuf>
#include <thread>

#include "exitstatus.hpp"
#include "interruption.hpp"
#include "requests/busrequests.hpp"
#include "watchdog.hpp"

namespace {

const int endingsignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> caughtsignal{0};
std::atomic<int> caughtcount{0};
int wakeread = -1;
int wakewrite = -1;
int watchdogread = -1;
int watchdogwrite = -1;

extern "C" void onsignal(int signalnumber)
{
    const int savederrno = errno;
    int none = 0;
    // The first signal decides the exit status; a second one only hurries the end.
    (void)caughtsignal.compare_exchange_strong(none, signalnumber);
    ++caughtcount;
    stoprequests();
    const char byte = 1;
    const ssize_t woken = write(wakewrite, &byte, 1);
    const ssize_t watched = write(watchdogwrite, &byte, 1);
    (void)woken;
    (void)watched;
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

void startwatchdog()
{
    if (!makepipe(watchdogread, watchdogwrite)) {
        return;
    }
    // The watchdog's thread takes no signal, so that the handler runs on the
    // main thread and the default action, at the end, ends the whole program.
    sigset_t blocked;
    sigset_t previous;
    (void)sigemptyset(&blocked);
    for (const int signalnumber : endingsignals) {
        (void)sigaddset(&blocked, signalnumber);
    }
    (void)pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    std::thread(runwatchdog).detach();
    (void)pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The signal's default action, taken now: the program ends as killed by it.
void endbysignal(int signalnumber)
{
    (void)std::signal(signalnumber, SIG_DFL);
    sigset_t unblocked;
    (void)sigemptyset(&unblocked);
    (void)sigaddset(&unblocked, signalnumber);
    (void)pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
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
    (void)std::signal(SIGPIPE, SIG_IGN);
    startwatchdog();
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

int interruptioncount()
{
    return caughtcount;
}

void waitforinterruption(int milliseconds)
{
    pollfd wait = {watchdogread, POLLIN, 0};
    if (poll(&wait, 1, milliseconds) > 0) {
        char bytes[64];
        while (read(watchdogread, bytes, sizeof bytes) > 0) {
        }
    }
}

void writeerrorline(const std::string& line)
{
    const std::string text = line + "\n";
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    (void)written;
}

void endnow()
{
    endbysignal(caughtsignal);
    _exit(interruptionstatus());
}
