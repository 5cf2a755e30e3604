// The console control handler runs on a thread of its own. It only records
// the event, stops further requests and wakes the main thread, which closes
// the bus itself. Ctrl-C and Ctrl-Break return at once, so that a second
// one can come; for the closing of the console, logoff and shutdown Windows
// ends the process as soon as the handler returns, so the handler waits for
// the main thread to end the session, within the time Windows gives.
//
// The operator's input is read by a thread of its own that makes no library
// call: the main thread waits for its data or for the interruption, so that
// Ctrl-C ends a wait for input at once, on a console and on a pipe alike.
// Standard output is written the same way, by a thread of its own
// (outputthread.cpp): a write that the output does not take never holds an
// interrupted session.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <thread>

#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/watchdog.hpp"
#include "platform/windows/interruptionwake.hpp"
#include "requests/busrequests.hpp"

namespace {

// Windows ends the process 5 s after the closing of the console.
constexpr DWORD closingwaitms = 4500;

std::atomic<bool> interrupted{false};
std::atomic<int> eventcount{0};
// Manual reset: set for good at the first interruption.
HANDLE wakeevent = nullptr;
// Auto reset: one wake of the watchdog per interruption.
HANDLE watchdogevent = nullptr;
// Set when the main thread has ended the session.
HANDLE endedevent = nullptr;

std::atomic<int64_t> interruptedms{0};

// The watchdog's thread: from the first interruption it gives a call in
// progress the grace, from the interruption or from the call's own start,
// then gives it up; the call in progress at a further interruption, at once.
void runwatchdog()
{
    while (eventcount == 0) {
        (void)WaitForSingleObject(watchdogevent, INFINITE);
    }
    int handled = eventcount;
    for (;;) {
        if (eventcount > handled) {
            handled = eventcount;
            giveupcallinprogress();
        }
        const int wait = watchcallinprogress(interruptedms);
        (void)WaitForSingleObject(watchdogevent, static_cast<DWORD>(wait));
    }
}

void setifmade(HANDLE event)
{
    if (event != nullptr) {
        SetEvent(event);
    }
}

BOOL WINAPI oncontrolevent(DWORD event)
{
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!closing && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    if (!interrupted) {
        interruptedms = steadyclockms();
    }
    interrupted = true;
    ++eventcount;
    stoprequests();
    setifmade(wakeevent);
    setifmade(watchdogevent);
    if (closing && endedevent != nullptr) {
        (void)WaitForSingleObject(endedevent, closingwaitms);
    }
    return TRUE;
}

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
        if (interrupted || wanted == nullptr || ready == nullptr) {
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
        if (!waitforchunk(timeoutms) || interrupted) {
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
        if (wakeevent == nullptr) {
            return WaitForSingleObject(ready, timeoutms) == WAIT_OBJECT_0;
        }
        const HANDLE waits[2] = {wakeevent, ready};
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

} // namespace

void watchforinterruption()
{
    wakeevent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watchdogevent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    endedevent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(oncontrolevent, TRUE);
    if (watchdogevent != nullptr) {
        std::thread(runwatchdog).detach();
    }
}

bool sessioninterrupted()
{
    return interrupted;
}

int interruptionstatus()
{
    return static_cast<int>(exitcontrolc);
}

const char* interruptionstatushelp()
{
    return "0xC000013A interrotto da Ctrl-C, Ctrl-Break, dalla chiusura della console,\n"
           "dalla fine della sessione o dallo spegnimento";
}

namespace {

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

int leavesession(int status)
{
    if (!interrupted) {
        setifmade(endedevent);
        return status;
    }
    // At once, without the runtime's exit: the console's own thread for the
    // event may still be on its way out, and a process exit that meets it
    // can wait for it without end (seen under Wine).
    std::cout.flush();
    std::cerr.flush();
    (void)std::fflush(nullptr);
    setifmade(endedevent);
    TerminateProcess(GetCurrentProcess(), exitcontrolc);
    return interruptionstatus();
}

void waitawhile(int milliseconds)
{
    if (wakeevent == nullptr) {
        Sleep(static_cast<DWORD>(milliseconds));
    } else {
        (void)WaitForSingleObject(wakeevent, static_cast<DWORD>(milliseconds));
    }
}

bool outputclosed()
{
    return false;
}

HANDLE interruptionwake()
{
    return wakeevent;
}

void writeerrorline(const char* text, size_t length)
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    (void)WriteFile(error, text, static_cast<DWORD>(length), &written, nullptr);
    (void)WriteFile(error, "\r\n", 2, &written, nullptr);
}

void endnow()
{
    TerminateProcess(GetCurrentProcess(), exitcontrolc);
    ExitProcess(exitcontrolc);
}
