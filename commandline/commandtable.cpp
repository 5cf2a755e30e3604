// The rows of the command table: each command's name, usage and helps, and
// what reads and runs it. The rules of its options and its run stand in
// NAMErules.cpp beside this file.
#include "commandline/commandtable.hpp"

#include <algorithm>

#include "commandline/checkrules.hpp"
#include "commandline/readwriterules.hpp"
#include "commandline/rowparts.hpp"
#include "commandline/scanrules.hpp"
#include "commandline/timelinerules.hpp"
#include "commandline/watchrules.hpp"
#include "requests/module.hpp"

// Built once, on the first call, as a function-local static; each later call returns the same
// vector, so the row addresses that parsebyrules stores in a CommandCall stay valid.
const std::vector<CommandRow>& commandtable()
{
    // Fields follow CommandRow's order: name, usage (null: from its rules), forms, positional
    // values, option entries, then the parse, needs-bus and run functions. Help ranges come from
    // inputcount: read's byte address goes up to inputcount/8-1, one byte per eight inputs;
    // write's COUNT goes up to inputcount and FIRST up to inputcount-1. Only write decides call by
    // call whether it needs the bus, timeline never needs it, and the other four rows always do.
    static const std::vector<CommandRow> rows = {
        {"read",
         "[--equipment N] [--json] [BYTE]",
         {{"[--equipment N] [--json]", "legge i due byte di ingresso, dal byte 0"},
          {"[--equipment N] [--json] BYTE", "legge un byte all'indirizzo BYTE"}},
         {{"BYTE", "l'indirizzo del byte: 0 o " + std::to_string(inputcount / 8 - 1) +
                       " sul modulo di " + std::to_string(inputcount) +
                       " ingressi; ogni altro intero a 32 bit va al modulo, che risponde con "
                       "uno status"}},
         readentries(),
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
         writeentries(),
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
         watchentries(),
         parsewatch,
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
         checkentries(),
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
         scanentries(),
         parsescan,
         alwaysbus,
         runwith<ScanOptions, scanonbus>},
        {"timeline",
         "LOG [--vcd FILE] [--html FILE] [--iolist FILE] [--from TIME] [--to TIME]",
         {{"LOG [--vcd FILE] [--html FILE] [--iolist FILE] [--from TIME] [--to TIME]",
           "senza bus: il LOG di watch --log come gli ingressi nel tempo, in VCD per un "
           "analizzatore logico (--vcd) o in una pagina da stampare (--html), tra --from e --to"}},
         {{"LOG", "il log di watch --log (CSV)"}},
         timelineentries(),
         parsetimeline,
         neverbus,
         runwith<TimelineOptions, timelinewithoutbus>},
    };
    // Nothing changes the vector after it is built.
    return rows;
}

// A linear search of the six rows by exact, case-sensitive name.
const CommandRow* commandrow(const std::string& name)
{
    const std::vector<CommandRow>& rows = commandtable();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&name](const CommandRow& row) { return name == row.name; });
    // A pointer into the static table, valid for the rest of the run; null when no row matches,
    // which parsecommand turns into an unknown command or option.
    return found == rows.end() ? nullptr : &*found;
}
