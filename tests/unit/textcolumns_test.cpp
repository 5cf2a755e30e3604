#include <gtest/gtest.h>

#include <string>

#include "inputs/textcolumns.hpp"

namespace {

// UTF-8 of the characters named in the rows below.
const std::string accented = "\xc3\xa0";      // à
const std::string combining = "e\xcc\x81";    // e and a combining acute accent
const std::string kanji = "\xe6\xbc\xa2";     // 漢
const std::string hangul = "\xea\xb0\x80";    // 가
const std::string fullwidth = "\xef\xbc\xa1"; // Ａ, fullwidth
const std::string emoji = "\xf0\x9f\x94\xa5"; // 🔥
const std::string zerowidth = "\xe2\x80\x8b"; // zero width space
const std::string softhyphen = "\xc2\xad";    // shown as a hyphen
const std::string halfwidth = "\xef\xbd\xb1"; // ｱ, halfwidth katakana

TEST(TextColumns, AsATerminalShowsThem)
{
    const struct {
        std::string text;
        size_t columns;
    } rows[] = {
        {"", 0},
        {"FC101", 5},
        {accented, 1},
        {combining, 1},
        {kanji, 2},
        {hangul, 2},
        {fullwidth, 2},
        {emoji, 2},
        {zerowidth, 0},
        {softhyphen, 1},
        {halfwidth, 1},
        {"\xe3\x80\x80", 2}, // ideographic space
        {"\xe1\x85\xa0", 0}, // a Hangul medial vowel, which joins the syllable
        {"=A1" + kanji + kanji + "-B" + combining, 10},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(textcolumns(row.text), row.columns) << row.text;
    }
}

TEST(TextColumns, CutsWithinColumnsNeverInAWideCharacter)
{
    const std::string tag = "A" + kanji + "B" + combining + kanji;
    const struct {
        size_t columns;
        std::string prefix;
        std::string suffix;
    } rows[] = {
        {0, "", ""},
        {1, "A", ""},
        {2, "A", kanji},
        {3, "A" + kanji, combining + kanji},
        {4, "A" + kanji + "B", "B" + combining + kanji},
        {5, "A" + kanji + "B" + combining, "B" + combining + kanji},
        {6, "A" + kanji + "B" + combining, kanji + "B" + combining + kanji},
        {7, tag, tag},
        {8, tag, tag},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(columnprefix(tag, row.columns), row.prefix) << row.columns;
        EXPECT_EQ(columnsuffix(tag, row.columns), row.suffix) << row.columns;
        EXPECT_LE(textcolumns(columnprefix(tag, row.columns)), row.columns);
        EXPECT_LE(textcolumns(columnsuffix(tag, row.columns)), row.columns);
    }
    // An end never begins with a mark that had its letter cut off.
    EXPECT_EQ(columnsuffix("x" + combining, 1), combining);
    EXPECT_EQ(columnsuffix(std::string("\xcc\x81") + "ab", 3), "ab");
}

} // namespace
