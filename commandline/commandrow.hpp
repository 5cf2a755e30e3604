// One row of the command table: what the parser, the usage line, the helps
// and the dispatcher read of a command.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "commandline/optionrules.hpp"
#include "commandline/options.hpp"
#include "fieldbus/applicom.hpp"
#include "session/streams.hpp"

// One way of calling a command, as its help shows it.
struct CommandForm {
    // What follows the command's name; null: the options of its rules.
    const char* arguments;
    // What it does, in one paragraph: each help wraps it at its own width.
    const char* description;
};

// A value that a command takes by position, as its help lists it: its name
// (null: a line that goes on from the one before) and what it is, with the
// range that matters.
struct CommandValue {
    const char* name;
    std::string help;
};

struct CommandRow {
    const char* name;
    // Its arguments in the program's usage line; null: the options of its rules.
    const char* usage;
    std::vector<CommandForm> forms;
    // The values that it takes by position, one line each, as its help lists them.
    std::vector<CommandValue> values;
    // Its options, as its help lists them: the entries of its rules.
    std::vector<OptionEntry> options;
    // Reads the arguments that follow its name into its options struct; a
    // HelpRequest, or a BadCommandLine with the reason, otherwise.
    Command (*parse)(const CommandRow& row, const std::vector<std::string>& arguments);
    // Whether these options need the bus: the library is bound for them.
    bool (*needsbus)(const std::any& options);
    // Runs it; opens and closes the bus when it needs it. Returns the exit status.
    int (*run)(const std::any& options, CommandStreams& streams, const FieldbusLibrary& library);
};

// A command that takes only options, read by its rules into Options.
template <typename Options, const auto& rules>
Command parsebyrules(const CommandRow& row, const std::vector<std::string>& arguments)
{
    Options options;
    std::string problem;
    bool helpasked = false;
    if (!parseoptions(arguments, 1, row.name, rules, options, problem, helpasked)) {
        return BadCommandLine{problem};
    }
    if (helpasked) {
        return HelpRequest{row.name};
    }
    return CommandCall{&row, options};
}
