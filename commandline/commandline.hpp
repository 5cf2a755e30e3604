// Reads the command line for scripts and commissioning.
#pragma once

#include <string>
#include <vector>

#include "commandline/options.hpp"

// Reads the arguments that follow the program's name; none is the menu
// dialogue, which is not a command.
Command parsecommand(const std::vector<std::string>& arguments);
