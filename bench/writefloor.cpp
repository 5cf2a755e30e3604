// The benchmark's floor: the system calls of a menu session and nothing
// else. It reads standard input as the console does (a wait on standard
// input beside a pipe of its own, then a read of up to 4096 bytes whenever
// what it holds runs out) and writes the byte counts that it is given.
//
//     writefloor [--thread] START OPERATION...
//
// START: the byte counts of the writes before the first entry, such as 342.
// OPERATION: LINES:COUNTS, the input lines that an operation takes and the
// byte counts of its writes, such as 3:179,71,342. The operations repeat in
// turn until the input ends; each takes its lines, then makes its writes.
// --thread: an idle thread beside, as rioconsole's watchdog, which is
// enough to make each system call of a process dearer.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Operation {
    int32_t lines = 0;
    std::vector<int32_t> writes;
};

// The bytes written: what they are costs nothing, only their number does.
char filler[65536];

struct Input {
    int wakeread = -1;
    char buffer[4096] = {};
    size_t start = 0;
    size_t end = 0;
};

bool waitreadable(const Input& input)
{
    for (;;) {
        pollfd waits[2] = {{input.wakeread, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && (waits[0].revents & POLLIN) == 0;
    }
}

bool refill(Input& input)
{
    for (;;) {
        if (!waitreadable(input)) {
            return false;
        }
        const ssize_t length = read(STDIN_FILENO, input.buffer, sizeof input.buffer);
        if (length > 0) {
            input.start = 0;
            input.end = static_cast<size_t>(length);
            return true;
        }
        if (length < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        return false;
    }
}

// Takes one line, its line end included; false at the end of the input.
bool takeline(Input& input)
{
    for (;;) {
        if (input.start == input.end && !refill(input)) {
            return false;
        }
        const char* first = input.buffer + input.start;
        const void* lineend = std::memchr(first, '\n', input.end - input.start);
        if (lineend != nullptr) {
            input.start += static_cast<size_t>(static_cast<const char*>(lineend) - first) + 1;
            return true;
        }
        input.start = input.end;
    }
}

bool writeall(const std::vector<int32_t>& counts)
{
    for (const int32_t count : counts) {
        if (write(STDOUT_FILENO, filler, static_cast<size_t>(count)) != count) {
            return false;
        }
    }
    return true;
}

bool parsecounts(std::string_view text, std::vector<int32_t>& counts)
{
    for (;;) {
        int32_t count = 0;
        const auto [rest, problem] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (problem != std::errc() || count < 0 || static_cast<size_t>(count) > sizeof filler) {
            return false;
        }
        counts.push_back(count);
        text.remove_prefix(static_cast<size_t>(rest - text.data()));
        if (text.empty()) {
            return true;
        }
        if (text.front() != ',') {
            return false;
        }
        text.remove_prefix(1);
    }
}

bool parseoperation(std::string_view text, Operation& operation)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const auto [rest, problem] = std::from_chars(text.data(), text.data() + colon, operation.lines);
    return problem == std::errc() && rest == text.data() + colon && operation.lines > 0 &&
           parsecounts(text.substr(colon + 1), operation.writes);
}

bool makewakepipe(Input& input)
{
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0) {
        return false;
    }
    for (const int end : ends) {
        (void)fcntl(end, F_SETFD, FD_CLOEXEC);
        (void)fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    input.wakeread = ends[0];
    return true;
}

void waitforever(int fd)
{
    pollfd wait = {fd, POLLIN, 0};
    while (poll(&wait, 1, -1) >= 0 || errno == EINTR) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool thread = argc > 1 && std::string_view(argv[1]) == "--thread";
    const int first = thread ? 2 : 1;
    std::vector<int32_t> start;
    std::vector<Operation> operations(argc > first + 1 ? static_cast<size_t>(argc - first - 1) : 0);
    bool understood = !operations.empty() && parsecounts(argv[first], start);
    for (size_t index = 0; understood && index < operations.size(); ++index) {
        understood = parseoperation(argv[first + 1 + index], operations[index]);
    }
    Input input;
    if (!understood || !makewakepipe(input)) {
        (void)std::fprintf(stderr, "uso: writefloor [--thread] START LINES:COUNTS...\n");
        return 2;
    }
    if (thread) {
        std::thread(waitforever, input.wakeread).detach();
    }
    std::memset(filler, ' ', sizeof filler);

    if (!writeall(start)) {
        return 1;
    }
    for (size_t index = 0;; index = (index + 1) % operations.size()) {
        const Operation& operation = operations[index];
        for (int32_t line = 0; line < operation.lines; ++line) {
            if (!takeline(input)) {
                return 0;
            }
        }
        if (!writeall(operation.writes)) {
            return 1;
        }
    }
}
