/*
 * Defines the check command's options as a table of entries and their value parsers, reads a check
 * command line through them, and runs it. parsecheck adds one rule that spans two options.
 * checkonbus prepares the check's files, then opens the bus, and only then runs, dropping the
 * files on each early return.
 */
#include "commandline/checkrules.hpp"

#include "check/checkcommand.hpp"
#include "commandline/busopening.hpp"
#include "commandline/rowparts.hpp"
#include "commandline/values.hpp"
#include "platform/exitstatus.hpp"

namespace {

// Each rule pairs an entry (name, value name, help text and numbers) with the function that stores
// its value; the same array feeds checkentries and parsebyrules.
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
         // A flag with no value name: the value and problem are ignored, and taking it never
         // fails.
         options.force = true;
         return true;
     }},
};

} // namespace

std::vector<OptionEntry> checkentries()
{
    return entriesof(checkrules);
}

Command parsecheck(const CommandRow& row, const std::vector<std::string>& arguments)
{
    Command command = parsebyrules<CheckOptions, checkrules>(row, arguments);
    const auto* options = optionsin<CheckOptions>(command);
    // A timeout of 0 means waiting for Enter, and a help or bad line holds no CheckOptions, so
    // neither case is compared.
    if (options == nullptr || options->timeoutseconds == 0) {
        return command;
    }
    // Widened to 64 bits so that timeoutseconds * 1000 cannot overflow. --interval 3000 with
    // --timeout 2 is refused (3000 > 2000); an interval of exactly 2000 is accepted.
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
    // On success the files are not dropped here; they go to runcheck.
    return runcheck(options, streams, files);
}
