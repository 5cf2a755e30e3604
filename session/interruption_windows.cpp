// The console control handler runs on a thread of its own. It stops further
// requests, closes the bus itself (waiting for a library call that the main
// thread is making to return) and ends the process: for the closing of the
// console, Windows ends the process as soon as the handler returns.
#include <windows.h>

#include <atomic>
#include <iostream>

#include "exitstatus.hpp"
#include "interruption.hpp"
#include "requests/busrequests.hpp"

namespace {

std::atomic<bool> interrupted{false};
HANDLE wakeevent = nullptr;

BOOL WINAPI oncontrolevent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    // A second event while closing finds the bus closed already.
    interrupted = true;
    stoprequests();
    if (wakeevent != nullptr) {
        SetEvent(wakeevent);
    }
    closebus();
    // Not ExitProcess: the main thread may hold the runtime's locks in a read.
    TerminateProcess(GetCurrentProcess(), exitcontrolc);
    return TRUE;
}

bool inputisconsole()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

} // namespace

void watchforinterruption()
{
    wakeevent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(oncontrolevent, TRUE);
}

bool sessioninterrupted()
{
    return interrupted;
}

int interruptionstatus()
{
    return static_cast<int>(exitcontrolc);
}

std::istream& operatorinput()
{
    return std::cin;
}

bool inputendedbyinterruption()
{
    // Ctrl-C also ends a console read at once, before the handler's thread
    // has run: give it the time to end the session with its own status.
    if (inputisconsole() && wakeevent != nullptr) {
        (void)WaitForSingleObject(wakeevent, 500);
    }
    return sessioninterrupted();
}

void waitawhile(int milliseconds)
{
    if (wakeevent == nullptr) {
        Sleep(static_cast<DWORD>(milliseconds));
    } else {
        (void)WaitForSingleObject(wakeevent, static_cast<DWORD>(milliseconds));
    }
}
