#include "check/checkcommand.hpp"

#include <algorithm>
#include <chrono>
#include <istream>
#include <string>

#include "check/checkreport.hpp"
#include "check/wiringcheck.hpp"
#include "inputs/schedule.hpp"
#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/wholefile.hpp"
#include "requests/busrequests.hpp"
#include "session/ending.hpp"

namespace {

using clock = std::chrono::steady_clock;

struct CheckRun {
    CheckState state;
    std::istream& keys;
    // False once the operator's input has ended: the check goes on without keys.
    bool keysopen = true;
    // When the input asked for times out; none without --timeout.
    bool timed = false;
    clock::time_point timeout;
};

void writeoutput(const CheckOutput& output, const CheckOptions& options, CommandStreams& streams,
                 CheckRun& run)
{
    for (const std::string& line : output.lines) {
        streams.out << line << "\n";
    }
    streams.out.flush();
    for (const std::string& note : output.notes) {
        streams.err << note << "\n";
    }
    if (output.asking && options.timeoutseconds > 0) {
        run.timed = true;
        run.timeout = clock::now() + std::chrono::seconds(options.timeoutseconds);
    } else if (output.asking) {
        run.timed = false;
    }
}

int64_t millisecondsnow()
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Takes the operator's keys until the next read is due; false when the
// session was interrupted.
bool takekeys(const CheckOptions& options, CommandStreams& streams, CheckRun& run,
              clock::time_point nextread)
{
    while (!checkover(run.state)) {
        const clock::time_point until =
            run.timed && run.timeout < nextread ? run.timeout : nextread;
        if (run.timed && clock::now() >= run.timeout) {
            run.timed = false;
            writeoutput(checktimeout(run.state), options, streams, run);
            continue;
        }
        if (!run.keysopen) {
            return waituntil(until) || !sessioninterrupted();
        }
        if (!waitforinput(until)) {
            if (sessioninterrupted()) {
                return false;
            }
            if (clock::now() >= nextread) {
                return true;
            }
            continue;
        }
        std::string line;
        if (!std::getline(run.keys, line)) {
            run.keysopen = false;
            continue;
        }
        writeoutput(checkkey(run.state, line), options, streams, run);
    }
    return true;
}

// Reads the bus every interval until the check is over, it is interrupted
// or standard output fails.
void followcheck(const CheckOptions& options, CommandStreams& streams, CheckRun& run)
{
    const clock::duration interval = std::chrono::milliseconds(options.intervalms);
    const clock::time_point start = clock::now();
    int64_t slot = 0;
    while (!checkover(run.state) && streams.out) {
        const Reply reply = readbothbytes();
        if (reply.outcome != Outcome::done) {
            return;
        }
        CheckRead read;
        read.status = reply.status;
        read.bytes[0] = static_cast<uint8_t>(reply.bytes[0]);
        read.bytes[1] = static_cast<uint8_t>(reply.bytes[1]);
        read.moment = millisecondsnow();
        writeoutput(checkread(run.state, read), options, streams, run);
        clock::time_point nextread = clock::now();
        if (interval > clock::duration::zero()) {
            slot = nextslot(0, interval.count(), slot, (nextread - start).count());
            nextread = start + slot * interval;
        }
        if (!takekeys(options, streams, run, nextread)) {
            return;
        }
    }
}

} // namespace

int runcheck(const CheckOptions& options, CommandStreams& streams)
{
    CheckRun run{startcheck(options.inputs), operatorinput(), true, false, clock::time_point{}};
    followcheck(options, streams, run);
    // Nothing after this needs the bus: an interrupted check closes it before
    // it spends time on the summary and the report.
    streams.out.flush();
    closebus();
    if (!checkover(run.state)) {
        writeoutput(endcheck(run.state), options, streams, run);
    }
    int status = checkpassed(run.state) ? exitsuccess : exitcheckfailed;
    if (!options.reportpath.empty() &&
        !writewholefile(options.reportpath,
                        checkreport(run.state.results, reporttimes(run.state.results)))) {
        streams.err << "rioconsole: impossibile scrivere il rapporto " << options.reportpath
                    << "\n";
        status = exitoutputfailed;
    }
    streams.out.flush();
    return endingstatus(streams.out, status);
}
