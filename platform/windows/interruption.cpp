// The console control handler runs on a thread of its own. It only records
// the event, calls the hooks' stop and wakes the main thread, which closes
// the bus itself. Ctrl-C and Ctrl-Break return at once, so that a second
// one can come; for the closing of the console, logoff and shutdown Windows
// ends the process as soon as the handler returns, so the handler waits for
// the main thread to end the session, within the time Windows gives. The
// hooks' clock is a thread of its own.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/clock.hpp"
#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/terminal.hpp"
#include "platform/windows/interruptionwake.hpp"

namespace {

// Windows ends the process 5 s after the closing of the console.
constexpr DWORD closingwaitms = 4500;

InterruptionHooks hooks;
std::atomic<bool> interrupted{false};
std::atomic<int> eventcount{0};
// Manual reset: set for good at the first interruption.
HANDLE wakeevent = nullptr;
// Auto reset: one wake of the hooks' thread per interruption.
HANDLE lookevent = nullptr;
// Set when the main thread has ended the session.
HANDLE endedevent = nullptr;

std::atomic<int64_t> interruptedms{0};
std::atomic<bool> readingfile{false};

bool nothingopen()
{
    return hooks.idle != nullptr && hooks.idle();
}

// The hooks' thread: from the first interruption it calls look when it
// asks, and hurry at each further interruption.
void runlooks()
{
    while (eventcount == 0) {
        (void)WaitForSingleObject(lookevent, INFINITE);
    }
    int handled = eventcount;
    for (;;) {
        if (eventcount > handled) {
            handled = eventcount;
            if (hooks.hurry != nullptr) {
                hooks.hurry();
            }
        }
        const DWORD wait =
            hooks.look != nullptr ? static_cast<DWORD>(hooks.look(interruptedms)) : INFINITE;
        (void)WaitForSingleObject(lookevent, wait);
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
    if (hooks.stop != nullptr) {
        hooks.stop();
    }
    if (readingfile && nothingopen()) {
        endnow();
    }
    setifmade(wakeevent);
    setifmade(lookevent);
    if (closing && endedevent != nullptr) {
        (void)WaitForSingleObject(endedevent, closingwaitms);
    }
    return TRUE;
}

} // namespace

void watchforinterruption(const InterruptionHooks& given)
{
    hooks = given;
    wakeevent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    lookevent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    endedevent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(oncontrolevent, TRUE);
    if (lookevent != nullptr) {
        std::thread(runlooks).detach();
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

InterruptionSource interruptionsource()
{
    return InterruptionSource::consoleevent;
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

void markfileread(bool underway)
{
    readingfile = underway;
    if (underway && interrupted && nothingopen()) {
        endnow();
    }
}

void endnow()
{
    endvtoutputnow();
    TerminateProcess(GetCurrentProcess(), exitcontrolc);
    ExitProcess(exitcontrolc);
}
