// What the check reads and readies before the bus is opened: the I/O list,
// a re-test's previous report, the reports' files.
#include "check/checkcommand.hpp"

#include "inputs/inputbits.hpp"
#include "inputs/sha256.hpp"
#include "platform/exitstatus.hpp"
#include "requests/module.hpp"

namespace {

const char reportlead[] = "rioconsole: impossibile scrivere il rapporto ";
const char existslead[] = "rioconsole: il rapporto ";
const char existstail[] = " esiste gia': --force per sostituirlo";
const char iolisttail[] = " e' l'elenco I/O letto: un altro nome per il rapporto";
const char previoustail[] = " e' il rapporto da riverificare: un altro nome per il nuovo rapporto";
const char unreadablelead[] = "rioconsole: impossibile leggere il rapporto '";
const char nothingtail[] = ": nessun guasto o ingresso non provato da verificare di nuovo";

// The digits of the digest that the reports show.
constexpr size_t digestdigits = 16;

// Readies one report's file; false, with a line on standard error, when it
// cannot be written there or names a file that is not to be replaced: one
// that is there, without --force; the I/O list or the report re-tested, ever.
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
    // Nor the as-found record that a re-test reads.
    if (!options.retestpath.empty() && samefile(path, options.retestpath)) {
        streams.err << existslead << path << previoustail << "\n";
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
        streams.err << reportproblem(path, reason) << "\n";
    }
    return false;
}

bool readlist(const CheckOptions& options, CommandStreams& streams, CheckFiles& files)
{
    std::string problem;
    std::string bytes;
    if (!readiolistfile(options.iolistfile, options.equipment, files.list, problem, &bytes)) {
        streams.err << problem << "\n";
        return false;
    }
    if (!files.list.notice.empty()) {
        streams.err << files.list.notice << "\n";
    }
    files.havelist = true;
    files.listdigest = sha256hex(bytes).substr(0, digestdigits);
    int64_t size = 0;
    int64_t modified = 0;
    if (filefacts(options.iolistfile, size, modified)) {
        files.listmodified = localmomentofseconds(static_cast<std::time_t>(modified));
    }
    // The size of what was read, whatever the file became since.
    files.listsize = static_cast<int64_t>(bytes.size());
    return true;
}

bool readprevious(const CheckOptions& options, CommandStreams& streams, CheckFiles& files)
{
    const std::string& path = options.retestpath;
    std::string bytes;
    std::string reason;
    if (!readwholefile(path, previousreportbytes, bytes, reason)) {
        streams.err << unreadablelead << path << "': " << reason << "\n";
        return false;
    }
    const PreviousReading reading = readpreviousreport(bytes, path);
    if (!reading.accepted) {
        streams.err << reading.refusal << "\n";
        return false;
    }
    files.retest = true;
    files.previous = reading.report;
    int64_t size = 0;
    int64_t modified = 0;
    if (filefacts(path, size, modified)) {
        files.previousmodified = localmomentofseconds(static_cast<std::time_t>(modified));
    }
    return true;
}

// The inputs to check: of a re-test, those that failed or were not tested,
// among those of --inputs; else those of --inputs, or of the I/O list in
// its order, or all 16.
std::vector<int8_t> checkedinputs(const CheckOptions& options, const CheckFiles& files)
{
    if (files.retest) {
        return inputstoretest(files.previous.rows, maskofinputs(options.inputs));
    }
    return files.havelist && !options.inputsgiven ? files.list.order : options.inputs;
}

} // namespace

int preparecheck(const CheckOptions& options, CommandStreams& streams, CheckFiles& files)
{
    if (!options.retestpath.empty() && !readprevious(options, streams, files)) {
        return exitbadrequest;
    }
    if (!options.iolistfile.empty() && !readlist(options, streams, files)) {
        return exitbadrequest;
    }
    files.inputs = checkedinputs(options, files);
    if (files.retest && files.inputs.empty()) {
        streams.err << "rioconsole: " << options.retestpath << nothingtail << "\n";
        return exitbadrequest;
    }
    if (!preparereport(options.reportpath, options, streams, files.csv) ||
        !preparereport(options.pagepath, options, streams, files.page) ||
        !preparereport(options.workbookpath, options, streams, files.workbook)) {
        return exitoutputfailed;
    }
    return exitsuccess;
}

std::string reportproblem(const std::string& path, const std::string& reason)
{
    return reportlead + path + (reason.empty() ? "" : ": " + reason);
}

void dropcheckfiles(CheckFiles& files)
{
    dropwholefile(files.csv);
    dropwholefile(files.page);
    dropwholefile(files.workbook);
}
