// A recording stand-in for the applicom library, bound in the program's own
// table: scripted statuses and bytes in, a log of every call out. For
// running the commands in-process.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fieldbus/applicom.hpp"

struct FakeReply {
    int16_t status = 0;
    int8_t bytes[2] = {0, 0};
};

struct FakeBus {
    int16_t initstatus = 0;
    int16_t exitstatus = 0;
    // One per readpackibyte or writepackqbyte, in turn; the last one stays.
    std::deque<FakeReply> replies;
    // "initbus", "readpackibyte 20 2 0", "writepackqbyte 20 3 2 5 -1", "exitbus".
    std::vector<std::string> calls;
};

// Puts the stand-in back to a bus that answers 0 with both bytes 0 and has
// had no call.
FakeBus& resetfakebus();

// The stand-in's four functions.
FieldbusLibrary fakelibrary();
