#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "commands/eventlog.hpp"
#include "commands/formatting.hpp"

namespace {

struct GoodLine {
    std::vector<std::string> arguments;
    CommandKind kind;
    int32_t address;
    int32_t bitcount;
    int32_t firstbit;
    int8_t bytes[2];
    int32_t intervalms;
    int32_t reads;
    std::vector<int8_t> inputs = {};
    int32_t timeoutseconds = 0;
    std::string reportpath = {};
};

const std::vector<int8_t> allinputs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

class GoodCommandLine : public testing::TestWithParam<GoodLine> {};

TEST_P(GoodCommandLine, IsReadAsWritten)
{
    const GoodLine& line = GetParam();
    const Command command = parsecommand(line.arguments);
    ASSERT_EQ(command.kind, line.kind) << command.problem;
    EXPECT_EQ(command.address, line.address);
    EXPECT_EQ(command.bitcount, line.bitcount);
    EXPECT_EQ(command.firstbit, line.firstbit);
    EXPECT_EQ(command.bytes[0], line.bytes[0]);
    EXPECT_EQ(command.bytes[1], line.bytes[1]);
    EXPECT_EQ(command.intervalms, line.intervalms);
    EXPECT_EQ(command.reads, line.reads);
    EXPECT_EQ(command.inputs, line.inputs);
    EXPECT_EQ(command.timeoutseconds, line.timeoutseconds);
    EXPECT_EQ(command.reportpath, line.reportpath);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GoodCommandLine,
    testing::Values(
        GoodLine{{"read"}, CommandKind::readboth, 0, 0, 0, {0, 0}, 100, 0},
        GoodLine{{"read", "-2147483648"}, CommandKind::readone, INT32_MIN, 0, 0, {0, 0}, 100, 0},
        GoodLine{{"read", "+7"}, CommandKind::readone, 7, 0, 0, {0, 0}, 100, 0},
        GoodLine{{"write", "3", "2", "5", "-1"}, CommandKind::write, 0, 3, 2, {5, -1}, 100, 0},
        GoodLine{
            {"write", "16", "0", "255", "-128"}, CommandKind::write, 0, 16, 0, {-1, -128}, 100, 0},
        GoodLine{
            {"write", "65539", "0", "200", "0"}, CommandKind::write, 0, 65539, 0, {-56, 0}, 100, 0},
        GoodLine{{"watch"}, CommandKind::watch, 0, 0, 0, {0, 0}, 100, 0},
        GoodLine{{"watch", "--count", "2147483647", "--interval", "0"},
                 CommandKind::watch,
                 0,
                 0,
                 0,
                 {0, 0},
                 0,
                 INT32_MAX},
        GoodLine{
            {"watch", "--interval", "3600000"}, CommandKind::watch, 0, 0, 0, {0, 0}, 3600000, 0},
        GoodLine{{"check"}, CommandKind::check, 0, 0, 0, {0, 0}, 10, 0, allinputs},
        GoodLine{{"check", "--inputs", "0-7,12,15", "--interval", "0", "--timeout", "30",
                  "--report", "loopcheck.csv"},
                 CommandKind::check,
                 0,
                 0,
                 0,
                 {0, 0},
                 0,
                 0,
                 {0, 1, 2, 3, 4, 5, 6, 7, 12, 15},
                 30,
                 "loopcheck.csv"},
        GoodLine{{"check", "--report", "-", "--timeout", "86400", "--inputs", "15-12,03,7-7"},
                 CommandKind::check,
                 0,
                 0,
                 0,
                 {0, 0},
                 10,
                 0,
                 {15, 14, 13, 12, 3, 7},
                 86400,
                 "-"},
        GoodLine{{"check", "--interval", "3600000", "--inputs", "9"},
                 CommandKind::check,
                 0,
                 0,
                 0,
                 {0, 0},
                 3600000,
                 0,
                 {9}},
        GoodLine{{"--help"}, CommandKind::help, 0, 0, 0, {0, 0}, 100, 0},
        GoodLine{{"-h"}, CommandKind::help, 0, 0, 0, {0, 0}, 100, 0},
        GoodLine{{"--version"}, CommandKind::version, 0, 0, 0, {0, 0}, 100, 0}));

struct WatchLine {
    std::vector<std::string> arguments;
    int32_t intervalms;
    int32_t reads;
    bool lines;
    std::string logfile;
};

class WatchOptions : public testing::TestWithParam<WatchLine> {};

TEST_P(WatchOptions, AreReadAsWritten)
{
    const WatchLine& line = GetParam();
    const Command command = parsecommand(line.arguments);
    ASSERT_EQ(command.kind, CommandKind::watch) << command.problem;
    EXPECT_EQ(command.intervalms, line.intervalms);
    EXPECT_EQ(command.reads, line.reads);
    EXPECT_EQ(command.lines, line.lines);
    EXPECT_EQ(command.logfile, line.logfile);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WatchOptions,
    testing::Values(WatchLine{{"watch"}, 100, 0, false, ""},
                    WatchLine{{"watch", "--lines"}, 100, 0, true, ""},
                    WatchLine{{"watch", "--log", "events.csv"}, 100, 0, false, "events.csv"},
                    WatchLine{
                        {"watch", "--log", "a b.csv", "--count", "5", "--lines", "--interval", "0"},
                        0,
                        5,
                        true,
                        "a b.csv"},
                    // A file name is taken as it is, even one that looks like an option.
                    WatchLine{{"watch", "--log", "--lines"}, 100, 0, false, "--lines"}));

class BadCommandLine : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadCommandLine, IsRefusedWithAReason)
{
    const Command command = parsecommand(GetParam());
    EXPECT_EQ(command.kind, CommandKind::bad);
    EXPECT_FALSE(command.problem.empty());
    EXPECT_EQ(command.problem.find('\n'), std::string::npos);
    EXPECT_TRUE(needsnobus(command));
}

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
        std::vector<std::string>{"check", "--report", "a.csv", "--report", "b.csv"}));

TEST(CommandLine, AnInputListNamesItsFault)
{
    EXPECT_EQ(parsecommand({"check", "--inputs", "0-3,2"}).problem,
              "ingresso ripetuto in --inputs: 2");
    EXPECT_EQ(parsecommand({"check", "--inputs", "3,0-16"}).problem,
              "ingresso fuori da 0-15 in --inputs: '0-16'");
    EXPECT_EQ(parsecommand({"check", "--inputs", "1,,2"}).problem,
              "lista di ingressi non valida per --inputs: '1,,2' (numeri da 0 a 15 e intervalli, "
              "come 0-7,12,15)");
    EXPECT_FALSE(needsnobus(parsecommand({"check"})));
}

TEST(CommandLine, ARefusedWriteOpensNoBus)
{
    EXPECT_TRUE(needsnobus(parsecommand({"write", "17", "0", "0", "0"})));
    EXPECT_TRUE(needsnobus(parsecommand({"write", "8", "10", "0", "0"})));
    EXPECT_TRUE(needsnobus(parsecommand({"write", "65539", "0", "0", "0"})));
    EXPECT_FALSE(needsnobus(parsecommand({"write", "16", "0", "0", "0"})));
    EXPECT_FALSE(needsnobus(parsecommand({"read", "5"})));
}

TEST(Formatting, ShowsBytesAndInputChanges)
{
    EXPECT_EQ(bitsof(0x5A), "01011010");
    EXPECT_EQ(byteline(0, 90), "byte 0 = 90 0x5A 01011010");
    EXPECT_EQ(byteline(1, -61), "byte 1 = -61 0xC3 11000011");
    EXPECT_EQ(byteline(-5, -128), "byte -5 = -128 0x80 10000000");

    const uint8_t before[2] = {0x5A, 0xC3};
    const uint8_t rising[2] = {0x5B, 0xC3};
    const uint8_t mixed[2] = {0x1B, 0x43};
    EXPECT_EQ(inputchanges(before, before), "");
    EXPECT_EQ(inputchanges(before, rising), " +0");
    EXPECT_EQ(inputchanges(rising, mixed), " -6 -15");
    const uint8_t zero[2] = {0, 0};
    const uint8_t all[2] = {0xFF, 0xFF};
    EXPECT_EQ(inputchanges(zero, all), " +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 +12 +13 +14 +15");
}

TEST(Formatting, TimeOfDayHasMilliseconds)
{
    const auto moment =
        std::chrono::system_clock::from_time_t(86400 * 365) + std::chrono::milliseconds(7);
    const std::string text = timeofday(moment);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([0-2][0-9]:[0-5][0-9]:[0-5][0-9]\.007)")))
        << text;
    EXPECT_EQ(problemwithstatus(-3), "problemi relativi all'equipment numero 20 (status -3)");
}

struct IsoTime {
    int millisecond;
    int32_t utcoffset;
    const char* text;
};

class IsoTimes : public testing::TestWithParam<IsoTime> {};

TEST_P(IsoTimes, CarryTheOffsetInHoursAndMinutes)
{
    std::tm local = {};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 9;
    local.tm_hour = 7;
    local.tm_min = 5;
    local.tm_sec = 3;
    EXPECT_EQ(isotimeof(local, GetParam().millisecond, GetParam().utcoffset), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Offsets, IsoTimes,
                         testing::Values(IsoTime{0, 0, "2026-03-09T07:05:03.000+00:00"},
                                         IsoTime{7, 3600, "2026-03-09T07:05:03.007+01:00"},
                                         IsoTime{999, -12600, "2026-03-09T07:05:03.999-03:30"},
                                         IsoTime{42, 19800, "2026-03-09T07:05:03.042+05:30"},
                                         IsoTime{100, 45900, "2026-03-09T07:05:03.100+12:45"},
                                         IsoTime{5, -36000, "2026-03-09T07:05:03.005-10:00"}));

// The offset is the one in force at the moment: summer time has its own.
TEST(Formatting, IsoTimeTakesTheLocalOffsetOfTheMoment)
{
    const char* saved = std::getenv("TZ");
    const std::string before = saved != nullptr ? saved : "";
    ASSERT_EQ(setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1), 0);
    tzset();
    const auto winter = std::chrono::system_clock::from_time_t(1768478400); // 2026-01-15 12:00 UTC
    const auto summer = std::chrono::system_clock::from_time_t(1784116800); // 2026-07-15 12:00 UTC
    EXPECT_EQ(isotime(winter + std::chrono::milliseconds(7)), "2026-01-15T13:00:00.007+01:00");
    EXPECT_EQ(isotime(summer), "2026-07-15T14:00:00.000+02:00");
    ASSERT_EQ(setenv("TZ", "XYZ+3:30", 1), 0);
    tzset();
    EXPECT_EQ(isotime(winter), "2026-01-15T08:30:00.000-03:30");
    if (saved != nullptr) {
        (void)setenv("TZ", before.c_str(), 1);
    } else {
        (void)unsetenv("TZ");
    }
    tzset();
}

WatchEvent good(uint8_t byte0, uint8_t byte1)
{
    WatchEvent event;
    event.bytes[0] = byte0;
    event.bytes[1] = byte1;
    return event;
}

WatchEvent changed(uint8_t before0, uint8_t before1, uint8_t byte0, uint8_t byte1)
{
    WatchEvent event = good(byte0, byte1);
    event.haveprevious = true;
    event.previous[0] = before0;
    event.previous[1] = before1;
    return event;
}

WatchEvent failed(int16_t status)
{
    WatchEvent event;
    event.status = status;
    return event;
}

struct LogLine {
    const char* name;
    WatchEvent event;
    const char* line;
};

class EventLogLines : public testing::TestWithParam<LogLine> {};

TEST_P(EventLogLines, HaveTheHeadersFields)
{
    const std::string time = "2026-03-09T07:05:03.042+01:00";
    EXPECT_EQ(eventlogline(time, GetParam().event), time + GetParam().line) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventLogLines,
    testing::Values(LogLine{"the first read lists no change", good(0x5A, 0xC3),
                            ";0x5A;0xC3;1100001101011010;;;0\n"},
                    LogLine{"inputs that rose", changed(0x00, 0x00, 0x81, 0x01),
                            ";0x81;0x01;0000000110000001;0 7 8;;0\n"},
                    LogLine{"inputs that fell", changed(0x5B, 0xC3, 0x1B, 0x43),
                            ";0x1B;0x43;0100001100011011;;6 15;0\n"},
                    LogLine{"both ways", changed(0x5A, 0x43, 0x1B, 0xC3),
                            ";0x1B;0xC3;1100001100011011;0 15;6;0\n"},
                    LogLine{
                        "all sixteen", changed(0x00, 0x00, 0xFF, 0xFF),
                        ";0xFF;0xFF;1111111111111111;0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15;;0\n"},
                    LogLine{"a good read after failures, unchanged",
                            changed(0x5A, 0xC3, 0x5A, 0xC3), ";0x5A;0xC3;1100001101011010;;;0\n"},
                    LogLine{"a failed read has only its status", failed(9), ";;;;;;9\n"},
                    LogLine{"a negative status", failed(-32768), ";;;;;;-32768\n"}));

TEST(EventLog, HeaderNamesTheFields)
{
    EXPECT_EQ(eventlogheader(), "ora;byte0;byte1;ingressi;saliti;scesi;status\n");
    const std::string line = eventlogline("t", good(1, 2));
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 6);
}

} // namespace
