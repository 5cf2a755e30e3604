#include "requests/busrequests.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include "fieldbus/buscall.hpp"
#include "platform/clock.hpp"

namespace {

enum Call : int { nocall, initbuscall, exitbuscall, readcall, writecall, abandonedcall };

// The library function that a call reaches; none for the marks.
const char* callname(int64_t kind)
{
    switch (static_cast<Call>(kind)) {
    case initbuscall:
        return "initbus";
    case exitbuscall:
        return "exitbus";
    case readcall:
        return "readpackibyte";
    case writecall:
        return "writepackqbyte";
    case nocall:
    case abandonedcall:
        break;
    }
    return nullptr;
}

const FieldbusLibrary* boundlibrary = nullptr;
// Read by the signal handler too.
std::atomic<bool> busopen{false};
int16_t exitstatus = 0;
std::atomic<bool> stopped{false};
// The call in progress and the time it started, in one word, so that a
// session end gives up only the call that it looked at.
constexpr int callbits = 4;
constexpr int64_t callmask = (int64_t{1} << callbits) - 1;
std::atomic<int64_t> callinprogress{nocall};

// Marks the call in progress, for a session end that must not wait for it
// without limit.
struct CallInProgress {
    explicit CallInProgress(Call call)
    {
        callinprogress = steadyclockms() * (callmask + 1) + call;
    }
    ~CallInProgress()
    {
        if ((callinprogress.exchange(nocall) & callmask) == abandonedcall) {
            // The session is ending without this call; nothing more may reach the library.
            for (;;) {
                std::this_thread::sleep_for(std::chrono::hours(1));
            }
        }
    }
    CallInProgress(const CallInProgress&) = delete;
    CallInProgress& operator=(const CallInProgress&) = delete;
    CallInProgress(CallInProgress&&) = delete;
    CallInProgress& operator=(CallInProgress&&) = delete;
};

// Calls readpackibyte or writepackqbyte with the block's addresses, unless
// the session is ending.
Reply request(RequestFunction FieldbusLibrary::*function, Call call)
{
    if (stopped || !busopen) {
        return {Outcome::interrupted, 0, {0, 0}};
    }
    {
        const CallInProgress progress(call);
        // An interruption that came while the call was being marked: the
        // call never starts.
        if (stopped) {
            return {Outcome::interrupted, 0, {0, 0}};
        }
        callrequestfunction(boundlibrary->*function, &bus::channel, &bus::equipment, &bus::count,
                            &bus::address, bus::buffer, &bus::status);
    }
    return {Outcome::done,
            bus::status,
            {static_cast<uint8_t>(bus::buffer[0]), static_cast<uint8_t>(bus::buffer[1])}};
}

} // namespace

Opening openbus(const FieldbusLibrary& library, int16_t& status)
{
    bus::setstartvalues();
    boundlibrary = &library;
    busopen = false;
    status = 0;
    if (stopped) {
        return Opening::interrupted;
    }
    {
        const CallInProgress progress(initbuscall);
        // A signal may have come since the look above: once the call is
        // registered, the handler sees it and this look sees the signal.
        // cppcheck-suppress identicalConditionAfterEarlyExit
        if (stopped) {
            return Opening::interrupted;
        }
        callstatusfunction(library.initbus, &bus::status);
    }
    status = bus::status;
    busopen = bus::status == 0;
    return busopen ? Opening::open : Opening::failed;
}

void closebus()
{
    if (!busopen) {
        return;
    }
    busopen = false;
    const CallInProgress progress(exitbuscall);
    callstatusfunction(boundlibrary->exitbus, &bus::status);
    exitstatus = bus::status;
}

int16_t exitbusstatus()
{
    return exitstatus;
}

void stoprequests()
{
    stopped = true;
}

bool busidle()
{
    return !busopen && callinprogress == nocall;
}

int64_t callstartms()
{
    const int64_t call = callinprogress;
    const int64_t kind = call & callmask;
    return kind == nocall || kind == abandonedcall ? -1 : call >> callbits;
}

const char* abandoncall(int64_t startedby)
{
    int64_t call = callinprogress;
    for (;;) {
        const int64_t kind = call & callmask;
        if (kind == nocall || kind == abandonedcall || (call >> callbits) > startedby) {
            return nullptr;
        }
        if (callinprogress.compare_exchange_weak(call, (call & ~callmask) | abandonedcall)) {
            return callname(kind);
        }
    }
}

bool requestfitsmodule(int32_t bitcount, int32_t firstbit)
{
    return bitcount >= 0 && bitcount <= inputcount && firstbit >= 0 && firstbit < inputcount &&
           firstbit + bitcount <= inputcount;
}

Reply readsinglebyte(int16_t equipment, int32_t address)
{
    bus::count = 1;
    bus::equipment = equipment;
    bus::address = address;
    return request(&FieldbusLibrary::readpackibyte, readcall);
}

Reply readbothbytes(int16_t equipment)
{
    bus::address = 0;
    bus::count = 2;
    bus::equipment = equipment;
    return request(&FieldbusLibrary::readpackibyte, readcall);
}

Reply writepackedbits(int16_t equipment, int32_t bitcount, int32_t firstbit, int8_t byte0,
                      int8_t byte1)
{
    if (!requestfitsmodule(bitcount, firstbit)) {
        return {Outcome::refused, 0, {0, 0}};
    }
    bus::equipment = equipment;
    bus::count = static_cast<int16_t>(bitcount);
    bus::address = firstbit;
    bus::buffer[0] = byte0;
    bus::buffer[1] = byte1;
    return request(&FieldbusLibrary::writepackqbyte, writecall);
}
