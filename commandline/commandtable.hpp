// The command table: one row per command, from which the parser, the usage
// line, each help and the dispatcher are made. A new command is a row here
// (commandtable.cpp), the rules of its options beside it (NAMErules.cpp),
// its options struct and its folder.
#pragma once

#include <string>
#include <vector>

#include "commandline/commandrow.hpp"

// Every command, in the order the help lists them.
const std::vector<CommandRow>& commandtable();

// The row of the command named so; null for none.
const CommandRow* commandrow(const std::string& name);
