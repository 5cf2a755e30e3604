/*
 * Tests checkpage, which renders a CheckPage (the head data of a wiring check, one PageRow per
 * input and the result counts) as one HTML page, and htmlescaped. samplepage builds a complete
 * page that each test varies field by field. The checks look for exact markup fragments, count
 * occurrences, and compare tag sequences, to show that text from the page data changes no element.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "check/htmlreport.hpp"

namespace {

// Holds every markup character htmlescaped turns into an entity. NothingFromOutsideAddsAnElement
// places it in nine fields.
const char hostile[] = "<script>alert(1)</script> & co";

// Only input, tag, result and mark vary. The description is derived from the tag, and edges, start
// and duration are the same for every row.
PageRow row(int8_t input, const char* tag, const char* result, RowMark mark)
{
    PageRow row;
    row.input = input;
    row.tag = tag;
    row.description = std::string("descrizione ") + tag;
    row.result = result;
    row.mark = mark;
    row.edges = "2";
    row.start = "08:15:02.431";
    row.duration = "412";
    return row;
}

CheckPage samplepage()
{
    CheckPage page;
    page.computer = "PC-CANTIERE";
    page.version = "1.0.0";
    page.site = "Depuratore Nord, QE1";
    // The first six fields are year, month, day, hour, minute and second. The last, 3600, appears
    // on the page as UTC+01:00.
    page.started = {2026, 12, 16, 8, 14, 40, 0, 3600};
    page.ended = {2026, 12, 16, 8, 31, 2, 0, 3600};
    page.haveiolist = true;
    page.iolistname = "elenco.csv";
    page.iolistsize = 812;
    page.iolistmodified = {2026, 12, 15, 17, 2, 11, 0, 3600};
    page.iolistdigest = "0123456789abcdef";
    page.outcome = "non conforme: 1 guasto; incompleta";
    page.checked = "3, 12 (2 di 16)";
    page.legend = {{"ok", "ha risposto"}, {"scambiato", "un altro"}};
    page.rest = "00000000 00000010";
    page.onatrest = "9";
    page.failedreads = 3;
    page.failstatuses = {2, 9};
    page.rows = {row(12, "FC112", "ok", RowMark::passed),
                 row(3, "PS104", "scambiato", RowMark::fault),
                 row(7, "LS107", "non provato", RowMark::untested)};
    page.rows[1].detail = "4";
    page.counts = {{"ok", 1}, {"scambiato", 1}, {"non provato", 1}};
    return page;
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // Each search starts one past the previous match, so overlapping matches count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST(HtmlReport, EscapesEveryMarkupCharacter)
{
    EXPECT_EQ(htmlescaped(hostile), "&lt;script&gt;alert(1)&lt;/script&gt; &amp; co");
    EXPECT_EQ(htmlescaped("a\"b'c"), "a&quot;b&#39;c");
    // Well-formed non-ASCII UTF-8 text passes through unchanged.
    EXPECT_EQ(htmlescaped("Società àè €"), "Società àè €");
    // Not well formed, or a control character: the replacement character.
    EXPECT_EQ(htmlescaped("a\xFF"
                          "b\x01"
                          "c\x1B"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD"
              "c\xEF\xBF\xBD");
}

TEST(HtmlReport, NothingFromOutsideAddsAnElement)
{
    CheckPage page = samplepage();
    page.computer = hostile;
    // Written raw, this list name would close an attribute and open an img element.
    page.iolistname = std::string("\"><img src=x onerror=alert(1)>") + hostile;
    page.rows[0].tag = hostile;
    page.rows[0].description = hostile;
    page.rows[1].detail = hostile;
    page.counts[0].result = hostile;
    page.site = hostile;
    page.legend[0].second = hostile;
    page.outcome = hostile;
    const std::string html = checkpage(page);
    EXPECT_EQ(occurrences(html, "<script"), 0U);
    EXPECT_EQ(occurrences(html, "<img"), 0U);
    // Each of the nine fields set from hostile shows it escaped once. The list name's copy counts
    // too, after its escaped prefix.
    EXPECT_EQ(occurrences(html, "&lt;script&gt;alert(1)&lt;/script&gt; &amp; co"), 9U);
    // The same elements as the page without the hostile texts.
    const std::regex tag("<[a-zA-Z!/][^>]*>");
    // Collects every opening, closing and declaration tag in order. Escaped text holds no <, so it
    // adds no match.
    const auto tags = [&](const std::string& text) {
        std::vector<std::string> found;
        for (std::sregex_iterator match(text.begin(), text.end(), tag), end; match != end;
             ++match) {
            found.push_back(match->str());
        }
        return found;
    };
    // The same tag sequence as the untouched sample means the page data changed text only.
    EXPECT_EQ(tags(html), tags(checkpage(samplepage())));
}

TEST(HtmlReport, IsOneSelfContainedPageWithTheHeadTableCountsAndSignatures)
{
    const std::string html = checkpage(samplepage());
    // rfind from position 0 matches only at the start, so the page must begin with the doctype and
    // html element.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"it\">", 0), 0U);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("@page { size: A4"), std::string::npos);
    EXPECT_NE(html.find("thead { display: table-header-group; }"), std::string::npos);
    // No attribute or style rule refers to anything outside the page.
    for (const char* outside : {"src=", "href=", "url(", "@import", "<link", "<script", "<img"}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
    for (const char* text :
         {"<h1>Verifica del cablaggio</h1>", "SAIA RIO 16I DP", "(equipment 20)",
          "<td>PC-CANTIERE</td>", "<td>rioconsole 1.0.0</td>",
          "<th>Impianto</th><td>Depuratore Nord, QE1</td>",
          "<td>16/12/2026 08:14:40 - 08:31:02 (ora locale, UTC+01:00)</td>",
          "<td>elenco.csv, 812 byte, modificato 15/12/2026 17:02:11, <span class=\"n\">SHA-256 "
          "0123456789abcdef</span></td>",
          "Esito: <b>non conforme: 1 guasto; incompleta</b>; ingressi verificati: 3, 12 (2 di 16)",
          "<dt>ok</dt> <dd>ha risposto</dd>", "<dt>scambiato</dt> <dd>un altro</dd>",
          "<td>00000000 00000010</td>", "<td>9</td>", "<td>3 letture fallite (status 2, 9)</td>",
          "<h2>Note</h2>", "<h2>Eseguito da</h2>", "<h2>Verificato da (committente)</h2>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
    // Two signature blocks, each with a date line and a signature line.
    EXPECT_EQ(occurrences(html, "<p>Data</p>"), 2U);
    EXPECT_EQ(occurrences(html, "<p>Firma</p>"), 2U);

    // One row per input in the check's order, each with its mark.
    const std::regex bodyrow("<tr class=\"([a-z]+)\"><td class=\"number\">([0-9]+)</td><td "
                             "class=\"number\">([0-9.]+)</td><td class=\"text\">([^<]*)</td>"
                             "<td class=\"text\">[^<]*</td><td class=\"result\">([^<]*)</td>");
    // Each row's class is its mark, then the input, the input as byte.bit (input 12 is 1.4), the
    // tag and the result, in the order of page.rows.
    std::vector<std::string> rows;
    for (std::sregex_iterator match(html.begin(), html.end(), bodyrow), end; match != end;
         ++match) {
        rows.push_back((*match)[1].str() + " " + (*match)[2].str() + " " + (*match)[3].str() + " " +
                       (*match)[4].str() + " " + (*match)[5].str());
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"passed 12 1.4 FC112 ok", "fault 3 0.3 PS104 scambiato",
                                        "untested 7 0.7 LS107 non provato"}));
    // The counts table gives the results as headers, with the numbers below, in page.counts order.
    EXPECT_NE(html.find("<tr><th>ok</th><th>scambiato</th><th>non provato</th></tr>\n"
                        "<tr><td>1</td><td>1</td><td>1</td></tr>"),
              std::string::npos);
}

TEST(HtmlReport, HeadWithoutListOrFailures)
{
    CheckPage page = samplepage();
    page.haveiolist = false;
    page.failedreads = 0;
    page.failstatuses.clear();
    const std::string html = checkpage(page);
    // With no list and no failed reads, the head says so in words.
    EXPECT_NE(html.find("<th>Elenco I/O</th><td>nessuno</td>"), std::string::npos);
    EXPECT_NE(html.find("<th>Errori del bus</th><td>nessuna lettura fallita</td>"),
              std::string::npos);
    page.failedreads = 1;
    page.failstatuses = {2};
    // A single failed read takes the singular form.
    EXPECT_NE(checkpage(page).find("<td>1 lettura fallita (status 2)</td>"), std::string::npos);
}

// The page names the equipment checked, as its PROFIBUS address too.
TEST(HtmlReport, NamesTheEquipmentChecked)
{
    CheckPage page = samplepage();
    page.equipment = 21;
    const std::string html = checkpage(page);
    EXPECT_NE(html.find("SAIA RIO 16I DP, equipment 21</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("indirizzo PROFIBUS 21 (equipment 21)"), std::string::npos);
    // Equipment left unset shows as 20 in the test above. Set to 21, 20 appears nowhere.
    EXPECT_EQ(html.find("equipment 20"), std::string::npos);
}

} // namespace

namespace {

TEST(HtmlReport, NumbersOfADetailStayWholeAndARetestShowsTheResultBefore)
{
    CheckPage page = samplepage();
    page.rows[1].detail = "0-3, 5, 12-15";
    page.rows[1].pressedinputs = "4";
    page.rows[1].others = true;
    page.rows[0].pressedinputs = "12";
    page.rows[2].retested = true;
    page.rows[2].previous = "nessuna risposta";
    std::string html = checkpage(page);
    // Each item of a detail is wrapped in span.n, which the stylesheet keeps from breaking, while
    // the commas between items may break.
    EXPECT_NE(html.find("<td class=\"text\"><span class=\"n\">0-3</span>, <span "
                        "class=\"n\">5</span>, <span class=\"n\">12-15</span></td>"),
              std::string::npos);
    // Row 1 (input 3, pressedinputs 4, others set) shows di 4 after its start time. Row 0 presses
    // its own input 12 and shows none, so the span appears once.
    EXPECT_NE(html.find("08:15:02.431<span class=\"of\">di <span class=\"n\">4</span></span>"),
              std::string::npos);
    EXPECT_EQ(occurrences(html, "<span class=\"of\">"), 1U);
    EXPECT_NE(html.find("span.n { white-space: nowrap; }"), std::string::npos);
    // The page leaves no margin for a browser's header and footer.
    EXPECT_NE(html.find("@page { size: A4 portrait; margin: 0; }"), std::string::npos);
    // The previous-result column appears only when page.retest is set, not from a row's retested
    // flag alone.
    EXPECT_EQ(html.find("Esito precedente"), std::string::npos);
    page.retest = true;
    page.previousname = "prima.csv";
    page.previousdate = {2026, 12, 16, 9, 0, 1, 0, 3600};
    page.ended = {2026, 12, 17, 0, 10, 0, 0, 3600};
    html = checkpage(page);
    EXPECT_NE(html.find("<th>Esito precedente</th><th>Esito</th>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"previous\">nessuna risposta</td><td "
                        "class=\"result\">non provato</td>"),
              std::string::npos);
    // A row that was not retested shows - as its previous result.
    EXPECT_NE(html.find("<td class=\"previous\">-</td><td class=\"result\">ok</td>"),
              std::string::npos);
    EXPECT_NE(html.find("Riverifica del rapporto prima.csv del 16/12/2026 09:00:01"),
              std::string::npos);
    // Over midnight, the end has its date.
    EXPECT_NE(html.find("16/12/2026 08:14:40 - 17/12/2026 00:10:00 (ora locale, UTC+01:00)"),
              std::string::npos);
}

} // namespace
