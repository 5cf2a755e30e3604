// The rows of the command table, each with the rules of its options and
// what runs it. A command that needs the bus readies what it needs, opens
// the bus through openbusforcommand, runs on it and closes it.
#include "commandline/commandtable.hpp"

#include <algorithm>
#include <iterator>

#include "check/checkcommand.hpp"
#include "commandline/dispatch.hpp"
#include "commandline/values.hpp"
#include "commands/readwrite.hpp"
#include "platform/exitstatus.hpp"
#include "requests/busrequests.hpp"
#include "requests/requesttexts.hpp"
#include "scan/scancommand.hpp"
#include "timeline/timelinecommand.hpp"
#include "watch/watchcommand.hpp"

namespace {

constexpr int64_t maxinterval = 3600000;
constexpr int64_t maxtimeout = 86400;

// A row's run, typed by its options struct.
template <typename Options, int (*runas)(const Options&, CommandStreams&, const FieldbusLibrary&)>
int runwith(const std::any& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    return runas(std::any_cast<const Options&>(options), streams, library);
}

bool alwaysbus(const std::any& /*options*/)
{
    return true;
}

bool askshelp(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin() + 1, arguments.end(), ishelpword);
}

// The options that every command reaching a module takes.
template <typename Options>
bool takeequipmentof(const OptionEntry& entry, const std::string& value, Options& options,
                     std::string& problem)
{
    return takeequipment(entry, value, options.equipment, problem);
}

template <typename Options>
bool takejsonof(const OptionEntry& /*entry*/, const std::string& /*value*/, Options& options,
                std::string& /*problem*/)
{
    options.json = true;
    return true;
}

constexpr OptionEntry equipmententry = {
    "--equipment", "N", "l'equipment del modulo (senza: quello del menu)", 0, lastequipment, 1};
constexpr OptionEntry jsonentry = {"--json", nullptr, "JSON Lines, un oggetto per riga", 0, 0, 1};

// A command that takes values by position beside its options: the options
// of rules, wherever they are, read into options; the rest, the command's
// name first, in positional.
template <typename Options, size_t count>
bool takeoptions(const std::vector<std::string>& arguments, const char* command,
                 const OptionRule<Options> (&rules)[count], Options& options,
                 std::vector<std::string>& positional, std::string& problem)
{
    std::vector<std::string> words = {arguments[0]};
    positional = {arguments[0]};
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& word = arguments[index];
        // A negative number is a value, never an option.
        if (word.compare(0, 2, "--") != 0) {
            positional.push_back(word);
            continue;
        }
        words.push_back(word);
        const auto* rule = std::find_if(
            std::begin(rules), std::end(rules),
            [&word](const OptionRule<Options>& one) { return word == one.entry.name; });
        if (rule != std::end(rules) && rule->entry.value != nullptr &&
            index + 1 < arguments.size()) {
            words.push_back(arguments[++index]);
        }
    }
    bool helpasked = false;
    return parseoptions(words, 1, command, rules, options, problem, helpasked);
}

// read [--equipment N] [--json] [BYTE]

constexpr OptionRule<ReadOptions> readrules[] = {
    {equipmententry, takeequipmentof<ReadOptions>},
    {jsonentry, takejsonof<ReadOptions>},
};

Command parseread(const CommandRow& row, const std::vector<std::string>& given)
{
    if (askshelp(given)) {
        return HelpRequest{row.name};
    }
    ReadOptions options;
    std::vector<std::string> arguments;
    std::string problem;
    if (!takeoptions(given, row.name, readrules, options, arguments, problem)) {
        return BadCommandLine{problem};
    }
    if (arguments.size() == 1) {
        return CommandCall{&row, options};
    }
    if (arguments.size() > 2) {
        return BadCommandLine{"argomento in piu' per read: '" + arguments[2] + "'"};
    }
    if (!takepositional(arguments[1], "BYTE", INT32_MIN, INT32_MAX, options.address, problem)) {
        return BadCommandLine{problem};
    }
    options.onebyte = true;
    return CommandCall{&row, options};
}

int readonbus(const ReadOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        return status;
    }
    return runread(options, streams);
}

// write [--equipment N] COUNT FIRST B0 B1

constexpr OptionRule<WriteOptions> writerules[] = {
    {equipmententry, takeequipmentof<WriteOptions>},
};

Command parsewrite(const CommandRow& row, const std::vector<std::string>& given)
{
    if (askshelp(given)) {
        return HelpRequest{row.name};
    }
    WriteOptions options;
    std::vector<std::string> arguments;
    std::string problem;
    if (!takeoptions(given, row.name, writerules, options, arguments, problem)) {
        return BadCommandLine{problem};
    }
    if (arguments.size() < 5) {
        return BadCommandLine{"write vuole COUNT FIRST B0 B1"};
    }
    if (arguments.size() > 5) {
        return BadCommandLine{"argomento in piu' per write: '" + arguments[5] + "'"};
    }
    int32_t bytes[2] = {0, 0};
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
    return CommandCall{&row, options};
}

// A write outside the module's 16 bits is refused before any library is bound.
bool writeneedsbus(const std::any& options)
{
    const auto& write = std::any_cast<const WriteOptions&>(options);
    return requestfitsmodule(write.bitcount, write.firstbit);
}

int writeonbus(const WriteOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    if (!requestfitsmodule(options.bitcount, options.firstbit)) {
        streams.err << refusaltext(options.equipment) << "\n";
        return exitbadrequest;
    }
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        return status;
    }
    return runwrite(options, streams);
}

// watch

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

int watchonbus(const WatchOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    // A bad I/O list, or a log that cannot be opened, stops watch before the bus is opened.
    IoList list;
    EventLog log;
    const int prepared = preparewatch(options, streams, list, log);
    if (prepared != exitsuccess) {
        return prepared;
    }
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        (void)closeeventlog(log);
        return status;
    }
    return runwatch(options, streams, list, log);
}

// check

constexpr OptionRule<CheckOptions> checkrules[] = {
    {equipmententry, takeequipmentof<CheckOptions>},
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
      "il rapporto a ogni esito: .html o .htm la pagina da stampare, .xlsx la cartella di "
      "lavoro, altrimenti il CSV",
      0, 0, 3},
     takereport},
    {{"--iolist", "FILE", "l'elenco I/O in CSV: sigle, descrizioni e ordine degli ingressi", 0, 0,
      1},
     [](const OptionEntry& entry, const std::string& value, CheckOptions& options,
        std::string& problem) { return takefile(entry, value, options.iolistfile, problem); }},
    {{"--site", "TEXT",
      "impianto, quadro o commessa, nell'intestazione dei rapporti (una riga, fino a 80 "
      "caratteri)",
      0, 0, 1},
     takesite},
    {{"--retest", "FILE",
      "verifica di nuovo i guasti e i non provati del rapporto CSV FILE, che resta com'e'", 0, 0,
      1},
     [](const OptionEntry& entry, const std::string& value, CheckOptions& options,
        std::string& problem) { return takefile(entry, value, options.retestpath, problem); }},
    {{"--force", nullptr, "sostituisce un rapporto FILE che esiste gia'", 0, 0, 1},
     [](const OptionEntry&, const std::string&, CheckOptions& options, std::string&) {
         options.force = true;
         return true;
     }},
};

// Every read of the check falls within the timeout of the input asked for.
Command parsecheck(const CommandRow& row, const std::vector<std::string>& arguments)
{
    Command command = parsebyrules<CheckOptions, checkrules>(row, arguments);
    const auto* options = optionsin<CheckOptions>(command);
    if (options == nullptr || options->timeoutseconds == 0) {
        return command;
    }
    if (int64_t{options->intervalms} > int64_t{options->timeoutseconds} * 1000) {
        return BadCommandLine{"--interval di " + std::to_string(options->intervalms) +
                              " millisecondi oltre --timeout di " +
                              std::to_string(options->timeoutseconds) + " secondi"};
    }
    return command;
}

int checkonbus(const CheckOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    // A bad I/O list, or a report that cannot be written, stops the check
    // before the bus is opened.
    CheckFiles files;
    const int prepared = preparecheck(options, streams, files);
    if (prepared != exitsuccess) {
        dropcheckfiles(files);
        return prepared;
    }
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        dropcheckfiles(files);
        return status;
    }
    return runcheck(options, streams, files);
}

// scan [--equipment LIST] [--json]

constexpr OptionRule<ScanOptions> scanrules[] = {
    {{"--equipment", "LIST", "gli equipment da chiedere, in ordine (0-126)", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, ScanOptions& options,
        std::string& problem) {
         return takeequipmentlist(entry, value, options.equipments, problem);
     }},
    {jsonentry, takejsonof<ScanOptions>},
};

int scanonbus(const ScanOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        return status;
    }
    return runscan(options, streams);
}

// timeline LOG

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
        if (rule != std::end(timelinerules)) {
            index += rule->entry.value != nullptr ? 1 : 0;
        } else if (argument.empty() || argument[0] != '-') {
            return index;
        }
    }
    return arguments.size();
}

Command parsetimeline(const CommandRow& row, const std::vector<std::string>& arguments)
{
    if (askshelp(arguments)) {
        return HelpRequest{row.name};
    }
    const size_t at = logposition(arguments);
    if (at == arguments.size()) {
        // What is wrong with the options is said before the log that is missing.
        const Command options = parsebyrules<TimelineOptions, timelinerules>(row, arguments);
        return std::holds_alternative<BadCommandLine>(options)
                   ? options
                   : BadCommandLine{"timeline vuole il LOG di watch da leggere"};
    }
    std::vector<std::string> rest(arguments);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
    Command command = parsebyrules<TimelineOptions, timelinerules>(row, rest);
    auto* call = std::get_if<CommandCall>(&command);
    if (call == nullptr) {
        return command;
    }
    auto& options = std::any_cast<TimelineOptions&>(call->options);
    options.logfile = arguments[at];
    if (options.vcdfile.empty() && options.htmlfile.empty()) {
        return BadCommandLine{"timeline vuole --vcd FILE, --html FILE o entrambi"};
    }
    return command;
}

bool neverbus(const std::any& /*options*/)
{
    return false;
}

int timelinewithoutbus(const TimelineOptions& options, CommandStreams& streams,
                       const FieldbusLibrary& /*library*/)
{
    return runtimeline(options, streams);
}

} // namespace

const std::vector<CommandRow>& commandtable()
{
    static const std::vector<CommandRow> rows = {
        {"read",
         "[--equipment N] [--json] [BYTE]",
         {{"[--equipment N] [--json]", "legge i due byte di ingresso, dal byte 0"},
          {"[--equipment N] [--json] BYTE", "legge un byte all'indirizzo BYTE"}},
         {{"BYTE", "l'indirizzo del byte: 0 o " + std::to_string(inputcount / 8 - 1) +
                       " sul modulo di " + std::to_string(inputcount) +
                       " ingressi; ogni altro intero a 32 bit va al modulo, che risponde con "
                       "uno status"}},
         entriesof(readrules),
         parseread,
         alwaysbus,
         runwith<ReadOptions, readonbus>},
        {"write",
         "[--equipment N] COUNT FIRST B0 B1",
         {{"[--equipment N] COUNT FIRST B0 B1", "scrive COUNT bit dal bit FIRST, valori B0 e B1"}},
         {{"COUNT", "quanti bit, da 0 a " + std::to_string(inputcount)},
          {"FIRST", "il primo bit, da 0 a " + std::to_string(inputcount - 1)},
          {"B0 B1", "i due byte, da -128 a 255 o da 0x00 a 0xFF (contano gli 8 bit bassi)"},
          {nullptr, "la scrittura deve restare nei " + std::to_string(inputcount) +
                        " bit del modulo: FIRST + COUNT al piu' " + std::to_string(inputcount)}},
         entriesof(writerules),
         parsewrite,
         writeneedsbus,
         runwith<WriteOptions, writeonbus>},
        {"watch",
         nullptr,
         {{nullptr,
           "legge i due byte ogni MS millisecondi (100), N volte o fino a Ctrl-C; su una console "
           "mostra un pannello dei 16 ingressi, altrimenti (o con --lines) scrive una riga a ogni "
           "cambiamento; --log aggiunge ogni evento in CSV a FILE; --iolist mostra le sigle "
           "dell'elenco I/O"}},
         {},
         entriesof(watchrules),
         parsebyrules<WatchOptions, watchrules>,
         alwaysbus,
         runwith<WatchOptions, watchonbus>},
        {"check",
         nullptr,
         {{nullptr,
           "verifica del cablaggio: gli ingressi di LIST (0-15), o dell'elenco I/O di --iolist "
           "nel suo ordine, uno alla volta, con un esito per ognuno; Invio passa al successivo, s "
           "salta un ingresso che non si raggiunge, r ripete il precedente, q termina; --report "
           "(fino a tre volte): il rapporto CSV, .html da stampare o .xlsx per il foglio di "
           "calcolo; --retest verifica di nuovo i guasti e i non provati di un rapporto CSV"}},
         {},
         entriesof(checkrules),
         parsecheck,
         alwaysbus,
         runwith<CheckOptions, checkonbus>},
        {"scan",
         nullptr,
         {{nullptr,
           "la lista dei moduli sul bus: chiede un byte a ogni equipment di LIST (0-126), uno "
           "alla volta; su una console una griglia degli indirizzi, altrimenti una riga per "
           "equipment (\"20 risponde 0x5A\", \"21 status 2\"); stato 0 se almeno uno risponde, "
           "3 se nessuno"}},
         {},
         entriesof(scanrules),
         parsebyrules<ScanOptions, scanrules>,
         alwaysbus,
         runwith<ScanOptions, scanonbus>},
        {"timeline",
         "LOG [--vcd FILE] [--html FILE] [--iolist FILE] [--from TIME] [--to TIME]",
         {{"LOG [--vcd FILE] [--html FILE] [--iolist FILE] [--from TIME] [--to TIME]",
           "senza bus: il LOG di watch --log come gli ingressi nel tempo, in VCD per un "
           "analizzatore logico (--vcd) o in una pagina da stampare (--html), tra --from e --to"}},
         {{"LOG", "il log di watch --log (CSV)"}},
         entriesof(timelinerules),
         parsetimeline,
         neverbus,
         runwith<TimelineOptions, timelinewithoutbus>},
    };
    return rows;
}

const CommandRow* commandrow(const std::string& name)
{
    const std::vector<CommandRow>& rows = commandtable();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&name](const CommandRow& row) { return name == row.name; });
    return found == rows.end() ? nullptr : &*found;
}
