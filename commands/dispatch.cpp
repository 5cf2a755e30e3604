/*
 * Routes a parsed command to its answer and returns the process exit status. runcommand first
 * requires all four library functions to be bound, then returns the interruption status if the
 * session was interrupted. After that, std::visit sends read, write, watch and check to a runonbus
 * overload, and every other alternative to answerwithoutbus. Each runonbus opens the bus through
 * openbusforcommand before running. Watch and check prepare their files first, so a bad list or
 * log stops them before any bus call, and the files are released if the bus then fails to open.
 * needsnobus marks the commands answered without the bus, including a write whose bits do not fit
 * the module.
 */
#include "commands/dispatch.hpp"

#include "check/checkcommand.hpp"
#include "commandline/usage.hpp"
#include "commands/readwrite.hpp"
#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/textoutput.hpp"
#include "requests/busrequests.hpp"
#include "requests/requesttexts.hpp"
#include "session/ending.hpp"
#include "session/notresident.hpp"
#include "timeline/timelinecommand.hpp"
#include "watch/watchcommand.hpp"

namespace {

// Writes only the not-resident line; each caller appends its own reason after it, then returns the
// status that this gives.
int notresident(CommandStreams& streams)
{
    writenonresident(streams.err, StandardStream::error, streams.errisconsole);
    streams.err << "\n";
    return exitnotresident;
}

// Opens the bus for a command; false, with the reason written, when the
// communication software does not answer.
bool openbusforcommand(const FieldbusLibrary& library, CommandStreams& streams, int& status)
{
    // openbus fills initstatus; it is written as the reason only when opening fails.
    int16_t initstatus = 0;
    if (openbus(library, initstatus)) {
        return true;
    }
    // The not-resident line goes first and the init status reason follows it; status carries
    // exitnotresident back to the caller.
    status = notresident(streams);
    writeinitbusreason(streams.err, initstatus);
    return false;
}

int runonbus(const WatchOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    // A bad I/O list, or a log that cannot be opened, stops watch before the bus is opened.
    IoList list;
    EventLog log;
    const int prepared = preparewatch(options, streams, list, log);
    if (prepared != exitsuccess) {
        return prepared;
    }
    int status = 0;
    // The log that preparewatch opened is closed so it is not left open when the bus cannot be
    // opened; the not-resident status is returned whatever the close gives.
    if (!openbusforcommand(library, streams, status)) {
        (void)closeeventlog(log);
        return status;
    }
    return runwatch(options, streams, list, log);
}

int runonbus(const CheckOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    // A bad I/O list, or a report that cannot be written, stops the check
    // before the bus is opened.
    CheckFiles files;
    const int prepared = preparecheck(options, streams, files);
    if (prepared != exitsuccess) {
        // The files are dropped on both early returns, so neither failure path keeps them held.
        dropcheckfiles(files);
        return prepared;
    }
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        dropcheckfiles(files);
        return status;
    }
    return runcheck(options, streams, files);
}

// Covers read and write only: watch and check have exact non-template overloads, which overload
// resolution prefers; any Options other than ReadOptions goes to runwrite.
template <typename Options>
int runonbus(const Options& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        return status;
    }
    if constexpr (std::is_same_v<Options, ReadOptions>) {
        return runread(options, streams);
    } else {
        return runwrite(options, streams);
    }
}

int answerhelp(const HelpRequest& request, CommandStreams& streams)
{
    // An empty command name means general help: the full text, then the interruption status help,
    // closed by ".\n".
    if (request.command.empty()) {
        streams.out << helptext() << interruptionstatushelp() << ".\n";
    } else {
        streams.out << commandhelp(request.command);
    }
    streams.out.flush();
    // The flush pushes any write error into the stream state before it is tested, so an output
    // that cannot be written gives exitoutputfailed.
    return streams.out ? exitsuccess : exitoutputfailed;
}

} // namespace

bool needsnobus(const Command& command)
{
    // A write needs no bus only when requestfitsmodule rejects it, and then it is answered with a
    // refusal.
    if (const auto* write = std::get_if<WriteOptions>(&command)) {
        // A refused write opens no bus.
        return !requestfitsmodule(write->bitcount, write->firstbit);
    }
    return std::holds_alternative<BadCommandLine>(command) ||
           std::holds_alternative<TimelineOptions>(command) ||
           std::holds_alternative<HelpRequest>(command) ||
           std::holds_alternative<VersionRequest>(command);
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
    if (const auto* timeline = std::get_if<TimelineOptions>(&command)) {
        return runtimeline(*timeline, streams);
    }
    // Every write that reaches this function is reported as refused, whatever its bits.
    if (std::holds_alternative<WriteOptions>(command)) {
        streams.err << refusaltext(moduleequipment) << "\n";
        return exitbadrequest;
    }
    // Anything left is taken as a bad command line; if another alternative arrived, bad would be
    // null and an empty problem would be written before the usage line.
    const auto* bad = std::get_if<BadCommandLine>(&command);
    streams.err << "rioconsole: " << (bad != nullptr ? bad->problem : "") << "\n" << usageline();
    return exitbadrequest;
}

int runcommand(const Command& command, CommandStreams& streams, const FieldbusLibrary& library,
               const BindReport& report)
{
    // The library check comes before the interruption check, so a missing library is reported even
    // in an interrupted session, followed by the binding reason.
    if (!isbound(library)) {
        const int status = notresident(streams);
        writebindreason(streams.err, streams.errisconsole, report);
        return status;
    }
    if (sessioninterrupted()) {
        return interruptionstatus();
    }
    return std::visit(
        [&](const auto& options) -> int {
            using Options = std::decay_t<decltype(options)>;
            // The alternative's type picks the branch at compile time, so each alternative
            // instantiates only the path it takes.
            if constexpr (std::is_same_v<Options, ReadOptions> ||
                          std::is_same_v<Options, WriteOptions> ||
                          std::is_same_v<Options, WatchOptions> ||
                          std::is_same_v<Options, CheckOptions>) {
                return runonbus(options, streams, library);
            } else {
                return answerwithoutbus(command, streams);
            }
        },
        command);
}
