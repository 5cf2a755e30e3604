// The bus requests that the menu dialogue and the commands share. This layer
// alone fills the bus request block and calls the bound library, always on
// the thread that opened the bus; it keeps every request inside the module
// and ends the session's bus in order.
#pragma once

#include <cstdint>

#include "fieldbus/applicom.hpp"
#include "requests/module.hpp"

enum class Outcome {
    done,        // the library answered; see status
    refused,     // outside the module's 16 bits: not sent
    interrupted, // the session is ending: not sent
};

// What a request comes back with; the one form of a read, whoever made it.
struct Reply {
    Outcome outcome;
    int16_t status;   // the library's status when done
    uint8_t bytes[2]; // the bytes read, when done with status 0
};

enum class Opening : int8_t {
    open,        // initbus answered 0
    failed,      // initbus answered another status: the software is not resident
    interrupted, // the session was interrupted first: nothing was called
};

// Sets the bus request block to its start values and calls initbus with
// library, unless requests are stopped; status gets initbus's answer.
Opening openbus(const FieldbusLibrary& library, int16_t& status);

// Calls exitbus once, only after a successful openbus and only if it was not
// yet called.
void closebus();

// What exitbus answered; 0 when it was not called.
int16_t exitbusstatus();

// From now on no request reaches the library; closebus still does. Safe in a
// signal handler.
void stoprequests();

// Whether the bus is not open and no call is under way: nothing for an
// interruption to close. Safe in a signal handler.
bool busidle();

// When the library call in progress started (steadyclockms), or -1 when none
// is. Safe on any thread and in a signal handler.
int64_t callstartms();

// For a session end that cannot wait any longer for the library: when a
// library call that started at or before startedby (steadyclockms) is in
// progress, it is given up for good (the thread that made it never goes on)
// and its name is returned; otherwise null. Safe on any thread and in a
// signal handler; makes no library call.
const char* abandoncall(int64_t startedby);

bool requestfitsmodule(int32_t bitcount, int32_t firstbit);

// Each request goes to the module at equipment.
// One byte at address, which is passed on as given: the module answers for it.
Reply readsinglebyte(int16_t equipment, int32_t address);
// Both bytes, from address 0.
Reply readbothbytes(int16_t equipment);
// bitcount bits from firstbit on, carried in byte0 and byte1; refused unless
// the request fits the module.
Reply writepackedbits(int16_t equipment, int32_t bitcount, int32_t firstbit, int8_t byte0,
                      int8_t byte1);
