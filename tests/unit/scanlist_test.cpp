/*
 * Tests of the bus scan's output: the one-line and JSON forms of each answer, and the grid and
 * totals drawn from a ScanState. startscan seeds the state with the addresses to ask, and
 * countanswer fills them in that order. screenrows strips escape sequences and carriage returns so
 * that rows compare as plain text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scan/scanlist.hpp"

namespace {

// The grid's rows as a terminal shows them, without the styles.
std::vector<std::string> screenrows(const std::string& text)
{
    std::string plain;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\x1b') {
            // An escape sequence runs from ESC to the first of the final letters the drawing uses,
            // and the loop's increment then steps past that letter.
            at = text.find_first_of("ABCDHJKlhm", at + 2);
            continue;
        }
        if (text[at] != '\r') {
            plain += text[at];
        }
    }
    std::vector<std::string> rows;
    std::istringstream lines(plain);
    for (std::string row; std::getline(lines, row);) {
        rows.push_back(row);
    }
    return rows;
}

TEST(ScanLines, SayWhatEachEquipmentAnswered)
{
    EXPECT_EQ(scanline(20, 0, 0x5A), "20 risponde 0x5A");
    EXPECT_EQ(scanline(0, 0, 0x00), "0 risponde 0x00");
    EXPECT_EQ(scanline(21, 2, 0x5A), "21 status 2");
    // On a failure the line gives the status alone instead of the byte, here -32768.
    EXPECT_EQ(scanline(126, -32768, 0), "126 status -32768");
    const std::string time = "2026-03-09T10:15:02.118+01:00";
    EXPECT_EQ(scanjson(time, 20, 0, 0x5A),
              "{\"ora\":\"" + time + "\",\"equipment\":20,\"status\":0,\"byte\":[90]}\n");
    // With a failed status the byte array is empty. With status 0 it holds the byte in decimal, so
    // 0x5A becomes 90.
    EXPECT_EQ(scanjson(time, 21, 2, 0x5A),
              "{\"ora\":\"" + time + "\",\"equipment\":21,\"status\":2,\"byte\":[]}\n");
}

// A list in its own order: the grid puts each at its address, as it goes.
TEST(ScanGrid, FillsInEachAddressAsItGoes)
{
    // Answers follow the list's order: 21 gets status 2, 20 answers 0x5A, 126 gets -32768, and 3
    // and 0 are not asked yet.
    ScanState state = startscan({21, 20, 126, 3, 0});
    countanswer(state, 2, 0);
    countanswer(state, 0, 0x5A);
    countanswer(state, -32768, 0);
    const std::vector<std::string> rows = screenrows(drawscan(state, false, true));
    ASSERT_EQ(rows.size(), static_cast<size_t>(scanrows));
    EXPECT_EQ(rows[0], "scan del bus: chiesti 3 di 5   rispondono 1   non rispondono 2");
    EXPECT_EQ(rows[1],
              "           0      1      2      3      4      5      6      7      8      9");
    // Each grid row covers ten addresses after a five-column label, with seven columns per cell.
    // Addresses still to ask show '.', and addresses outside the list are blank, so 0 and 3 are 20
    // columns apart.
    EXPECT_EQ(rows[2], "    0      ." + std::string(20, ' ') + "." + std::string(42, ' '));
    EXPECT_EQ(rows[4], "   20     OK      2" + std::string(56, ' '));
    // Address 126 is the seventh cell of the 120 row, so its status ends at column 5 + 7*7 = 54.
    EXPECT_EQ(rows[14], "  120" + std::string(43, ' ') + "-32768");
    for (const std::string& row : rows) {
        // Every row must stay shorter than scancolumns.
        EXPECT_LT(row.size(), static_cast<size_t>(scancolumns)) << row;
    }
    EXPECT_EQ(scantotals(state), "rispondono 1: 20\nnon rispondono 2\nnon chiesti 2\n");

    countanswer(state, 0, 1);
    countanswer(state, 0, 1);
    // The list holds five addresses, so the sixth answer is ignored. The responders are listed in
    // the order they were asked: 20, 3, 0.
    countanswer(state, 0, 1); // beyond the order: nothing
    EXPECT_EQ(scantotals(state), "rispondono 3: 20 3 0\nnon rispondono 2\n");
}

TEST(ScanGrid, ColoursAnswersAndFailuresAndDrawsInPlace)
{
    ScanState state = startscan({20, 21});
    countanswer(state, 0, 0x5A);
    countanswer(state, 2, 0);
    const std::string coloured = drawscan(state, true, false);
    // Drawn in place, the frame starts with a carriage return and moves the cursor up 16 rows.
    EXPECT_EQ(coloured.rfind("\r\x1b[16A", 0), 0U);
    EXPECT_NE(coloured.find("\x1b[1;7;32mOK\x1b[0m"), std::string::npos);
    EXPECT_NE(coloured.find("\x1b[1;7;31m2\x1b[0m"), std::string::npos);
    // Without colour, OK keeps bold and reverse (1;7) but has no green.
    const std::string plain = drawscan(state, false, true);
    EXPECT_EQ(plain.find("32m"), std::string::npos);
    EXPECT_NE(plain.find("\x1b[1;7mOK\x1b[0m"), std::string::npos);
}

TEST(ScanGrid, NoneAnswering)
{
    ScanState state = startscan({});
    // With nothing to ask, both counts still print, but no 'non chiesti' line appears, since that
    // line shows only while some addresses are unasked.
    EXPECT_EQ(scantotals(state), "rispondono 0\nnon rispondono 0\n");
}

} // namespace
