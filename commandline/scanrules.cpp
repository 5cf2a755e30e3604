/*
 * Defines scan's options as rules and runs scan on the bus. --equipment takes a list of equipment
 * numbers kept in the order given, and --json is a switch. parsebyrules reads the options, and
 * scanonbus opens the bus before calling runscan.
 */
#include "commandline/scanrules.hpp"

#include "commandline/busopening.hpp"
#include "commandline/rowparts.hpp"
#include "commandline/values.hpp"
#include "scan/scancommand.hpp"

namespace {

// The entry's min and max are equal, so the help prints no integer range for it; the list's limits
// are checked in takeequipmentlist.
constexpr OptionRule<ScanOptions> scanrules[] = {
    {{"--equipment", "LIST", "gli equipment da chiedere, in ordine (0-126)", 0, 0, 1},
     [](const OptionEntry& entry, const std::string& value, ScanOptions& options,
        std::string& problem) {
         return takeequipmentlist(entry, value, options.equipments, problem);
     }},
    {jsonentry, takejsonof<ScanOptions>},
};

} // namespace

std::vector<OptionEntry> scanentries()
{
    return entriesof(scanrules);
}

Command parsescan(const CommandRow& row, const std::vector<std::string>& arguments)
{
    return parsebyrules<ScanOptions, scanrules>(row, arguments);
}

int scanonbus(const ScanOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        return status;
    }
    return runscan(options, streams);
}
