// Standard output, when it is a pipe or a terminal, is written without
// blocking, beside the interruption's wake: a reader that takes nothing
// never holds an interrupted session. Where it cannot be opened again on a
// description of its own (a socket, another user's pipe, no /proc), each
// write is waited for beside the wake, and is no more than the output is
// known to take without blocking once it is ready.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.hpp"
#include "platform/interruption.hpp"
#include "platform/outputwriter.hpp"
#include "platform/posix/interruptionwake.hpp"

namespace {

// Standard output as written: for a pipe or a terminal, opened again on a
// description of its own that does not block (the one the program was given
// is shared with others, and is left as it is).
int outputfd = -1;
// The largest write that a ready output that blocks takes at once; 0 when
// the output does not block (a file, or a description of its own).
size_t outputpiece = 0;
bool outputdropped = false;
int outputerror = 0;

int openoutput()
{
    struct stat kind = {};
    if (fstat(STDOUT_FILENO, &kind) != 0 || (!S_ISFIFO(kind.st_mode) && !S_ISCHR(kind.st_mode))) {
        return STDOUT_FILENO;
    }
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK) != 0) {
        return STDOUT_FILENO;
    }
    const int reopened = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return reopened >= 0 ? reopened : STDOUT_FILENO;
}

// Once it polls ready, a pipe takes PIPE_BUF bytes whole, and a socket as
// much; a terminal takes what room it has, and a signal ends its write with
// what it took.
size_t pieceof(int fd)
{
    struct stat kind = {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &kind) != 0 || S_ISREG(kind.st_mode) || flags < 0 || (flags & O_NONBLOCK) != 0) {
        return 0;
    }
    return PIPE_BUF;
}

int output()
{
    if (outputfd < 0) {
        outputfd = openoutput();
        outputpiece = pieceof(outputfd);
    }
    return outputfd;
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
    // Counted from the first wait after the interruption: a signal that
    // breaks the wait (the interruption's timer) does not start it again.
    int64_t dropat = -1;
    for (;;) {
        const bool interrupted = sessioninterrupted();
        if (interrupted && dropat < 0) {
            dropat = steadyclockms() + outputdropms;
        }
        const int64_t left = interrupted ? dropat - steadyclockms() : -1;
        if (interrupted && left <= 0) {
            return false;
        }
        pollfd waits[2] = {{output(), POLLOUT, 0}, {interruptionwake(), POLLIN, 0}};
        const int ready = poll(waits, interrupted ? 1 : 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || waits[0].revents != 0) {
            // Ready, or in error: the write will say.
            return true;
        }
    }
}

} // namespace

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
        size_t asked = length - written;
        if (output() >= 0 && outputpiece > 0) {
            // An output that blocks: written only once it is ready, and no
            // more than it then takes, so the write itself never waits.
            outputdropped = !waitwritable();
            if (outputdropped) {
                break;
            }
            asked = asked < outputpiece ? asked : outputpiece;
        }
        const ssize_t part = write(output(), bytes + written, asked);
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
