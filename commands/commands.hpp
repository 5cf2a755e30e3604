// The command line for scripts and commissioning: one-shot reads and
// writes, and a live watch of the 16 inputs.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fieldbus/applicom.hpp"
#include "fieldbus/binding.hpp"

enum class CommandKind { bad, help, version, readboth, readone, write, watch, check };

struct Command {
    CommandKind kind = CommandKind::bad;
    // bad: why, in one line.
    std::string problem;
    int32_t address = 0;
    int32_t bitcount = 0;
    int32_t firstbit = 0;
    int8_t bytes[2] = {0, 0};
    int32_t intervalms = 100;
    // Reads that watch makes; 0: until it is interrupted.
    int32_t reads = 0;
    // check: the inputs in the order to be checked, how long to wait for
    // each (0: until the operator moves on) and the report's file (empty: none).
    std::vector<int8_t> inputs;
    int32_t timeoutseconds = 0;
    std::string reportpath;
    // watch: lines even on a console.
    bool lines = false;
    // watch: the CSV log of its events; none when empty.
    std::string logfile;
};

// Reads the arguments that follow the program's name; none is the menu
// dialogue, which is not a command.
Command parsecommand(const std::vector<std::string>& arguments);

// True for the commands that answer without the bus.
bool needsnobus(const Command& command);

struct CommandStreams {
    std::ostream& out;
    std::ostream& err;
    bool errisconsole;
};

// Writes the answer of a bad command line, --help or --version; returns the exit status.
int answerwithoutbus(const Command& command, CommandStreams& streams);

// Runs a command that needs the bus; returns the exit status.
int runcommand(const Command& command, CommandStreams& streams, const FieldbusLibrary& library,
               const BindReport& report);
