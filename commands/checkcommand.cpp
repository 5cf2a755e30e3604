#include "checkcommand.hpp"

#include <algorithm>
#include <chrono>
#include <istream>
#include <string>

#include "checkreport.hpp"
#include "requests/busrequests.hpp"
#include "session/exitstatus.hpp"
#include "session/interruption.hpp"
#include "wholefile.hpp"
#include "wiringcheck.hpp"

namespace {

using clock = std::chrono::steady_clock;

struct CheckRun {
    CheckState state;
    std::istream& keys;
    // False once the operator's input has ended: the check goes on without keys.
    bool keysopen = true;
    // The moments of the check: milliseconds since the epoch when the check
    // started, then counted on the steady clock, so that they never go back.
    clock::time_point started;
    int64_t startedms = 0;
};

int64_t momentof(const CheckRun& run, clock::time_point time)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return run.startedms + duration_cast<milliseconds>(time - run.started).count();
}

clock::time_point timeof(const CheckRun& run, int64_t moment)
{
    return run.started + std::chrono::milliseconds(moment - run.startedms);
}

void writeoutput(const CheckOutput& output, CommandStreams& streams)
{
    for (const std::string& line : output.lines) {
        streams.out << line << "\n";
    }
    streams.out.flush();
    for (const std::string& note : output.notes) {
        streams.err << note << "\n";
    }
}

// Takes the operator's keys until the next read is due; false when the
// session was interrupted.
bool takekeys(CommandStreams& streams, CheckRun& run, clock::time_point nextread)
{
    while (!checkover(run.state)) {
        const int64_t deadline = checkdeadline(run.state);
        const clock::time_point until = deadline != nodeadline && timeof(run, deadline) < nextread
                                            ? timeof(run, deadline)
                                            : nextread;
        if (deadline != nodeadline && clock::now() >= timeof(run, deadline)) {
            writeoutput(checktime(run.state, momentof(run, clock::now())), streams);
            continue;
        }
        if (!run.keysopen) {
            if (!waituntil(until)) {
                return false;
            }
            if (clock::now() >= nextread) {
                return true;
            }
            continue;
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
        writeoutput(checkkey(run.state, line, momentof(run, clock::now())), streams);
    }
    return true;
}

// Reads the bus every interval until the check is over, it is interrupted
// or standard output fails.
void followcheck(const Command& command, CommandStreams& streams, CheckRun& run)
{
    const clock::duration interval = std::chrono::milliseconds(command.intervalms);
    clock::time_point nextread = clock::now();
    while (!checkover(run.state) && streams.out) {
        const Reply reply = readbothbytes();
        if (reply.outcome != Outcome::done) {
            return;
        }
        CheckRead read;
        read.status = reply.status;
        read.bytes[0] = static_cast<uint8_t>(reply.bytes[0]);
        read.bytes[1] = static_cast<uint8_t>(reply.bytes[1]);
        read.moment = momentof(run, clock::now());
        writeoutput(checkread(run.state, read), streams);
        // A read that took longer than the interval is followed at once.
        nextread = std::max(nextread + interval, clock::now());
        if (!takekeys(streams, run, nextread)) {
            return;
        }
    }
}

} // namespace

int runcheck(const Command& command, CommandStreams& streams)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const clock::time_point started = clock::now();
    const int64_t startedms =
        duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    CheckRun run{startcheck(command.inputs, int64_t{command.timeoutseconds} * 1000, startedms),
                 operatorinput(), true, started, startedms};
    followcheck(command, streams, run);
    // Nothing after this needs the bus: an interrupted check closes it before
    // it spends time on the summary and the report.
    streams.out.flush();
    closebus();
    if (!checkover(run.state)) {
        writeoutput(endcheck(run.state), streams);
    }
    int status = checkpassed(run.state) ? exitsuccess : exitcheckfailed;
    if (!command.reportpath.empty() &&
        !writewholefile(command.reportpath,
                        checkreport(run.state.results, reporttimes(run.state.results)))) {
        streams.err << "rioconsole: impossibile scrivere il rapporto " << command.reportpath
                    << "\n";
        status = exitoutputfailed;
    }
    streams.out.flush();
    return endingstatus(streams.out, status);
}
