// The signal handler only records the signal, stops further requests and
// writes a byte to a pipe of its own: every wait of the program watches that
// pipe beside what it waits for, so a signal that comes just before a wait
// still ends it at once. The main thread then closes the bus.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <streambuf>

#include "exitstatus.hpp"
#include "interruption.hpp"
#include "requests/busrequests.hpp"

namespace {

std::atomic<int> caughtsignal{0};
int wakeread = -1;
int wakewrite = -1;

extern "C" void onsignal(int signalnumber)
{
    const int savederrno = errno;
    int none = 0;
    // The first signal decides the exit status; a second one changes nothing.
    (void)caughtsignal.compare_exchange_strong(none, signalnumber);
    stoprequests();
    const char byte = 1;
    const ssize_t written = write(wakewrite, &byte, 1);
    (void)written;
    errno = savederrno;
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

} // namespace

void watchforinterruption()
{
    int wake[2] = {-1, -1};
    if (pipe(wake) == 0) {
        for (const int end : wake) {
            (void)fcntl(end, F_SETFD, FD_CLOEXEC);
            (void)fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        }
        wakeread = wake[0];
        wakewrite = wake[1];
    }
    struct sigaction action = {};
    action.sa_handler = onsignal;
    (void)sigemptyset(&action.sa_mask);
    // A library call that a signal meets goes on; the session ends after it.
    action.sa_flags = SA_RESTART;
    for (const int signalnumber : {SIGINT, SIGTERM, SIGHUP}) {
        (void)sigaddset(&action.sa_mask, signalnumber);
    }
    for (const int signalnumber : {SIGINT, SIGTERM, SIGHUP}) {
        (void)sigaction(signalnumber, &action, nullptr);
    }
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

std::istream& operatorinput()
{
    static OperatorInput buffer;
    static std::istream stream(&buffer);
    return stream;
}

bool inputendedbyinterruption()
{
    return sessioninterrupted();
}

void waitawhile(int milliseconds)
{
    (void)waitreadable(-1, milliseconds);
}
