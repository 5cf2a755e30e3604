// How the program calls a bound library function: callstatusfunction and
// callrequestfunction, declared with the bound functions in applicom.hpp. On
// 32-bit Windows a DLL may use either the C or the standard calling
// convention; the call routine there leaves the stack as it was whichever
// the library chose.
#pragma once

#include <string>
#include <vector>

#include "fieldbus/applicom.hpp"

// The export names to look a function up by, in order; argumentbytes is the
// size of its arguments on the stack, which decorated names carry.
std::vector<std::string> exportnames(const char* name, int argumentbytes);
