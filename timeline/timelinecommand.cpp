/*
 * Runs the timeline command. It checks and opens the outputs, then reads the log in pieces and
 * splits them into lines. Each line goes through readlogline and takerow, and the Steps that
 * result go to both the VCD text and the drawing. The VCD text gathers in pending and is appended
 * to its file once it reaches a piece. The first row fixes the window, the I/O list and the VCD
 * header, in that order, before its steps are written. finish adds the last steps, ends both
 * outputs and writes the page whole.
 */
#include "timeline/timelinecommand.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "inputs/iolist.hpp"
#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/wholefile.hpp"
#include "requests/module.hpp"
#include "session/ending.hpp"
#include "timeline/drawing.hpp"
#include "timeline/logreader.hpp"
#include "timeline/moments.hpp"
#include "timeline/timelinepage.hpp"
#include "timeline/vcd.hpp"

namespace {

const char writelead[] = "rioconsole: impossibile scrivere ";
const char writtenlead[] = "file scritto: ";
// The log is read, and the dump written, in pieces of about this size.
constexpr size_t piece = 65536;

// An output file while the log is read.
struct Output {
    std::string path;
    WholeFile file;
};

// State for one call of runtimeline. options and streams are references, so they must outlive it.
struct TimelineRun {
    TimelineRun(const TimelineOptions& given, CommandStreams& used) : options(given), streams(used)
    {
    }
    const TimelineOptions& options;
    CommandStreams& streams;
    IoList list;
    Output vcd;
    Output page;
    LogReader reader;
    Timeline timeline;
    VcdWriter writer;
    Drawing drawing;
    // What the dump has of the steps not yet written, and the steps of a row.
    std::string pending;
    std::vector<Step> steps;
    // Set by the first row, so --from and --to are parsed exactly once.
    bool windowread = false;
};

std::string quotedname(const std::string& path)
{
    return "'" + path + "'";
}

// An output may replace a file of its name, but never the log or the I/O
// list being read, nor the other output.
bool prepareoutput(TimelineRun& run, Output& output, const std::string& path)
{
    output.path = path;
    // An empty path means this output was not asked for, and nothing is prepared.
    if (path.empty()) {
        return true;
    }
    const char* clash = nullptr;
    // Equal text also counts as a clash, whatever samefile reports.
    if (samefile(path, run.options.logfile) || path == run.options.logfile) {
        clash = " e' il log letto";
    } else if (!run.options.iolistfile.empty() &&
               (samefile(path, run.options.iolistfile) || path == run.options.iolistfile)) {
        clash = " e' l'elenco I/O letto";
    } else if (&output == &run.page && path == run.vcd.path) {
        clash = " e' gia' il VCD";
    }
    if (clash != nullptr) {
        run.streams.err << "rioconsole: " << quotedname(path) << clash
                        << ": un altro nome per il file da scrivere\n";
        return false;
    }
    std::string reason;
    if (!preparewholefile(path, true, output.file, reason)) {
        run.streams.err << writelead << quotedname(path) << ": " << reason << "\n";
        return false;
    }
    return true;
}

// Writes the line and returns exitbadrequest, so callers can return its result directly.
int refuse(TimelineRun& run, const std::string& line)
{
    run.streams.err << line << "\n";
    return exitbadrequest;
}

std::string logplace(const TimelineRun& run)
{
    return "rioconsole: " + run.options.logfile + ", riga " + std::to_string(run.reader.line);
}

// --from and --to, read once the first row gives the day and the offset.
bool readwindow(TimelineRun& run, const LogRow& row)
{
    run.windowread = true;
    Window& window = run.timeline.window;
    // The table binds references, so the loop writes straight into the window's fields.
    const struct {
        const std::string& text;
        const char* name;
        bool& given;
        int64_t& ms;
    } ends[] = {{run.options.from, "--from", window.hasfrom, window.from},
                {run.options.to, "--to", window.hasto, window.to}};
    for (const auto& end : ends) {
        if (end.text.empty()) {
            continue;
        }
        // The first row gives the day and offset for a bare time: --from 11:00 is 11:00 on the
        // first row's day at its offset.
        if (!parsemoment(end.text, row.ms, row.offset, end.ms)) {
            run.streams.err << "rioconsole: valore non valido per " << end.name << ": '" << end.text
                            << "' (ISO 8601, o HH:MM:SS del primo giorno del log)\n";
            return false;
        }
        end.given = true;
    }
    // A window must be non-empty, and the later checks in finish rely on this.
    if (window.hasfrom && window.hasto && window.to <= window.from) {
        run.streams.err << "rioconsole: --to " << run.options.to << " non e' dopo --from "
                        << run.options.from << "\n";
        return false;
    }
    return true;
}

bool flushvcd(TimelineRun& run, size_t atleast)
{
    // With no VCD asked for, pending is thrown away so that it does not grow while the log is
    // read.
    if (run.vcd.path.empty()) {
        run.pending.clear();
        return true;
    }
    // Rows pass piece and write only once 64 KiB have gathered. finish passes 0 to write whatever
    // is left.
    if (run.pending.size() < atleast) {
        return true;
    }
    std::string reason;
    if (!appendwholefile(run.vcd.file, run.pending, reason)) {
        run.streams.err << writelead << quotedname(run.vcd.path) << ": " << reason << "\n";
        return false;
    }
    run.pending.clear();
    return true;
}

void startvcd(TimelineRun& run)
{
    VcdHead head;
    // This needs timelinestart, so it runs only after takerow has set firstms and the window is
    // read.
    head.date = isotextat(timelinestart(run.timeline), run.timeline.offset);
    head.version = "rioconsole " RIOCONSOLE_VERSION;
    head.equipment = run.timeline.equipment;
    head.names = vcdnames(run.list);
    // Replaces pending, which is still empty before the first row's steps are added.
    run.pending = vcdheader(head);
}

// A line of the log, without its line end: 0, or the exit status.
int takeline(TimelineRun& run, std::string_view line)
{
    LogRow row;
    std::string problem;
    const LineRead read = readlogline(run.reader, line, row, problem);
    // Header lines only set up the reader, and nothing is drawn.
    if (read == LineRead::header) {
        return exitsuccess;
    }
    if (read == LineRead::refused) {
        return refuse(run, logplace(run) + ": " + problem);
    }
    const bool first = !run.windowread;
    // The window must be set before takerow, because settle filters by it.
    if (first && !readwindow(run, row)) {
        return exitbadrequest;
    }
    // steps holds only this row's steps.
    run.steps.clear();
    if (!takerow(run.timeline, row, run.reader.line, run.steps, problem)) {
        return refuse(run, logplace(run) + ": " + problem);
    }
    if (first) {
        // The list's rows of the log's equipment: 20 in a log that does not name it.
        const int32_t equipment = row.equipment >= 0 ? row.equipment : moduleequipment;
        if (!run.options.iolistfile.empty() &&
            !readiolistfile(run.options.iolistfile, static_cast<int16_t>(equipment), run.list,
                            problem)) {
            return refuse(run, problem);
        }
        if (!run.list.notice.empty()) {
            run.streams.err << run.list.notice << "\n";
        }
        // The header goes out after the list is read, since it names the inputs from the list, and
        // before the first row's steps.
        startvcd(run);
    }
    for (const Step& step : run.steps) {
        vcdstep(run.writer, step, run.pending);
        drawstep(run.drawing, step);
    }
    return flushvcd(run, piece) ? exitsuccess : exitoutputfailed;
}

// Each whole line of what has been read; what is left is a line not ended yet.
int takelines(TimelineRun& run, std::string& text)
{
    size_t start = 0;
    std::string_view line;
    // The views point into text, so text is erased only after the loop. Example: "a\nb" takes "a",
    // start becomes 2, and "b" is kept for the next piece.
    while (nextlogline(text, start, line)) {
        const int status = takeline(run, line);
        if (status != exitsuccess) {
            return status;
        }
    }
    text.erase(0, start);
    return exitsuccess;
}

// Reads the whole log; 0, or the exit status with its line said.
int readlog(TimelineRun& run)
{
    // Cleared so that strerror reports what the open set.
    errno = 0;
    std::FILE* file = openfile(run.options.logfile, "rb");
    if (file == nullptr) {
        return refuse(run, "rioconsole: impossibile leggere il log " +
                               quotedname(run.options.logfile) + ": " + std::strerror(errno));
    }
    std::string text;
    std::vector<char> buffer(piece);
    int status = exitsuccess;
    bool empty = true;
    while (status == exitsuccess) {
        const size_t count = std::fread(buffer.data(), 1, buffer.size(), file);
        // fread gives 0 at end of file and on error, and ferror tells them apart.
        if (count == 0) {
            if (std::ferror(file) != 0) {
                status =
                    refuse(run, "rioconsole: impossibile leggere il log " +
                                    quotedname(run.options.logfile) + ": " + std::strerror(errno));
            }
            break;
        }
        empty = false;
        text.append(buffer.data(), count);
        // An interruption is checked once per piece, before that piece's lines are taken.
        status = sessioninterrupted() ? interruptionstatus() : takelines(run, text);
    }
    (void)std::fclose(file);
    if (status != exitsuccess) {
        return status;
    }
    if (empty) {
        return refuse(run, "rioconsole: " + run.options.logfile + ", riga 1: file vuoto");
    }
    // Only a header without a line end: a newline is added so that the header is read. finish then
    // reports that no rows follow.
    if (!text.empty() && run.reader.form == nullptr) {
        // A header and nothing after it, not even its line end.
        text += '\n';
        return takelines(run, text);
    }
    // An unended last line is dropped with a warning, and the run still succeeds.
    if (!text.empty()) {
        // A log cut by a full disk or a pulled plug: its last row may be part of one.
        run.streams.err << "rioconsole: " << run.options.logfile << ", riga " << run.reader.line + 1
                        << ": riga senza fine riga in fondo al log, tralasciata\n";
    }
    return exitsuccess;
}

int finish(TimelineRun& run)
{
    Timeline& timeline = run.timeline;
    // A log with a header and no rows is refused, and no output is written.
    if (!timeline.seenrow) {
        return refuse(run, "rioconsole: " + run.options.logfile + ", riga " +
                               std::to_string(run.reader.line + 1) +
                               ": nessuna riga dopo l'intestazione");
    }
    const Window& window = timeline.window;
    // The window must overlap the log: from after the last row, or to at or before the first, is
    // refused.
    if ((window.hasfrom && window.from > timeline.lastms) ||
        (window.hasto && window.to <= timeline.firstms)) {
        return refuse(run, "rioconsole: --from e --to fuori dal log, che va da " +
                               isotextat(timeline.firstms, timeline.offset) + " a " +
                               isotextat(timeline.lastms, timeline.offset));
    }
    // Rows read with their times earlier than the row above are only reported, once, with the line
    // of the first.
    if (timeline.backwards > 0) {
        run.streams.err << "rioconsole: " << run.options.logfile << ", riga "
                        << timeline.firstbackwards << ": " << timeline.backwards
                        << (timeline.backwards == 1 ? " riga ha" : " righe hanno")
                        << " l'ora prima della riga sopra (un orologio spostato indietro): "
                           "prese all'ora di quella\n";
    }
    run.steps.clear();
    const int64_t end = endtimeline(timeline, run.steps);
    for (const Step& step : run.steps) {
        vcdstep(run.writer, step, run.pending);
        drawstep(run.drawing, step);
    }
    // The VCD ending follows the last steps, at the same end moment as the drawing.
    vcdend(run.writer, end, timeline, run.pending);
    enddrawing(run.drawing, end);
    std::string reason;
    // flushvcd(run, 0) writes all pending text. reason stays empty when flushvcd fails, because
    // flushvcd has already reported the error.
    if (!run.vcd.path.empty() && (!flushvcd(run, 0) || !finishwholefile(run.vcd.file, reason))) {
        if (!reason.empty()) {
            run.streams.err << writelead << quotedname(run.vcd.path) << ": " << reason << "\n";
        }
        return exitoutputfailed;
    }
    if (!run.page.path.empty()) {
        PageHead head;
        head.logname = run.options.logfile;
        head.version = RIOCONSOLE_VERSION;
        // The same fallback equipment as for the I/O list, when the log has no equipment column.
        head.equipment = timeline.equipment >= 0 ? timeline.equipment : moduleequipment;
        head.iolistname = run.options.iolistfile;
        const std::string page =
            timelinepage(head, timeline, run.drawing, run.list, timelinestart(timeline), end);
        if (!rewritewholefile(run.page.file, page, reason)) {
            run.streams.err << writelead << quotedname(run.page.path) << ": " << reason << "\n";
            return exitoutputfailed;
        }
    }
    return exitsuccess;
}

} // namespace

int runtimeline(const TimelineOptions& options, CommandStreams& streams)
{
    TimelineRun run{options, streams};
    // The VCD is prepared before the page, which the page-against-VCD check in prepareoutput
    // relies on.
    if (!prepareoutput(run, run.vcd, options.vcdfile) ||
        !prepareoutput(run, run.page, options.htmlfile)) {
        return exitoutputfailed;
    }
    std::string reason;
    // The VCD file is started before the log is read, because rows append to it as they come.
    if (!run.vcd.path.empty() && !startwholefile(run.vcd.file, reason)) {
        streams.err << writelead << quotedname(run.vcd.path) << ": " << reason << "\n";
        return exitoutputfailed;
    }
    int status = readlog(run);
    if (status == exitsuccess) {
        status = finish(run);
    }
    dropwholefile(run.vcd.file);
    dropwholefile(run.page.file);
    if (status != exitsuccess) {
        return status;
    }
    // The written files are named only when everything succeeded.
    for (const Output* output : {&run.vcd, &run.page}) {
        if (!output->path.empty()) {
            streams.out << writtenlead << output->file.path << "\n";
        }
    }
    streams.out.flush();
    return endingstatus(streams.out, status);
}
