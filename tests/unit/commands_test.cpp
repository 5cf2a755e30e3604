// The commands run in-process against the recording stand-in: what each
// writes, the calls it makes, its exit status.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commandline/commandline.hpp"
#include "commandline/dispatch.hpp"
#include "tests/unit/fakelibrary.hpp"

namespace {

// One in-process run. initstatus is what the fake bus reports at initbus, and replies are served
// to reads in order. calls is the exact sequence of bus calls expected, and status is the exit
// code.
struct CommandRun {
    const char* name;
    std::vector<std::string> arguments;
    int16_t initstatus;
    std::vector<FakeReply> replies;
    // Regular expressions over the whole of each stream.
    std::string out;
    std::string err;
    std::vector<std::string> calls;
    int status;
};

class CommandsInProcess : public testing::TestWithParam<CommandRun> {};

TEST_P(CommandsInProcess, WriteCallAndEndAsTheyShould)
{
    const CommandRun& run = GetParam();
    // The bus is reset before it is set up, so the calls of an earlier run do not appear in this
    // one.
    FakeBus& bus = resetfakebus();
    bus.initstatus = run.initstatus;
    bus.replies.assign(run.replies.begin(), run.replies.end());
    std::ostringstream out;
    std::ostringstream err;
    CommandStreams streams{out, err, false};
    const FieldbusLibrary library = fakelibrary();
    const Command command = parsecommand(run.arguments);
    // The same split the program makes: a command that needs no bus is answered without touching
    // the library, which is why the bad-line and help rows expect no calls at all.
    const int status = needsnobus(command) ? answerwithoutbus(command, streams)
                                           : runcommand(command, streams, library, BindReport{});
    EXPECT_EQ(status, run.status) << run.name;
    // regex_match must cover the whole stream, so an empty pattern means nothing at all was
    // written.
    EXPECT_TRUE(std::regex_match(out.str(), std::regex(run.out))) << run.name << ": " << out.str();
    EXPECT_TRUE(std::regex_match(err.str(), std::regex(run.err))) << run.name << ": " << err.str();
    EXPECT_EQ(bus.calls, run.calls) << run.name;
}

// Each watch line starts with the time as HH:MM:SS.mmm followed by a space.
const char timestamp[] = "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} ";

// Builds a pattern of whole lines, each with the timestamp before it and a newline after it.
std::string lines(std::initializer_list<std::string> texts)
{
    std::string pattern;
    for (const std::string& text : texts) {
        pattern += timestamp + text + "\n";
    }
    return pattern;
}

// Reading both bytes makes one call with equipment 20, count 2 and start 0. Reading byte 1 alone
// makes the call "readpackibyte 20 1 1".
const std::vector<std::string> readboth = {"initbus", "readpackibyte 20 2 0", "exitbus"};

// In the watch row, an unchanged reply prints nothing and two failures in a row print one line.
// The change from 1,0 to 3,-128 marks +1 (bit 1 of byte 0) and +15 (bit 7 of byte 1). The recovery
// reprints the value without marks. A failing read ends a one-shot read with status 3, and so does
// a watch whose last read fails. A non-zero initstatus stops after initbus with status 1.
INSTANTIATE_TEST_SUITE_P(
    Runs, CommandsInProcess,
    testing::Values(
        CommandRun{"read both",
                   {"read"},
                   0,
                   {{0, {90, -61}}},
                   "byte 0 = 90 0x5A 01011010\nbyte 1 = -61 0xC3 11000011\n",
                   "",
                   readboth,
                   0},
        CommandRun{"read one",
                   {"read", "1"},
                   0,
                   {{0, {-128, 0}}},
                   "byte 1 = -128 0x80 10000000\n",
                   "",
                   {"initbus", "readpackibyte 20 1 1", "exitbus"},
                   0},
        CommandRun{"a read that fails",
                   {"read"},
                   0,
                   {{7, {0, 0}}},
                   "",
                   "problemi relativi all'equipment numero 20 \\(status 7\\)\n",
                   readboth,
                   3},
        CommandRun{"not resident: no other call",
                   {"read"},
                   5,
                   {},
                   "",
                   " non-resident applicom\xAE communication software \n[^\n]+\n",
                   {"initbus"},
                   1},
        CommandRun{"write",
                   {"write", "3", "2", "5", "-1"},
                   0,
                   {},
                   "",
                   "",
                   {"initbus", "writepackqbyte 20 3 2 5 -1", "exitbus"},
                   0},
        CommandRun{"a refused write opens no bus",
                   {"write", "9", "8", "0", "0"},
                   0,
                   {},
                   "",
                   "richiesta oltre i 16 bit [^\n]+\n",
                   {},
                   2},
        CommandRun{
            "watch: the first read, each change, a failure once, the recovery",
            {"watch", "--count", "6", "--interval", "0", "--lines"},
            0,
            {{0, {1, 0}}, {0, {1, 0}}, {0, {3, -128}}, {4, {0, 0}}, {4, {0, 0}}, {0, {3, -128}}},
            lines({"00000001 00000000", "00000011 10000000 \\+1 \\+15",
                   "problemi relativi all'equipment numero 20 \\(status 4\\)",
                   "00000011 10000000"}),
            "",
            {"initbus", "readpackibyte 20 2 0", "readpackibyte 20 2 0", "readpackibyte 20 2 0",
             "readpackibyte 20 2 0", "readpackibyte 20 2 0", "readpackibyte 20 2 0", "exitbus"},
            0},
        CommandRun{"watch ends on a failing bus with status 3",
                   {"watch", "--count", "2", "--interval", "0", "--lines"},
                   0,
                   {{0, {0, 0}}, {9, {0, 0}}},
                   lines({"00000000 00000000",
                          "problemi relativi all'equipment numero 20 \\(status 9\\)"}),
                   "",
                   {"initbus", "readpackibyte 20 2 0", "readpackibyte 20 2 0", "exitbus"},
                   3},
        CommandRun{
            "a bad command line makes no call",
            {"watch", "--count", "0"},
            0,
            {},
            "",
            "rioconsole: valore non valido per N: '0' [^\n]+\nuso: rioconsole \\[read [^\n]+\n",
            {},
            2},
        CommandRun{"a command's help",
                   {"watch", "--help"},
                   0,
                   {},
                   "uso: rioconsole watch (.|\n)*--count N(.|\n)*",
                   "",
                   {},
                   0}));

} // namespace
