// Standard input read as it comes, each wait beside the interruption's wake.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>

#include "platform/operatorkeys.hpp"
#include "platform/posix/interruptionwake.hpp"

namespace {

// A stream buffer on descriptor 0 that takes whatever bytes have come, up to 4096, instead of
// waiting for a whole line; operatorinput, takeoperatorkeys and waitforinput share one instance
// through operatorbuffer.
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
        // Empties the get area, so the stream's next read calls underflow and the moved bytes are
        // not read twice.
        setg(buffer, buffer, buffer);
    }

  protected:
    int_type underflow() override
    {
        for (;;) {
            // With no timeout this is false only at the interruption; eof then ends the wait of
            // operatorinput's reader.
            if (!waitreadable(STDIN_FILENO, -1)) {
                return traits_type::eof();
            }
            const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
            if (length > 0) {
                setg(buffer, buffer, buffer + length);
                return traits_type::to_int_type(buffer[0]);
            }
            // An interrupted read or a descriptor that does not block goes back to the wait; a
            // zero read or another error is eof.
            if (length < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return traits_type::eof();
        }
    }

  private:
    char buffer[4096] = {};
};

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
    // Bytes the stream already read ahead go first, or newer keys would overtake them.
    if (operatorbuffer().holdsinput()) {
        operatorbuffer().takeheld(text);
        return KeysTaken::some;
    }
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    // A zero timeout: with nothing ready this returns at once, the text unchanged.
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
    // Rounded up: 0.3 ms left waits 1 ms rather than 0; a deadline already past polls once.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return waitreadable(STDIN_FILENO, milliseconds > 0 ? static_cast<int>(milliseconds) : 0);
}
