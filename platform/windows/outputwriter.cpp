// Standard output written by a thread of its own, which the main thread
// waits for or for the interruption: a write that the output does not take
// never holds an interrupted session.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "platform/outputwriter.hpp"
#include "platform/windows/interruptionwake.hpp"

namespace {

// Writes standard output on a thread of its own, one text each time the main
// thread asks; the main thread waits for it or for the interruption.
class OutputWriter {
  public:
    OutputWriter()
        : wanted(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          done(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }

    size_t write(const char* bytes, size_t length)
    {
        if (dropped) {
            return 0;
        }
        if (wanted == nullptr || done == nullptr || interruptionwake() == nullptr) {
            return writeall(bytes, length);
        }
        if (!started) {
            started = true;
            std::thread([this]() { writetexts(); }).detach();
        }
        text.assign(bytes, length);
        SetEvent(wanted);
        if (!waitfordone()) {
            // The writer keeps its copy of the text; nothing more is written.
            dropped = true;
            return 0;
        }
        return written;
    }

    std::string problem() const
    {
        return error != 0 ? std::strerror(error) : "";
    }

  private:
    bool waitfordone()
    {
        const HANDLE waits[2] = {done, interruptionwake()};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            return true;
        }
        return WaitForSingleObject(done, static_cast<DWORD>(outputdropms)) == WAIT_OBJECT_0;
    }

    void writetexts()
    {
        for (;;) {
            (void)WaitForSingleObject(wanted, INFINITE);
            written = writeall(text.data(), text.size());
            SetEvent(done);
        }
    }

    size_t writeall(const char* bytes, size_t length)
    {
        size_t count = 0;
        while (count < length) {
            // The C runtime's write keeps standard output's text mode: a line end is CR LF.
            const size_t part = std::min<size_t>(length - count, INT_MAX);
            const int taken = _write(1, bytes + count, static_cast<unsigned>(part));
            if (taken <= 0) {
                if (error == 0) {
                    error = taken < 0 && errno != 0 ? errno : EIO;
                }
                break;
            }
            count += static_cast<size_t>(taken);
        }
        return count;
    }

    HANDLE wanted;
    HANDLE done;
    bool started = false;
    bool dropped = false;
    // The writer's own between wanted and done.
    std::string text;
    size_t written = 0;
    int error = 0;
};

// Never destroyed: its writer thread may still be in a write when the program ends.
OutputWriter& outputwriter()
{
    static OutputWriter& writer = *new OutputWriter;
    return writer;
}

} // namespace

size_t writestandardoutput(const char* bytes, size_t length)
{
    return outputwriter().write(bytes, length);
}

std::string outputproblem()
{
    return outputwriter().problem();
}

bool outputclosed()
{
    return false;
}
