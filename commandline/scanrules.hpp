// The rules of scan's options and what runs it, for its row of the command
// table.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "commandline/commandrow.hpp"
#include "scan/scanoptions.hpp"

// scan [--equipment LIST] [--json]
std::vector<OptionEntry> scanentries();
Command parsescan(const CommandRow& row, const std::vector<std::string>& arguments);
int scanonbus(const ScanOptions& options, CommandStreams& streams, const FieldbusLibrary& library);
