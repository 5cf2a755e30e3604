// The rules of watch's options and what runs it, for its row of the command
// table.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "commandline/commandrow.hpp"
#include "watch/watchoptions.hpp"

std::vector<OptionEntry> watchentries();
Command parsewatch(const CommandRow& row, const std::vector<std::string>& arguments);
// Readies the I/O list and the log, then runs on the open bus.
int watchonbus(const WatchOptions& options, CommandStreams& streams,
               const FieldbusLibrary& library);
