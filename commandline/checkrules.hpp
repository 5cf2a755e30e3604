// The rules of check's options and what runs it, for its row of the command
// table.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "check/checkoptions.hpp"
#include "commandline/commandrow.hpp"

std::vector<OptionEntry> checkentries();
// Every read of the check falls within the timeout of the input asked for.
Command parsecheck(const CommandRow& row, const std::vector<std::string>& arguments);
// Readies the I/O list and the reports, then runs on the open bus.
int checkonbus(const CheckOptions& options, CommandStreams& streams,
               const FieldbusLibrary& library);
