/*
 * Reads the first argument as a command name. The help and version words must stand alone, a name
 * in the command table is parsed by its row, and anything else is refused as an unknown option or
 * command. Also holds case-insensitive tests of report file extensions.
 */
#include "commandline/commandline.hpp"

#include <algorithm>
#include <cctype>

#include "commandline/commandtable.hpp"

bool ispagename(const std::string& path)
{
    std::string tail;
    // Only the last five characters are lowered and compared, so "Report.HTM" counts as a page; a
    // shorter path is used whole.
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

bool isworkbookname(const std::string& path)
{
    std::string tail;
    for (size_t index = path.size() - std::min<size_t>(path.size(), 5); index < path.size();
         ++index) {
        tail += static_cast<char>(std::tolower(static_cast<unsigned char>(path[index])));
    }
    // An exact match of the lowered tail: "R.XLSX" matches, "a.xls" does not.
    return tail == ".xlsx";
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
    if (const CommandRow* row = commandrow(name)) {
        return row->parse(*row, arguments);
    }
    if (!name.empty() && name[0] == '-') {
        return BadCommandLine{"opzione sconosciuta: '" + name + "'"};
    }
    return BadCommandLine{"comando sconosciuto: '" + name + "'"};
}
