#include "htmlreport.hpp"

#include "inputs/inputbits.hpp"
#include "inputs/utf8.hpp"
#include "requests/module.hpp"

namespace {

const char title[] = "Verifica del cablaggio";
const char module[] = "SAIA RIO 16I DP";

// Liberation Sans has the widths of Arial, which the engineer's PC has.
const char style[] = R"(
@page { size: A4 portrait; margin: 12mm; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; font-size: 8.5pt;
       color: #000; background: #fff; margin: 0 auto; width: 186mm; padding: 0; }
@media screen { body { padding: 8mm 0; } }
h1 { font-size: 15pt; margin: 0; }
p.module { font-size: 10pt; margin: 0.5mm 0 2.5mm 0; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
table.facts { margin-bottom: 3mm; }
table.facts th { text-align: left; font-weight: normal; color: #444; padding: 0.3mm 2mm 0.3mm 0;
                 vertical-align: top; }
table.facts td { padding: 0.3mm 3mm 0.3mm 0; vertical-align: top; overflow-wrap: anywhere; }
table.inputs { font-size: 7.5pt; }
table.inputs th, table.inputs td { border: 0.25mm solid #777; padding: 0.5mm 0.8mm;
                                   text-align: left; vertical-align: top; }
table.inputs thead th { background: #e6e6e6; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
td.number { text-align: right; }
td.text { overflow-wrap: anywhere; }
td.result { font-weight: bold; }
tr.passed td.result { color: #0b6b22; }
tr.untested td.result { color: #6b5200; font-style: italic; }
tr.fault td { background: #fde4e4; font-weight: bold; border-top: 0.6mm solid #000;
              border-bottom: 0.6mm solid #000; }
table.inputs tr > :first-child { border-left: 2.5mm solid #fff; }
table.inputs tr.fault > :first-child { border-left-color: #000; }
tr.fault td.result { color: #b0001e; }
p.legend { font-size: 7.5pt; color: #333; margin: 1mm 0 2.5mm 0; }
table.counts th, table.counts td { border: 0.25mm solid #777; padding: 0.5mm 1mm;
                                   text-align: center; font-size: 8pt; }
table.counts th { font-weight: normal; }
div.notes { border: 0.3mm solid #000; height: 20mm; margin: 3mm 0; padding: 1mm 1.5mm; }
table.signatures td { vertical-align: top; padding: 0 3mm 0 0; }
table.signatures td + td { padding: 0 0 0 3mm; }
div.signature { border: 0.3mm solid #000; padding: 1mm 1.5mm 1.5mm 1.5mm; }
div.signature p { margin: 0; font-size: 7.5pt; color: #444; }
div.signature p.line { border-bottom: 0.25mm solid #000; height: 7mm; }
h2 { font-size: 9pt; margin: 0; }
)";

// The table's columns and their widths in millimetres, 184 in all beside the
// mark of a fault: a description of 80 characters takes two lines.
struct ColumnHead {
    const char* name;
    int width;
};
const ColumnHead columnheads[] = {{"Ingresso", 14},    {"Byte.bit", 12}, {"Sigla", 25},
                                  {"Descrizione", 53}, {"Esito", 25},    {"Dettaglio", 18},
                                  {"Fronti", 9},       {"Inizio", 18},   {"Durata (ms)", 10}};
const char* const markclasses[] = {"passed", "fault", "untested"};

std::string element(const char* name, const std::string& escapedtext,
                    const std::string& classes = "")
{
    const std::string open =
        classes.empty() ? name : std::string(name) + " class=\"" + classes + "\"";
    return "<" + open + ">" + escapedtext + "</" + name + ">";
}

std::string fact(const char* label, const std::string& value)
{
    return element("th", htmlescaped(label)) + element("td", htmlescaped(value));
}

std::string iolistfact(const CheckPage& page)
{
    if (!page.haveiolist) {
        return "nessuno";
    }
    return page.iolistname + ", " + page.iolistsize + ", modificato " + page.iolistmodified;
}

std::string busfact(const CheckPage& page)
{
    if (page.failedreads == 0) {
        return "nessuna lettura fallita";
    }
    std::string text = std::to_string(page.failedreads) +
                       (page.failedreads == 1 ? " lettura fallita" : " letture fallite");
    for (size_t index = 0; index < page.failstatuses.size(); ++index) {
        text += (index == 0 ? " (status " : ", ") + std::to_string(page.failstatuses[index]);
    }
    return text + (page.failstatuses.empty() ? "" : ")");
}

std::string facts(const CheckPage& page)
{
    std::string html = "<table class=\"facts\">\n<colgroup><col style=\"width: 15%\"><col "
                       "style=\"width: 37%\"><col style=\"width: 19%\"><col "
                       "style=\"width: 29%\"></colgroup>\n";
    html += "<tr>" + fact("Computer", page.computer) +
            fact("Programma", "rioconsole " + page.version) + "</tr>\n";
    html += "<tr>" + fact("Inizio", page.started) + fact("Fine", page.ended) + "</tr>\n";
    html += "<tr>" + fact("Elenco I/O", iolistfact(page)) + fact("Errori del bus", busfact(page)) +
            "</tr>\n";
    html += "<tr>" + fact("Stato di riposo", page.rest) +
            fact("Ingressi attivi a riposo", page.onatrest) + "</tr>\n";
    return html + "</table>\n";
}

std::string inputrow(const PageRow& row)
{
    const std::string place =
        std::to_string(inputbyte(row.input)) + "." + std::to_string(inputbitinbyte(row.input));
    std::string html =
        "<tr class=\"" + std::string(markclasses[static_cast<int>(row.mark)]) + "\">";
    html += element("td", std::to_string(row.input), "number");
    html += element("td", place, "number");
    html += element("td", htmlescaped(row.tag), "text");
    html += element("td", htmlescaped(row.description), "text");
    html += element("td", htmlescaped(row.result), "result");
    html += element("td", htmlescaped(row.detail), "text");
    html += element("td", htmlescaped(row.edges), "number");
    html += element("td", htmlescaped(row.start), "text");
    html += element("td", htmlescaped(row.duration), "number");
    return html + "</tr>\n";
}

std::string inputstable(const CheckPage& page)
{
    std::string html = "<table class=\"inputs\">\n<colgroup>";
    for (const ColumnHead& head : columnheads) {
        html += "<col style=\"width: " + std::to_string(head.width) + "mm\">";
    }
    html += "</colgroup>\n<thead><tr>";
    for (const ColumnHead& head : columnheads) {
        html += element("th", htmlescaped(head.name));
    }
    html += "</tr></thead>\n<tbody>\n";
    for (const PageRow& row : page.rows) {
        html += inputrow(row);
    }
    html += "</tbody>\n</table>\n";
    return html + "<p class=\"legend\">Un guasto ha la riga in grassetto, con il bordo spesso "
                  "a sinistra.</p>\n";
}

std::string countstable(const CheckPage& page)
{
    std::string heads;
    std::string numbers;
    for (const PageCount& count : page.counts) {
        heads += element("th", htmlescaped(count.result));
        numbers += element("td", std::to_string(count.count));
    }
    return "<table class=\"counts\">\n<tr>" + heads + "</tr>\n<tr>" + numbers + "</tr>\n</table>\n";
}

std::string signature(const char* who)
{
    return "<div class=\"signature\">" + element("h2", htmlescaped(who)) +
           "<p class=\"line\"></p><p>Nome</p><p class=\"line\"></p><p>Data</p>"
           "<p class=\"line\"></p><p>Firma</p></div>";
}

} // namespace

std::string htmlescaped(const std::string& text)
{
    std::string html;
    html.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const size_t start = position;
        const char32_t character = utf8at(text, position);
        switch (character) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            if (character == 0xFFFD ||
                (iscontrolcharacter(character) && character != '\t' && character != '\n')) {
                html += "\xEF\xBF\xBD";
            } else {
                html.append(text, start, position - start);
            }
        }
    }
    return html;
}

std::string checkpage(const CheckPage& page)
{
    const std::string heading =
        std::string(title) + ": " + module + ", equipment " + std::to_string(page.equipment);
    std::string html = "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing on the page may run or load, whatever an escaping mistake let through.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'\">\n";
    html += element("title", htmlescaped(heading)) + "\n<style>" + style + "</style>\n</head>\n";
    html += "<body>\n" + element("h1", htmlescaped(title)) + "\n";
    html += element("p",
                    htmlescaped("Modulo " + std::string(module) + ", indirizzo PROFIBUS " +
                                std::to_string(page.equipment) + " (equipment " +
                                std::to_string(page.equipment) + ")"),
                    "module") +
            "\n";
    html += facts(page) + inputstable(page) + countstable(page);
    html += "<div class=\"notes\">" + element("h2", "Note") + "</div>\n";
    html += "<table class=\"signatures\"><tr><td>" + signature("Eseguito da") + "</td><td>" +
            signature("Verificato da (committente)") + "</td></tr></table>\n";
    return html + "</body>\n</html>\n";
}
