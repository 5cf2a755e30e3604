/*
 * Tests of the functions behind the check's report: masks printed as input ranges, the outcome
 * worked out from a set of rows, details that name inputs read back as masks, how a re-test picks
 * and merges rows, and what the printed page holds. Each test builds its rows with the row helper
 * and compares the results against literal texts and masks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/checklines.hpp"
#include "check/checksheets.hpp"
#include "check/reportrows.hpp"
#include "inputs/inputbits.hpp"

namespace {

// Sets only input, verdict and detail; every other field keeps its default.
ReportRow row(int8_t input, Verdict verdict, const std::string& detail = "")
{
    ReportRow row;
    row.input = input;
    row.verdict = verdict;
    row.detail = detail;
    return row;
}

TEST(InputRanges, AreNumbersAndRangesOfThreeOrMoreOrCompactOfTwo)
{
    struct Case {
        InputMask mask;
        const char* text;
        const char* compact;
    };
    // inputranges writes runs of three or more as a range and runs of two as two numbers, while
    // compactranges also joins runs of two. For example, 0x000D is bits 0, 2 and 3, which gives
    // '0, 2, 3' and '0, 2-3'.
    const Case cases[] = {
        {0x0000, "", ""},
        {0xFFFF, "0-15", "0-15"},
        {0x000F, "0-3", "0-3"},
        {0x0003, "0, 1", "0-1"},
        {0x0007, "0-2", "0-2"},
        {0x8001, "0, 15", "0, 15"},
        {0xC000, "14, 15", "14-15"},
        {0xE000, "13-15", "13-15"},
        {0x7B6F, "0-3, 5, 6, 8, 9, 11-14", "0-3, 5-6, 8-9, 11-14"},
        {0x5555, "0, 2, 4, 6, 8, 10, 12, 14", "0, 2, 4, 6, 8, 10, 12, 14"},
        {0x000D, "0, 2, 3", "0, 2-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inputranges(c.mask), c.text) << c.mask;
        EXPECT_EQ(compactranges(c.mask), c.compact) << c.mask;
    }
}

TEST(CheckOutcome, ConformsOnlyWithEveryInputOfTheModuleCheckedAndPassed)
{
    std::vector<ReportRow> every;
    for (int8_t input = 0; input < 16; ++input) {
        // Input 9 is invertito, yet the all-16 case still conforms, so that verdict does not count
        // as a fault.
        every.push_back(row(input, input == 9 ? Verdict::invertito : Verdict::ok));
    }
    std::vector<ReportRow> onefault = every;
    onefault[4].verdict = Verdict::scambiato;
    std::vector<ReportRow> twountested = onefault;
    // Here the faults are scambiato on 4 and nessunarisposta on 3, which makes 2. The checked
    // count of 14 leaves out only the two nonprovato rows, so an input with no answer still counts
    // as checked.
    twountested[14].verdict = Verdict::nonprovato;
    twountested[15].verdict = Verdict::nonprovato;
    twountested[3].verdict = Verdict::nessunarisposta;
    // With only inputs 0-3 present and no faults, the outcome is still incompleta, because
    // conforming needs every one of the 16 inputs.
    const std::vector<ReportRow> fourofsixteen(every.begin(), every.begin() + 4);
    std::vector<ReportRow> skipped = fourofsixteen;
    skipped[1].verdict = Verdict::nonprovato;
    std::vector<ReportRow> apart;
    // These eight scattered inputs print as 0-1, 3, 5-7, 14-15, since the checked text uses the
    // compact form.
    for (const int8_t input : {0, 1, 3, 5, 6, 7, 14, 15}) {
        apart.push_back(row(input, Verdict::ok));
    }
    struct Case {
        const char* name;
        std::vector<ReportRow> rows;
        const char* outcome;
        const char* checked;
    };
    const Case cases[] = {
        {"all 16", every, "conforme", "0-15 (16 di 16)"},
        {"one fault", onefault, "non conforme: 1 guasto", "0-15 (16 di 16)"},
        {"two faults, two untested", twountested, "non conforme: 2 guasti; incompleta",
         "0-13 (14 di 16)"},
        {"--inputs 0-3", fourofsixteen, "incompleta", "0-3 (4 di 16)"},
        {"one not tested", skipped, "incompleta", "0, 2-3 (3 di 16)"},
        {"none", {}, "incompleta", "nessuno (0 di 16)"},
        {"only untested", {row(3, Verdict::nonprovato)}, "incompleta", "nessuno (0 di 16)"},
        {"one", {row(7, Verdict::ok)}, "incompleta", "7 (1 di 16)"},
        {"apart and in rows of two and more", apart, "incompleta", "0-1, 3, 5-7, 14-15 (8 di 16)"},
    };
    for (const Case& c : cases) {
        const CheckOutcome outcome = checkoutcome(c.rows);
        EXPECT_EQ(outcometext(outcome), c.outcome) << c.name;
        EXPECT_EQ(checkedtext(outcome), c.checked) << c.name;
    }
}

TEST(ReportRows, DetailsThatListInputsAreReadWithTheirTags)
{
    IoList names;
    names.inputs[3].tag = "=A1+QE01-B00";
    names.inputs[4].tag = "-K3";
    names.inputs[12].tag = "+12 X";
    struct Case {
        Verdict verdict;
        const char* detail;
        bool read;
        InputMask inputs;
    };
    // A detail reads when it lists input numbers in strictly rising order, joined by '+', with
    // each number followed by its tag if the list names one. For example, 3 and 4 give bits 3 and
    // 4, which is 0x0018, and 11, 12 and 13 give 0x3800. Under rimbalzi or nonprovato, the same
    // kind of text does not read as inputs.
    const Case cases[] = {
        {Verdict::insieme, "3 =A1+QE01-B00+4 -K3", true, 0x0018},
        {Verdict::scambiato, "5", true, 0x0020},
        {Verdict::bloccato, "0+1+2+5+6+7+8+9+10+11+13+14+15", true, 0xEFE7},
        // A tag that looks like a separator and a number is still one tag.
        {Verdict::insieme, "11+12 +12 X+13", true, 0x3800},
        {Verdict::insieme, "3+4", false, 0},         // the tags are missing
        {Verdict::insieme, "5+5", false, 0},         // twice
        {Verdict::insieme, "6+5", false, 0},         // not rising
        {Verdict::insieme, "16", false, 0},          // not an input
        {Verdict::insieme, "05", false, 0},          // not as the lines write it
        {Verdict::insieme, "5+", false, 0},          // cut
        {Verdict::rimbalzi, "6", false, 0},          // an edge count
        {Verdict::nonprovato, "status 2", false, 0}, // a status
        {Verdict::scambiato, "", false, 0},
    };
    for (const Case& c : cases) {
        InputMask inputs = 0;
        EXPECT_EQ(detailinputs(row(0, c.verdict, c.detail), names, inputs), c.read) << c.detail;
        if (c.read) {
            EXPECT_EQ(inputs, c.inputs) << c.detail;
        }
    }
    // As the lines write them, they read back.
    for (const InputMask mask : {InputMask{0x0018}, InputMask{0xFFFF}, InputMask{0x1000}}) {
        InputMask inputs = 0;
        EXPECT_TRUE(
            detailinputs(row(0, Verdict::insieme, namedinputs(names, mask, "+")), names, inputs));
        EXPECT_EQ(inputs, mask);
    }
}

TEST(ReportRows, ARetestChecksFaultsAndUntestedInTheirOrderAndKeepsTheRest)
{
    const std::vector<ReportRow> previous = {
        row(7, Verdict::ok),
        row(3, Verdict::scambiato, "4"),
        row(4, Verdict::nonprovato),
        row(9, Verdict::invertito),
        row(1, Verdict::nessunarisposta),
        row(0, Verdict::rimbalzi, "5"),
    };
    // inputstoretest keeps the previous rows' order and picks only scambiato, nonprovato,
    // nessunarisposta and rimbalzi inside the mask. The ok and invertito rows are left out, so a
    // mask of 7 and 9 gives nothing.
    EXPECT_EQ(inputstoretest(previous, 0xFFFF), (std::vector<int8_t>{3, 4, 1, 0}));
    // A mask of 1, 4 and 7 gives 4 before 1, following the previous rows rather than number order.
    EXPECT_EQ(inputstoretest(previous, inputbit(1) | inputbit(7) | inputbit(4)),
              (std::vector<int8_t>{4, 1}));
    EXPECT_TRUE(inputstoretest(previous, inputbit(7) | inputbit(9)).empty());

    // The new rows take the places of the previous rows for inputs 1 and 4 and keep the old
    // verdict as previous. Every other row stays as it was, detail included.
    const std::vector<ReportRow> rows =
        retestrows(previous, {row(1, Verdict::ok), row(4, Verdict::bloccato, "4")});
    ASSERT_EQ(rows.size(), previous.size());
    std::vector<std::string> shown;
    for (const ReportRow& row : rows) {
        shown.push_back(std::to_string(row.input) + " " + verdictname(row.verdict) + " " +
                        (row.retested ? verdictname(row.previous) : "-"));
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"7 ok -", "3 scambiato -", "4 bloccato non provato",
                                        "9 invertito -", "1 ok nessuna risposta", "0 rimbalzi -"}));
    EXPECT_EQ(rows[1].detail, "4");
}

TEST(CheckSheets, ThePageShowsInputsAsNumbersAndSaysWhosePressTheTimesAre)
{
    IoList names;
    names.inputs[2].tag = "=A1+QE01-B02";
    names.inputs[3].tag = "=A1+QE01-B03";
    names.inputs[9].tag = "-K9";
    // On the page a detail drops its tags, so '3 =A1+QE01-B03' shows as '3', and a detail naming
    // all 16 inputs shows as '0-15'.
    ReportRow swapped = row(2, Verdict::scambiato, "3 =A1+QE01-B03");
    swapped.tag = names.inputs[2].tag;
    swapped.timed = true;
    // The start shows as clock time with milliseconds, where the seventh field, 31, becomes .031.
    swapped.start = {2026, 12, 16, 8, 15, 2, 31, 3600};
    swapped.durationms = 412;
    ReportRow bridged = row(3, Verdict::insieme, namedinputs(names, 0xFFFF, "+"));
    bridged.timed = true;
    const std::vector<ReportRow> rows = {swapped, bridged, row(5, Verdict::nonprovato, "status 2"),
                                         row(6, Verdict::rimbalzi, "6")};
    CheckPage page;
    fillcheckpage(page, rows, names);
    ASSERT_EQ(page.rows.size(), 4U);
    EXPECT_EQ(page.rows[0].detail, "3");
    EXPECT_EQ(page.rows[0].start, "08:15:02.031");
    EXPECT_EQ(page.rows[0].duration, "412");
    EXPECT_EQ(page.rows[0].pressedinputs, "3");
    // The swapped row on input 2 takes its times from input 3's press and sets others. The row
    // naming all 16, its own input 3 among them, leaves others false.
    EXPECT_TRUE(page.rows[0].others);
    EXPECT_EQ(page.rows[0].mark, RowMark::fault);
    EXPECT_EQ(page.rows[1].detail, "0-15");
    EXPECT_EQ(page.rows[1].pressedinputs, "0-15");
    EXPECT_FALSE(page.rows[1].others);
    EXPECT_EQ(page.rows[2].detail, "status 2");
    EXPECT_EQ(page.rows[2].mark, RowMark::untested);
    EXPECT_EQ(page.rows[3].detail, "6");
    // Input 9 is named by a detail and has no row: its tag is under the table.
    EXPECT_EQ(page.detailtags, (std::vector<std::pair<int8_t, std::string>>{{9, "-K9"}}));
    // The three faults are scambiato, insieme and rimbalzi. The nonprovato row on input 5 makes
    // the check incompleta and leaves input 5 out of the checked inputs.
    EXPECT_EQ(page.outcome, "non conforme: 3 guasti; incompleta");
    EXPECT_EQ(page.checked, "2-3, 6 (3 di 16)");
    // There are eight counts in a fixed order, with insieme third and counted once here.
    ASSERT_EQ(page.counts.size(), 8U);
    EXPECT_EQ(page.counts[2].result, "insieme");
    EXPECT_EQ(page.counts[2].count, 1);
    // A line of the legend for each result, in the counts' order.
    ASSERT_EQ(page.legend.size(), page.counts.size());
    for (size_t index = 0; index < page.legend.size(); ++index) {
        EXPECT_EQ(page.legend[index].first, page.counts[index].result);
        EXPECT_FALSE(page.legend[index].second.empty());
    }
}

} // namespace
