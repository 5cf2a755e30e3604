#include "watch/watchcommand.hpp"

#include <chrono>

#include "inputs/schedule.hpp"
#include "platform/exitstatus.hpp"
#include "platform/outputwriter.hpp"
#include "requests/busrequests.hpp"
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

// Waits for the slot of the next read; false when the session was interrupted.
bool waitnextslot(clock::time_point start, clock::duration interval, int64_t& slot)
{
    slot = nextslot(0, interval.count(), slot, (clock::now() - start).count());
    return waituntil(start + slot * interval);
}

} // namespace

int preparewatch(const WatchOptions& options, CommandStreams& streams, IoList& list, EventLog& log)
{
    if (!options.iolistfile.empty()) {
        std::string problem;
        if (!readiolistfile(options.iolistfile, list, problem)) {
            streams.err << problem << "\n";
            return exitbadrequest;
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
    const clock::duration interval = std::chrono::milliseconds(options.intervalms);
    const clock::time_point start = clock::now();
    int64_t slot = 0;
    WatchSink sink = startwatch(streams.out, log, options.lines, list);
    bool lastgood = false;
    clock::time_point lastlook = start;
    for (int64_t read = 0; options.reads == 0 || read < options.reads; ++read) {
        if (read > 0 && interval > clock::duration::zero() &&
            !waitnextslot(start, interval, slot)) {
            break;
        }
        const Reply reply = readbothbytes();
        if (reply.outcome != Outcome::done) {
            break;
        }
        const bool reported = reportread(sink, reply);
        lastgood = reply.status == 0;
        if (outputgone(lastlook)) {
            streams.out.setstate(std::ios::badbit);
        }
        if (!reported || !streams.out) {
            break;
        }
    }
    // Every way out of the loop leaves the console as it was found.
    if (!endwatch(sink)) {
        streams.err << logwriteproblem(log) << "\n";
        return closingstatus(streams.out, exitoutputfailed);
    }
    return closingstatus(streams.out, lastgood ? exitsuccess : exitbusfailure);
}
