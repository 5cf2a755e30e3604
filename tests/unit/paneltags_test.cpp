#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "inputs/iolist.hpp"
#include "tests/unit/panelscreen.hpp"
#include "watch/panel.hpp"

namespace {

// The row of the last change, above the line that says how to end.
std::string changerow(const std::string& frame)
{
    const std::vector<std::string> rows = visiblerows(frame);
    return rows.size() >= 3 ? rows[rows.size() - 3] : "";
}

// With an I/O list: a row of tags under each row of states, each in its
// cell, and the last change with its tags, and the description of an input
// that changed alone.
TEST(Panel, ShowsTheTagsOfTheList)
{
    const IoListReading reading = readiolist("ingresso;sigla;descrizione\n"
                                             "0;FC101;Finecorsa porta aperta\n"
                                             "3;PS104;\"Pressostato aria; linea 2\"\n"
                                             "6;+QE1-K12.3:X1-14;Relè termico\n"
                                             "9;UR\xc3\x80;" +
                                                 std::string(80, 'd') +
                                                 "\n"
                                                 "15;;senza sigla\n",
                                             "elenco.csv", 20);
    ASSERT_TRUE(reading.accepted) << reading.refusal;
    PanelState state;
    usetags(state, reading.list);
    EXPECT_EQ(panelheight(state), panelrowswithtags);
    const std::vector<Read> reads = {{0, 0x00, 0x00, "10:15:02.118"},
                                     {0, 0x08, 0x00, "10:15:03.502"},
                                     {0, 0x49, 0x00, "10:15:04.950"}};
    for (const Read& read : reads) {
        const uint8_t bytes[2] = {read.byte0, read.byte1};
        countread(state, read.status, bytes, read.time);
    }
    const std::vector<std::string> rows = visiblerows(drawpanel(state, false, true));
    EXPECT_EQ(rows, screen({
                        "equipment 20   lettura 10:15:04.950   bus: risponde",
                        "letture 3   fallite 0",
                        "",
                        "ingresso       0       1       2       3       4       5       6       7",
                        "stato      #####   .....   .....   #####   .....   .....   #####   .....",
                        "sigla      FC101                   PS104                 ~:X1-14",
                        "cambi          1       0       0       1       0       0       1       0",
                        "",
                        "ingresso       8       9      10      11      12      13      14      15",
                        "stato      .....   .....   .....   .....   .....   .....   .....   .....",
                        "sigla                UR\xc3\x80",
                        "cambi          0       0       0       0       0       0       0       0",
                        "",
                        "cambiato 10:15:04.950 +0 FC101 +6 +QE1-K12.3:X1-14",
                        "",
                        "Ctrl-C per terminare",
                    }));
    EXPECT_EQ(drawpanel(state, true, true).rfind("\r\x1b[16A", 0), 0U);

    // One input alone: its description too, the row cut short of the last column.
    const uint8_t nine[2] = {0x49, 0x02};
    countread(state, 0, nine, "10:15:05.000");
    const std::string last = changerow(drawpanel(state, false, true));
    EXPECT_EQ(last, "cambiato 10:15:05.000 +9 UR\xc3\x80 " + std::string(79 - 29, 'd'));
    const uint8_t three[2] = {0x41, 0x02};
    countread(state, 0, three, "10:15:06.000");
    EXPECT_EQ(changerow(drawpanel(state, false, true)),
              "cambiato 10:15:06.000 -3 PS104 Pressostato aria; linea 2");
    // Without a list: the panel as it was.
    EXPECT_EQ(panelheight(PanelState{}), panelrows);
}

// Tags that differ read differently in their cells: reference designations
// by their ends, where they differ; tags whose ends are alike by their
// starts, or by the part where they differ; a tag listed twice alike.
TEST(Panel, TagsReadApartInTheirCells)
{
    IoList list;
    const char* const tags[16] = {"=A1+QE01-B00",    "=A1+QE01-B01",    "=A1+QE01-B02",
                                  "=A1+QE01-B00",    "PS104",           "XX-PRESS01",
                                  "YY-PRESS01",      "~PRESS01",        "",
                                  "ABCDEFG1HIJKLMN", "ABCDEFG2HIJKLMN", "ABCDEFG3HIJKLMN",
                                  "ABCDEFG4HIJKLMN", "ABCDEFG5HIJKLMN", "ABCDEFG6HIJKLMN",
                                  "ABCDEFG7HIJKLMN"};
    for (size_t input = 0; input < 16; ++input) {
        list.inputs[input].tag = tags[input];
        list.inputs[input].listed = true;
        list.order.push_back(static_cast<int8_t>(input));
    }
    const std::array<std::string, 16> shown = celltagsof(list);
    const std::array<std::string, 16> expected = {
        "~01-B00", "~01-B01", "~01-B02", "~01-B00", "PS104",   "XX-PRES", "YY-PRES", "~PRESS0",
        "",        "~DEFG1~", "~DEFG2~", "~DEFG3~", "~DEFG4~", "~DEFG5~", "~DEFG6~", "~DEFG7~"};
    EXPECT_EQ(shown, expected);
    for (size_t input = 0; input < 16; ++input) {
        for (size_t other = 0; other < 16; ++other) {
            if (std::string(tags[input]) != tags[other]) {
                EXPECT_NE(shown[input], shown[other]) << tags[input] << " and " << tags[other];
            }
        }
    }
}

// Tags and descriptions in wide characters (two columns each) and with
// combining marks (none): the cells stay in line and no row reaches the
// last column, as a terminal counts them.
TEST(Panel, MeasuresTextInTerminalColumns)
{
    const std::string kanji = "\xe6\xbc\xa2"; // 漢, two columns
    const std::string acute = "e\xcc\x81";    // e and a combining accent, one column
    IoList list;
    const std::string tags[4] = {kanji + kanji + kanji, kanji + kanji + kanji + kanji,
                                 "P" + acute + kanji + kanji + kanji + kanji, "K" + acute};
    for (size_t input = 0; input < 4; ++input) {
        list.inputs[input].tag = tags[input];
        list.inputs[input].listed = true;
        list.order.push_back(static_cast<int8_t>(input));
    }
    list.inputs[0].description = "";
    for (int repeat = 0; repeat < 60; ++repeat) {
        list.inputs[0].description += kanji;
    }
    PanelState state;
    usetags(state, list);
    // Six columns fit the cell's seven; cut, each reads apart from the others.
    EXPECT_EQ(state.celltags[0], tags[0]);
    EXPECT_EQ(state.celltags[1], kanji + kanji + "~");
    EXPECT_EQ(state.celltags[2], "P" + acute + kanji + kanji);
    EXPECT_EQ(state.celltags[3], tags[3]);
    const uint8_t before[2] = {0x00, 0x00};
    const uint8_t after[2] = {0x01, 0x00};
    countread(state, 0, before, "10:15:02.118");
    countread(state, 0, after, "10:15:03.118");
    const std::vector<std::string> rows = visiblerows(drawpanel(state, false, true));
    ASSERT_EQ(rows.size(), static_cast<size_t>(panelrowswithtags));
    EXPECT_EQ(rows[5], "sigla     " + tags[0] + "   " + kanji + kanji + "~  P" + acute + kanji +
                           kanji + "      K" + acute);
    // 32 columns before the description, then 23 of its characters: 78.
    std::string cut;
    for (int repeat = 0; repeat < 23; ++repeat) {
        cut += kanji;
    }
    EXPECT_EQ(rows[13], "cambiato 10:15:03.118 +0 " + tags[0] + " " + cut);
}

} // namespace
