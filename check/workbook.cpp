/*
 * Builds an .xlsx workbook in memory as one string: workbookfile renders each package part as XML
 * text and passes the list of named parts to storedzip. The parts refer to each other by number,
 * so contenttypes, workbookxml and workbookrelations must count sheets exactly as workbookfile
 * names its sheetN.xml members, 1-based in vector order. Each worksheet comes from sheetxml, which
 * asks columnsxml for the column widths and cellxml for each cell. All user text, sheet names
 * included, goes through xmltext before it enters the XML. The styles part is fixed, and the Style
 * enum indexes its cellXfs entries.
 */
#include "check/workbook.hpp"

#include <algorithm>
#include <cstdio>

#include "check/storedzip.hpp"
#include "inputs/utf8.hpp"

namespace {

// Placed before every XML part the package holds, the styles part included.
const char xmlhead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char mainnamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char relationsnamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Namespace of the package-level relationships parts, apart from relationsnamespace, which names
// the relationship types and the r: prefix.
const char packagerelations[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// The styles of cells, in the order of cellXfs below.
enum Style : int8_t { plainstyle, boldstyle, datetimestyle };

// Widths in characters beyond the longest cell's, and of a date-time.
constexpr size_t widthmargin = 2;
// A date-time's width is fixed rather than measured from its stored number; 23 is the length of
// the shown format dd/mm/yyyy hh:mm:ss.000 (10 + 1 + 12).
constexpr size_t datetimewidth = 23;
// Upper bound on any width written to cols; columnsxml applies it after adding the margin.
constexpr size_t maxwidth = 255;

// The three cellXfs entries follow the order of Style: s="1" selects the second font, which is
// bold, and s="2" applies the custom number format 164 defined in numFmts.
const char styles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm:ss.000\"/>"
    "</numFmts>"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// Accepts both cases of hex digit, so an underscore before "_x00ff" is escaped as well as one
// before "_x00FF".
bool ishex(char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') ||
           (byte >= 'a' && byte <= 'f');
}

// "_x0041" at position: what the format would read as one escaped character
// once a "_" follows, and one may (the escape of a control character that
// comes next begins with one).
bool escapeat(const std::string& text, size_t position)
{
    // Fails when fewer than six characters remain from position, so a trailing "_x12" is left as
    // it is.
    if (text.compare(position, 2, "_x") != 0 || position + 6 > text.size()) {
        return false;
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(position + 2),
                       text.begin() + static_cast<std::ptrdiff_t>(position + 6), ishex);
}

std::string escapeof(char32_t character)
{
    char text[16];
    (void)std::snprintf(text, sizeof text, "_x%04X_", static_cast<unsigned>(character));
    return text;
}

// "A", "B", ... "Z", "AA": the letters of a column, from 0.
std::string columnletters(size_t column)
{
    std::string letters;
    // Bijective base 26, least significant letter first: column 27 gives rest 28, so (28-1)%26 = 1
    // is 'B'; then rest = 27/26 = 1 gives 'A', making "AB". Column 25 gives just "Z".
    for (size_t rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return letters;
}

std::string numbertext(double number)
{
    char text[40];
    (void)std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

std::string cellxml(const Cell& cell, const std::string& place, bool bold)
{
    // Index 1 of cellXfs is boldstyle.
    const std::string style = bold ? " s=\"1\"" : "";
    // An empty text is no cell at all, as a spreadsheet writes it.
    if (cell.kind == CellKind::empty || (cell.kind == CellKind::text && cell.text.empty())) {
        // A header cell is kept as an empty styled cell so the bold format covers it; elsewhere
        // nothing is written and the row simply has no element for that reference.
        return bold ? "<c r=\"" + place + "\"" + style + "/>" : "";
    }
    switch (cell.kind) {
    case CellKind::empty:
        break;
    case CellKind::text:
        // An inline string rather than a formula, so text starting with = stays text;
        // xml:space="preserve" keeps leading and trailing spaces.
        return "<c r=\"" + place + "\" t=\"inlineStr\"" + style +
               "><is><t xml:space=\"preserve\">" + xmltext(cell.text) + "</t></is></c>";
    case CellKind::number:
        return "<c r=\"" + place + "\"" + style + "><v>" + numbertext(cell.number) + "</v></c>";
    // A date-time always takes datetimestyle, so in a header row it is shown as a date but not
    // bold.
    case CellKind::datetime:
        return "<c r=\"" + place + "\" s=\"" + std::to_string(datetimestyle) + "\"><v>" +
               numbertext(cell.number) + "</v></c>";
    }
    return "";
}

size_t cellwidth(const Cell& cell)
{
    switch (cell.kind) {
    case CellKind::text:
        // Counts characters rather than bytes, after the same U+FFFD replacement that xmltext
        // applies: "città" is 5 wide though it takes 6 bytes.
        return utf8characters(wellformedutf8(cell.text));
    case CellKind::number:
        return numbertext(cell.number).size();
    case CellKind::datetime:
        return datetimewidth;
    case CellKind::empty:
        break;
    }
    return 0;
}

std::string columnsxml(const Sheet& sheet)
{
    std::vector<size_t> widths;
    for (const std::vector<Cell>& row : sheet.rows) {
        // Rows may differ in length; widths grows to the longest row seen so far, and its new
        // columns start at 0.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (size_t column = 0; column < row.size(); ++column) {
            widths[column] = std::max(widths[column], cellwidth(row[column]));
        }
    }
    // No rows, or only rows without cells, give no cols element at all.
    if (widths.empty()) {
        return "";
    }
    std::string xml = "<cols>";
    for (size_t column = 0; column < widths.size(); ++column) {
        const std::string number = std::to_string(column + 1);
        // A longest cell of 10 characters gives width 12; one of 300 is capped at 255.
        const std::string width = std::to_string(std::min(maxwidth, widths[column] + widthmargin));
        // One col element per column, with min equal to max.
        xml.append("<col min=\"").append(number).append("\" max=\"").append(number);
        xml.append("\" width=\"").append(width).append("\" customWidth=\"1\"/>");
    }
    return xml + "</cols>";
}

std::string sheetxml(const Sheet& sheet)
{
    std::string xml = std::string(xmlhead) + "<worksheet xmlns=\"" + mainnamespace + "\">";
    xml += "<sheetViews><sheetView workbookViewId=\"0\">";
    if (sheet.header) {
        // Freezes the first row: a split of one row, with the scrolling pane starting at A2.
        xml += "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>";
    }
    // cols goes between sheetViews and sheetData, the element order the SpreadsheetML schema
    // requires.
    xml += "</sheetView></sheetViews>" + columnsxml(sheet) + "<sheetData>";
    for (size_t index = 0; index < sheet.rows.size(); ++index) {
        // Rows and references are 1-based: the third cell of the first row is C1.
        const std::string number = std::to_string(index + 1);
        xml += "<row r=\"" + number + "\">";
        const std::vector<Cell>& row = sheet.rows[index];
        for (size_t column = 0; column < row.size(); ++column) {
            // Only row 0 of a sheet with a header is bold.
            xml += cellxml(row[column], columnletters(column) + number, sheet.header && index == 0);
        }
        xml += "</row>";
    }
    return xml + "</sheetData></worksheet>";
}

// Declares rels and xml parts by extension, and the workbook, the styles and each worksheet by
// name; sheets must match the sheetN.xml members that workbookfile adds.
std::string contenttypes(size_t sheets)
{
    std::string xml =
        std::string(xmlhead) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    for (size_t index = 1; index <= sheets; ++index) {
        xml += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(index) +
               ".xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    return xml + "</Types>";
}

std::string workbookxml(const std::vector<Sheet>& sheets)
{
    std::string xml = std::string(xmlhead) + "<workbook xmlns=\"" + mainnamespace +
                      "\" xmlns:r=\"" + relationsnamespace + "\"><sheets>";
    for (size_t index = 1; index <= sheets.size(); ++index) {
        const std::string number = std::to_string(index);
        xml.append("<sheet name=\"").append(xmltext(sheets[index - 1].name));
        // sheetId and the relationship id share one 1-based number, the rId that workbookrelations
        // gives sheetN.xml.
        xml.append("\" sheetId=\"").append(number).append("\" r:id=\"rId").append(number);
        xml.append("\"/>");
    }
    return xml + "</sheets></workbook>";
}

std::string workbookrelations(size_t sheets)
{
    std::string xml = std::string(xmlhead) + "<Relationships xmlns=\"" + packagerelations + "\">";
    for (size_t index = 1; index <= sheets; ++index) {
        const std::string number = std::to_string(index);
        xml.append("<Relationship Id=\"rId").append(number).append("\" Type=\"");
        xml.append(relationsnamespace).append("/worksheet\" Target=\"worksheets/sheet");
        xml.append(number).append(".xml\"/>");
    }
    // The styles relationship takes the id after the last sheet, rId3 with two sheets, so it never
    // clashes with a sheet's id.
    xml += "<Relationship Id=\"rId" + std::to_string(sheets + 1) + "\" Type=\"" +
           relationsnamespace + "/styles\" Target=\"styles.xml\"/>";
    return xml + "</Relationships>";
}

std::string packagerelationsxml()
{
    // The package root points only at xl/workbook.xml; every other part is reached through
    // workbook.xml.rels.
    return std::string(xmlhead) + "<Relationships xmlns=\"" + packagerelations +
           "\"><Relationship Id=\"rId1\" Type=\"" + relationsnamespace +
           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

} // namespace

Cell textcell(const std::string& text)
{
    // The bytes are kept as given; the U+FFFD replacement happens only when the cell is written or
    // measured.
    return Cell{CellKind::text, text, 0};
}

Cell numbercell(double number)
{
    return Cell{CellKind::number, "", number};
}

Cell datetimecell(double days)
{
    return Cell{CellKind::datetime, "", days};
}

double spreadsheetday(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second, int32_t millisecond)
{
    // Days from 1 March of year 0 of the proleptic Gregorian calendar.
    const int32_t shifted = month <= 2 ? year - 1 : year;
    // Floor division for negative years: shifted -1 gives era -1 rather than 0, so yearofera stays
    // within 0 to 399.
    const int32_t era = (shifted >= 0 ? shifted : shifted - 399) / 400;
    const int32_t yearofera = shifted - era * 400;
    // Months counted from March so that February and its leap day come last: 1 March gives 0, and
    // 1 February gives (153*11+2)/5 = 337.
    const int32_t dayofyear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // One leap day every four years, less one each century, within the 400-year era.
    const int32_t dayofera = yearofera * 365 + yearofera / 4 - yearofera / 100 + dayofyear;
    // 146097 is the number of days in 400 Gregorian years, and subtracting 719468 makes 1 January
    // 1970 zero. Trace for that date: shifted 1969, era 4, yearofera 369, dayofyear 306, dayofera
    // 135080, and 4*146097 + 135080 - 719468 = 0.
    const int64_t sinceepoch = int64_t{era} * 146097 + dayofera - 719468;
    // 30 December 1899 is 25569 days before 1 January 1970.
    const int64_t days = sinceepoch + 25569;
    const int64_t milliseconds =
        ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + int64_t{millisecond};
    // The time of day becomes the fraction: 12:00:00.000 adds 0.5, so noon on 1 January 1970 is
    // 25569.5.
    return static_cast<double>(days) + static_cast<double>(milliseconds) / 86400000.0;
}

std::string xmltext(const std::string& text)
{
    // Malformed bytes become U+FFFD first, so utf8at reads whole characters.
    const std::string wellformed = wellformedutf8(text);
    std::string xml;
    for (size_t position = 0; position < wellformed.size();) {
        const size_t start = position;
        // utf8at moves position past the character, so start to position spans its bytes.
        const char32_t character = utf8at(wellformed, position);
        if (character == '&') {
            xml += "&amp;";
        } else if (character == '<') {
            xml += "&lt;";
        } else if (character == '>') {
            xml += "&gt;";
        } else if (character == '_' && escapeat(wellformed, start)) {
            // Escapes the underscore itself: "_x0041" becomes "_x005F_x0041", which reads back as
            // the literal text.
            xml += "_x005F_";
        } else if ((character < 0x20 && character != '\t' && character != '\n') ||
                   character == 0xFFFE || character == 0xFFFF) {
            xml += escapeof(character);
        } else {
            // Any other character keeps its original bytes.
            xml.append(wellformed, start, position - start);
        }
    }
    return xml;
}

std::string workbookfile(const std::vector<Sheet>& sheets)
{
    // The content-types part comes first, then the fixed parts, then one worksheet per sheet in
    // vector order, numbered as the other parts expect.
    std::vector<ZipMember> members = {
        {"[Content_Types].xml", contenttypes(sheets.size())},
        {"_rels/.rels", packagerelationsxml()},
        {"xl/workbook.xml", workbookxml(sheets)},
        {"xl/_rels/workbook.xml.rels", workbookrelations(sheets.size())},
        {"xl/styles.xml", std::string(xmlhead) + styles},
    };
    for (size_t index = 0; index < sheets.size(); ++index) {
        members.push_back(
            {"xl/worksheets/sheet" + std::to_string(index + 1) + ".xml", sheetxml(sheets[index])});
    }
    return storedzip(members);
}
