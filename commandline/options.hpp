// A command line as read: a command of the table with its options, or an
// answer that needs no command.
#pragma once

#include <any>
#include <string>
#include <variant>

struct CommandRow;

// --help, or COMMAND --help: command is empty for the program's own help.
struct HelpRequest {
    std::string command;
};

struct VersionRequest {};

// A command line that cannot be run: why, in one line, and the command whose
// usage it shows (empty: the program's).
struct BadCommandLine {
    std::string problem;
    std::string command{};
};

// A command to run: its row of the command table, and its options struct
// (the one its row reads).
struct CommandCall {
    const CommandRow* row;
    std::any options;
};

using Command = std::variant<BadCommandLine, HelpRequest, VersionRequest, CommandCall>;

// The options of a command line that calls a command taking Options; null otherwise.
template <typename Options> const Options* optionsin(const Command& command)
{
    const auto* call = std::get_if<CommandCall>(&command);
    return call == nullptr ? nullptr : std::any_cast<Options>(&call->options);
}

// A report named so is the page to print: it ends in .html or .htm, in any case.
bool ispagename(const std::string& path);

// A report named so is the workbook: it ends in .xlsx, in any case.
bool isworkbookname(const std::string& path);
