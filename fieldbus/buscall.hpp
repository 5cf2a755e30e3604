// How the program calls a bound library function. On 32-bit Windows a DLL
// may use either the C or the standard calling convention; the call routine
// there leaves the stack as it was whichever the library chose.
#pragma once

#include <string>
#include <vector>

#include "applicom.hpp"

void callstatusfunction(initbusfunction* function, int16_t* status);
void callrequestfunction(readpackibytefunction* function, int16_t* channel, int16_t* equipment,
                         int16_t* count, int32_t* address, int8_t* buffer, int16_t* status);

// The export names to look a function up by, in order; argumentbytes is the
// size of its arguments on the stack, which decorated names carry.
std::vector<std::string> exportnames(const char* name, int argumentbytes);
