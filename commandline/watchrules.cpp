/*
 * Describes watch's options as a table of rules. Each rule pairs an entry (name, value label, help
 * text, bounds) with a lambda that stores the value into WatchOptions. The same table yields the
 * entries through entriesof and drives parsing through parsebyrules. watchonbus readies the I/O
 * list and the event log, opens the bus only if both succeed, and then hands over to runwatch.
 */
#include "commandline/watchrules.hpp"

#include "commandline/busopening.hpp"
#include "commandline/rowparts.hpp"
#include "commandline/values.hpp"
#include "platform/exitstatus.hpp"
#include "watch/watchcommand.hpp"

namespace {

// For --interval and --count the entry's bounds are the range takeinteger enforces: 0 to
// maxinterval milliseconds, and 1 to INT32_MAX reads. The --lines entry has a null value label
// because it takes no value.
constexpr OptionRule<WatchOptions> watchrules[] = {
    {equipmententry, takeequipmentof<WatchOptions>},
    {{"--interval", "MS", "millisecondi tra l'inizio di due letture", 0, maxinterval, 1},
     [](const OptionEntry& entry, const std::string& value, WatchOptions& options,
        std::string& problem) { return takeinteger(entry, value, options.intervalms, problem); }},
    {{"--count", "N", "letture da fare, poi termina (senza: fino a Ctrl-C)", 1, INT32_MAX, 1},
     [](const OptionEntry& entry, const std::string& value, WatchOptions& options,
        std::string& problem) { return takeinteger(entry, value, options.reads, problem); }},
    {{"--lines", nullptr, "righe anche su una console, al posto del pannello", 0, 0, 1},
     [](const OptionEntry& /*entry*/, const std::string& /*value*/, WatchOptions& options,
        std::string& /*problem*/) {
         // The flag takes no value, so this taker ignores entry, value and problem and cannot
         // fail.
         options.lines = true;
         return true;
     }},
    {jsonentry, takejsonof<WatchOptions>},
    {{"--log", "FILE", "aggiunge ogni evento in CSV a FILE", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, WatchOptions& options,
        std::string& problem) { return takefile(entry, value, options.logfile, problem); }},
    {{"--iolist", "FILE", "le sigle degli ingressi dall'elenco I/O in CSV", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, WatchOptions& options,
        std::string& problem) { return takefile(entry, value, options.iolistfile, problem); }},
};

} // namespace

std::vector<OptionEntry> watchentries()
{
    return entriesof(watchrules);
}

Command parsewatch(const CommandRow& row, const std::vector<std::string>& arguments)
{
    return parsebyrules<WatchOptions, watchrules>(row, arguments);
}

int watchonbus(const WatchOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    // A bad I/O list, or a log that cannot be opened, stops watch before the bus is opened.
    IoList list;
    EventLog log;
    // Any status other than exitsuccess is returned unchanged, and the bus is never opened.
    const int prepared = preparewatch(options, streams, list, log);
    if (prepared != exitsuccess) {
        return prepared;
    }
    int status = 0;
    // When the bus does not open, the log readied above is closed with its result ignored, and the
    // status set by openbusforcommand becomes the exit status.
    if (!openbusforcommand(library, streams, status)) {
        (void)closeeventlog(log);
        return status;
    }
    // From here the exit status is whatever runwatch returns.
    return runwatch(options, streams, list, log);
}
