#include "check/checkcommand.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "check/checkreport.hpp"
#include "check/htmlreport.hpp"
#include "check/reportwriter.hpp"
#include "check/wiringcheck.hpp"
#include "inputs/readloop.hpp"
#include "inputs/times.hpp"
#include "platform/exitstatus.hpp"
#include "platform/host.hpp"
#include "platform/interruption.hpp"
#include "requests/busrequests.hpp"
#include "session/ending.hpp"

namespace {

using clock = std::chrono::steady_clock;

const char reportlead[] = "rioconsole: impossibile scrivere il rapporto ";
const char existslead[] = "rioconsole: il rapporto ";
const char existstail[] = " esiste gia': --force per sostituirlo";
const char iolisttail[] = " e' l'elenco I/O letto: un altro nome per il rapporto";
const char writtenlead[] = "rapporto scritto: ";
const char stalelead[] = "rapporto NON aggiornato: ";
const char pausednote[] = "rioconsole: la fine dell'input non termina la verifica: q per terminare";
const char untimednote[] = "rioconsole: input terminato e nessun --timeout: un ingresso che non "
                           "risponde tiene la verifica fino a Ctrl-C";

// A report's file while the check runs: false once it could not be
// written, and the check goes on.
struct ReportFile {
    std::string path;
    WholeFile* file;
    // No write has failed since the last that took; false while they fail,
    // which is said once, with the reason of the last failure.
    bool written;
    std::string reason;
};

struct CheckRun {
    const CheckOptions& options;
    CommandStreams& streams;
    CheckState state;
    // What has come of a line that has not ended yet.
    std::string keys;
    // False once the operator's input has ended for good.
    bool keysopen = true;
    ReportFile csv;
    ReportFile page;
    // Writes both on a thread of its own: the reads never wait for a disk.
    ReportWriterHandle writer;
    // The head of the page to print, and the failed reads it counts.
    CheckPage head;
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

ReportFile& reportat(CheckRun& run, size_t index)
{
    return index == 0 ? run.csv : run.page;
}

// What came of the writes that ended. A write that fails has a line on
// standard error, once until one takes again: a disk that is full for a
// moment loses no later result.
void takewrites(CheckRun& run)
{
    for (const ReportOutcome& outcome : takeoutcomes(*run.writer)) {
        ReportFile& report = reportat(run, outcome.index);
        if (!outcome.written && report.written) {
            run.streams.err << reportreason(report.path, outcome.reason) << "\n";
        }
        report.written = outcome.written;
        report.reason = outcome.reason;
    }
}

// Hands one report whole to the writer.
void writereportfile(CheckRun& run, size_t index, std::string contents)
{
    if (!reportat(run, index).path.empty()) {
        queuereport(*run.writer, index, std::move(contents));
    }
}

// The reports as they stand: the inputs not judged yet are non provato.
void writereport(CheckRun& run)
{
    std::vector<InputResult> results = run.state.results;
    for (InputResult& result : results) {
        if (result.verdict == Verdict::pending) {
            result = InputResult{result.input, Verdict::nonprovato, "", 0, false, 0, 0};
        }
    }
    writereportfile(run, 0, checkreport(results, reporttimes(results), run.state.names));
    if (!run.page.path.empty()) {
        run.head.ended = isotime(std::chrono::system_clock::now());
        fillcheckpage(run.head, run.state, results);
        writereportfile(run, 1, checkpage(run.head));
    }
}

// Counts a failed read for the page: how many, and each status once.
void countfailure(CheckRun& run, int16_t status)
{
    ++run.head.failedreads;
    std::vector<int16_t>& statuses = run.head.failstatuses;
    if (std::find(statuses.begin(), statuses.end(), status) == statuses.end()) {
        statuses.push_back(status);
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
    takewrites(run);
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

// Reads the bus on its schedule until the check is over, it is interrupted
// or standard output fails.
void followcheck(CheckRun& run)
{
    ReadLoop loop;
    loop.equipment = run.options.equipment;
    loop.intervalms = run.options.intervalms;
    loop.report = [&run](const Reply& reply) {
        CheckRead read;
        read.status = reply.status;
        read.bytes[0] = reply.bytes[0];
        read.bytes[1] = reply.bytes[1];
        read.moment = momentnow(run);
        if (reply.status != 0) {
            countfailure(run, reply.status);
        }
        writeoutput(run, checkread(run.state, read));
        return true;
    };
    loop.over = [&run] { return checkover(run.state) || !run.streams.out; };
    loop.keysopen = [&run] { return run.keysopen; };
    loop.takekeys = [&run] { takekeys(run); };
    loop.deadline = [&run] {
        const int64_t deadline = checkdeadline(run.state);
        return deadline == nodeadline ? clock::time_point::max() : timeof(run, deadline);
    };
    loop.atdeadline = [&run] { writeoutput(run, checktime(run.state, momentnow(run))); };
    runreadloop(loop);
}

// Readies one report's file; false, with a line on standard error, when it
// cannot be written there or names a file that is not to be replaced: one
// that is there, without --force; the I/O list, ever.
bool preparereport(const std::string& path, const CheckOptions& options, CommandStreams& streams,
                   WholeFile& file)
{
    if (path.empty()) {
        return true;
    }
    // Not even with --force: the plant's list is not the check's to replace.
    if (!options.iolistfile.empty() && samefile(path, options.iolistfile)) {
        streams.err << existslead << path << iolisttail << "\n";
        return false;
    }
    const bool force = options.force;
    std::string reason;
    if (preparewholefile(path, force, file, reason)) {
        return true;
    }
    if (file.existed && !force) {
        streams.err << existslead << path << existstail << "\n";
    } else {
        streams.err << reportreason(path, reason) << "\n";
    }
    return false;
}

// The I/O list's size and time of its last change, for the page's head.
void listfacts(const std::string& path, CheckFiles& files)
{
    int64_t size = 0;
    int64_t modified = 0;
    if (filefacts(path, size, modified)) {
        files.listsize = std::to_string(size) + " byte";
        files.listmodified = isosecondtime(static_cast<std::time_t>(modified));
    }
}

// The inputs to check: those of --inputs, or of the I/O list in its order,
// or all 16.
std::vector<int8_t> checkedinputs(const CheckOptions& options, const CheckFiles& files)
{
    return files.havelist && !options.inputsgiven ? files.list.order : options.inputs;
}

} // namespace

int preparecheck(const CheckOptions& options, CommandStreams& streams, CheckFiles& files)
{
    if (!options.iolistfile.empty()) {
        std::string problem;
        if (!readiolistfile(options.iolistfile, options.equipment, files.list, problem)) {
            streams.err << problem << "\n";
            return exitbadrequest;
        }
        files.havelist = true;
        listfacts(options.iolistfile, files);
    }
    if (!preparereport(options.reportpath, options, streams, files.csv) ||
        !preparereport(options.pagepath, options, streams, files.page)) {
        return exitoutputfailed;
    }
    return exitsuccess;
}

void dropcheckfiles(CheckFiles& files)
{
    dropwholefile(files.csv);
    dropwholefile(files.page);
}

int runcheck(const CheckOptions& options, CommandStreams& streams, CheckFiles& files)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const clock::time_point started = clock::now();
    const auto startedat = std::chrono::system_clock::now();
    const int64_t startedms = duration_cast<milliseconds>(startedat.time_since_epoch()).count();
    const std::vector<int8_t> inputs = checkedinputs(options, files);
    CheckRun run{options,
                 streams,
                 startcheck(inputs, int64_t{options.timeoutseconds} * 1000, startedms, files.list),
                 std::string(),
                 true,
                 ReportFile{options.reportpath, &files.csv, true, std::string()},
                 ReportFile{options.pagepath, &files.page, true, std::string()},
                 startreportwriter({&files.csv, &files.page}),
                 CheckPage{},
                 started,
                 startedms};
    // startcheck copies what it is given; cppcheck takes its result for a view of it.
    // cppcheck-suppress danglingTemporaryLifetime
    run.state.intervalms = options.intervalms;
    run.state.equipment = options.equipment;
    run.head.computer = computername();
    run.head.version = RIOCONSOLE_VERSION;
    run.head.started = isotime(startedat);
    run.head.haveiolist = files.havelist;
    run.head.iolistname = options.iolistfile;
    run.head.iolistsize = files.listsize;
    run.head.iolistmodified = files.listmodified;
    writereport(run);
    followcheck(run);
    // Nothing after this needs the bus: an interrupted check closes it before
    // it spends time on the summary and the reports.
    streams.out.flush();
    closebus();
    if (!checkover(run.state)) {
        writeoutput(run, endcheck(run.state));
    }
    int status = checkpassed(run.state) ? exitsuccess : exitcheckfailed;
    if (run.state.busgone) {
        status = exitbusfailure;
    }
    writereport(run);
    stopreportwriter(*run.writer);
    takewrites(run);
    dropcheckfiles(files);
    // The last lines say what became of each report, on both streams when
    // it is stale.
    for (const ReportFile* report : {&run.csv, &run.page}) {
        if (report->path.empty()) {
            continue;
        }
        if (report->written) {
            streams.out << writtenlead << report->file->path << "\n";
            continue;
        }
        const std::string stale =
            stalelead + report->file->path + (report->reason.empty() ? "" : ": " + report->reason);
        streams.out << stale << "\n";
        streams.err << "rioconsole: " << stale << "\n";
        status = exitoutputfailed;
    }
    streams.out.flush();
    return endingstatus(streams.out, status);
}
