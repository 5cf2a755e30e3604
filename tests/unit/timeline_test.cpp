/*
 * Checks the path from log rows to timeline steps, and from steps to VCD text, a column drawing
 * and a printable page. stepsof sets the window, feeds each row to takerow with a rising line
 * number and closes with endtimeline, whose return is the end time; the parameterized cases
 * compare the resulting steps, as offsets from t0, with their tables. The Vcd tests drive
 * vcdnames, vcdstep, vcdend and vcdheader directly. The Drawing and Page tests build steps with
 * inputstep, pass them through drawstep and enddrawing, then read the columns or render the page
 * with timelinepage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timeline/drawing.hpp"
#include "timeline/timeline.hpp"
#include "timeline/timelinepage.hpp"
#include "timeline/vcd.hpp"

namespace {

// Every row and step is placed at t0 plus an offset, and every check subtracts t0 again, so the
// tables hold only small offsets.
constexpr int64_t t0 = 1773047702118;

// A row of a good read at t0 + ms with the given inputs; the kind defaults to change, so a case
// marks only the first row of each run as RowKind::first.
LogRow good(int64_t ms, InputMask inputs, RowKind kind = RowKind::change)
{
    LogRow row;
    row.ms = t0 + ms;
    row.offset = 3600;
    row.kind = kind;
    row.inputs = inputs;
    return row;
}

// A failure row carrying a status and an input mask of 0; the cases expect the timeline to keep
// the inputs from before it rather than these zeros, and to collect the status.
LogRow failed(int64_t ms, int16_t status)
{
    LogRow row = good(ms, 0, RowKind::failure);
    row.status = status;
    return row;
}

// A step as the table writes it: relative time, bus, inputs or -1 when unknown.
struct Expected {
    int64_t ms;
    BusState bus;
    // int32_t holds every mask value and also -1.
    int32_t inputs;
};

std::vector<Step> stepsof(const std::vector<LogRow>& rows, const Window& window, Timeline& timeline,
                          int64_t& end)
{
    timeline.window = window;
    std::vector<Step> steps;
    std::string problem;
    int32_t line = 1;
    for (const LogRow& row : rows) {
        EXPECT_TRUE(takerow(timeline, row, ++line, steps, problem)) << problem;
    }
    // With no end bound, endtimeline adds an unknown step one millisecond after the last row and
    // returns that time, as 301 after the row at 300; with an end bound, as 250, it adds nothing
    // and returns the bound.
    end = endtimeline(timeline, steps);
    return steps;
}

struct TimelineCase {
    const char* name;
    std::vector<LogRow> rows;
    Window window;
    std::vector<Expected> steps;
    int64_t end;
};

class Timelines : public testing::TestWithParam<TimelineCase> {};

TEST_P(Timelines, StepAtEachChangeWithinTheWindow)
{
    const TimelineCase& test = GetParam();
    Timeline timeline;
    int64_t end = 0;
    const std::vector<Step> steps = stepsof(test.rows, test.window, timeline, end);
    // ASSERT rather than EXPECT, so the loop never indexes past the shorter list.
    ASSERT_EQ(steps.size(), test.steps.size()) << test.name;
    for (size_t index = 0; index < steps.size(); ++index) {
        const Expected& expected = test.steps[index];
        EXPECT_EQ(steps[index].ms - t0, expected.ms) << test.name << ", step " << index;
        EXPECT_EQ(steps[index].bus, expected.bus) << test.name << ", step " << index;
        // A step whose inputs are not known is compared as -1, so whatever mask it still carries
        // is ignored.
        EXPECT_EQ(steps[index].inputsknown ? int32_t{steps[index].inputs} : -1, expected.inputs)
            << test.name << ", step " << index;
    }
    EXPECT_EQ(end - t0, test.end) << test.name;
}

constexpr BusState up = BusState::answering;
constexpr BusState down = BusState::failing;
constexpr BusState unknown = BusState::unknown;

// Bounds are offsets from t0, like the rows; each flag says whether its bound applies, and the
// cases give 0 for a bound they leave off.
Window window(bool hasfrom, int64_t from, bool hasto, int64_t to)
{
    return Window{hasfrom, t0 + from, hasto, t0 + to};
}

// From the table: in the window from 150 to 250 the first step is at 150 with inputs 3, left by
// the row at 100, and the row at 300 gives nothing. When the clock goes back, the row at 40
// becomes a step at 100, the time of the row above, so steps never go back; the trailing unknown
// step then follows at 101.
INSTANTIATE_TEST_SUITE_P(
    Rows, Timelines,
    testing::Values(
        TimelineCase{"a failure keeps the inputs that the last good read left",
                     {good(0, 1, RowKind::first), failed(100, 2), good(300, 3)},
                     Window{},
                     {{0, up, 1}, {100, down, 1}, {300, up, 3}, {301, unknown, -1}},
                     301},
        TimelineCase{
            "two runs: unknown from a millisecond after the last row to the next run",
            {good(0, 1, RowKind::first), good(50, 0), good(5000, 4, RowKind::first)},
            Window{},
            {{0, up, 1}, {50, up, 0}, {51, unknown, -1}, {5000, up, 4}, {5001, unknown, -1}},
            5001},
        TimelineCase{
            "an orderly end, then a run that starts failing: inputs unknown",
            {good(0, 1, RowKind::first), good(10, 1, RowKind::end), failed(900, 5), good(950, 2)},
            Window{},
            {{0, up, 1},
             {10, up, 1},
             {11, unknown, -1},
             {900, down, -1},
             {950, up, 2},
             {951, unknown, -1}},
            951},
        TimelineCase{"a window: the state at its start, nothing after its end",
                     {good(0, 1, RowKind::first), good(100, 3), good(200, 1), good(300, 0)},
                     window(true, 150, true, 250),
                     {{150, up, 3}, {200, up, 1}},
                     250},
        TimelineCase{"a window between two rows",
                     {good(0, 1, RowKind::first), good(1000, 0)},
                     window(true, 100, true, 200),
                     {{100, up, 1}},
                     200},
        TimelineCase{"a window that begins before the log: unknown until its first row",
                     {good(0, 1, RowKind::first)},
                     window(true, -500, false, 0),
                     {{-500, unknown, -1}, {0, up, 1}, {1, unknown, -1}},
                     1},
        TimelineCase{"a clock set back: the row at the time of the one above",
                     {good(0, 1, RowKind::first), good(100, 3), good(40, 1)},
                     Window{},
                     {{0, up, 1}, {100, up, 3}, {100, up, 1}, {101, unknown, -1}},
                     101}));

// The window starts at 5, so the row at 0 is left out: six rows remain, and the only first row
// within it is the one at 40, hence one run. Input 15 is set from 40 on, but a run's first read
// counts no change, so its count stays 0.
TEST(Timeline, CountsChangesRunsAndFailuresWithinTheWindowOnly)
{
    Timeline timeline;
    int64_t end = 0;
    (void)stepsof({good(0, 0, RowKind::first), good(10, 1), failed(20, 2), failed(25, 7),
                   good(30, 0), good(40, 0x8000, RowKind::first), good(50, 0x8001)},
                  window(true, 5, false, 0), timeline, end);
    EXPECT_EQ(timeline.rows, 6);
    EXPECT_EQ(timeline.runs, 1);
    EXPECT_EQ(timeline.failures, 2);
    EXPECT_EQ(timeline.statuses, (std::vector<int16_t>{2, 7}));
    // Input 0: 0 to 1, back to 0 across the failures, 1 again; a new run's
    // first read is no change.
    EXPECT_EQ(timeline.changes[0], 3);
    EXPECT_EQ(timeline.changes[15], 0);
}

// The first row fixes the equipment for the rows after it; a row naming another number is refused,
// and problem names both numbers.
TEST(Timeline, RefusesARowOfAnotherEquipment)
{
    Timeline timeline;
    std::vector<Step> steps;
    std::string problem;
    LogRow row = good(0, 0, RowKind::first);
    row.equipment = 20;
    ASSERT_TRUE(takerow(timeline, row, 2, steps, problem));
    row.equipment = 21;
    EXPECT_FALSE(takerow(timeline, row, 3, steps, problem));
    EXPECT_EQ(problem, "equipment 21, le righe prima sono dell'equipment 20");
}

// Characters a VCD name cannot hold become underscores, as '=', '+' and '-' at index 1. A tag that
// would repeat an earlier input's name, as index 3 does after the same replacements, or equal the
// bus wire's name, falls back to in and its index, as does an empty tag.
TEST(Vcd, NamesWiresByTagsThatAVcdNameCanHold)
{
    IoList list;
    list.inputs[0].tag = "FC101";
    list.inputs[1].tag = "=A1+QE01-B00";
    list.inputs[2].tag = "Umidit\xC3\xA0 1";
    list.inputs[3].tag = "=A1+QE01+B00";
    list.inputs[4].tag = "bus";
    const std::array<std::string, 16> names = vcdnames(list);
    EXPECT_EQ(names[0], "FC101");
    EXPECT_EQ(names[1], "_A1_QE01_B00");
    EXPECT_EQ(names[2], "Umidit__1");
    EXPECT_EQ(names[3], "in3") << "a name that an input before has";
    EXPECT_EQ(names[4], "in4") << "the bus's own name";
    EXPECT_EQ(names[5], "in5");
}

// Identifiers come from the header: the bus is '!' and input n is n + 1 characters after it, so
// in0 is '"', in1 '#' and in15 '1'. The first step dumps every wire at #0.
TEST(Vcd, WritesEachChangeAtItsOwnTimeAndNeverGoesBack)
{
    VcdWriter writer;
    std::string out;
    const auto step = [](int64_t ms, BusState bus, bool known, InputMask inputs) {
        Step made;
        made.ms = t0 + ms;
        made.bus = bus;
        made.inputsknown = known;
        made.inputs = inputs;
        return made;
    };
    vcdstep(writer, step(0, up, true, 0x0001), out);
    // At 7 only bit 1 differs, giving #7 and 1#; the next step, again at 7, cannot share that
    // time, so its 0# is written at #8.
    vcdstep(writer, step(7, up, true, 0x0003), out);
    // A pulse within one millisecond: a millisecond each.
    vcdstep(writer, step(7, up, true, 0x0001), out);
    vcdstep(writer, step(9, down, true, 0x0001), out);
    // Same time and same values as the step above: nothing is written.
    vcdstep(writer, step(9, down, true, 0x0001), out);
    vcdstep(writer, step(12, unknown, false, 0), out);
    Timeline timeline;
    timeline.statuses = {2};
    // The last step is at 12, yet the expected trailer has #13, so the last level keeps its
    // millisecond; the comment lists the timeline's failed statuses.
    vcdend(writer, t0 + 12, timeline, out);
    const std::string start = "#0\n$dumpvars\n1!\n1\"\n0#\n0$\n";
    ASSERT_EQ(out.compare(0, start.size(), start), 0) << out;
    // Everything after the $end that closes $dumpvars.
    const std::string changes = out.substr(out.find("$end\n") + 5);
    const std::string expected = "#7\n1#\n#8\n0#\n#9\n0!\n#12\nx!\nx\"\nx#\n";
    EXPECT_EQ(changes.substr(0, expected.size()), expected);
    const std::string end = "x1\n#13\n$comment status delle letture fallite: 2 $end\n";
    EXPECT_EQ(changes.substr(changes.size() - end.size()), end);
}

TEST(Vcd, HeaderDeclaresOneBitWiresInMilliseconds)
{
    // An empty IoList gives every input its fallback name, so the declarations run from bus
    // through in0 to in15.
    VcdHead head;
    head.date = "2026-03-09T10:15:02.118+01:00";
    head.version = "rioconsole 1.1.0";
    head.equipment = 20;
    head.names = vcdnames(IoList{});
    const std::string header = vcdheader(head);
    EXPECT_NE(header.find("$date 2026-03-09T10:15:02.118+01:00 $end\n"), std::string::npos);
    EXPECT_NE(header.find("$timescale 1 ms $end\n"), std::string::npos);
    EXPECT_NE(header.find("$var wire 1 ! bus $end\n$var wire 1 \" in0 $end\n"), std::string::npos);
    EXPECT_NE(header.find("$var wire 1 1 in15 $end\n$upscope $end\n$enddefinitions $end\n"),
              std::string::npos);
}

// A step at t0 + ms with the bus answering and the inputs known.
Step inputstep(int64_t ms, InputMask inputs)
{
    Step step;
    step.ms = t0 + ms;
    step.bus = up;
    step.inputsknown = true;
    step.inputs = inputs;
    return step;
}

// A rise and fall of input 2 at the same millisecond, day / 3, must still show: exactly one column
// holds the bit in both high and low, and it is column (day / 3) / width.
TEST(Drawing, KeepsAPulseOfOneReadInADayAsBothLevelsOfItsColumn)
{
    Drawing drawing;
    constexpr int64_t day = 86400000;
    drawstep(drawing, inputstep(0, 0));
    drawstep(drawing, inputstep(day / 3, 0x0004));
    drawstep(drawing, inputstep(day / 3, 0x0000));
    enddrawing(drawing, t0 + day);
    EXPECT_LE(drawing.used, drawingcolumns);
    EXPECT_GT(drawing.used, drawingcolumns / 2);
    int32_t marked = 0;
    for (int32_t index = 0; index < drawing.used; ++index) {
        const DrawingColumn& column = drawing.columns[static_cast<size_t>(index)];
        if ((column.high & 0x0004) != 0) {
            ++marked;
            EXPECT_NE(column.low & 0x0004, 0) << "column " << index;
            EXPECT_EQ((day / 3) / drawing.width, index);
        }
    }
    EXPECT_EQ(marked, 1);
}

TEST(Page, StaysBoundedAndEscapedWhateverTheLog)
{
    Drawing drawing;
    Timeline timeline;
    // Every input changing at every millisecond for a day's worth of rows.
    for (int64_t ms = 0; ms < 200000; ++ms) {
        // 200000 steps 431 ms apart, each switching all sixteen inputs; the page must still stay
        // under 700000 bytes.
        drawstep(drawing, inputstep(ms * 431, static_cast<InputMask>(ms % 2 == 0 ? 0xFFFF : 0)));
    }
    enddrawing(drawing, t0 + 200000 * 431);
    IoList list;
    // Markup in a tag, a description and the log name must come out as entities.
    list.inputs[3].tag = "<script>x</script>";
    list.inputs[3].description = "\"a\" & 'b'";
    PageHead head;
    head.logname = "<b>log</b>.csv";
    head.version = "1.1.0";
    head.equipment = 20;
    const std::string page = timelinepage(head, timeline, drawing, list, t0, t0 + 200000 * 431);
    EXPECT_LT(page.size(), 700000U);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;a&quot; &amp; &#39;b&#39;"), std::string::npos);
    EXPECT_NE(page.find("@page { size: A4 landscape;"), std::string::npos);
}

TEST(Page, DrawsAPulseShorterThanAColumnAsAMark)
{
    Drawing drawing;
    Timeline timeline;
    drawstep(drawing, inputstep(0, 0));
    // A 10 ms pulse in a 3000000 ms drawing is narrower than one column.
    drawstep(drawing, inputstep(1000000, 0x0001));
    drawstep(drawing, inputstep(1000010, 0x0000));
    enddrawing(drawing, t0 + 3000000);
    const std::string page =
        timelinepage(PageHead{}, timeline, drawing, IoList{}, t0, t0 + 3000000);
    // Input 0's lane: low, then up and down again in the middle of one column.
    const int32_t column = static_cast<int32_t>(1000000 / drawing.width);
    // The expected path has two units of width per column, so the mark stands at 2 * column + 1,
    // the column's middle, rising to 2 and back to 8, the lane's low level from M0 8.
    const std::string mark = "H" + std::to_string(2 * column + 1) + "V2V8H";
    EXPECT_NE(page.find("<path d=\"M0 8" + mark), std::string::npos) << page;
}

} // namespace
