#include "check/checkcommand.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "check/checklines.hpp"
#include "check/checkreport.hpp"
#include "check/checksheets.hpp"
#include "check/htmlreport.hpp"
#include "check/reportwriter.hpp"
#include "check/wiringcheck.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/readloop.hpp"
#include "inputs/times.hpp"
#include "platform/exitstatus.hpp"
#include "platform/host.hpp"
#include "platform/operatorkeys.hpp"
#include "requests/busrequests.hpp"
#include "session/ending.hpp"

namespace {

using clock = std::chrono::steady_clock;

const char writtenlead[] = "rapporto scritto: ";
const char stalelead[] = "rapporto NON aggiornato: ";
const char diskwaitline[] = "il disco e' lento: attendo che i rapporti siano scritti";
const int32_t reportpatiencems = 1000;
const char sitelead[] = "impianto: ";
const char retestlead[] = "riverifica del rapporto ";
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
    const CheckFiles& files;
    ReportFile csv;
    ReportFile page;
    ReportFile workbook;
    // Writes them on a thread of its own: the reads never wait for a disk.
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

ReportFile& reportat(CheckRun& run, size_t index)
{
    switch (index) {
    case 0:
        return run.csv;
    case 1:
        return run.page;
    default:
        return run.workbook;
    }
}

// What came of the writes that ended. A write that fails has a line on
// standard error, once until one takes again: a disk that is full for a
// moment loses no later result.
void takewrites(CheckRun& run)
{
    for (const ReportOutcome& outcome : takeoutcomes(*run.writer)) {
        ReportFile& report = reportat(run, outcome.index);
        if (!outcome.written && report.written) {
            run.streams.err << reportproblem(report.path, outcome.reason) << "\n";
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

// The rows of the reports as they stand: the inputs not judged yet are non
// provato; on a re-test, among the previous report's rows.
std::vector<ReportRow> currentrows(const CheckRun& run)
{
    const std::vector<ReportRow> rows = reportrows(run.state.results, run.state.names);
    return run.files.retest ? retestrows(run.files.previous.rows, rows) : rows;
}

// The names of the rows of the reports: a re-test's previous report gives
// those of its inputs, and an I/O list those of all.
IoList reportnames(const CheckRun& run)
{
    if (!run.files.retest || run.files.havelist) {
        return run.state.names;
    }
    return run.files.previous.names;
}

void writereport(CheckRun& run)
{
    const std::vector<ReportRow> rows = currentrows(run);
    writereportfile(run, 0, checkreport(rows, run.files.retest));
    if (run.page.path.empty() && run.workbook.path.empty()) {
        return;
    }
    run.head.ended = localmoment(std::chrono::system_clock::now());
    run.head.rest = run.state.started ? restbits(run.state.rest) : "-";
    run.head.onatrest =
        run.state.started ? onatrest(run.state.names, run.state.results, run.state.rest) : "-";
    fillcheckpage(run.head, rows, reportnames(run));
    writereportfile(run, 1, checkpage(run.head));
    writereportfile(run, 2, checkworkbook(run.head, rows));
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

// The lines before the check's own: the site, and what a re-test checks again.
void openinglines(const CheckOptions& options, const CheckFiles& files, CommandStreams& streams)
{
    if (!options.site.empty()) {
        streams.out << sitelead << options.site << "\n";
    }
    if (files.retest) {
        streams.out << retestlead << options.retestpath << ": di nuovo gli ingressi "
                    << inputranges(maskofinputs(files.inputs)) << "\n";
    }
}

} // namespace

int runcheck(const CheckOptions& options, CommandStreams& streams, CheckFiles& files)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const clock::time_point started = clock::now();
    const auto startedat = std::chrono::system_clock::now();
    const int64_t startedms = duration_cast<milliseconds>(startedat.time_since_epoch()).count();
    // The names of a re-test's inputs come from the I/O list, or else from the previous report.
    const IoList& names = files.retest && !files.havelist ? files.previous.names : files.list;
    CheckRun run{options,
                 streams,
                 startcheck(files.inputs, int64_t{options.timeoutseconds} * 1000, startedms, names),
                 std::string(),
                 true,
                 files,
                 ReportFile{options.reportpath, &files.csv, true, std::string()},
                 ReportFile{options.pagepath, &files.page, true, std::string()},
                 ReportFile{options.workbookpath, &files.workbook, true, std::string()},
                 startreportwriter({&files.csv, &files.page, &files.workbook}),
                 CheckPage{},
                 started,
                 startedms};
    // startcheck copies what it is given; cppcheck takes its result for a view of it.
    // cppcheck-suppress danglingTemporaryLifetime
    run.state.intervalms = options.intervalms;
    run.head.site = options.site;
    run.state.equipment = options.equipment;
    run.head.equipment = options.equipment;
    run.head.computer = computername();
    run.head.version = RIOCONSOLE_VERSION;
    run.head.started = localmoment(startedat);
    run.head.haveiolist = files.havelist;
    run.head.iolistname = options.iolistfile;
    run.head.iolistsize = files.listsize;
    run.head.iolistmodified = files.listmodified;
    run.head.iolistdigest = files.listdigest;
    run.head.retest = files.retest;
    run.head.previousname = options.retestpath;
    run.head.previousdate = files.previousmodified;
    openinglines(options, files, streams);
    writereport(run);
    followcheck(run);
    // Nothing after this needs the bus: an interrupted check closes it before
    // it spends time on the summary and the reports.
    streams.out.flush();
    closebus();
    if (!checkover(run.state)) {
        writeoutput(run, endcheck(run.state));
    }
    // A re-test passes when the whole module's report does.
    const CheckOutcome outcome = checkoutcome(currentrows(run));
    const bool passed = files.retest
                            ? outcome.faults == 0 && countinputs(outcome.checked) ==
                                                         int32_t(files.previous.rows.size())
                            : checkpassed(run.state);
    int status = passed ? exitsuccess : exitcheckfailed;
    if (run.state.busgone) {
        status = exitbusfailure;
    }
    writereport(run);
    // A slow disk (a USB stick, a share) may keep the last lines waiting.
    if (!waitreports(*run.writer, reportpatiencems)) {
        streams.err << std::string("rioconsole: ") + diskwaitline + "\n";
        streams.err.flush();
    }
    stopreportwriter(*run.writer);
    takewrites(run);
    dropcheckfiles(files);
    // The last lines say what became of each report, on both streams when
    // it is stale.
    for (const ReportFile* report : {&run.csv, &run.page, &run.workbook}) {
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
