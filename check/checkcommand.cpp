#include "check/checkcommand.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "check/checkreport.hpp"
#include "check/wiringcheck.hpp"
#include "inputs/schedule.hpp"
#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "requests/busrequests.hpp"
#include "session/ending.hpp"

namespace {

using clock = std::chrono::steady_clock;

const char reportlead[] = "rioconsole: impossibile scrivere il rapporto ";
const char existslead[] = "rioconsole: il rapporto ";
const char existstail[] = " esiste gia': --force per sostituirlo";
const char writtenlead[] = "rapporto scritto: ";
const char pausednote[] = "rioconsole: la fine dell'input non termina la verifica: q per terminare";
const char untimednote[] = "rioconsole: input terminato e nessun --timeout: un ingresso che non "
                           "risponde tiene la verifica fino a Ctrl-C";

struct CheckRun {
    const CheckOptions& options;
    CommandStreams& streams;
    WholeFile& report;
    CheckState state;
    // What has come of a line that has not ended yet.
    std::string keys;
    // False once the operator's input has ended for good.
    bool keysopen = true;
    // False once the report could not be written: the check goes on.
    bool reporting = true;
    // The moments of the check: milliseconds since the epoch when it
    // started, then counted on the steady clock, so that they never go back.
    clock::time_point started;
    int64_t startedms = 0;
};

int64_t momentnow(const CheckRun& run)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    return run.startedms + duration_cast<milliseconds>(clock::now() - run.started).count();
}

clock::time_point timeof(const CheckRun& run, int64_t moment)
{
    return run.started + std::chrono::milliseconds(moment - run.startedms);
}

std::string reportreason(const std::string& path, const std::string& reason)
{
    return reportlead + path + (reason.empty() ? "" : ": " + reason);
}

// The report as it stands: the inputs not judged yet are non provato.
void writereport(CheckRun& run)
{
    if (run.options.reportpath.empty() || !run.reporting) {
        return;
    }
    std::vector<InputResult> results = run.state.results;
    for (InputResult& result : results) {
        if (result.verdict == Verdict::pending) {
            result = InputResult{result.input, Verdict::nonprovato, "", 0, false, 0, 0};
        }
    }
    std::string reason;
    if (!rewritewholefile(run.report, checkreport(results, reporttimes(results)), reason)) {
        run.streams.err << reportreason(run.options.reportpath, reason) << "\n";
        run.reporting = false;
    }
}

void writeoutput(CheckRun& run, const CheckOutput& output)
{
    for (const std::string& line : output.lines) {
        run.streams.out << line << "\n";
    }
    run.streams.out.flush();
    for (const std::string& note : output.notes) {
        run.streams.err << note << "\n";
    }
    if (output.resultschanged && !checkover(run.state)) {
        writereport(run);
    }
}

// Each line that has ended goes to the check; at the end of a pipe or a
// file, so does the last one.
void takelines(CheckRun& run, bool ended)
{
    for (size_t end = run.keys.find('\n'); end != std::string::npos; end = run.keys.find('\n')) {
        const std::string line = run.keys.substr(0, end);
        run.keys.erase(0, end + 1);
        writeoutput(run, checkkey(run.state, line, momentnow(run)));
    }
    if (ended && !run.keys.empty()) {
        const std::string line = run.keys;
        run.keys.clear();
        writeoutput(run, checkkey(run.state, line, momentnow(run)));
    }
}

void takekeys(CheckRun& run)
{
    const KeysTaken taken = takeoperatorkeys(run.keys);
    takelines(run, taken == KeysTaken::ended);
    if (taken == KeysTaken::paused) {
        run.streams.err << pausednote << "\n";
    } else if (taken == KeysTaken::ended) {
        run.keysopen = false;
        if (run.options.timeoutseconds == 0 && !checkover(run.state)) {
            run.streams.err << untimednote << "\n";
        }
    }
}

// Takes the keys and tells the check the time until the next read is due;
// false when the session was interrupted.
bool waitfornextread(CheckRun& run, clock::time_point nextread)
{
    while (!checkover(run.state)) {
        const int64_t deadline = checkdeadline(run.state);
        const bool timed = deadline != nodeadline && timeof(run, deadline) < nextread;
        const clock::time_point until = timed ? timeof(run, deadline) : nextread;
        if (clock::now() >= until) {
            if (timed) {
                writeoutput(run, checktime(run.state, momentnow(run)));
                continue;
            }
            return true;
        }
        if (!run.keysopen) {
            if (!waituntil(until)) {
                return false;
            }
            continue;
        }
        if (waitforinput(until)) {
            takekeys(run);
        } else if (sessioninterrupted()) {
            return false;
        }
    }
    return true;
}

// Reads the bus on its schedule until the check is over, it is interrupted
// or standard output fails.
void followcheck(CheckRun& run)
{
    const clock::duration interval = std::chrono::milliseconds(run.options.intervalms);
    const clock::time_point start = clock::now();
    int64_t slot = 0;
    while (!checkover(run.state) && run.streams.out) {
        const Reply reply = readbothbytes();
        if (reply.outcome != Outcome::done) {
            return;
        }
        CheckRead read;
        read.status = reply.status;
        read.bytes[0] = static_cast<uint8_t>(reply.bytes[0]);
        read.bytes[1] = static_cast<uint8_t>(reply.bytes[1]);
        read.moment = momentnow(run);
        writeoutput(run, checkread(run.state, read));
        clock::time_point nextread = clock::now();
        if (interval > clock::duration::zero()) {
            slot = nextslot(0, interval.count(), slot, (nextread - start).count());
            nextread = start + slot * interval;
        } else if (run.keysopen) {
            // Without an interval the keys are still looked at between reads.
            takekeys(run);
        }
        if (!waitfornextread(run, nextread)) {
            return;
        }
    }
}

} // namespace

bool preparecheck(const CheckOptions& options, CommandStreams& streams, WholeFile& report)
{
    if (options.reportpath.empty()) {
        return true;
    }
    std::string reason;
    if (preparewholefile(options.reportpath, options.force, report, reason)) {
        return true;
    }
    if (report.existed && !options.force) {
        streams.err << existslead << options.reportpath << existstail << "\n";
    } else {
        streams.err << reportreason(options.reportpath, reason) << "\n";
    }
    return false;
}

int runcheck(const CheckOptions& options, CommandStreams& streams, WholeFile& report)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const clock::time_point started = clock::now();
    const int64_t startedms =
        duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    CheckRun run{options,
                 streams,
                 report,
                 startcheck(options.inputs, int64_t{options.timeoutseconds} * 1000, startedms),
                 std::string(),
                 true,
                 true,
                 started,
                 startedms};
    writereport(run);
    followcheck(run);
    // Nothing after this needs the bus: an interrupted check closes it before
    // it spends time on the summary and the report.
    streams.out.flush();
    closebus();
    if (!checkover(run.state)) {
        writeoutput(run, endcheck(run.state));
    }
    int status = checkpassed(run.state) ? exitsuccess : exitcheckfailed;
    if (run.state.busgone) {
        status = exitbusfailure;
    }
    if (!options.reportpath.empty()) {
        writereport(run);
        dropwholefile(report);
        if (run.reporting) {
            streams.out << writtenlead << run.report.path << "\n";
        } else {
            status = exitoutputfailed;
        }
    }
    streams.out.flush();
    return endingstatus(streams.out, status);
}
