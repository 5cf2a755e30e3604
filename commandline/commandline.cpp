#include "commandline/commandline.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "commandline/optionrules.hpp"
#include "inputs/inputbits.hpp"

namespace {

constexpr int64_t maxinterval = 3600000;
constexpr int64_t maxtimeout = 86400;

bool takeinteger(const OptionEntry& entry, const std::string& text, int32_t& target,
                 std::string& problem)
{
    int64_t value = 0;
    if (!parseinteger(text, entry.min, entry.max, value)) {
        problem = badinteger(entry.value, text, entry.min, entry.max);
        return false;
    }
    target = static_cast<int32_t>(value);
    return true;
}

bool takefile(const OptionEntry& entry, const std::string& text, std::string& target,
              std::string& problem)
{
    if (text.empty()) {
        problem = std::string("manca il nome del file di ") + entry.name;
        return false;
    }
    target = text;
    return true;
}

bool alldigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// One element of an input list: "12", or "0-7" from its first input to its
// last, rising or falling.
bool takeinputrange(const std::string& element, const std::string& list,
                    std::vector<int8_t>& inputs, std::string& problem)
{
    const size_t dash = element.find('-');
    const std::string first = element.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : element.substr(dash + 1);
    if (!alldigits(first) || !alldigits(last)) {
        problem = "lista di ingressi non valida per --inputs: '" + list +
                  "' (numeri da 0 a 15 e intervalli, come 0-7,12,15)";
        return false;
    }
    int64_t from = 0;
    int64_t to = 0;
    if (!parseinteger(first, 0, inputcount - 1, from) ||
        !parseinteger(last, 0, inputcount - 1, to)) {
        problem = "ingresso fuori da 0-15 in --inputs: '" + element + "'";
        return false;
    }
    const int64_t step = from <= to ? 1 : -1;
    for (int64_t input = from;; input += step) {
        if (std::find(inputs.begin(), inputs.end(), input) != inputs.end()) {
            problem = "ingresso ripetuto in --inputs: " + std::to_string(input);
            return false;
        }
        inputs.push_back(static_cast<int8_t>(input));
        if (input == to) {
            return true;
        }
    }
}

// A report's kind is in its name: the page to print, or the CSV; one of each.
bool takereport(const OptionEntry& entry, const std::string& value, CheckOptions& options,
                std::string& problem)
{
    std::string& path = ispagename(value) ? options.pagepath : options.reportpath;
    if (!path.empty()) {
        problem = "due rapporti dello stesso tipo: '" + path + "' e '" + value + "'";
        return false;
    }
    return takefile(entry, value, path, problem);
}

// "0-7,12,15": inputs and ranges of inputs, in the order to be checked.
bool takeinputlist(const OptionEntry& /*entry*/, const std::string& list, CheckOptions& options,
                   std::string& problem)
{
    options.inputs.clear();
    options.inputsgiven = true;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        if (!takeinputrange(list.substr(start, comma - start), list, options.inputs, problem)) {
            return false;
        }
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

constexpr OptionRule<WatchOptions> watchrules[] = {
    {{"--interval", "MS", "millisecondi tra l'inizio di due letture", 0, maxinterval, 1},
     [](const OptionEntry& entry, const std::string& value, WatchOptions& options,
        std::string& problem) { return takeinteger(entry, value, options.intervalms, problem); }},
    {{"--count", "N", "letture da fare, poi termina (senza: fino a Ctrl-C)", 1, INT32_MAX, 1},
     [](const OptionEntry& entry, const std::string& value, WatchOptions& options,
        std::string& problem) { return takeinteger(entry, value, options.reads, problem); }},
    {{"--lines", nullptr, "righe anche su una console, al posto del pannello", 0, 0, 1},
     [](const OptionEntry& /*entry*/, const std::string& /*value*/, WatchOptions& options,
        std::string& /*problem*/) {
         options.lines = true;
         return true;
     }},
    {{"--log", "FILE", "aggiunge ogni evento in CSV a FILE", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, WatchOptions& options,
        std::string& problem) { return takefile(entry, value, options.logfile, problem); }},
    {{"--iolist", "FILE", "le sigle degli ingressi dall'elenco I/O in CSV", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, WatchOptions& options,
        std::string& problem) { return takefile(entry, value, options.iolistfile, problem); }},
};

constexpr OptionRule<CheckOptions> checkrules[] = {
    {{"--inputs", "LIST", "gli ingressi da verificare, in ordine (0-15)", 0, 0, 1}, takeinputlist},
    {{"--interval", "MS", "millisecondi tra l'inizio di due letture", 0, maxinterval, 1},
     [](const OptionEntry& entry, const std::string& value, CheckOptions& options,
        std::string& problem) { return takeinteger(entry, value, options.intervalms, problem); }},
    {{"--timeout", "S", "secondi di attesa per ogni ingresso (senza: fino a Invio)", 1, maxtimeout,
      1},
     [](const OptionEntry& entry, const std::string& value, CheckOptions& options,
        std::string& problem) {
         return takeinteger(entry, value, options.timeoutseconds, problem);
     }},
    {{"--report", "FILE",
      "il rapporto a ogni esito: .html o .htm la pagina da stampare, altrimenti il CSV", 0, 0, 2},
     takereport},
    {{"--iolist", "FILE", "l'elenco I/O in CSV: sigle, descrizioni e ordine degli ingressi", 0, 0,
      1},
     [](const OptionEntry& entry, const std::string& value, CheckOptions& options,
        std::string& problem) { return takefile(entry, value, options.iolistfile, problem); }},
    {{"--force", nullptr, "sostituisce un rapporto FILE che esiste gia'", 0, 0, 1},
     [](const OptionEntry&, const std::string&, CheckOptions& options, std::string&) {
         options.force = true;
         return true;
     }},
};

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

// Every read of the check falls within the timeout of the input asked for.
Command checkedcheck(Command command)
{
    const auto* options = std::get_if<CheckOptions>(&command);
    if (options == nullptr) {
        return command;
    }
    if (options->timeoutseconds > 0 &&
        int64_t{options->intervalms} > int64_t{options->timeoutseconds} * 1000) {
        return BadCommandLine{"--interval di " + std::to_string(options->intervalms) +
                              " millisecondi oltre --timeout di " +
                              std::to_string(options->timeoutseconds) + " secondi"};
    }
    return command;
}

template <typename Options, size_t count>
std::vector<OptionEntry> entriesof(const OptionRule<Options> (&rules)[count])
{
    std::vector<OptionEntry> entries(count);
    std::transform(std::begin(rules), std::end(rules), entries.begin(),
                   [](const OptionRule<Options>& rule) { return rule.entry; });
    return entries;
}

template <typename Options, size_t count>
Command parsewithrules(const std::vector<std::string>& arguments, const char* name,
                       const OptionRule<Options> (&rules)[count], Options options)
{
    std::string problem;
    bool helpasked = false;
    if (!parseoptions(arguments, 1, name, rules, options, problem, helpasked)) {
        return BadCommandLine{problem};
    }
    if (helpasked) {
        return HelpRequest{name};
    }
    return options;
}

bool takepositional(const std::string& text, const char* name, int64_t min, int64_t max,
                    int32_t& target, std::string& problem)
{
    int64_t value = 0;
    if (!parseinteger(text, min, max, value)) {
        problem = badinteger(name, text, min, max);
        return false;
    }
    target = static_cast<int32_t>(value);
    return true;
}

bool askshelp(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin() + 1, arguments.end(), ishelpoption);
}

Command parseread(const std::vector<std::string>& arguments)
{
    if (askshelp(arguments)) {
        return HelpRequest{"read"};
    }
    ReadOptions options;
    if (arguments.size() == 1) {
        return options;
    }
    if (arguments.size() > 2) {
        return BadCommandLine{"argomento in piu' per read: '" + arguments[2] + "'"};
    }
    std::string problem;
    if (!takepositional(arguments[1], "BYTE", INT32_MIN, INT32_MAX, options.address, problem)) {
        return BadCommandLine{problem};
    }
    options.onebyte = true;
    return options;
}

Command parsewrite(const std::vector<std::string>& arguments)
{
    if (askshelp(arguments)) {
        return HelpRequest{"write"};
    }
    if (arguments.size() < 5) {
        return BadCommandLine{"write vuole COUNT FIRST B0 B1"};
    }
    if (arguments.size() > 5) {
        return BadCommandLine{"argomento in piu' per write: '" + arguments[5] + "'"};
    }
    WriteOptions options;
    int32_t bytes[2] = {0, 0};
    std::string problem;
    if (!takepositional(arguments[1], "COUNT", INT32_MIN, INT32_MAX, options.bitcount, problem) ||
        !takepositional(arguments[2], "FIRST", INT32_MIN, INT32_MAX, options.firstbit, problem) ||
        !takepositional(arguments[3], "B0", -128, 255, bytes[0], problem) ||
        !takepositional(arguments[4], "B1", -128, 255, bytes[1], problem)) {
        return BadCommandLine{problem};
    }
    for (int index = 0; index < 2; ++index) {
        // The low 8 bits: 200 and -56 are the same byte.
        const auto low = static_cast<uint8_t>(static_cast<uint32_t>(bytes[index]) & 0xFFU);
        options.bytes[index] = static_cast<int8_t>(low < 0x80U ? low : low - 0x100);
    }
    return options;
}

// The log: the one argument that is neither an option nor an option's value.
size_t logposition(const std::vector<std::string>& arguments)
{
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const auto* rule = std::find_if(std::begin(timelinerules), std::end(timelinerules),
                                        [&argument](const OptionRule<TimelineOptions>& candidate) {
                                            return argument == candidate.entry.name;
                                        });
        if (rule != std::end(timelinerules)) {
            index += rule->entry.value != nullptr ? 1 : 0;
        } else if (argument.empty() || argument[0] != '-') {
            return index;
        }
    }
    return arguments.size();
}

Command parsetimeline(const std::vector<std::string>& arguments)
{
    if (askshelp(arguments)) {
        return HelpRequest{"timeline"};
    }
    const size_t at = logposition(arguments);
    if (at == arguments.size()) {
        return BadCommandLine{"timeline vuole il LOG di watch da leggere"};
    }
    std::vector<std::string> rest(arguments);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
    TimelineOptions options;
    options.logfile = arguments[at];
    Command command = parsewithrules(rest, "timeline", timelinerules, options);
    const auto* parsed = std::get_if<TimelineOptions>(&command);
    if (parsed != nullptr && parsed->vcdfile.empty() && parsed->htmlfile.empty()) {
        return BadCommandLine{"timeline vuole --vcd FILE, --html FILE o entrambi"};
    }
    return command;
}

} // namespace

bool ispagename(const std::string& path)
{
    std::string tail;
    for (size_t index = path.size() - std::min<size_t>(path.size(), 5); index < path.size();
         ++index) {
        tail += static_cast<char>(std::tolower(static_cast<unsigned char>(path[index])));
    }
    const auto endswith = [&tail](const std::string& end) {
        return tail.size() >= end.size() &&
               tail.compare(tail.size() - end.size(), end.size(), end) == 0;
    };
    return endswith(".html") || endswith(".htm");
}

bool parseinteger(const std::string& text, int64_t min, int64_t max, int64_t& value)
{
    size_t index = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        index = 1;
    }
    if (index == text.size()) {
        return false;
    }
    int64_t magnitude = 0;
    for (; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (text[index] - '0');
        // Far beyond any limit, and far from overflowing.
        if (magnitude > INT64_C(1) << 40) {
            return false;
        }
    }
    value = negative ? -magnitude : magnitude;
    return value >= min && value <= max;
}

std::string badinteger(const char* name, const std::string& text, int64_t min, int64_t max)
{
    return std::string("valore non valido per ") + name + ": '" + text + "' (intero decimale da " +
           std::to_string(min) + " a " + std::to_string(max) + ")";
}

std::vector<OptionEntry> optionsof(const std::string& command)
{
    if (command == "watch") {
        return entriesof(watchrules);
    }
    if (command == "check") {
        return entriesof(checkrules);
    }
    if (command == "timeline") {
        return entriesof(timelinerules);
    }
    return {};
}

Command parsecommand(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        return BadCommandLine{"nessun comando"};
    }
    const std::string& name = arguments[0];
    if (name == "--help" || name == "-h" || name == "--version") {
        if (arguments.size() > 1) {
            return BadCommandLine{"argomento in piu' per " + name + ": '" + arguments[1] + "'"};
        }
        if (name == "--version") {
            return VersionRequest{};
        }
        return HelpRequest{};
    }
    if (name == "read") {
        return parseread(arguments);
    }
    if (name == "write") {
        return parsewrite(arguments);
    }
    if (name == "watch") {
        return parsewithrules(arguments, "watch", watchrules, WatchOptions{});
    }
    if (name == "check") {
        return checkedcheck(parsewithrules(arguments, "check", checkrules, CheckOptions{}));
    }
    if (name == "timeline") {
        return parsetimeline(arguments);
    }
    if (!name.empty() && name[0] == '-') {
        return BadCommandLine{"opzione sconosciuta: '" + name + "'"};
    }
    return BadCommandLine{"comando sconosciuto: '" + name + "'"};
}
