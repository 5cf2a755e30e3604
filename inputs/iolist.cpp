/*
 * Reads an I/O list for one equipment from the bytes of a CSV file, or refuses the file with its
 * name, a line and a reason in Italian. readall decodes the bytes to UTF-8, converting from
 * Windows-1252 when the text holds no UTF-8. It then takes the separator from a sep= line or from
 * the header, reads the header into a Header of column positions, and passes each record that is
 * not blank to readrow. Rows keeps track, across all rows, of the inputs each equipment has listed
 * and of the form of the first input. Duplicates and mixed forms are therefore refused even in
 * rows of other equipment.
 */
#include "iolist.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "csvfields.hpp"
#include "iolistfields.hpp"
#include "utf8.hpp"

namespace {

using csv::atend;
using csv::atlineend;
using csv::Field;
using csv::Problem;
using csv::readrecord;
using csv::Record;
using csv::Scan;
using csv::skiplineend;

// The equipment column is optional: a list without it holds for any equipment.
enum Column : int8_t { inputcolumn, tagcolumn, descriptioncolumn, equipmentcolumn, columncount };
// Header names are matched in lowercase against either language, in the order of Column.
const char* const columnnames[columncount] = {"ingresso", "sigla", "descrizione", "equipment"};
const char* const englishnames[columncount] = {"input", "tag", "description", "equipment"};
const char headerline[] = "ingresso;sigla;descrizione";

// What is dropped around a field: spaces only, as any other blank is a
// control character, which is refused.
const char fieldblanks[] = " ";

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char byte) {
        // Only ASCII letters are lowered; the bytes of UTF-8 letters pass through unchanged.
        return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
    });
    return text;
}

// The separator of the header line: its first ';' or ',' outside quotes.
char headerseparator(const Scan& scan)
{
    // Quotes toggle the state, so the ';' in "a;b" does not count. An LF outside quotes ends the
    // search, and the header then falls back to ';'. For example, ingresso,sigla,descrizione gives
    // ','.
    bool inquotes = false;
    for (size_t position = scan.position; position < scan.text.size(); ++position) {
        const char byte = scan.text[position];
        if (byte == '"') {
            inquotes = !inquotes;
        } else if (!inquotes && (byte == ';' || byte == ',')) {
            return byte;
        } else if (!inquotes && byte == '\n') {
            break;
        }
    }
    return ';';
}

// "sep=;" or "sep=," alone on the first line.
void skipseparatorline(Scan& scan)
{
    const std::string& text = scan.text;
    // "SEP=;" is accepted as well. A text shorter than five bytes fails on its length before
    // text[4] is read.
    if (lowercase(text.substr(0, 4)) != "sep=" || text.size() < 5 ||
        (text[4] != ';' && text[4] != ',')) {
        return;
    }
    const char separator = text[4];
    // The separator counts only when nothing else is on the line. Otherwise position goes back to
    // 0, so the line is read as the header, and readall, seeing 0, looks for the separator there.
    scan.position = 5;
    if (atend(scan) || atlineend(scan)) {
        scan.separator = separator;
        if (!atend(scan)) {
            skiplineend(scan);
        }
    } else {
        scan.position = 0;
    }
}

// What a field of the header makes of its column.
enum class Cell : int8_t { read, ignored, blank };

struct Header {
    // Each column's position in the records, or -1.
    int columns[columncount];
    // One cell per header field: read, named but not read, or blank. Its size is the width that
    // every row must match.
    std::vector<Cell> cells;
    // The columns not read, as the header names them, once each.
    std::vector<std::string> ignored;
};

// A column not read, named once whatever its case.
void ignorecolumn(Header& header, const std::string& name)
{
    // The comparison ignores case, so "Note" and "NOTE" are one entry, kept with the first
    // spelling.
    const bool named =
        std::any_of(header.ignored.begin(), header.ignored.end(),
                    [&](const std::string& other) { return lowercase(other) == lowercase(name); });
    if (!named) {
        header.ignored.push_back(name);
    }
}

bool readheader(const Record& record, Header& header, Problem& problem)
{
    for (int column = 0; column < columncount; ++column) {
        header.columns[column] = -1;
    }
    bool anyknown = false;
    for (size_t index = 0; index < record.fields.size(); ++index) {
        // Names are trimmed of spaces and compared in lowercase, so "Sigla " is the tag column.
        const std::string name = trimmed(record.fields[index].text, fieldblanks);
        int found = -1;
        for (int column = 0; column < columncount; ++column) {
            if (lowercase(name) == columnnames[column] || lowercase(name) == englishnames[column]) {
                found = column;
            }
        }
        if (found < 0) {
            header.cells.push_back(name.empty() ? Cell::blank : Cell::ignored);
            if (!name.empty()) {
                ignorecolumn(header, name);
            }
            continue;
        }
        // A column named twice is refused, even once in Italian and once in English, as in "sigla"
        // and "tag".
        if (header.columns[found] >= 0) {
            problem = {record.line, std::string("colonna ") + columnnames[found] + " ripetuta"};
            return false;
        }
        header.columns[found] = static_cast<int>(index);
        header.cells.push_back(Cell::read);
        anyknown = true;
    }
    // A header with no known name is reported as a missing header, not column by column.
    if (!anyknown) {
        problem = {record.line, std::string("manca l'intestazione ") + headerline};
        return false;
    }
    for (int column = 0; column < columncount; ++column) {
        // Only the equipment column may be left out; each of the other three is required.
        if (header.columns[column] < 0 && column != equipmentcolumn) {
            problem = {record.line, std::string("manca la colonna ") + columnnames[column]};
            return false;
        }
    }
    return true;
}

// The line that names the columns not read, or nothing.
std::string ignorednotice(const Header& header, const std::string& name, int32_t line)
{
    if (header.ignored.empty()) {
        return "";
    }
    std::string notice =
        "rioconsole: " + name + ", riga " + std::to_string(line) +
        (header.ignored.size() == 1 ? ": colonna ignorata " : ": colonne ignorate ");
    for (size_t index = 0; index < header.ignored.size(); ++index) {
        notice += (index == 0 ? "" : ", ") + quotedfield(header.ignored[index]);
    }
    return notice;
}

bool blankrecord(const Record& record)
{
    // A row of empty or space-only fields is skipped; an empty line reads as one empty field and
    // is skipped too.
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const Field& field) { return trimmed(field.text, fieldblanks).empty(); });
}

// The first control character of the record's fields, named by its column;
// the fields of the columns not read may hold anything.
bool controlfree(const Record& record, const Header& header, Problem& problem)
{
    for (size_t index = 0; index < record.fields.size(); ++index) {
        // Fields past the header's width are still checked here, because readrow checks control
        // characters before the width.
        if (index < header.cells.size() && header.cells[index] == Cell::ignored) {
            continue;
        }
        const std::string& text = record.fields[index].text;
        for (size_t position = 0; position < text.size();) {
            const char32_t character = utf8at(text, position);
            if (!iscontrolcharacter(character)) {
                // utf8at has already moved position past this character, so continue goes on to
                // the next one.
                continue;
            }
            std::string where = "nel campo " + std::to_string(index + 1);
            for (int column = 0; column < columncount; ++column) {
                // A field in a read column is named by that column; any other field is named by
                // its position counted from 1.
                if (header.columns[column] == static_cast<int>(index)) {
                    where = std::string("nella colonna ") + columnnames[column];
                }
            }
            char code[8];
            (void)std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(character));
            problem = {record.fields[index].line,
                       std::string("carattere di controllo ") + code + " " + where};
            return false;
        }
    }
    return true;
}

// A field under an empty header cell holds nothing: text there is in no column.
bool blankcellsempty(const Record& record, const Header& header, Problem& problem)
{
    for (size_t index = 0; index < record.fields.size(); ++index) {
        const std::string text = trimmed(record.fields[index].text, fieldblanks);
        // cells has an entry for each field here, because readrow checked the width first.
        if (header.cells[index] == Cell::blank && !text.empty()) {
            problem = {record.fields[index].line, "testo " + quotedfield(text) + " nel campo " +
                                                      std::to_string(index + 1) +
                                                      ", che non ha intestazione"};
            return false;
        }
    }
    return true;
}

bool withinlength(const std::string& text, size_t limit, const char* what, int32_t line,
                  Problem& problem)
{
    // Length is counted in UTF-8 characters, not bytes, so "è" counts as one.
    const size_t characters = utf8characters(text);
    if (characters <= limit) {
        return true;
    }
    problem = {line, std::string(what) + " di " + std::to_string(characters) +
                         " caratteri, al massimo " + std::to_string(limit)};
    return false;
}

// What the rows read so far have said.
struct Rows {
    // Where each input of each equipment was listed: 0 for not yet.
    std::map<int16_t, std::array<int32_t, 16>> lines;
    // The form of the first row's input, and its line (0 before it): a list
    // writes all its inputs in one form, as a spreadsheet that turned 1.0
    // into 1 would otherwise move that row to another input.
    InputForm form = InputForm::number;
    int32_t formline = 0;
};

bool sameform(const std::string& text, InputForm form, int32_t line, Rows& rows, Problem& problem)
{
    // formline 0 means no row has set the form yet, since line numbers start at 1; the first row
    // fixes the form for the whole list.
    if (rows.formline == 0) {
        rows.form = form;
        rows.formline = line;
        return true;
    }
    if (form == rows.form) {
        return true;
    }
    const char* names[] = {"numero", "byte.bit"};
    problem = {line, "ingresso " + quotedfield(text) + " scritto come " +
                         names[static_cast<int>(form)] + ", la riga " +
                         std::to_string(rows.formline) + " come " +
                         names[static_cast<int>(rows.form)]};
    return false;
}

// A row, taken into list when it is of equipment (or the list has no
// equipment column).
bool readrow(const Record& record, const Header& header, int16_t equipment, IoList& list,
             Rows& rows, Problem& problem)
{
    if (!controlfree(record, header, problem)) {
        return false;
    }
    const size_t width = header.cells.size();
    // Each row needs exactly as many fields as the header, trailing empty ones included.
    if (record.fields.size() != width) {
        const size_t count = record.fields.size();
        problem = {record.line, std::to_string(count) + (count == 1 ? " campo" : " campi") +
                                    ", l'intestazione ne ha " + std::to_string(width)};
        return false;
    }
    if (!blankcellsempty(record, header, problem)) {
        return false;
    }
    const int* columns = header.columns;
    // The three required columns are never -1 after readheader, and the width check keeps their
    // indexes inside the record.
    const Field& number = record.fields[static_cast<size_t>(columns[inputcolumn])];
    const Field& tag = record.fields[static_cast<size_t>(columns[tagcolumn])];
    const Field& description = record.fields[static_cast<size_t>(columns[descriptioncolumn])];
    int8_t input = 0;
    InputForm form = InputForm::number;
    const std::string numbertext = trimmed(number.text, fieldblanks);
    if (!readinput(numbertext, number.line, input, form, problem) ||
        !sameform(numbertext, form, number.line, rows, problem)) {
        return false;
    }
    // Without an equipment column, every row belongs to the equipment that was asked for.
    int16_t rowequipment = equipment;
    if (columns[equipmentcolumn] >= 0) {
        const Field& field = record.fields[static_cast<size_t>(columns[equipmentcolumn])];
        if (!readequipment(trimmed(field.text, fieldblanks), field.line, rowequipment, problem)) {
            return false;
        }
    }
    // operator[] creates an equipment's array filled with zeros on first use. listedat refers into
    // that array, so setting it further down marks the input as listed.
    int32_t& listedat = rows.lines[rowequipment][static_cast<size_t>(input)];
    // Duplicates are checked for every equipment, not only the one asked for.
    if (listedat != 0) {
        problem = {number.line, "ingresso " + std::to_string(input) +
                                    (columns[equipmentcolumn] >= 0
                                         ? " dell'equipment " + std::to_string(rowequipment)
                                         : std::string()) +
                                    " gia' alla riga " + std::to_string(listedat)};
        return false;
    }
    IoEntry entry;
    entry.tag = trimmed(tag.text, fieldblanks);
    entry.description = trimmed(description.text, fieldblanks);
    if (!withinlength(entry.tag, tagcharacters, "sigla", tag.line, problem) ||
        !withinlength(entry.description, descriptioncharacters, "descrizione", description.line,
                      problem)) {
        return false;
    }
    entry.listed = true;
    // The input is marked as listed only after all the row's checks have passed.
    listedat = number.line;
    // Rows of other equipment are checked but not kept; order keeps the inputs in the order the
    // file lists them.
    if (rowequipment == equipment) {
        list.inputs[static_cast<uint8_t>(input)] = entry;
        list.order.push_back(input);
    }
    return true;
}

// The whole text in UTF-8, or a problem.
bool decoded(const std::string& bytes, std::string& text, Problem& problem)
{
    // FF FE or FE FF at the start marks UTF-16, which is refused outright.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        problem = {1, "file in UTF-16: salvarlo come CSV UTF-8 o come CSV"};
        return false;
    }
    const bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // A UTF-8 byte order mark is dropped from the text.
    text = mark ? bytes.substr(3) : bytes;
    const size_t bad = firstbadutf8(text);
    if (bad == std::string::npos) {
        return true;
    }
    if (mark || hasmultibyteutf8(text)) {
        // The mark, or the UTF-8 that the file holds elsewhere, says UTF-8:
        // no other reading of the file.
        int32_t line = 1;
        for (size_t position = 0; position < bad; ++position) {
            line += text[position] == '\n' ? 1 : 0;
        }
        problem = {line, "testo non valido in UTF-8"};
        return false;
    }
    // With no mark and no multibyte UTF-8 in the text, every byte is read as Windows-1252.
    text = utf8fromwindows1252(text);
    return true;
}

bool readall(const std::string& bytes, const std::string& name, int16_t equipment, IoList& list,
             Problem& problem)
{
    std::string text;
    if (!decoded(bytes, text, problem)) {
        return false;
    }
    // A file holding only a byte order mark is empty here too.
    if (text.empty()) {
        problem = {1, std::string("file vuoto: manca l'intestazione ") + headerline};
        return false;
    }
    Scan scan{text};
    skipseparatorline(scan);
    // Position 0 means no sep= line was taken, so the separator comes from the header.
    if (scan.position == 0) {
        scan.separator = headerseparator(scan);
    }
    Record record;
    Header header;
    if (!readrecord(scan, record, problem) || !readheader(record, header, problem)) {
        return false;
    }
    // The line where the header began is kept for the notice; it is 2 after a sep= line.
    const int32_t headerrow = record.line;
    Rows rows;
    // A final line end leaves the scan at the end, so no empty record is read after it.
    while (!atend(scan)) {
        if (!readrecord(scan, record, problem)) {
            return false;
        }
        if (!blankrecord(record) && !readrow(record, header, equipment, list, rows, problem)) {
            return false;
        }
    }
    if (list.order.empty()) {
        // rows.lines stays empty only when no data row was read, since every row that passes its
        // checks adds its equipment.
        problem = {scan.line, rows.lines.empty() ? std::string("nessun ingresso nell'elenco")
                                                 : "nessun ingresso dell'equipment " +
                                                       std::to_string(equipment) + " nell'elenco"};
        return false;
    }
    // The notice is built only when the list is accepted.
    list.notice = ignorednotice(header, name, headerrow);
    return true;
}

} // namespace

IoListReading readiolist(const std::string& bytes, const std::string& name, int16_t equipment)
{
    IoListReading reading;
    Problem problem;
    if (readall(bytes, name, equipment, reading.list, problem)) {
        reading.accepted = true;
    } else {
        // On refusal the list is reset, so rows taken before the failing one are not kept.
        reading.list = IoList{};
        reading.refusal =
            "rioconsole: " + name + ", riga " + std::to_string(problem.line) + ": " + problem.what;
    }
    return reading;
}
