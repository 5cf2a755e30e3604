// The computer the program runs on, as a report names it.
#pragma once

#include <string>

// The computer's name in UTF-8; empty when it cannot be had.
std::string computername();
