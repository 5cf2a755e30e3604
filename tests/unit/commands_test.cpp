#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "commands/commands.hpp"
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
    testing::Values(std::vector<std::string>{"reed"}, std::vector<std::string>{"--verbose"},
                    std::vector<std::string>{""}, std::vector<std::string>{"read", "1", "2"},
                    std::vector<std::string>{"read", "2147483648"},
                    std::vector<std::string>{"read", "0x1"}, std::vector<std::string>{"read", ""},
                    std::vector<std::string>{"read", "-"}, std::vector<std::string>{"read", "1 "},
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
                    std::vector<std::string>{"watch", "--interval=5"},
                    std::vector<std::string>{"watch", "5"},
                    std::vector<std::string>{"--version", "x"},
                    std::vector<std::string>{"check", "5"},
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

} // namespace
