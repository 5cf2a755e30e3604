// The command table: each row makes its command's parsing, its usage and
// its help, and refuses what its rules do not take.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commandline/commandline.hpp"
#include "commandline/commandtable.hpp"
#include "commandline/usage.hpp"

namespace {

std::string problemof(const Command& command)
{
    // get_if gives null for every accepted command, which is then reported as "(taken)".
    const auto* bad = std::get_if<BadCommandLine>(&command);
    return bad == nullptr ? "(taken)" : bad->problem;
}

std::string optioncall(const OptionEntry& entry)
{
    // Shows the option as help and usage print it: the name alone for a flag, or the name and its
    // placeholder, as in "--log FILE".
    return std::string(entry.name) + (entry.value == nullptr ? "" : std::string(" ") + entry.value);
}

// A value that the option takes, different at each time it is given.
std::string validvalue(const OptionEntry& entry, int32_t time)
{
    // Callers pass only entries that take a value; a null value would reach the string conversion
    // below. A numeric option with a range gets its maximum, which is always valid.
    if (entry.min != entry.max) {
        return std::to_string(entry.max);
    }
    if (std::string(entry.value) == "FILE") {
        // One of each kind of report, then one more.
        const char* const names[] = {"a.csv", "b.html", "c.xlsx", "d.csv"};
        // Rotating through the kinds keeps repeated --report values from clashing by kind before
        // the repeat count runs out: time 0 to 3 gives csv, html, xlsx and then a second csv.
        return names[time % 4];
    }
    return "3";
}

std::vector<std::string> linesof(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The program's answers for every row of the table, whatever it holds.
class TableRow : public testing::TestWithParam<size_t> {
  protected:
    const CommandRow& row() const
    {
        // at() throws if the parameter is past the table's end.
        return commandtable().at(GetParam());
    }
};

TEST_P(TableRow, IsCalledByItsName)
{
    const Command command = parsecommand({row().name, "--help"});
    const auto* help = std::get_if<HelpRequest>(&command);
    ASSERT_NE(help, nullptr) << row().name;
    EXPECT_EQ(help->command, row().name);
    const std::string usage = usageline();
    // A command appears in the usage line either first, after the opening bracket, or after a "| "
    // separator.
    EXPECT_TRUE(usage.find(std::string("[") + row().name + " ") != std::string::npos ||
                usage.find(std::string("| ") + row().name + " ") != std::string::npos)
        << usage;
    EXPECT_NE(helptext().find(std::string("\n  rioconsole ") + row().name), std::string::npos);
    EXPECT_EQ(commandhelp(row().name).rfind(std::string("uso: rioconsole ") + row().name, 0), 0U);
}

TEST_P(TableRow, ListsEachOptionInItsHelpAndUsage)
{
    const std::string help = commandhelp(row().name);
    for (const OptionEntry& entry : row().options) {
        // Its description beside it, or on the lines below when it is too long.
        EXPECT_TRUE(help.find("\n  " + optioncall(entry) + " ") != std::string::npos ||
                    help.find("\n  " + optioncall(entry) + "\n") != std::string::npos)
            << row().name << " " << entry.name;
        EXPECT_NE(usageline().find("[" + optioncall(entry) + "]"), std::string::npos)
            << row().name << " " << entry.name;
    }
}

// Its own help, beside the usage lines, ends within the terminal's 78 columns.
TEST_P(TableRow, HelpFitsItsWidth)
{
    for (const std::string& line : linesof(commandhelp(row().name))) {
        if (line.rfind("uso: ", 0) != 0) {
            // Usage lines are exempt because each one holds the whole option list on a single
            // line.
            EXPECT_LE(line.size(), 78U) << row().name << ": " << line;
        }
    }
}

TEST_P(TableRow, RefusesWhatItsRulesDoNotTake)
{
    const std::string name = row().name;
    // Every command refuses an unknown option. The exact wording is pinned only for commands that
    // have options.
    const std::string bogus = problemof(parsecommand({name, "--bogus"}));
    EXPECT_NE(bogus, "(taken)");
    if (!row().options.empty()) {
        EXPECT_EQ(bogus, "opzione sconosciuta per " + name + ": '--bogus'");
    }
    for (const OptionEntry& entry : row().options) {
        if (entry.value != nullptr) {
            // An option that takes a value, given last with nothing after it, must be refused as
            // missing its value.
            EXPECT_EQ(problemof(parsecommand({name, entry.name})),
                      std::string("manca il valore di ") + entry.name);
        }
        std::vector<std::string> repeated = {name};
        // The option is given times + 1 times, one more than its entry allows. For example, times
        // 1 gives two occurrences, and that must be refused as repeated.
        for (int32_t time = 0; time <= entry.times; ++time) {
            repeated.push_back(entry.name);
            if (entry.value != nullptr) {
                repeated.push_back(validvalue(entry, time));
            }
        }
        EXPECT_EQ(problemof(parsecommand(repeated)),
                  std::string("opzione ripetuta: '") + entry.name + "'")
            << name << " " << entry.name;
    }
}

// One test instance per row, with the count taken from the table when the tests are registered.
INSTANTIATE_TEST_SUITE_P(Rows, TableRow, testing::Range<size_t>(0, commandtable().size()));

TEST(CommandTable, HoldsEveryCommandOnce)
{
    std::vector<std::string> names;
    for (const CommandRow& row : commandtable()) {
        names.emplace_back(row.name);
        // The lookup by name must return the address of the row within the table itself, not a
        // copy.
        EXPECT_EQ(commandrow(row.name), &row);
    }
    // The order is pinned, so the rows keep the sequence in which usage and help list them.
    EXPECT_EQ(names,
              (std::vector<std::string>{"read", "write", "watch", "check", "scan", "timeline"}));
    EXPECT_EQ(commandrow("reed"), nullptr);
}

// A command's help wraps its description at its own width, not at the
// program's help's column.
TEST(CommandTable, ACommandsHelpWrapsAtItsOwnWidth)
{
    // A command's own help wraps its description two spaces in.
    EXPECT_NE(commandhelp("check").find(
                  "\n  verifica del cablaggio: gli ingressi di LIST (0-15), o dell'elenco I/O di\n"
                  "  --iolist nel suo ordine,"),
              std::string::npos)
        << commandhelp("check");
    EXPECT_NE(commandhelp("check").find("  --report FILE   il rapporto a ogni esito: .html o .htm "
                                        "la pagina da\n                  stampare, .xlsx la "
                                        "cartella di lavoro, altrimenti il CSV\n"),
              std::string::npos);
    EXPECT_NE(helptext().find("  rioconsole check [--equipment N] [--inputs LIST]"),
              std::string::npos);
    // The program help instead wraps the same description at its column 37 spaces in.
    EXPECT_NE(helptext().find("\n                                     verifica del cablaggio: gli "
                              "ingressi di\n                                     LIST (0-15),"),
              std::string::npos)
        << helptext();
}

} // namespace
