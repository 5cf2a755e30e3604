// The four functions of the applicom communication library, as this program
// calls them. Every argument is the address of a field of the bus request
// block; no return value is used.
#pragma once

#include <cstdint>

extern "C" {
void initbus(int16_t* status);
void exitbus(int16_t* status);
void readpackibyte(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                   int8_t* buffer, int16_t* status);
void writepackqbyte(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                    int8_t* buffer, int16_t* status);
}

using initbusfunction = decltype(initbus);
using exitbusfunction = decltype(exitbus);
using readpackibytefunction = decltype(readpackibyte);
using writepackqbytefunction = decltype(writepackqbyte);

// The library's functions as resolved at run time; a null member means the
// library, or that function, could not be found.
struct FieldbusLibrary {
    initbusfunction* initbus = nullptr;
    exitbusfunction* exitbus = nullptr;
    readpackibytefunction* readpackibyte = nullptr;
    writepackqbytefunction* writepackqbyte = nullptr;
};

inline bool isbound(const FieldbusLibrary& library)
{
    return library.initbus != nullptr && library.exitbus != nullptr &&
           library.readpackibyte != nullptr && library.writepackqbyte != nullptr;
}
