/*
 * Checks that parsecommand turns an argument vector into the right Command, with the right option
 * values, or refuses it with a BadCommandLine that carries a one-line reason. The helper described
 * flattens any Command into one line of text. The table of good lines compares that text with an
 * expected string. The table of bad lines checks only the "bad: " prefix, a non-empty reason on
 * one line, and that needsnobus holds. Further tests pin exact messages for input lists, the
 * --site and --report rules, the writes that open no bus, and the text of usageline and
 * commandhelp.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/checkoptions.hpp"
#include "commandline/commandline.hpp"
#include "commandline/dispatch.hpp"
#include "commandline/usage.hpp"
#include "commands/readwriteoptions.hpp"
#include "scan/scanoptions.hpp"
#include "timeline/timelineoptions.hpp"
#include "watch/watchoptions.hpp"

namespace {

// Joins the values with commas, with none before the first or after the last: {0,1,2} gives
// "0,1,2" and an empty vector gives "". It is a template so that check inputs and scan equipments
// share it.
template <typename Number> std::string joined(const std::vector<Number>& numbers)
{
    std::string text;
    for (const Number number : numbers) {
        // A comma goes before every value but the first. The first value is found by text still
        // being empty, which works because std::to_string never returns an empty string.
        text += (text.empty() ? "" : ",") + std::to_string(number);
    }
    return text;
}

// The equipment when it is not the menu's, and --json.
template <typename Options> std::string reached(const Options& options)
{
    // Equipment 20 gives no text, so the rows for the default read as written. Any other number is
    // appended, so 21 gives " at 21" and 0 gives " at 0".
    return options.equipment == 20 ? "" : " at " + std::to_string(options.equipment);
}

// A command as one line of text, so that a table row can say all it holds.
std::string described(const Command& command)
{
    // The branches test the alternatives that carry no options first: bad lines, help and version.
    // Each later branch relies on optionsin giving null when the command holds a different options
    // type.
    if (const auto* bad = std::get_if<BadCommandLine>(&command)) {
        return "bad: " + bad->problem;
    }
    if (const auto* help = std::get_if<HelpRequest>(&command)) {
        // A top-level --help or -h carries an empty command name, which yields "help " with its
        // trailing space, as the good rows expect.
        return "help " + help->command;
    }
    if (std::holds_alternative<VersionRequest>(command)) {
        return "version";
    }
    if (const auto* read = optionsin<ReadOptions>(command)) {
        // Only a one-byte read shows its address, so "read" gives "read both" and "read +7" gives
        // "read 7". The json flag goes last, after any equipment.
        return (read->onebyte ? "read " + std::to_string(read->address) : "read both") +
               reached(*read) + (read->json ? " json" : "");
    }
    if (const auto* write = optionsin<WriteOptions>(command)) {
        // The bytes are printed as stored. The rows expect 255 to appear as -1 and 200 as -56, so
        // a value over 127 comes back in signed form. A bit count such as 65539 is shown
        // unchanged, because refusing it is left to needsnobus.
        return "write " + std::to_string(write->bitcount) + " " + std::to_string(write->firstbit) +
               " " + std::to_string(write->bytes[0]) + " " + std::to_string(write->bytes[1]) +
               reached(*write);
    }
    if (const auto* watch = optionsin<WatchOptions>(command)) {
        // The log name is always quoted, so an empty one shows as ''. The iolist part appears only
        // when a file is named.
        return "watch interval " + std::to_string(watch->intervalms) + " reads " +
               std::to_string(watch->reads) + (watch->lines ? " lines" : "") + " log '" +
               watch->logfile + "'" +
               (watch->iolistfile.empty() ? "" : " iolist '" + watch->iolistfile + "'") +
               reached(*watch) + (watch->json ? " json" : "");
    }
    if (const auto* scan = optionsin<ScanOptions>(command)) {
        return "scan " +
               (scan->equipments == ScanOptions::everyequipment() ? std::string("0-126")
                                                                  : joined(scan->equipments)) +
               (scan->json ? " json" : "");
    }
    if (const auto* timeline = optionsin<TimelineOptions>(command)) {
        // All six fields are quoted even when empty, so a row can tell a missing --vcd from a log
        // name.
        return "timeline '" + timeline->logfile + "' vcd '" + timeline->vcdfile + "' html '" +
               timeline->htmlfile + "' iolist '" + timeline->iolistfile + "' from '" +
               timeline->from + "' to '" + timeline->to + "'";
    }
    // Any command that reaches this point is taken to be a check, and the pointer is dereferenced
    // unguarded. A new command kind needs its own branch above this line.
    const auto& check = *optionsin<CheckOptions>(command);
    // Inputs print in the order the parser kept them, which is the order they were written. For
    // example, "15-12,03,7-7" prints as 15,14,13,12,3,7.
    return "check inputs " + joined(check.inputs) + " interval " +
           std::to_string(check.intervalms) + " timeout " + std::to_string(check.timeoutseconds) +
           " report '" + check.reportpath + "'" + reached(check);
}

// One accepted line. arguments starts at the command and leaves out the program name, and command
// is the text that described must return for it.
struct GoodLine {
    std::vector<std::string> arguments;
    const char* command;
};

class GoodCommandLine : public testing::TestWithParam<GoodLine> {};

TEST_P(GoodCommandLine, IsReadAsWritten)
{
    // The expected C string is compared with the std::string that described returns, so the text
    // must match exactly, trailing spaces included.
    EXPECT_EQ(described(parsecommand(GetParam().arguments)), GetParam().command);
}

// The rows pin the edges the parser takes. These include the int32 extremes for a read address and
// the watch count, a leading "+" on a read address, 3600000 ms as the largest interval and 86400 s
// as the largest timeout. Ranges may run downward, leading zeros are dropped, and --equipment,
// --json and --help may appear among positional values. In the last timeline rows, "wiring.csv" is
// consumed as the value of --vcd, so no log remains and the line is refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, GoodCommandLine,
    testing::Values(
        GoodLine{{"read"}, "read both"}, GoodLine{{"read", "-2147483648"}, "read -2147483648"},
        GoodLine{{"read", "+7"}, "read 7"},
        GoodLine{{"write", "3", "2", "5", "-1"}, "write 3 2 5 -1"},
        GoodLine{{"write", "16", "0", "255", "-128"}, "write 16 0 -1 -128"},
        GoodLine{{"write", "65539", "0", "200", "0"}, "write 65539 0 -56 0"},
        GoodLine{{"watch"}, "watch interval 100 reads 0 log ''"},
        GoodLine{{"watch", "--count", "2147483647", "--interval", "0"},
                 "watch interval 0 reads 2147483647 log ''"},
        GoodLine{{"watch", "--interval", "3600000"}, "watch interval 3600000 reads 0 log ''"},
        GoodLine{{"watch", "--lines"}, "watch interval 100 reads 0 lines log ''"},
        GoodLine{{"watch", "--log", "events.csv"}, "watch interval 100 reads 0 log 'events.csv'"},
        GoodLine{{"watch", "--iolist", "elenco.csv", "--log", "e.csv"},
                 "watch interval 100 reads 0 log 'e.csv' iolist 'elenco.csv'"},
        GoodLine{{"watch", "--log", "a b.csv", "--count", "5", "--lines", "--interval", "0"},
                 "watch interval 0 reads 5 lines log 'a b.csv'"},
        // A file name is taken as it is, even one that looks like an option.
        GoodLine{{"watch", "--log", "--lines"}, "watch interval 100 reads 0 log '--lines'"},
        GoodLine{{"watch", "--log", "--help"}, "watch interval 100 reads 0 log '--help'"},
        GoodLine{{"check"},
                 "check inputs 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15 interval 10 "
                 "timeout 0 report ''"},
        GoodLine{{"check", "--inputs", "0-7,12,15", "--interval", "0", "--timeout", "30",
                  "--report", "loopcheck.csv"},
                 "check inputs 0,1,2,3,4,5,6,7,12,15 interval 0 timeout 30 report 'loopcheck.csv'"},
        GoodLine{{"check", "--report", "-", "--timeout", "86400", "--inputs", "15-12,03,7-7"},
                 "check inputs 15,14,13,12,3,7 interval 10 timeout 86400 report '-'"},
        GoodLine{{"check", "--interval", "3600000", "--inputs", "9"},
                 "check inputs 9 interval 3600000 timeout 0 report ''"},
        GoodLine{{"--help"}, "help "}, GoodLine{{"-h"}, "help "},
        GoodLine{{"--version"}, "version"},
        // --equipment and --json after the command, among its values.
        GoodLine{{"read", "--equipment", "21", "1"}, "read 1 at 21"},
        GoodLine{{"read", "-1", "--json", "--equipment", "0"}, "read -1 at 0 json"},
        GoodLine{{"read", "--json"}, "read both json"},
        GoodLine{{"write", "3", "--equipment", "126", "2", "5", "-1"}, "write 3 2 5 -1 at 126"},
        GoodLine{{"watch", "--equipment", "3", "--json"},
                 "watch interval 100 reads 0 log '' at 3 json"},
        GoodLine{{"check", "--equipment", "125"},
                 "check inputs 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15 interval 10 timeout 0 report "
                 "'' at 125"},
        GoodLine{{"scan"}, "scan 0-126"},
        GoodLine{{"scan", "--json", "--equipment", "21,126,3-5,2"}, "scan 21,126,3,4,5,2 json"},
        GoodLine{{"scan", "--equipment", "5-3"}, "scan 5,4,3"},
        // Each command's own help, wherever it is asked for among its options.
        GoodLine{{"read", "--help"}, "help read"}, GoodLine{{"write", "-h"}, "help write"},
        GoodLine{{"write", "1", "--help"}, "help write"}, GoodLine{{"watch", "-h"}, "help watch"},
        GoodLine{{"check", "--inputs", "3", "--help"}, "help check"},
        // The log wherever it stands among the options.
        GoodLine{{"timeline", "wiring.csv", "--vcd", "w.vcd"},
                 "timeline 'wiring.csv' vcd 'w.vcd' html '' iolist '' from '' to ''"},
        GoodLine{{"timeline", "--html", "w.html", "--from", "02:00", "wiring.csv", "--to",
                  "2026-03-09T03:00", "--iolist", "elenco.csv"},
                 "timeline 'wiring.csv' vcd '' html 'w.html' iolist 'elenco.csv' from '02:00' "
                 "to '2026-03-09T03:00'"},
        GoodLine{{"timeline", "--vcd", "wiring.csv", "--html", "-"},
                 "bad: timeline vuole il LOG di watch da leggere"},
        GoodLine{{"timeline", "wiring.csv", "--help"}, "help timeline"}));

// described is defined above this fixture, so its get_if<BadCommandLine> still names the command
// type. If described moved below this line, that name would resolve to this test class instead.
class BadCommandLine : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadCommandLine, IsRefusedWithAReason)
{
    const Command command = parsecommand(GetParam());
    const std::string text = described(command);
    // rfind with position 0 returns 0 only when the text begins with "bad: ", so this is a prefix
    // check.
    ASSERT_EQ(text.rfind("bad: ", 0), 0U) << text;
    // More than five characters means the reason after "bad: " is not empty.
    EXPECT_GT(text.size(), 5U);
    // The reason must fit on one line, because it is printed as a single message before the usage
    // line.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Every refused line must be answerable without opening the bus.
    EXPECT_TRUE(needsnobus(command));
}

// The bad rows cover each option given twice, values just past each range (2147483648, byte 256
// and -129, interval 3600001, timeout 0 and 86401, input 16, equipment 127), and forms other than
// plain decimal (0x1, 2.5, spaces, a leading "+" in inputs, "--interval=5"). They also cover lists
// with empty items and lists whose items overlap, such as 0-3,2 or 15,0-15.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLine,
    testing::Values(
        std::vector<std::string>{"reed"}, std::vector<std::string>{"--verbose"},
        std::vector<std::string>{""}, std::vector<std::string>{"read", "1", "2"},
        std::vector<std::string>{"read", "2147483648"}, std::vector<std::string>{"read", "0x1"},
        std::vector<std::string>{"read", ""}, std::vector<std::string>{"read", "-"},
        std::vector<std::string>{"read", "1 "},
        std::vector<std::string>{"read", "99999999999999999999999"},
        std::vector<std::string>{"write", "3", "2", "5"},
        std::vector<std::string>{"write", "3", "2", "5", "-1", "0"},
        std::vector<std::string>{"write", "3", "2", "256", "0"},
        std::vector<std::string>{"write", "3", "2", "0", "-129"},
        std::vector<std::string>{"write", "3", "2.5", "0", "0"},
        std::vector<std::string>{"watch", "--interval"},
        std::vector<std::string>{"watch", "--interval", "-1"},
        std::vector<std::string>{"watch", "--interval", "3600001"},
        std::vector<std::string>{"watch", "--count", "0"},
        std::vector<std::string>{"watch", "--count", "1", "--count", "2"},
        std::vector<std::string>{"watch", "--interval=5"}, std::vector<std::string>{"watch", "5"},
        std::vector<std::string>{"watch", "--log"}, std::vector<std::string>{"watch", "--log", ""},
        std::vector<std::string>{"watch", "--log", "a", "--log", "b"},
        std::vector<std::string>{"watch", "--iolist"},
        std::vector<std::string>{"watch", "--iolist", ""},
        std::vector<std::string>{"watch", "--iolist", "a", "--iolist", "b"},
        std::vector<std::string>{"watch", "--lines", "--lines"},
        std::vector<std::string>{"watch", "--lines=yes"},
        std::vector<std::string>{"--version", "x"}, std::vector<std::string>{"check", "5"},
        std::vector<std::string>{"check", "--every", "5"},
        std::vector<std::string>{"check", "--inputs"},
        std::vector<std::string>{"check", "--inputs", "1", "--inputs", "2"},
        std::vector<std::string>{"check", "--inputs", ""},
        std::vector<std::string>{"check", "--inputs", "0,,1"},
        std::vector<std::string>{"check", "--inputs", "0,"},
        std::vector<std::string>{"check", "--inputs", ",0"},
        std::vector<std::string>{"check", "--inputs", "1-"},
        std::vector<std::string>{"check", "--inputs", "-1"},
        std::vector<std::string>{"check", "--inputs", "1--2"},
        std::vector<std::string>{"check", "--inputs", "1-2-3"},
        std::vector<std::string>{"check", "--inputs", "+1"},
        std::vector<std::string>{"check", "--inputs", " 1"},
        std::vector<std::string>{"check", "--inputs", "0x1"},
        std::vector<std::string>{"check", "--inputs", "a"},
        std::vector<std::string>{"check", "--inputs", "16"},
        std::vector<std::string>{"read", "--equipment", "127"},
        std::vector<std::string>{"read", "--equipment", "-1"},
        std::vector<std::string>{"read", "1", "--equipment"},
        std::vector<std::string>{"read", "--equipment", "3", "--equipment", "4"},
        std::vector<std::string>{"read", "--json", "--json"},
        std::vector<std::string>{"read", "--lines"},
        std::vector<std::string>{"write", "--equipment", "x", "3", "2", "5", "-1"},
        std::vector<std::string>{"write", "--json", "3", "2", "5", "-1"},
        std::vector<std::string>{"watch", "--equipment", "0-3"},
        std::vector<std::string>{"check", "--equipment", "200"},
        std::vector<std::string>{"scan", "5"}, std::vector<std::string>{"scan", "--equipment"},
        std::vector<std::string>{"scan", "--equipment", ""},
        std::vector<std::string>{"scan", "--equipment", "3,3"},
        std::vector<std::string>{"scan", "--equipment", "1-5,3"},
        std::vector<std::string>{"scan", "--equipment", "127"},
        std::vector<std::string>{"scan", "--equipment", "0-127"},
        std::vector<std::string>{"scan", "--equipment", "-1"},
        std::vector<std::string>{"scan", "--json", "--json"},
        std::vector<std::string>{"check", "--inputs", "0-16"},
        std::vector<std::string>{"check", "--inputs", "16-15"},
        std::vector<std::string>{"check", "--inputs", "99999999999999999999"},
        std::vector<std::string>{"check", "--inputs", "0,0"},
        std::vector<std::string>{"check", "--inputs", "0-3,2"},
        std::vector<std::string>{"check", "--inputs", "3-0,0"},
        std::vector<std::string>{"check", "--inputs", "15,0-15"},
        std::vector<std::string>{"check", "--interval", "-1"},
        std::vector<std::string>{"check", "--interval", "3600001"},
        std::vector<std::string>{"check", "--timeout", "0"},
        std::vector<std::string>{"check", "--timeout", "86401"},
        std::vector<std::string>{"check", "--timeout", "1.5"},
        std::vector<std::string>{"check", "--report", ""},
        std::vector<std::string>{"check", "--report", "a.csv", "--report", "b.csv"},
        std::vector<std::string>{"timeline"}, std::vector<std::string>{"timeline", "wiring.csv"},
        std::vector<std::string>{"timeline", "a.csv", "b.csv", "--vcd", "w.vcd"},
        std::vector<std::string>{"timeline", "a.csv", "--vcd"},
        std::vector<std::string>{"timeline", "a.csv", "--vcd", "x", "--vcd", "y"},
        std::vector<std::string>{"timeline", "a.csv", "--html", "x", "--from", ""}));

TEST(CommandLine, AnInputListNamesItsFault)
{
    // 0-3 already holds 2, so the later single 2 is the one reported as repeated.
    EXPECT_EQ(described(parsecommand({"check", "--inputs", "0-3,2"})),
              "bad: ingresso ripetuto in --inputs: 2");
    // An out-of-range item is quoted whole, so the message shows '0-16' rather than the number 16.
    EXPECT_EQ(described(parsecommand({"check", "--inputs", "3,0-16"})),
              "bad: ingresso fuori da 0-15 in --inputs: '0-16'");
    // A malformed list is quoted in full, followed by the accepted form.
    EXPECT_EQ(described(parsecommand({"check", "--inputs", "1,,2"})),
              "bad: lista di ingressi non valida per --inputs: '1,,2' (numeri da 0 a 15 e "
              "intervalli, come 0-7,12,15)");
    // A valid check does need the bus, unlike every refused line.
    EXPECT_FALSE(needsnobus(parsecommand({"check"})));
    // Every read falls within the timeout of the input asked for.
    EXPECT_EQ(described(parsecommand({"check", "--interval", "2001", "--timeout", "2"})),
              "bad: --interval di 2001 millisecondi oltre --timeout di 2 secondi");
    // 2000 ms is exactly 2 s. This line, with --force among its options, is not refused, so the
    // comparison above is strictly greater than.
    EXPECT_NE(described(parsecommand({"check", "--interval", "2000", "--timeout", "2", "--force"}))
                  .substr(0, 4),
              "bad:");
}

TEST(CommandLine, ASiteIsOneShortLineAndAReportsKindIsInItsName)
{
    // read is only a prefix of the expected text. Most refusals are matched by their start alone.
    struct Case {
        std::vector<std::string> arguments;
        const char* read; // site, then the CSV, the page, the workbook and the re-tested report
    };
    // 80 characters is the longest site taken, and 81 is refused with its count in the message.
    const std::string eighty(80, 'x');
    // Some rows show how the options are read. 79 x's plus two further bytes are still accepted,
    // so the site limit is not counted in bytes. An empty site is taken. A report's kind comes
    // from its last extension regardless of case, so "v.xlsx.csv" is a CSV. Two reports of the
    // same kind are refused even though --report may be repeated.
    const Case cases[] = {
        {{"check", "--site", "Depuratore Nord, QE01 \xC3\xA0"},
         "Depuratore Nord, QE01 \xC3\xA0||||"},
        {{"check", "--site", eighty}, "x"},
        {{"check", "--site", std::string(79, 'x') + "\xC3\xA0"}, "x"},
        {{"check", "--site", ""}, "||||"},
        {{"check", "--site", eighty + "x"},
         "bad: testo troppo lungo per --site: 81 caratteri, al massimo 80"},
        {{"check", "--site", "a\nb"},
         "bad: testo non valido per --site: una riga, senza caratteri di controllo"},
        {{"check", "--site", "a\rb"}, "bad: testo non valido"},
        {{"check", "--site", "a\tb"}, "bad: testo non valido"},
        {{"check", "--site", "a\xFF"}, "bad: testo non valido"},
        {{"check", "--site", "a", "--site", "b"}, "bad: opzione ripetuta: '--site'"},
        {{"check", "--report", "v.csv", "--report", "v.HTML", "--report", "v.Xlsx"},
         "|v.csv|v.HTML|v.Xlsx|"},
        {{"check", "--report", "a.xlsx", "--report", "b.xlsx"},
         "bad: due rapporti dello stesso tipo: 'a.xlsx' e 'b.xlsx'"},
        {{"check", "--report", "v.xlsx.csv"}, "|v.xlsx.csv|||"},
        {{"check", "--retest", "prima.csv", "--inputs", "3"}, "||||prima.csv"},
        {{"check", "--retest", ""}, "bad: manca il nome del file di --retest"},
    };
    for (const Case& c : cases) {
        const Command command = parsecommand(c.arguments);
        std::string read;
        // For an accepted check, the five text fields are joined with "|", in the order the Case
        // comment gives. Any other command falls back to described, so refusals show as "bad:
        // ...".
        if (const auto* check = optionsin<CheckOptions>(command)) {
            read = check->site + "|" + check->reportpath + "|" + check->pagepath + "|" +
                   check->workbookpath + "|" + check->retestpath;
        } else {
            read = described(command);
        }
        // Prefix match, so a row can give just the start of a long message or of the joined
        // fields.
        EXPECT_EQ(read.rfind(c.read, 0), 0U) << read;
    }
}

TEST(CommandLine, ARefusedWriteOpensNoBus)
{
    // The rows put count plus first bit at 17 and at 18, and both lines need no bus.
    EXPECT_TRUE(needsnobus(parsecommand({"write", "17", "0", "0", "0"})));
    EXPECT_TRUE(needsnobus(parsecommand({"write", "8", "10", "0", "0"})));
    // 65539 is accepted by the parser, as a good row shows, yet it is still refused here before
    // any bus is opened.
    EXPECT_TRUE(needsnobus(parsecommand({"write", "65539", "0", "0", "0"})));
    // 16 bits from bit 0 fills the 16 exactly and is accepted.
    EXPECT_FALSE(needsnobus(parsecommand({"write", "16", "0", "0", "0"})));
    EXPECT_FALSE(needsnobus(parsecommand({"read", "5"})));
    // A command's own help is answered without the bus.
    EXPECT_TRUE(needsnobus(parsecommand({"watch", "--help"})));
}

// The usage line and the helps are made from the options that the parser
// takes: every option of a command's help is taken, and no other.
TEST(CommandLine, EachHelpNamesTheOptionsTaken)
{
    // The whole usage line is pinned, so adding, renaming or reordering an option in any command
    // changes this string.
    EXPECT_EQ(
        usageline(),
        "uso: rioconsole [read [--equipment N] [--json] [BYTE] | write [--equipment N] COUNT "
        "FIRST B0 B1 | watch [--equipment N] [--interval MS] [--count N] [--lines] [--json] "
        "[--log FILE] [--iolist FILE] | check [--equipment N] [--inputs LIST] [--interval MS] "
        "[--timeout S] [--report FILE] [--iolist FILE] [--site TEXT] [--retest FILE] [--force] | "
        "scan "
        "[--equipment LIST] "
        "[--json] | timeline LOG [--vcd FILE] [--html FILE] [--iolist FILE] [--from TIME] "
        "[--to TIME] | --help | --version]\n");
    // The wrapped description of --timeout continues at the same column, 18 spaces in, as the text
    // beside the option.
    EXPECT_NE(commandhelp("check").find("  --timeout S     secondi di attesa per ogni ingresso "
                                        "(senza: fino a Invio)\n                  intero da 1 a "
                                        "86400\n"),
              std::string::npos)
        << commandhelp("check");
    // The help for read opens with two usage lines, one without BYTE and one with it, before
    // anything else.
    EXPECT_EQ(commandhelp("read").rfind("uso: rioconsole read [--equipment N] [--json]\nuso: "
                                        "rioconsole read [--equipment N] [--json] BYTE\n",
                                        0),
              0U)
        << commandhelp("read");
    // An unknown command has no help and gives an empty string.
    EXPECT_EQ(commandhelp("reed"), "");
}

} // namespace
