// The words that ask for help, as each platform's users type them.
#pragma once

#include <string>

// --help and -h everywhere; on Windows also /? and -?, as its own programs take them.
bool ishelpword(const std::string& argument);
