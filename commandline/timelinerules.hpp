// The rules of timeline's options and what runs it, for its row of the
// command table: it reads a log, without the bus.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "commandline/commandrow.hpp"
#include "timeline/timelineoptions.hpp"

// timeline LOG [--vcd FILE] [--html FILE] [--iolist FILE] [--from TIME] [--to TIME]
std::vector<OptionEntry> timelineentries();
Command parsetimeline(const CommandRow& row, const std::vector<std::string>& arguments);
int timelinewithoutbus(const TimelineOptions& options, CommandStreams& streams,
                       const FieldbusLibrary& library);
