#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "inputs/iolist.hpp"
#include "watch/panel.hpp"

namespace {

struct Read {
    int16_t status;
    uint8_t byte0;
    uint8_t byte1;
    const char* time;
};

struct PanelCase {
    const char* name;
    std::vector<Read> reads;
    // What the console shows, row by row.
    std::vector<std::string> screen;
};

PanelState stateafter(const std::vector<Read>& reads)
{
    PanelState state;
    for (const Read& read : reads) {
        const uint8_t bytes[2] = {read.byte0, read.byte1};
        countread(state, read.status, bytes, read.time);
    }
    return state;
}

// The rows that a console shows for a frame: its text without the control
// sequences, one row per line end.
std::vector<std::string> visiblerows(const std::string& frame)
{
    std::string text;
    for (size_t index = 0; index < frame.size(); ++index) {
        if (frame[index] == '\x1b' && index + 1 < frame.size() && frame[index + 1] == '[') {
            index += 2;
            while (index < frame.size() && (frame[index] < 0x40 || frame[index] > 0x7E)) {
                ++index;
            }
            continue;
        }
        text += frame[index];
    }
    if (!text.empty() && text[0] == '\r') {
        text.erase(0, 1);
    }
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        rows.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(text.substr(start), "") << "text after the last row";
    return rows;
}

// The parameters of every select graphic rendition sequence in the frame.
std::vector<std::string> renditions(const std::string& frame)
{
    std::vector<std::string> found;
    const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (std::sregex_iterator match(frame.begin(), frame.end(), sgr), end; match != end; ++match) {
        found.push_back((*match)[1]);
    }
    return found;
}

void expectconsolesafe(const std::string& frame)
{
    for (const char byte : frame) {
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_TRUE((code >= 0x20 && code <= 0x7E) || byte == '\x1b' || byte == '\r' ||
                    byte == '\n')
            << "byte " << static_cast<int>(code);
    }
    const std::vector<std::string> rows = visiblerows(frame);
    EXPECT_EQ(rows.size(), static_cast<size_t>(panelrows));
    for (const std::string& row : rows) {
        EXPECT_LT(row.size(), static_cast<size_t>(panelcolumns)) << row;
    }
}

class PanelDrawing : public testing::TestWithParam<std::tuple<PanelCase, bool>> {};

TEST_P(PanelDrawing, ShowsTheStateByShape)
{
    const PanelCase& row = std::get<0>(GetParam());
    const bool nocolor = std::get<1>(GetParam());
    const std::string frame = drawpanel(stateafter(row.reads), false, nocolor);
    EXPECT_EQ(visiblerows(frame), row.screen) << row.name;
    expectconsolesafe(frame);

    // Every input that is on is a bold block in reverse video, the colour
    // only added to it; an input that is off has no attributes.
    const std::string onstyle = nocolor ? "\x1b[1;7m" : "\x1b[1;7;32m";
    size_t onlamps = 0;
    for (size_t at = frame.find("#####"); at != std::string::npos;
         at = frame.find("#####", at + 1)) {
        ++onlamps;
        EXPECT_EQ(frame.substr(at - onstyle.size(), onstyle.size()), onstyle) << row.name;
        EXPECT_EQ(frame.substr(at + 5, 4), "\x1b[0m") << row.name;
    }
    EXPECT_EQ(frame.find("m....."), std::string::npos) << "an off input with attributes";
    for (const std::string& parameters : renditions(frame)) {
        const bool colour = parameters.find("3") != std::string::npos;
        EXPECT_TRUE(!nocolor || !colour) << "colour without colour: " << parameters;
    }
    size_t onrows = 0;
    for (const std::string& screenrow : row.screen) {
        for (size_t at = screenrow.find("#####"); at != std::string::npos;
             at = screenrow.find("#####", at + 1)) {
            ++onrows;
        }
    }
    EXPECT_EQ(onlamps, onrows);
}

// The row of the last change, above the line that says how to end.
std::string changerow(const std::string& frame)
{
    const std::vector<std::string> rows = visiblerows(frame);
    return rows.size() >= 3 ? rows[rows.size() - 3] : "";
}

std::vector<std::string> screen(std::initializer_list<std::string> rows)
{
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    States, PanelDrawing,
    testing::Combine(
        testing::Values(
            PanelCase{
                "the first read: inputs on and off, no change yet",
                {{0, 0x5A, 0xC3, "10:15:02.118"}},
                screen({
                    "equipment 20   lettura 10:15:02.118   bus: risponde",
                    "letture 1   fallite 0",
                    "",
                    "ingresso       0       1       2       3       4       5       6       7",
                    "stato      .....   #####   .....   #####   #####   .....   #####   .....",
                    "cambi          0       0       0       0       0       0       0       0",
                    "",
                    "ingresso       8       9      10      11      12      13      14      15",
                    "stato      #####   #####   .....   .....   .....   .....   #####   #####",
                    "cambi          0       0       0       0       0       0       0       0",
                    "",
                    "nessun cambio",
                    "",
                    "Ctrl-C per terminare",
                })},
            PanelCase{
                "changes are counted input by input",
                {{0, 0x5A, 0xC3, "10:15:02.118"},
                 {0, 0x5B, 0xC3, "10:15:03.502"},
                 {0, 0x1B, 0xC3, "10:15:04.950"},
                 {0, 0x1B, 0x43, "10:15:05.001"},
                 {0, 0x1B, 0x43, "10:15:05.101"},
                 {0, 0x5A, 0xC3, "10:15:09.730"}},
                screen({
                    "equipment 20   lettura 10:15:09.730   bus: risponde",
                    "letture 6   fallite 0",
                    "",
                    "ingresso       0       1       2       3       4       5       6       7",
                    "stato      .....   #####   .....   #####   #####   .....   #####   .....",
                    "cambi          2       0       0       0       0       0       2       0",
                    "",
                    "ingresso       8       9      10      11      12      13      14      15",
                    "stato      #####   #####   .....   .....   .....   .....   #####   #####",
                    "cambi          0       0       0       0       0       0       0       2",
                    "",
                    "cambiato 10:15:09.730 -0 +6 +15",
                    "",
                    "Ctrl-C per terminare",
                })},
            PanelCase{
                "a failed read: the head line says so, the inputs stay as last read",
                {{0, 0x01, 0x80, "10:15:02.118"},
                 {0, 0x03, 0x80, "10:15:02.218"},
                 {9, 0, 0, "10:15:02.318"},
                 {9, 0, 0, "10:15:02.418"}},
                screen({
                    "equipment 20   lettura 10:15:02.418   bus: NON RISPONDE (status 9)",
                    "letture 4   fallite 2",
                    "",
                    "ingresso       0       1       2       3       4       5       6       7",
                    "stato      #####   #####   .....   .....   .....   .....   .....   .....",
                    "cambi          0       1       0       0       0       0       0       0",
                    "",
                    "ingresso       8       9      10      11      12      13      14      15",
                    "stato      .....   .....   .....   .....   .....   .....   .....   #####",
                    "cambi          0       0       0       0       0       0       0       0",
                    "",
                    "cambiato 10:15:02.218 +1",
                    "",
                    "Ctrl-C per terminare",
                })},
            PanelCase{
                "failing from the start: the inputs are not known",
                {{-1, 0, 0, "10:15:02.118"}, {-2, 0, 0, "10:15:02.218"}},
                screen({
                    "equipment 20   lettura 10:15:02.218   bus: NON RISPONDE (status -2)",
                    "letture 2   fallite 2",
                    "",
                    "ingresso       0       1       2       3       4       5       6       7",
                    "stato      ?????   ?????   ?????   ?????   ?????   ?????   ?????   ?????",
                    "cambi          0       0       0       0       0       0       0       0",
                    "",
                    "ingresso       8       9      10      11      12      13      14      15",
                    "stato      ?????   ?????   ?????   ?????   ?????   ?????   ?????   ?????",
                    "cambi          0       0       0       0       0       0       0       0",
                    "",
                    "nessun cambio",
                    "",
                    "Ctrl-C per terminare",
                })},
            PanelCase{
                "the good read after a failure counts the changes since the last good one",
                {{0, 0x00, 0x00, "10:15:02.118"},
                 {7, 0, 0, "10:15:02.218"},
                 {0, 0x00, 0x00, "10:15:02.318"},
                 {7, 0, 0, "10:15:02.418"},
                 {0, 0xFF, 0xFF, "10:15:02.518"}},
                screen({
                    "equipment 20   lettura 10:15:02.518   bus: risponde",
                    "letture 5   fallite 2",
                    "",
                    "ingresso       0       1       2       3       4       5       6       7",
                    "stato      #####   #####   #####   #####   #####   #####   #####   #####",
                    "cambi          1       1       1       1       1       1       1       1",
                    "",
                    "ingresso       8       9      10      11      12      13      14      15",
                    "stato      #####   #####   #####   #####   #####   #####   #####   #####",
                    "cambi          1       1       1       1       1       1       1       1",
                    "",
                    "cambiato 10:15:02.518 +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 +12 +13 +14 "
                    "+15",
                    "",
                    "Ctrl-C per terminare",
                })}),
        testing::Bool()));

// The largest numbers and the longest texts still fit the panel's rows.
TEST(Panel, FitsAtItsLargest)
{
    PanelState state;
    state.reads = INT64_MAX;
    state.failedreads = INT64_MAX;
    state.busstatus = INT16_MIN;
    state.seengood = true;
    state.bytes[0] = 0xFF;
    state.bytes[1] = 0xFF;
    for (int64_t& count : state.changes) {
        count = INT64_MAX;
    }
    state.lastread = "23:59:59.999";
    state.lastchange = "23:59:59.999";
    state.lastchanges = " +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 +12 +13 +14 +15";
    for (const bool nocolor : {false, true}) {
        const std::string frame = drawpanel(state, true, nocolor);
        expectconsolesafe(frame);
        const std::vector<std::string> rows = visiblerows(frame);
        ASSERT_EQ(rows.size(), static_cast<size_t>(panelrows));
        EXPECT_EQ(rows[1], "letture 9223372036854775807   fallite 9223372036854775807");
        EXPECT_EQ(rows[5],
                  "cambi   9999999+9999999+9999999+9999999+9999999+9999999+9999999+9999999+");
    }
}

// Drawn again, the panel goes back over itself, the cursor hidden while it draws.
TEST(Panel, RedrawsInPlace)
{
    const PanelState state = stateafter({{0, 0x5A, 0xC3, "10:15:02.118"}});
    const std::string first = drawpanel(state, false, false);
    const std::string again = drawpanel(state, true, false);
    EXPECT_EQ(first.rfind("\x1b[?25l", 0), 0U);
    EXPECT_EQ(again.rfind("\r\x1b[14A\x1b[?25l", 0), 0U);
    EXPECT_EQ(again.substr(again.size() - 8), "\r\n\x1b[?25h");
    EXPECT_EQ(again.substr(std::string("\r\x1b[14A").size()), first);
    // Each row erases what an earlier, longer row left.
    std::istringstream rows(first);
    std::string row;
    int erased = 0;
    while (std::getline(rows, row)) {
        erased += row.find("\x1b[K\r") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(erased, panelrows);
    EXPECT_EQ(panelclosing(), "\x1b[0m\x1b[?25h");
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
