#include "busrequests.hpp"

#include <atomic>

#include "buslock.hpp"
#include "fieldbus/buscall.hpp"

namespace {

const FieldbusLibrary* boundlibrary = nullptr;
bool busopen = false;
std::atomic<bool> stopped{false};

// Calls readpackibyte or writepackqbyte with the block's addresses, unless
// the session is ending.
Reply request(readpackibytefunction* FieldbusLibrary::*function)
{
    const BusLock lock;
    if (stopped || !busopen) {
        return {Outcome::interrupted, 0, {0, 0}};
    }
    callrequestfunction(boundlibrary->*function, &bus::channel, &bus::equipment, &bus::count,
                        &bus::address, bus::buffer, &bus::status);
    return {Outcome::done, bus::status, {bus::buffer[0], bus::buffer[1]}};
}

} // namespace

bool openbus(const FieldbusLibrary& library, int16_t& status)
{
    const BusLock lock;
    bus::setstartvalues();
    boundlibrary = &library;
    busopen = false;
    if (stopped) {
        status = 0;
        return false;
    }
    callstatusfunction(library.initbus, &bus::status);
    status = bus::status;
    busopen = bus::status == 0;
    return busopen;
}

void closebus()
{
    const BusLock lock;
    if (!busopen) {
        return;
    }
    busopen = false;
    // Its status is not looked at: there is nothing left to do about it.
    callstatusfunction(boundlibrary->exitbus, &bus::status);
}

void stoprequests()
{
    stopped = true;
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
    return request(&FieldbusLibrary::readpackibyte);
}

Reply readbothbytes()
{
    bus::address = 0;
    bus::count = 2;
    bus::equipment = moduleequipment;
    return request(&FieldbusLibrary::readpackibyte);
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
    return request(&FieldbusLibrary::writepackqbyte);
}
