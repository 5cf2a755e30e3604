#include "watch/watchcommand.hpp"

#include <chrono>

#include "inputs/readloop.hpp"
#include "platform/exitstatus.hpp"
#include "platform/outputwriter.hpp"
#include "session/ending.hpp"
#include "watch/watchsink.hpp"

namespace {

using clock = std::chrono::steady_clock;

// Steady inputs write nothing, so a reader that has gone is looked for: at
// most every 100 ms, which costs nothing beside the reads.
bool outputgone(clock::time_point& lastlook)
{
    const auto now = clock::now();
    if (now - lastlook < std::chrono::milliseconds(100)) {
        return false;
    }
    lastlook = now;
    return outputclosed();
}

// What the log has to say, once: that it was opened again at its name.
void sayonce(CommandStreams& streams, EventLog& log)
{
    if (!log.notice.empty()) {
        streams.err << log.notice << "\n";
        log.notice.clear();
    }
}

} // namespace

int preparewatch(const WatchOptions& options, CommandStreams& streams, IoList& list, EventLog& log)
{
    if (!options.iolistfile.empty()) {
        std::string problem;
        if (!readiolistfile(options.iolistfile, options.equipment, list, problem)) {
            streams.err << problem << "\n";
            return exitbadrequest;
        }
        if (!list.notice.empty()) {
            streams.err << list.notice << "\n";
        }
    }
    if (!options.logfile.empty() && !openeventlog(log, options.logfile)) {
        streams.err << logopenproblem(log) << "\n";
        return exitoutputfailed;
    }
    return exitsuccess;
}

int runwatch(const WatchOptions& options, CommandStreams& streams, const IoList& list,
             EventLog& log)
{
    WatchSink sink =
        startwatch(streams.out, log, {options.lines, options.json, options.equipment}, list);
    bool lastgood = false;
    // Ended by its count or an interruption, not by a failed output or log.
    bool orderly = true;
    clock::time_point lastlook = clock::now();
    int64_t reads = 0;
    ReadLoop loop;
    loop.equipment = options.equipment;
    loop.intervalms = options.intervalms;
    loop.report = [&](const Reply& reply) {
        const bool reported = reportread(sink, reply);
        sayonce(streams, log);
        lastgood = reply.status == 0;
        if (outputgone(lastlook)) {
            streams.out.setstate(std::ios::badbit);
        }
        ++reads;
        orderly = reported && streams.out;
        return orderly && (options.reads == 0 || reads < options.reads);
    };
    runreadloop(loop);
    // Every way out of the loop leaves the console as it was found.
    const bool ended = endwatch(sink, orderly);
    sayonce(streams, log);
    if (!ended) {
        streams.err << logwriteproblem(log) << "\n";
        return closingstatus(streams.out, exitoutputfailed);
    }
    return closingstatus(streams.out, lastgood ? exitsuccess : exitbusfailure);
}
