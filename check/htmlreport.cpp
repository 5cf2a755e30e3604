/*
 * Builds the printable wiring-check page as one HTML string from a CheckPage, without reading any
 * clock, bus or file. checkpage writes the head (content security policy, title, inline style) and
 * then the body sections in a fixed order: heading, module line, outcome, facts table, inputs
 * table, tags line, marks note, counts, legend, notes box and two signature boxes. Each helper
 * returns an HTML fragment. Text from the page goes through htmlescaped, and fragments already
 * assembled from escaped pieces go through element unchanged. The helpers share only the constant
 * tables for the style, the columns and the mark classes.
 */
#include "htmlreport.hpp"

#include <algorithm>

#include "inputs/inputbits.hpp"
#include "requests/module.hpp"

// Defined outside the anonymous namespace because the header declares it extern, so other reports
// can use the same name for the module.
const char modulename[] = "SAIA RIO 16I DP";

namespace {

const char title[] = "Verifica del cablaggio";

// Liberation Sans has the widths of Arial, which the engineer's PC has. The
// page has no margin of its own, so that a browser has no room for its
// header and footer (the file's address, the date): the body keeps the
// sheet's margins.
const char style[] = R"(
@page { size: A4 portrait; margin: 0; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; font-size: 8pt;
       color: #000; background: #fff; margin: 0 auto; width: 210mm; padding: 10mm 12mm 8mm 12mm; }
h1 { font-size: 14pt; margin: 0; }
p.module { font-size: 9.5pt; margin: 0.5mm 0 1.5mm 0; }
p.outcome { font-size: 10.5pt; border: 0.5mm solid #000; padding: 1mm 2mm; margin: 0 0 1.5mm 0; }
p.retest { font-size: 8.5pt; margin: 0 0 1.5mm 0; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
table.facts { margin-bottom: 2mm; }
table.facts th { text-align: left; font-weight: normal; color: #444; padding: 0.2mm 2mm 0.2mm 0;
                 vertical-align: top; }
table.facts td { padding: 0.2mm 3mm 0.2mm 0; vertical-align: top; overflow-wrap: anywhere; }
table.inputs { font-size: 7pt; line-height: 1.15; }
table.inputs th, table.inputs td { border: 0.25mm solid #777; padding: 0.4mm 0.7mm;
                                   text-align: left; vertical-align: top; }
table.inputs thead th { background: #e6e6e6; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
td.number { text-align: right; }
td.text { overflow-wrap: anywhere; }
span.n { white-space: nowrap; }
span.of { display: block; font-size: 6.5pt; }
td.result { font-weight: bold; }
td.previous { font-style: italic; }
tr.passed td.result { color: #0b6b22; }
tr.untested td { background: #efefef; }
tr.untested td.result { color: #5a4500; font-style: italic; font-weight: normal; }
tr.fault td { background: #fde4e4; font-weight: bold; border-top: 0.6mm solid #000;
              border-bottom: 0.6mm solid #000; }
table.inputs tr > :first-child { border-left: 2.5mm solid #fff; }
table.inputs tr.fault > :first-child { border-left-color: #000; }
table.inputs tr.untested > :first-child { border-left-color: #9a9a9a; }
tr.fault td.result { color: #b0001e; }
p.marks, p.tags { font-size: 7pt; color: #333; margin: 0.8mm 0 0 0; }
span.tag { white-space: nowrap; border: 0.2mm solid #777; padding: 0 0.6mm; margin-right: 1mm; }
table.counts { margin-top: 1.5mm; }
table.counts th, table.counts td { border: 0.25mm solid #777; padding: 0.3mm 1mm;
                                   text-align: center; font-size: 7.5pt; }
table.counts th { font-weight: normal; }
dl.legend { font-size: 6.8pt; color: #222; margin: 1.5mm 0 0 0; columns: 2; column-gap: 5mm; }
dl.legend div { break-inside: avoid; margin: 0 0 0.3mm 0; }
dl.legend dt { display: inline; font-weight: bold; }
dl.legend dd { display: inline; margin: 0; }
div.notes { border: 0.3mm solid #000; height: 13mm; margin: 2mm 0; padding: 0.8mm 1.5mm; }
table.signatures td { vertical-align: top; padding: 0 3mm 0 0; }
table.signatures td + td { padding: 0 0 0 3mm; }
div.signature { border: 0.3mm solid #000; padding: 0.8mm 1.5mm 1mm 1.5mm; }
div.signature p { margin: 0; font-size: 7pt; color: #444; }
div.signature p.line { border-bottom: 0.25mm solid #000; height: 5.5mm; }
h2 { font-size: 8.5pt; margin: 0; }
)";

// The table's columns and their widths in millimetres, 186 in all: a
// description of 80 characters takes at most two lines.
struct ColumnHead {
    const char* name;
    int width;
    int retestwidth; // with the previous result's column; 0: not shown
};
// Both width sets add up to 186 mm, the A4 width less the body's 12 mm side paddings:
// 9+11+26+56+0+24+18+9+20+13 and 8+10+25+60+17+17+13+8+17+11. A width of 0 drops the column, so
// "Esito precedente" appears only on a re-test. The row order must match the cell order that
// inputrow writes.
const ColumnHead columnheads[] = {{"Ingr.", 9, 8},
                                  {"Byte.bit", 11, 10},
                                  {"Sigla", 26, 25},
                                  {"Descrizione", 56, 60},
                                  {"Esito precedente", 0, 17},
                                  {"Esito", 24, 17},
                                  {"Dettaglio", 18, 13},
                                  {"Fronti", 9, 8},
                                  {"Inizio", 20, 17},
                                  {"Durata (ms)", 13, 11}};
// Indexed by the RowMark value in inputrow, so the order must follow RowMark's enumerators
// (passed, fault, untested), and each word must be a class that the style colours.
const char* const markclasses[] = {"passed", "fault", "untested"};

// Wraps already-escaped text in one element and inserts it unchanged, so the caller must escape
// any page text first. classes is not escaped and is only given literal class names here. An empty
// classes gives a bare tag such as "<th>".
std::string element(const char* name, const std::string& escapedtext,
                    const std::string& classes = "")
{
    const std::string open =
        classes.empty() ? name : std::string(name) + " class=\"" + classes + "\"";
    return "<" + open + ">" + escapedtext + "</" + name + ">";
}

// A th/td pair for one facts row. Both the label and the value are escaped here, so callers pass
// plain text.
std::string fact(const char* label, const std::string& value)
{
    return element("th", htmlescaped(label)) + element("td", htmlescaped(value));
}

// Escaped: the digest whole on its line.
std::string iolistfact(const CheckPage& page)
{
    // Returns ready HTML rather than text, so facts puts it straight into a td instead of passing
    // it to fact, which would escape the span tags a second time.
    if (!page.haveiolist) {
        return "nessuno";
    }
    // The name, size and modification time are escaped together. The digest gets its own nowrap
    // span so "SHA-256" and the hex digits never split across lines.
    return htmlescaped(page.iolistname + ", " + std::to_string(page.iolistsize) +
                       " byte, modificato " + readabletime(page.iolistmodified) + ", ") +
           element("span", "SHA-256 " + htmlescaped(page.iolistdigest), "n");
}

std::string busfact(const CheckPage& page)
{
    // With no failed reads, the status list is not shown, even if it has entries.
    if (page.failedreads == 0) {
        return "nessuna lettura fallita";
    }
    std::string text = std::to_string(page.failedreads) +
                       (page.failedreads == 1 ? " lettura fallita" : " letture fallite");
    // The first status opens the parenthesis and the later ones are comma-separated. For example,
    // 3 failed reads with statuses 2 and 5 give "3 letture fallite (status 2, 5)". The closing
    // parenthesis below is added only if at least one status was listed.
    for (size_t index = 0; index < page.failstatuses.size(); ++index) {
        text += (index == 0 ? " (status " : ", ") + std::to_string(page.failstatuses[index]);
    }
    return text + (page.failstatuses.empty() ? "" : ")");
}

// "16/12/2026 08:14:40 - 08:31:02 (ora locale, UTC+01:00)": the end's date
// only when it is another day.
std::string timesfact(const CheckPage& page)
{
    // readabletime gives "day/month/year hour:minute:second". substr(11) drops the 10-character
    // date and the following space, leaving only the end's time of day when both moments fall on
    // the same calendar day.
    const std::string ended = readabletime(page.ended);
    const bool sameday = page.started.year == page.ended.year &&
                         page.started.month == page.ended.month &&
                         page.started.day == page.ended.day;
    // Only the start's UTC offset is printed, and it is applied to both moments.
    return readabletime(page.started) + " - " + (sameday ? ended.substr(11) : ended) +
           " (ora locale, " + utcoffsettext(page.started.utcoffset) + ")";
}

std::string facts(const CheckPage& page)
{
    // Four columns, label and value twice per row, with widths 13+42+17+28 = 100% of the body.
    std::string html = "<table class=\"facts\">\n<colgroup><col style=\"width: 13%\"><col "
                       "style=\"width: 42%\"><col style=\"width: 17%\"><col "
                       "style=\"width: 28%\"></colgroup>\n";
    html += "<tr>" + fact("Impianto", page.site) + fact("Computer", page.computer) + "</tr>\n";
    html += "<tr>" + fact("Inizio e fine", timesfact(page)) +
            fact("Programma", "rioconsole " + page.version) + "</tr>\n";
    // The I/O list cell is built by hand because iolistfact already returns escaped HTML.
    html += "<tr>" + element("th", "Elenco I/O") + element("td", iolistfact(page)) +
            fact("Errori del bus", busfact(page)) + "</tr>\n";
    html += "<tr>" + fact("Stato di riposo", page.rest) +
            fact("Ingressi attivi a riposo", page.onatrest) + "</tr>\n";
    return html + "</table>\n";
}

// Each number or range of a detail whole on its line: "0-15", "status 2".
std::string unbroken(const std::string& detail)
{
    std::string html;
    // Splits on ", " and wraps each piece in a nowrap span. For example, "0-3, 7": the first comma
    // is at 3, giving the piece "0-3". The next start is 5, and no further comma is found, so the
    // piece runs to the end and gives "7". start then passes the size and the loop stops. An empty
    // detail gives an empty string.
    for (size_t start = 0; start < detail.size();) {
        const size_t comma = std::min(detail.find(", ", start), detail.size());
        html += (start == 0 ? "" : ", ") +
                element("span", htmlescaped(detail.substr(start, comma - start)), "n");
        start = comma + 2;
    }
    return html;
}

std::string startcell(const PageRow& row)
{
    std::string html = htmlescaped(row.start);
    // When the timed response belongs to other inputs, a small block line "di ..." is added under
    // the start time, naming those inputs with the same unbroken formatting.
    if (row.others) {
        html += element("span", "di " + unbroken(row.pressedinputs), "of");
    }
    return html;
}

// One table row. The cells are written in the same order as columnheads, with the previous result
// inserted after the description only on a re-test, matching the column that is 0 mm wide
// otherwise.
std::string inputrow(const PageRow& row, bool retest)
{
    const std::string place =
        std::to_string(inputbyte(row.input)) + "." + std::to_string(inputbitinbyte(row.input));
    // The row's class selects its colours and left border in the style, for example the pink fault
    // row with thick borders.
    std::string html =
        "<tr class=\"" + std::string(markclasses[static_cast<int>(row.mark)]) + "\">";
    html += element("td", std::to_string(row.input), "number");
    html += element("td", place, "number");
    html += element("td", htmlescaped(row.tag), "text");
    html += element("td", htmlescaped(row.description), "text");
    // Inputs not checked again on a re-test show "-", because their previous result is their
    // current one.
    if (retest) {
        html += element("td", htmlescaped(row.retested ? row.previous : "-"), "previous");
    }
    html += element("td", htmlescaped(row.result), "result");
    // The detail is escaped piece by piece inside unbroken, so it is passed here without further
    // escaping.
    html += element("td", unbroken(row.detail), "text");
    html += element("td", htmlescaped(row.edges), "number");
    html += element("td", startcell(row), "text");
    html += element("td", htmlescaped(row.duration), "number");
    return html + "</tr>\n";
}

std::string tagsline(const CheckPage& page)
{
    if (page.detailtags.empty()) {
        return "";
    }
    // Lists the tags of inputs named in details that have no row of their own, each as a boxed
    // span with the input number in bold.
    std::string html = "<p class=\"tags\">Sigle degli ingressi dei dettagli senza una riga: ";
    for (const auto& [input, tag] : page.detailtags) {
        html += element("span", "<b>" + std::to_string(input) + "</b> " + htmlescaped(tag), "tag");
    }
    return html + "</p>\n";
}

std::string inputstable(const CheckPage& page)
{
    // col elements and th headings come from the same loop, so the chosen widths and the header
    // cells always stay in step, and zero-width columns are omitted from both.
    std::string html = "<table class=\"inputs\">\n<colgroup>";
    std::string heads;
    for (const ColumnHead& head : columnheads) {
        const int width = page.retest ? head.retestwidth : head.width;
        if (width > 0) {
            html += "<col style=\"width: " + std::to_string(width) + "mm\">";
            heads += element("th", htmlescaped(head.name));
        }
    }
    // The style shows thead as a table-header-group, so the headings repeat if the table breaks
    // onto a second printed sheet.
    html += "</colgroup>\n<thead><tr>" + heads + "</tr></thead>\n<tbody>\n";
    for (const PageRow& row : page.rows) {
        html += inputrow(row, page.retest);
    }
    // The tags line and the explanation of row marks follow the table directly.
    html += "</tbody>\n</table>\n" + tagsline(page);
    return html +
           "<p class=\"marks\">Un guasto ha la riga in grassetto con il bordo spesso a "
           "sinistra; un ingresso non provato, non verificato e non guasto, ha la riga "
           "grigia con il bordo grigio a sinistra. Inizio e durata sono della risposta vista: "
           "\"di\" dice l'ingresso che ha risposto.</p>\n";
}

std::string countstable(const CheckPage& page)
{
    std::string heads;
    std::string numbers;
    // One heading row with each result's word and one row with its count, in the order given by
    // page.counts.
    for (const PageCount& count : page.counts) {
        heads += element("th", htmlescaped(count.result));
        numbers += element("td", std::to_string(count.count));
    }
    return "<table class=\"counts\">\n<tr>" + heads + "</tr>\n<tr>" + numbers + "</tr>\n</table>\n";
}

std::string legend(const CheckPage& page)
{
    // Each word and meaning pair sits in its own div, which the style keeps unbroken in a
    // two-column list.
    std::string html = "<dl class=\"legend\">";
    for (const auto& [word, meaning] : page.legend) {
        html += "<div>" + element("dt", htmlescaped(word)) + " " +
                element("dd", htmlescaped(meaning)) + "</div>";
    }
    return html + "</dl>\n";
}

std::string outcomeline(const CheckPage& page)
{
    // The outcome word is bold and framed by the outcome class. Both page texts are escaped here.
    std::string html = element("p",
                               "Esito: <b>" + htmlescaped(page.outcome) +
                                   "</b>; ingressi verificati: " + htmlescaped(page.checked),
                               "outcome");
    // On a re-test, a second line names the earlier report and its time, explaining the extra
    // column.
    if (page.retest) {
        html += "\n" + element("p",
                               htmlescaped("Riverifica del rapporto " + page.previousname +
                                           " del " + readabletime(page.previousdate) +
                                           ": esito precedente accanto all'esito di ora"),
                               "retest");
    }
    return html + "\n";
}

std::string signature(const char* who)
{
    // Three empty underlined lines, labelled name, date and signature, to be filled in by hand on
    // paper.
    return "<div class=\"signature\">" + element("h2", htmlescaped(who)) +
           "<p class=\"line\"></p><p>Nome</p><p class=\"line\"></p><p>Data</p>"
           "<p class=\"line\"></p><p>Firma</p></div>";
}

} // namespace

// Assembles the whole document. Sections are concatenated in print order, and the outcome comes
// before the facts so the verdict is at the top of the sheet.
std::string checkpage(const CheckPage& page)
{
    const std::string heading =
        std::string(title) + ": " + modulename + ", equipment " + std::to_string(page.equipment);
    // The lang attribute and the UTF-8 meta declare the encoding and language of the Italian text
    // that follows.
    std::string html = "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing on the page may run or load, whatever an escaping mistake let through.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'\">\n";
    // The title repeats the module and equipment, so a saved or printed file is identifiable from
    // the tab or file name. The style is a constant with no page data, so it is inserted
    // unescaped.
    html += element("title", htmlescaped(heading)) + "\n<style>" + style + "</style>\n</head>\n";
    html += "<body>\n" + element("h1", htmlescaped(title)) + "\n";
    // The equipment number is printed twice: once as the PROFIBUS address and once as the
    // equipment number.
    html += element("p",
                    htmlescaped("Modulo " + std::string(modulename) + ", indirizzo PROFIBUS " +
                                std::to_string(page.equipment) + " (equipment " +
                                std::to_string(page.equipment) + ")"),
                    "module") +
            "\n";
    html += outcomeline(page) + facts(page) + inputstable(page) + countstable(page) + legend(page);
    html += "<div class=\"notes\">" + element("h2", "Note") + "</div>\n";
    html += "<table class=\"signatures\"><tr><td>" + signature("Eseguito da") + "</td><td>" +
            signature("Verificato da (committente)") + "</td></tr></table>\n";
    return html + "</body>\n</html>\n";
}
