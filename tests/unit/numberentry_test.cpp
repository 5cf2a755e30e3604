/*
 * Tests readnumber, which reads one decimal entry from a stream, says whether it was a number, not
 * a number or the end of input, and leaves the stream where the next read begins. Also tests
 * discardline, which drops the rest of a line, and the low8, low16 and low32 narrowings.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "menu/numberentry.hpp"

namespace {

struct ReaderCase {
    const char* input;
    EntryKind kind;
    uint32_t value;
    // What the next read finds in the input after this entry.
    const char* rest;
};

class NumberReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(NumberReader, ReadsOneEntryAndLeavesTheRest)
{
    const ReaderCase& c = GetParam();
    std::istringstream in(c.input);
    const Entry entry = readnumber(in);
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(entry.value, c.value);
    // Reading what is left shows exactly how many characters readnumber took.
    const std::string rest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(rest, c.rest);
}

const std::string thousanddigits = std::string(999, '9') + "7";

// Any whitespace is skipped and one sign is read. Digits are kept modulo 2^32, so 4294967299 gives
// 3, and a minus negates the result, so -4294967297 gives 0xFFFFFFFF. Reading stops at the first
// non-digit, so 0x1A gives 0. A non-number leaves its text in the stream, but a sign already read
// is gone. Whitespace alone is consumed and gives end of input.
INSTANTIATE_TEST_SUITE_P(
    Entries, NumberReader,
    testing::Values(ReaderCase{"42", EntryKind::number, 42, ""},
                    ReaderCase{"  \n\t\r\v\f 7 8", EntryKind::number, 7, " 8"},
                    ReaderCase{"+5\n", EntryKind::number, 5, "\n"},
                    ReaderCase{"-1", EntryKind::number, 0xFFFFFFFFU, ""},
                    ReaderCase{"-0", EntryKind::number, 0, ""},
                    ReaderCase{"2147483648", EntryKind::number, 0x80000000U, ""},
                    ReaderCase{"4294967295", EntryKind::number, 0xFFFFFFFFU, ""},
                    ReaderCase{"4294967296", EntryKind::number, 0, ""},
                    ReaderCase{"4294967299", EntryKind::number, 3, ""},
                    ReaderCase{"-4294967297", EntryKind::number, 0xFFFFFFFFU, ""},
                    ReaderCase{"00000000000000000000012", EntryKind::number, 12, ""},
                    ReaderCase{"12abc", EntryKind::number, 12, "abc"},
                    ReaderCase{"0x1A", EntryKind::number, 0, "x1A"},
                    ReaderCase{"3.5", EntryKind::number, 3, ".5"},
                    ReaderCase{"abc\n1", EntryKind::notanumber, 0, "abc\n1"},
                    ReaderCase{"-", EntryKind::notanumber, 0, ""},
                    ReaderCase{"+ 3", EntryKind::notanumber, 0, " 3"},
                    ReaderCase{"--5", EntryKind::notanumber, 0, "-5"},
                    ReaderCase{"\xAE", EntryKind::notanumber, 0, "\xAE"},
                    ReaderCase{"", EntryKind::endofinput, 0, ""},
                    ReaderCase{" \n\n ", EntryKind::endofinput, 0, ""}));

TEST(NumberReader, TakesAThousandDigitsModulo2To32)
{
    // 10^1000 - 3 modulo 2^32, worked out with arbitrary-precision arithmetic.
    std::istringstream in(thousanddigits + " 1");
    const Entry entry = readnumber(in);
    ASSERT_EQ(entry.kind, EntryKind::number);
    EXPECT_EQ(entry.value, 4294967293U);
    // The first read stopped at the space, so 1 comes next.
    EXPECT_EQ(readnumber(in).value, 1U);
}

TEST(NumberReader, DiscardLineDropsThroughTheLineEnd)
{
    std::istringstream in("abc 2\n3");
    EXPECT_EQ(readnumber(in).kind, EntryKind::notanumber);
    // The bad text stays after notanumber, so without discardline the next read would meet it
    // again. With no line end, discardline empties the stream.
    discardline(in);
    const Entry entry = readnumber(in);
    EXPECT_EQ(entry.kind, EntryKind::number);
    EXPECT_EQ(entry.value, 3U);

    std::istringstream unterminated("abc");
    discardline(unterminated);
    EXPECT_EQ(readnumber(unterminated).kind, EntryKind::endofinput);
}

TEST(NumberReader, ReducesToTheTargetWidth)
{
    // Each keeps the low bits read as signed: 32768 gives -32768, 200 gives -56 and 300 gives 44.
    EXPECT_EQ(low16(65536U), 0);
    EXPECT_EQ(low16(65539U), 3);
    EXPECT_EQ(low16(32768U), -32768);
    EXPECT_EQ(low16(0xFFFFFFFFU), -1);
    EXPECT_EQ(low32(0x80000000U), INT32_MIN);
    EXPECT_EQ(low32(0x7FFFFFFFU), INT32_MAX);
    EXPECT_EQ(low32(0xFFFFFFFEU), -2);
    EXPECT_EQ(low8(200U), -56);
    EXPECT_EQ(low8(300U), 44);
    EXPECT_EQ(low8(0xFFFFU), -1);
    EXPECT_EQ(low8(127U), 127);
}

} // namespace
