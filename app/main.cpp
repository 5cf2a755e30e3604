// With no arguments, the operator's menu dialogue; with arguments, one of
// the commands for scripts and commissioning.
#include <iostream>
#include <string>
#include <vector>

#include "commandline/commandline.hpp"
#include "commandline/dispatch.hpp"
#include "menu/menu.hpp"
#include "platform/arguments.hpp"
#include "platform/binding.hpp"
#include "platform/interruption.hpp"
#include "platform/operatorkeys.hpp"
#include "platform/textoutput.hpp"
#include "requests/unansweredcall.hpp"
#include "session/ending.hpp"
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
    CommandStreams streams{commandoutput(), std::cerr, isconsole(StandardStream::error)};
    return runcommand(command, streams, library, report);
}

} // namespace

int main(int argc, char** argv)
{
    // First of all: from here on a write into a closed pipe fails instead of
    // ending the program, and a signal ends the session in order.
    watchforinterruption(unansweredcallhooks());
    const std::vector<std::string> arguments = programarguments(argc, argv);
    Command command;
    if (!arguments.empty()) {
        command = parsecommand(arguments);
    }
    int status = 0;
    if (!arguments.empty() && needsnobus(command)) {
        CommandStreams streams{commandoutput(), std::cerr, isconsole(StandardStream::error)};
        status = answerwithoutbus(command, streams);
    } else {
        status = runsession(arguments, command);
    }
    commandoutput().flush();
    reportending(std::cerr, status);
    // An interruption at any moment, the start-up included, decides the end.
    return leavesession(status);
}
