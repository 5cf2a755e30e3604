// The program's arguments, as UTF-8 text: on Windows taken from the UTF-16
// command line, so that a name outside the ANSI code page keeps every letter.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> programarguments(int argc, char** argv);
