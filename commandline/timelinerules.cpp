/*
 * Reads timeline's command line: one LOG by position among options for output files, an I/O list
 * and a time window. logposition finds the log, and parsetimeline removes it and hands the rest to
 * parsebyrules. It then stores the log in the options and requires at least one of the two
 * outputs. timelinewithoutbus ignores the library and calls runtimeline without opening the bus.
 */
#include "commandline/timelinerules.hpp"

#include <algorithm>
#include <iterator>

#include "commandline/rowparts.hpp"
#include "commandline/values.hpp"
#include "timeline/timelinecommand.hpp"

namespace {

// An empty value is refused with the same wording parseoptions uses for a missing value. Any other
// text is stored as given, unchecked, so --from and --to stay strings here.
bool taketext(const OptionEntry& entry, const std::string& text, std::string& target,
              std::string& problem)
{
    if (text.empty()) {
        problem = std::string("manca il valore di ") + entry.name;
        return false;
    }
    target = text;
    return true;
}

constexpr OptionRule<TimelineOptions> timelinerules[] = {
    {{"--vcd", "FILE", "scrive il VCD (value change dump) in FILE", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, TimelineOptions& options,
        std::string& problem) { return takefile(entry, value, options.vcdfile, problem); }},
    {{"--html", "FILE", "scrive la pagina da stampare in FILE", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, TimelineOptions& options,
        std::string& problem) { return takefile(entry, value, options.htmlfile, problem); }},
    {{"--iolist", "FILE", "le sigle degli ingressi dall'elenco I/O in CSV", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, TimelineOptions& options,
        std::string& problem) { return takefile(entry, value, options.iolistfile, problem); }},
    {{"--from", "TIME", "dal momento TIME (ISO 8601, o HH:MM:SS del primo giorno)", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, TimelineOptions& options,
        std::string& problem) { return taketext(entry, value, options.from, problem); }},
    {{"--to", "TIME", "fino al momento TIME", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, TimelineOptions& options,
        std::string& problem) { return taketext(entry, value, options.to, problem); }},
};

// The log: the one argument that is neither an option nor an option's value.
size_t logposition(const std::vector<std::string>& arguments)
{
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const auto* rule = std::find_if(std::begin(timelinerules), std::end(timelinerules),
                                        [&argument](const OptionRule<TimelineOptions>& candidate) {
                                            return argument == candidate.entry.name;
                                        });
        // A known option with a value skips that value, so in "timeline --vcd out.vcd run.log" the
        // log is found at index 3 and not at out.vcd.
        if (rule != std::end(timelinerules)) {
            // A value option given last moves index past the end, the loop stops, and the size is
            // returned as "no log".
            index += rule->entry.value != nullptr ? 1 : 0;
        } else if (argument.empty() || argument[0] != '-') {
            return index;
        }
    }
    return arguments.size();
}

} // namespace

std::vector<OptionEntry> timelineentries()
{
    return entriesof(timelinerules);
}

Command parsetimeline(const CommandRow& row, const std::vector<std::string>& arguments)
{
    if (askshelp(arguments)) {
        return HelpRequest{row.name};
    }
    const size_t at = logposition(arguments);
    // No log was found, but the options are parsed anyway, so their problem wins over the missing
    // log.
    if (at == arguments.size()) {
        // What is wrong with the options is said before the log that is missing.
        const Command options = parsebyrules<TimelineOptions, timelinerules>(row, arguments);
        return std::holds_alternative<BadCommandLine>(options)
                   ? options
                   : BadCommandLine{"timeline vuole il LOG di watch da leggere"};
    }
    std::vector<std::string> rest(arguments);
    // Only the log's position is removed; every other argument keeps its order, and any second
    // positional word stays for parsebyrules.
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
    Command command = parsebyrules<TimelineOptions, timelinerules>(row, rest);
    auto* call = std::get_if<CommandCall>(&command);
    if (call == nullptr) {
        return command;
    }
    auto& options = std::any_cast<TimelineOptions&>(call->options);
    options.logfile = arguments[at];
    // This check runs after the options parsed cleanly, so a bad option is reported before a
    // missing output.
    if (options.vcdfile.empty() && options.htmlfile.empty()) {
        return BadCommandLine{"timeline vuole --vcd FILE, --html FILE o entrambi"};
    }
    return command;
}

int timelinewithoutbus(const TimelineOptions& options, CommandStreams& streams,
                       const FieldbusLibrary& /*library*/)
{
    return runtimeline(options, streams);
}
