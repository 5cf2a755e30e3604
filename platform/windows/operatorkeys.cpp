// The operator's input is read by a thread of its own that makes no library
// call: the main thread waits for its data or for the interruption, so that
// Ctrl-C ends a wait for input at once, on a console and on a pipe alike.
#include <windows.h>

#include <cstring>
#include <streambuf>
#include <thread>

#include "platform/interruption.hpp"
#include "platform/operatorkeys.hpp"
#include "platform/windows/interruptionwake.hpp"

namespace {

// Reads standard input on a thread of its own, one chunk each time the main
// thread asks; a chunk of length 0 is the end of the input.
class OperatorInput : public std::streambuf {
  public:
    OperatorInput()
        : wanted(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          ready(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }

    // True when there is something to read, or the end of the input, before
    // timeoutms; false at the timeout or when the session was interrupted.
    bool waitforinput(DWORD timeoutms)
    {
        if (gptr() != egptr() || ended) {
            return true;
        }
        if (sessioninterrupted() || wanted == nullptr || ready == nullptr) {
            return false;
        }
        if (!started) {
            started = true;
            std::thread([this]() { readchunks(); }).detach();
        }
        if (!asked) {
            asked = true;
            SetEvent(wanted);
        }
        if (!waitforchunk(timeoutms) || sessioninterrupted()) {
            return false;
        }
        asked = false;
        ended = length == 0 && !chunkpaused;
        paused = chunkpaused;
        setg(chunk, chunk, chunk + length);
        return true;
    }

    // What has come, without waiting for it.
    KeysTaken take(std::string& text)
    {
        if (!waitforinput(0)) {
            return KeysTaken::some;
        }
        text.append(gptr(), egptr());
        setg(chunk, chunk, chunk);
        if (paused) {
            paused = false;
            return KeysTaken::paused;
        }
        return ended ? KeysTaken::ended : KeysTaken::some;
    }

  protected:
    int_type underflow() override
    {
        if (!waitforinput(INFINITE) || gptr() == egptr()) {
            return traits_type::eof();
        }
        return traits_type::to_int_type(chunk[0]);
    }

  private:
    // True when the chunk is ready, false at the timeout or when the session
    // was interrupted first.
    bool waitforchunk(DWORD timeoutms)
    {
        if (interruptionwake() == nullptr) {
            return WaitForSingleObject(ready, timeoutms) == WAIT_OBJECT_0;
        }
        const HANDLE waits[2] = {interruptionwake(), ready};
        return WaitForMultipleObjects(2, waits, FALSE, timeoutms) == WAIT_OBJECT_0 + 1;
    }

    void readchunks()
    {
        do {
            (void)WaitForSingleObject(wanted, INFINITE);
            length = readchunk();
            SetEvent(ready);
        } while (length > 0 || chunkpaused);
    }

    DWORD readchunk()
    {
        if (endofinput) {
            return 0;
        }
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode = 0;
        const bool console = GetConsoleMode(input, &mode) != 0;
        chunkpaused = false;
        for (;;) {
            DWORD read = 0;
            SetLastError(ERROR_SUCCESS);
            const BOOL ok = ReadFile(input, chunk, sizeof chunk, &read, nullptr);
            // Ctrl-C ends a console read with this error; the handler ends the session.
            if (GetLastError() == ERROR_OPERATION_ABORTED && (ok == FALSE || read == 0)) {
                continue;
            }
            if (ok == FALSE) {
                return 0;
            }
            // Ctrl-Z, as a console's Ctrl-Z then Enter gives it, ends the
            // input; on a console, keys may still follow it.
            const void* endmark = std::memchr(chunk, 0x1A, read);
            if (endmark != nullptr) {
                endofinput = !console;
                chunkpaused = console;
                read = static_cast<DWORD>(static_cast<const char*>(endmark) - chunk);
            }
            return read;
        }
    }

    HANDLE wanted;
    HANDLE ready;
    bool started = false;
    // The reader has been asked for a chunk that has not been taken yet.
    bool asked = false;
    bool ended = false;
    bool paused = false;
    // The reader's own; the main thread looks at chunk, length and
    // chunkpaused only after ready.
    bool endofinput = false;
    bool chunkpaused = false;
    char chunk[4096] = {};
    DWORD length = 0;
};

// Never destroyed: its reader thread may still be in a read when the program ends.
OperatorInput& operatorbuffer()
{
    static OperatorInput& buffer = *new OperatorInput;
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
    return operatorbuffer().take(text);
}

bool waitforinput(std::chrono::steady_clock::time_point deadline)
{
    const auto left = deadline - std::chrono::steady_clock::now();
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return operatorbuffer().waitforinput(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}
