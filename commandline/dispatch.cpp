/*
 * Answers a parsed command line. Helps, the version, bad lines and commands whose options need no
 * bus are answered without the library; runcommand first requires a bound library and an
 * uninterrupted session. Each CommandCall runs through its own row's run function.
 */
#include "commandline/dispatch.hpp"

#include "commandline/busopening.hpp"
#include "commandline/commandtable.hpp"
#include "commandline/interruptionhelp.hpp"
#include "commandline/usage.hpp"
#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "session/notresident.hpp"

namespace {

int answerhelp(const HelpRequest& request, CommandStreams& streams)
{
    // An empty name means the general help, which ends with the interruption status line;
    // otherwise that command's own help.
    if (request.command.empty()) {
        streams.out << helptext() << interruptionstatushelp() << ".\n";
    } else {
        streams.out << commandhelp(request.command);
    }
    // Flushed before the stream state is read, so a failed write returns exitoutputfailed.
    streams.out.flush();
    return streams.out ? exitsuccess : exitoutputfailed;
}

} // namespace

bool needsnobus(const Command& command)
{
    const auto* call = std::get_if<CommandCall>(&command);
    return call == nullptr || !call->row->needsbus(call->options);
}

int answerwithoutbus(const Command& command, CommandStreams& streams)
{
    if (const auto* help = std::get_if<HelpRequest>(&command)) {
        return answerhelp(*help, streams);
    }
    if (std::holds_alternative<VersionRequest>(command)) {
        streams.out << "rioconsole " RIOCONSOLE_VERSION "\n";
        streams.out.flush();
        return streams.out ? exitsuccess : exitoutputfailed;
    }
    if (const auto* call = std::get_if<CommandCall>(&command)) {
        // Run with a default library, since its options need no bus.
        return call->row->run(call->options, streams, FieldbusLibrary{});
    }
    const auto& bad = std::get<BadCommandLine>(command);
    streams.err << "rioconsole: " << bad.problem << "\n" << usagefor(bad.command);
    return exitbadrequest;
}

int runcommand(const Command& command, CommandStreams& streams, const FieldbusLibrary& library,
               const BindReport& report)
{
    // An unbound library is reported before an interruption is checked, and both before any
    // command runs.
    if (!isbound(library)) {
        const int status = answernotresident(streams);
        writebindreason(streams.err, streams.errisconsole, report, false);
        return status;
    }
    if (sessioninterrupted()) {
        return interruptionstatus();
    }
    if (needsnobus(command)) {
        return answerwithoutbus(command, streams);
    }
    const auto& call = std::get<CommandCall>(command);
    return call.row->run(call.options, streams, library);
}
