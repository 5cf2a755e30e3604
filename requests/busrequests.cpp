#include "requests/busrequests.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include "fieldbus/buscall.hpp"

namespace {

enum Call : int { nocall, initbuscall, exitbuscall, readcall, writecall, abandonedcall };
const char* const callnames[] = {"", "initbus", "exitbus", "readpackibyte", "writepackqbyte"};

const FieldbusLibrary* boundlibrary = nullptr;
bool busopen = false;
std::atomic<bool> stopped{false};
std::atomic<int> currentcall{nocall};

// Marks the call in progress, for a session end that must not wait for it
// without limit.
struct CallInProgress {
    explicit CallInProgress(Call call)
    {
        currentcall = call;
    }
    ~CallInProgress()
    {
        if (currentcall.exchange(nocall) == abandonedcall) {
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
        callrequestfunction(boundlibrary->*function, &bus::channel, &bus::equipment, &bus::count,
                            &bus::address, bus::buffer, &bus::status);
    }
    return {Outcome::done, bus::status, {bus::buffer[0], bus::buffer[1]}};
}

} // namespace

bool openbus(const FieldbusLibrary& library, int16_t& status)
{
    bus::setstartvalues();
    boundlibrary = &library;
    busopen = false;
    if (stopped) {
        status = 0;
        return false;
    }
    {
        const CallInProgress progress(initbuscall);
        callstatusfunction(library.initbus, &bus::status);
    }
    status = bus::status;
    busopen = bus::status == 0;
    return busopen;
}

void closebus()
{
    if (!busopen) {
        return;
    }
    busopen = false;
    const CallInProgress progress(exitbuscall);
    // Its status is not looked at: there is nothing left to do about it.
    callstatusfunction(boundlibrary->exitbus, &bus::status);
}

void stoprequests()
{
    stopped = true;
}

const char* abandoncall()
{
    int call = currentcall;
    while (call != nocall && call != abandonedcall) {
        if (currentcall.compare_exchange_weak(call, abandonedcall)) {
            return callnames[call];
        }
    }
    return nullptr;
}

bool requestfitsmodule(int32_t bitcount, int32_t firstbit)
{
    return bitcount >= 0 && bitcount <= modulebits && firstbit >= 0 && firstbit < modulebits &&
           firstbit + bitcount <= modulebits;
}

Reply readsinglebyte(int32_t address)
{
    bus::count = 1;
    bus::equipment = moduleequipment;
    bus::address = address;
    return request(&FieldbusLibrary::readpackibyte, readcall);
}

Reply readbothbytes()
{
    bus::address = 0;
    bus::count = 2;
    bus::equipment = moduleequipment;
    return request(&FieldbusLibrary::readpackibyte, readcall);
}

Reply writepackedbits(int32_t bitcount, int32_t firstbit, int8_t byte0, int8_t byte1)
{
    if (!requestfitsmodule(bitcount, firstbit)) {
        return {Outcome::refused, 0, {0, 0}};
    }
    bus::count = static_cast<int16_t>(bitcount);
    bus::address = firstbit;
    bus::buffer[0] = byte0;
    bus::buffer[1] = byte1;
    return request(&FieldbusLibrary::writepackqbyte, writecall);
}
