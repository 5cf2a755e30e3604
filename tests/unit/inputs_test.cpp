/*
 * Checks the helpers that turn two bytes of input state into text: bytes and input changes, local
 * and ISO 8601 times, the read schedule, the mapping of 16 inputs onto two bytes, and a SHA-256
 * digest. Most tests call one function with fixed values and compare its text exactly. Two suites
 * are parameterised by tables of rows. The time-zone test changes the process's TZ variable and
 * restores it before leaving, so later tests see the zone they started with.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "inputs/formats.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/iolist.hpp"
#include "inputs/schedule.hpp"
#include "inputs/sha256.hpp"
#include "inputs/times.hpp"

namespace {

TEST(Formatting, ShowsBytesAndInputChanges)
{
    // bitsof writes the most significant bit first, so 0x5A (90) reads 01011010.
    EXPECT_EQ(bitsof(0x5A), "01011010");
    EXPECT_EQ(byteline(0, 0x5A), "byte 0 = 90 0x5A 01011010");
    // The decimal field treats the byte as signed: 0xC3 is 195 unsigned and is written -61. The
    // byte number is printed as given, even when negative.
    EXPECT_EQ(byteline(1, 0xC3), "byte 1 = -61 0xC3 11000011");
    EXPECT_EQ(byteline(-5, 0x80), "byte -5 = -128 0x80 10000000");

    const uint8_t before[2] = {0x5A, 0xC3};
    const uint8_t rising[2] = {0x5B, 0xC3};
    const uint8_t mixed[2] = {0x1B, 0x43};
    EXPECT_EQ(inputchanges(before, before), "");
    // Without an I/O list, each change is + or - followed by the input number, in ascending order.
    // From 0x5A to 0x5B only bit 0 of byte 0 rises, giving +0.
    EXPECT_EQ(inputchanges(before, rising), " +0");
    // 0x5B to 0x1B drops bit 6 of byte 0, and 0xC3 to 0x43 drops bit 7 of byte 1, which is input 8
    // + 7 = 15.
    EXPECT_EQ(inputchanges(rising, mixed), " -6 -15");
    const uint8_t zero[2] = {0, 0};
    const uint8_t all[2] = {0xFF, 0xFF};
    EXPECT_EQ(inputchanges(zero, all), " +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 +12 +13 +14 +15");

    // With the I/O list: each tag after its input; a spare, or an input without a tag, bare.
    const IoListReading reading =
        readiolist("ingresso;sigla;descrizione\n3;PS104;Pressostato\n6;FC107;Finecorsa\n"
                   "15;;Riserva\n",
                   "elenco.csv", 20);
    ASSERT_TRUE(reading.accepted) << reading.refusal;
    const uint8_t pressed[2] = {0x48, 0x00};
    const uint8_t released[2] = {0x01, 0x80};
    // 0x48 sets bits 3 and 6 of byte 0, and both inputs have tags in the list.
    EXPECT_EQ(inputchanges(zero, pressed, reading.list), " +3 PS104 +6 FC107");
    // Input 0 rises bare because it has no row, and input 15 rises bare because its row has an
    // empty tag.
    EXPECT_EQ(inputchanges(pressed, released, reading.list), " +0 -3 PS104 -6 FC107 +15");
    // An empty list must give exactly the text of the two-argument form.
    EXPECT_EQ(inputchanges(pressed, released, IoList{}), inputchanges(pressed, released));
}

TEST(Formatting, TimeOfDayHasMilliseconds)
{
    // The moment is 365 days after the epoch plus 7 ms. The hour depends on the local zone, so the
    // regex fixes only the shape and the .007 milliseconds.
    const auto moment =
        std::chrono::system_clock::from_time_t(86400 * 365) + std::chrono::milliseconds(7);
    const std::string text = timeofday(moment);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"([0-2][0-9]:[0-5][0-9]:[0-5][0-9]\.007)")))
        << text;
    EXPECT_EQ(problemwithstatus(20, -3), "problemi relativi all'equipment numero 20 (status -3)");
}

// One row: the milliseconds, the UTC offset in seconds east of UTC, and the expected text.
struct IsoTime {
    int millisecond;
    int32_t utcoffset;
    const char* text;
};

class IsoTimes : public testing::TestWithParam<IsoTime> {};

TEST_P(IsoTimes, CarryTheOffsetInHoursAndMinutes)
{
    std::tm local = {};
    // std::tm counts years from 1900 and months from 0, so these fields are 2026-03-09 07:05:03.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 9;
    local.tm_hour = 7;
    local.tm_min = 5;
    local.tm_sec = 3;
    EXPECT_EQ(isotimeof(local, GetParam().millisecond, GetParam().utcoffset), GetParam().text);
}

// Offsets are in seconds: -12600 is 3 h 30 min west, written -03:30, and 45900 is 12 h 45 min
// east, written +12:45. Milliseconds are padded to three digits.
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
    // The previous TZ is copied into a string before setenv can change the environment it points
    // into.
    const char* saved = std::getenv("TZ");
    const std::string before = saved != nullptr ? saved : "";
    // A POSIX rule: one hour east of UTC, with summer time from the last Sunday of March to the
    // last Sunday of October. The two moments therefore get +01:00 and +02:00.
    ASSERT_EQ(setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1), 0);
    // tzset makes the local-time functions re-read TZ; each setenv here is followed by one.
    tzset();
    const auto winter = std::chrono::system_clock::from_time_t(1768478400); // 2026-01-15 12:00 UTC
    const auto summer = std::chrono::system_clock::from_time_t(1784116800); // 2026-07-15 12:00 UTC
    EXPECT_EQ(isotime(winter + std::chrono::milliseconds(7)), "2026-01-15T13:00:00.007+01:00");
    EXPECT_EQ(isotime(summer), "2026-07-15T14:00:00.000+02:00");
    // XYZ+3:30 puts the zone 3 h 30 min west of UTC, so 12:00 UTC becomes 08:30 with -03:30.
    ASSERT_EQ(setenv("TZ", "XYZ+3:30", 1), 0);
    tzset();
    EXPECT_EQ(isotime(winter), "2026-01-15T08:30:00.000-03:30");
    // An unset TZ is unset again rather than set empty, since an empty TZ and no TZ can select
    // different zones.
    if (saved != nullptr) {
        (void)setenv("TZ", before.c_str(), 1);
    } else {
        (void)unsetenv("TZ");
    }
    tzset();
}

// One schedule row: the grid's start and interval, the slot just served, the current time, and the
// slot expected next, all in one unit.
struct Slot {
    const char* name;
    int64_t start;
    int64_t interval;
    int64_t slot;
    int64_t now;
    int64_t next;
};

class Schedule : public testing::TestWithParam<Slot> {};

TEST_P(Schedule, KeepsToTheGridAndSkipsWhatPassed)
{
    const Slot& row = GetParam();
    // The rows require slot + 1 until now passes that slot's start by more than one interval. With
    // start 0 and interval 100, slot 1 starts at 100, so now 200 still gives 1 and now 201 gives
    // 2. Far behind, slot 3 at now 1050 jumps to 10, the last slot begun. A start later than now
    // still gives slot + 1.
    EXPECT_EQ(nextslot(row.start, row.interval, row.slot, row.now), row.next) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Slots, Schedule,
    testing::Values(Slot{"on time", 0, 100, 0, 30, 1},
                    Slot{"a read that took long", 0, 100, 0, 150, 1},
                    Slot{"just one interval late", 0, 100, 0, 200, 1},
                    Slot{"more than an interval late: the missed slot is skipped", 0, 100, 0, 201,
                         2},
                    Slot{"far behind: to the last slot begun", 0, 100, 3, 1050, 10},
                    Slot{"from another start", 1000, 10, 5, 1062, 6},
                    Slot{"a start ahead of now", 500, 100, 0, 0, 1}));

TEST(InputBits, InputNIsBitNMod8OfByteNDiv8)
{
    const uint8_t bytes[2] = {0x81, 0x40};
    // Input n is bit n mod 8 of byte n / 8. Byte 1's 0x40 becomes bit 14 of the mask, and 0x81
    // fills bits 0 and 7.
    EXPECT_EQ(inputmask(bytes), 0x4081);
    EXPECT_TRUE(inputison(bytes, 0));
    EXPECT_TRUE(inputison(bytes, 7));
    EXPECT_TRUE(inputison(bytes, 14));
    EXPECT_FALSE(inputison(bytes, 8));
    // Input 13 is byte 13 / 8 = 1, bit 13 mod 8 = 5.
    EXPECT_EQ(inputbyte(13), 1);
    EXPECT_EQ(inputbitinbyte(13), 5);
    EXPECT_EQ(countinputs(0x4081), 3);
    // Numbers are joined in ascending order with the given separator; an empty mask gives an empty
    // string.
    EXPECT_EQ(listinputs(0x4081, "+"), "0+7+14");
    EXPECT_EQ(listinputs(0, "+"), "");
}

} // namespace

namespace {

TEST(Sha256, IsTheStandardsDigest)
{
    // Digests are lowercase hex of 32 bytes; even the empty message must produce one.
    EXPECT_EQ(sha256hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks once padded, and a length that fills the first to the byte.
    EXPECT_EQ(sha256hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes runs through many blocks, so the state and the running length must carry
    // across them.
    EXPECT_EQ(sha256hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(LocalTimes, ReadAsTheyAreWrittenAndAsPeopleReadThem)
{
    struct Case {
        const char* text;
        bool read;
        const char* readable;
        const char* offset;
    };
    // Each case gives the text, whether it parses, and for parsed ones the dd/mm/yyyy form and the
    // offset text. The refused texts are: 29 February of a non-leap year, hour 24, two-digit
    // milliseconds, no offset, Z, a space for T, a trailing blank, and empty text.
    const Case cases[] = {
        {"2026-12-16T08:14:40.431+01:00", true, "16/12/2026 08:14:40", "UTC+01:00"},
        {"2026-12-16T08:14:40+01:00", true, "16/12/2026 08:14:40", "UTC+01:00"},
        {"2024-02-29T23:59:59.999-03:30", true, "29/02/2024 23:59:59", "UTC-03:30"},
        {"2000-01-01T00:00:00.000+00:00", true, "01/01/2000 00:00:00", "UTC+00:00"},
        {"2026-02-29T08:00:00.000+01:00", false, "", ""},
        {"2026-12-16T24:00:00.000+01:00", false, "", ""},
        {"2026-12-16T08:14:40.43+01:00", false, "", ""},
        {"2026-12-16T08:14:40.431", false, "", ""},
        {"2026-12-16T08:14:40.431Z", false, "", ""},
        {"2026-12-16 08:14:40.431+01:00", false, "", ""},
        {"2026-12-16T08:14:40.431+01:00 ", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        LocalMoment moment;
        // ASSERT ends the test at the first wrong verdict, before later checks could read a moment
        // that was never filled.
        ASSERT_EQ(readisotime(c.text, moment), c.read) << c.text;
        if (!c.read) {
            continue;
        }
        EXPECT_EQ(readabletime(moment), c.readable) << c.text;
        EXPECT_EQ(utcoffsettext(moment.utcoffset), c.offset) << c.text;
        const std::string text = c.text;
        // Writing the moment back, with milliseconds only when the text had them, must reproduce
        // the text, so both accepted forms round-trip exactly.
        EXPECT_EQ(isotextof(moment, text.find('.') != std::string::npos), text);
    }
    LocalMoment moment;
    ASSERT_TRUE(readisotime("2026-12-16T08:14:40.031+01:00", moment));
    // The milliseconds keep their leading zero: 031, not 31.
    EXPECT_EQ(timeofdayof(moment), "08:14:40.031");
}

} // namespace
