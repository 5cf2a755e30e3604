// With no arguments, the operator's menu dialogue; with arguments, one of
// the commands for scripts and commissioning.
#include <iostream>
#include <string>
#include <vector>

#include "commandline/commandline.hpp"
#include "commands/dispatch.hpp"
#include "menu/menu.hpp"
#include "platform/binding.hpp"
#include "platform/interruption.hpp"
#include "platform/textoutput.hpp"
#include "session/standardoutput.hpp"

namespace {

int runsession(const std::vector<std::string>& arguments, const Command& command)
{
    FieldbusLibrary library;
    // When the library cannot be bound, the session reports the
    // communication software as not resident, and why.
    const BindReport report = bindfieldbuslibrary(library);
    if (arguments.empty()) {
        // The dialogue hands standard output whole texts, one at each flush
        // point: it needs no buffer there.
        Console console{operatorinput(),
                        standardoutput(),
                        std::cerr,
                        library,
                        report,
                        isconsole(StandardStream::output),
                        isconsole(StandardStream::error)};
        return runconsole(console);
    }
    CommandStreams streams{std::cout, std::cerr, isconsole(StandardStream::error)};
    return runcommand(command, streams, library, report);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    Command command;
    if (!arguments.empty()) {
        command = parsecommand(arguments);
        CommandStreams streams{std::cout, std::cerr, isconsole(StandardStream::error)};
        if (needsnobus(command)) {
            return answerwithoutbus(command, streams);
        }
    }

    watchforinterruption();
    const int status = runsession(arguments, command);
    std::cout.flush();
    // An interruption at any moment, the start-up included, decides the end.
    return leavesession(status);
}
