// The rules of read's and write's options and what runs them, for their rows
// of the command table: each takes bytes by position beside its options.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "commandline/commandrow.hpp"
#include "commands/readwriteoptions.hpp"

// read [--equipment N] [--json] [BYTE]
std::vector<OptionEntry> readentries();
Command parseread(const CommandRow& row, const std::vector<std::string>& given);
int readonbus(const ReadOptions& options, CommandStreams& streams, const FieldbusLibrary& library);

// write [--equipment N] COUNT FIRST B0 B1
std::vector<OptionEntry> writeentries();
Command parsewrite(const CommandRow& row, const std::vector<std::string>& given);
// A write outside the module's 16 bits is refused before any library is bound.
bool writeneedsbus(const std::any& options);
int writeonbus(const WriteOptions& options, CommandStreams& streams,
               const FieldbusLibrary& library);
