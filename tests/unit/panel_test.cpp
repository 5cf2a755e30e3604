/*
 * Tests drawpanel, which turns a PanelState into one frame of terminal escape sequences, drawn
 * either fresh or over the previous frame, with or without colour. stateafter builds a state from
 * a list of reads, and visiblerows returns the rows the console shows, so each case is compared
 * row by row. Every frame must also hold only bytes a console shows, have panelrows rows narrower
 * than panelcolumns, style lit inputs one way, and redraw over itself.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/unit/panelscreen.hpp"
#include "watch/panel.hpp"

namespace {

struct PanelCase {
    const char* name;
    std::vector<Read> reads;
    // What the console shows, row by row.
    std::vector<std::string> screen;
};

// The parameters of every select graphic rendition sequence in the frame.
std::vector<std::string> renditions(const std::string& frame)
{
    std::vector<std::string> found;
    // Captures the parameters between ESC [ and m, such as 1;7;32.
    const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (std::sregex_iterator match(frame.begin(), frame.end(), sgr), end; match != end; ++match) {
        found.push_back((*match)[1]);
    }
    return found;
}

// Fails on any byte other than printable ASCII, escape, carriage return and line feed. Also fails
// on a row count other than panelrows, or on a row as wide as panelcolumns or wider.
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

// The parameter pairs a case with nocolor; Combine runs each case both ways.
class PanelDrawing : public testing::TestWithParam<std::tuple<PanelCase, bool>> {};

TEST_P(PanelDrawing, ShowsTheStateByShape)
{
    const PanelCase& row = std::get<0>(GetParam());
    const bool nocolor = std::get<1>(GetParam());
    // false draws a first frame, not one over an earlier frame.
    const std::string frame = drawpanel(stateafter(row.reads), false, nocolor);
    EXPECT_EQ(visiblerows(frame), row.screen) << row.name;
    expectconsolesafe(frame);

    // Every input that is on is a bold block in reverse video, the colour
    // only added to it; an input that is off has no attributes.
    const std::string onstyle = nocolor ? "\x1b[1;7m" : "\x1b[1;7;32m";
    size_t onlamps = 0;
    // Each lamp must come right after the on style and be followed by the reset ESC [ 0 m, so its
    // attributes cover only the lamp.
    for (size_t at = frame.find("#####"); at != std::string::npos;
         at = frame.find("#####", at + 1)) {
        ++onlamps;
        EXPECT_EQ(frame.substr(at - onstyle.size(), onstyle.size()), onstyle) << row.name;
        EXPECT_EQ(frame.substr(at + 5, 4), "\x1b[0m") << row.name;
    }
    // A run of dots right after an m would mean an attribute sequence ends just before an off
    // lamp.
    EXPECT_EQ(frame.find("m....."), std::string::npos) << "an off input with attributes";
    for (const std::string& parameters : renditions(frame)) {
        // Parameters containing 3, the digit of the 30 to 37 foreground colours, count as colour,
        // and none may appear with nocolor.
        const bool colour = parameters.find('3') != std::string::npos;
        EXPECT_TRUE(!nocolor || !colour) << "colour without colour: " << parameters;
    }
    size_t onrows = 0;
    for (const std::string& screenrow : row.screen) {
        for (size_t at = screenrow.find("#####"); at != std::string::npos;
             at = screenrow.find("#####", at + 1)) {
            ++onrows;
        }
    }
    // The frame must hold as many styled lamps as the screen shows.
    EXPECT_EQ(onlamps, onrows);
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
                    ("cambiato 10:15:02.518 +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 +12 +13 +14 "
                     "+15"),
                    "",
                    "Ctrl-C per terminare",
                })}),
        testing::Bool()));

// The largest numbers and the longest texts still fit the panel's rows.
TEST(Panel, FitsAtItsLargest)
{
    PanelState state;
    // Every count at its maximum, the most negative status and every input changed, to make the
    // widest frame.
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
        // true draws the frame as a redraw over an earlier one.
        const std::string frame = drawpanel(state, true, nocolor);
        expectconsolesafe(frame);
        const std::vector<std::string> rows = visiblerows(frame);
        ASSERT_EQ(rows.size(), static_cast<size_t>(panelrows));
        // Read counts are printed in full, all 19 digits.
        EXPECT_EQ(rows[1], "letture 9223372036854775807   fallite 9223372036854775807");
        // A change count too wide for its column is cut to 9999999+, so the row stays narrower
        // than panelcolumns.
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
    // A first frame starts by hiding the cursor.
    EXPECT_EQ(first.rfind("\x1b[?25l", 0), 0U);
    // A redraw first goes back to the start of the line and up 14 rows, the panelrows of the
    // screens above, to the top of the last frame.
    EXPECT_EQ(again.rfind("\r\x1b[14A\x1b[?25l", 0), 0U);
    // Both frames end with a line end, then show the cursor again.
    EXPECT_EQ(again.substr(again.size() - 8), "\r\n\x1b[?25h");
    // Past that prefix, the redraw is the first frame byte for byte.
    EXPECT_EQ(again.substr(std::string("\r\x1b[14A").size()), first);
    // Each row erases what an earlier, longer row left.
    std::istringstream rows(first);
    std::string row;
    // Counts lines holding erase-to-line-end followed by a carriage return; every panel row must
    // have one.
    int erased = 0;
    while (std::getline(rows, row)) {
        erased += row.find("\x1b[K\r") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(erased, panelrows);
    // panelclosing resets attributes and shows the cursor again.
    EXPECT_EQ(panelclosing(), "\x1b[0m\x1b[?25h");
}

} // namespace
