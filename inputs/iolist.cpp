#include "iolist.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "csvfields.hpp"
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
const char* const columnnames[columncount] = {"ingresso", "sigla", "descrizione", "equipment"};
const char* const englishnames[columncount] = {"input", "tag", "description", "equipment"};
const char headerline[] = "ingresso;sigla;descrizione";

constexpr int32_t lastlistequipment = 126;

// What of a field's text a refusal quotes.
constexpr size_t quotedcharacters = 24;

// What is dropped around a field: spaces only, as any other blank is a
// control character, which is refused.
const char fieldblanks[] = " ";

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char byte) {
        return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
    });
    return text;
}

// A field's text as a refusal quotes it, on one line.
std::string quoted(const std::string& text)
{
    const std::string cut = utf8prefix(text, quotedcharacters);
    std::string shown;
    for (size_t position = 0; position < cut.size();) {
        const size_t start = position;
        shown += iscontrolcharacter(utf8at(cut, position)) ? std::string("?")
                                                           : cut.substr(start, position - start);
    }
    return "'" + shown + (cut.size() < text.size() ? "...'" : "'");
}

// The separator of the header line: its first ';' or ',' outside quotes.
char headerseparator(const Scan& scan)
{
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
    if (lowercase(text.substr(0, 4)) != "sep=" || text.size() < 5 ||
        (text[4] != ';' && text[4] != ',')) {
        return;
    }
    const char separator = text[4];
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

// Each column's position in the records, from the header.
bool readheader(const Record& header, int columns[columncount], Problem& problem)
{
    for (int column = 0; column < columncount; ++column) {
        columns[column] = -1;
    }
    std::string unknown;
    bool anyknown = false;
    for (size_t index = 0; index < header.fields.size(); ++index) {
        const std::string name = lowercase(trimmed(header.fields[index].text, fieldblanks));
        int found = -1;
        for (int column = 0; column < columncount; ++column) {
            if (name == columnnames[column] || name == englishnames[column]) {
                found = column;
            }
        }
        if (found < 0) {
            if (unknown.empty()) {
                unknown = quoted(trimmed(header.fields[index].text, fieldblanks));
            }
            continue;
        }
        if (columns[found] >= 0) {
            problem = {header.line, std::string("colonna ") + columnnames[found] + " ripetuta"};
            return false;
        }
        columns[found] = static_cast<int>(index);
        anyknown = true;
    }
    if (!anyknown) {
        problem = {header.line, std::string("manca l'intestazione ") + headerline};
        return false;
    }
    if (!unknown.empty()) {
        problem = {header.line, "colonna sconosciuta " + unknown};
        return false;
    }
    for (int column = 0; column < columncount; ++column) {
        if (columns[column] < 0 && column != equipmentcolumn) {
            problem = {header.line, std::string("manca la colonna ") + columnnames[column]};
            return false;
        }
    }
    return true;
}

bool blankrecord(const Record& record)
{
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const Field& field) { return trimmed(field.text, fieldblanks).empty(); });
}

// The first control character of the record's fields, named by its column.
bool controlfree(const Record& record, const int columns[columncount], Problem& problem)
{
    for (size_t index = 0; index < record.fields.size(); ++index) {
        const std::string& text = record.fields[index].text;
        for (size_t position = 0; position < text.size();) {
            const char32_t character = utf8at(text, position);
            if (!iscontrolcharacter(character)) {
                continue;
            }
            std::string where = "nel campo " + std::to_string(index + 1);
            for (int column = 0; column < columncount; ++column) {
                if (columns[column] == static_cast<int>(index)) {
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

// An input number 0 to 15: decimal, with an optional sign.
bool readinput(const std::string& text, int32_t line, int8_t& input, Problem& problem)
{
    if (text.empty()) {
        problem = {line, "manca il numero dell'ingresso"};
        return false;
    }
    const size_t digits = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (digits == text.size() ||
        text.find_first_not_of("0123456789", digits) != std::string::npos) {
        problem = {line, "ingresso " + quoted(text) + " non e' un numero"};
        return false;
    }
    int32_t value = 0;
    for (size_t position = digits; position < text.size() && value <= 15; ++position) {
        value = value * 10 + (text[position] - '0');
    }
    if (value > 15 || (text[0] == '-' && value != 0)) {
        problem = {line, "ingresso " + utf8prefix(text, quotedcharacters) + " fuori da 0-15"};
        return false;
    }
    input = static_cast<int8_t>(value);
    return true;
}

// An equipment number 0 to 126, decimal.
bool readequipment(const std::string& text, int32_t line, int16_t& equipment, Problem& problem)
{
    if (text.empty()) {
        problem = {line, "manca il numero dell'equipment"};
        return false;
    }
    if (text.find_first_not_of("0123456789") != std::string::npos) {
        problem = {line, "equipment " + quoted(text) + " non e' un numero"};
        return false;
    }
    int32_t value = 0;
    for (size_t position = 0; position < text.size() && value <= lastlistequipment; ++position) {
        value = value * 10 + (text[position] - '0');
    }
    if (value > lastlistequipment) {
        problem = {line, "equipment " + utf8prefix(text, quotedcharacters) + " fuori da 0-126"};
        return false;
    }
    equipment = static_cast<int16_t>(value);
    return true;
}

bool withinlength(const std::string& text, size_t limit, const char* what, int32_t line,
                  Problem& problem)
{
    const size_t characters = utf8characters(text);
    if (characters <= limit) {
        return true;
    }
    problem = {line, std::string(what) + " di " + std::to_string(characters) +
                         " caratteri, al massimo " + std::to_string(limit)};
    return false;
}

// Where each input of each equipment was listed: 0 for not yet.
using RowLines = std::map<int16_t, std::array<int32_t, 16>>;

// A row, taken into list when it is of equipment (or the list has no
// equipment column).
bool readrow(const Record& record, const int columns[columncount], size_t width, int16_t equipment,
             IoList& list, RowLines& rowlines, Problem& problem)
{
    if (!controlfree(record, columns, problem)) {
        return false;
    }
    if (record.fields.size() != width) {
        const size_t count = record.fields.size();
        problem = {record.line, std::to_string(count) + (count == 1 ? " campo" : " campi") +
                                    ", l'intestazione ne ha " + std::to_string(width)};
        return false;
    }
    const Field& number = record.fields[static_cast<size_t>(columns[inputcolumn])];
    const Field& tag = record.fields[static_cast<size_t>(columns[tagcolumn])];
    const Field& description = record.fields[static_cast<size_t>(columns[descriptioncolumn])];
    int8_t input = 0;
    if (!readinput(trimmed(number.text, fieldblanks), number.line, input, problem)) {
        return false;
    }
    int16_t rowequipment = equipment;
    if (columns[equipmentcolumn] >= 0) {
        const Field& field = record.fields[static_cast<size_t>(columns[equipmentcolumn])];
        if (!readequipment(trimmed(field.text, fieldblanks), field.line, rowequipment, problem)) {
            return false;
        }
    }
    int32_t& listedat = rowlines[rowequipment][static_cast<size_t>(input)];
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
    listedat = number.line;
    if (rowequipment == equipment) {
        list.inputs[static_cast<uint8_t>(input)] = entry;
        list.order.push_back(input);
    }
    return true;
}

// The whole text in UTF-8, or a problem.
bool decoded(const std::string& bytes, std::string& text, Problem& problem)
{
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        problem = {1, "file in UTF-16: salvarlo come CSV UTF-8 o come CSV"};
        return false;
    }
    const bool mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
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
    text = utf8fromwindows1252(text);
    return true;
}

bool readall(const std::string& bytes, int16_t equipment, IoList& list, Problem& problem)
{
    std::string text;
    if (!decoded(bytes, text, problem)) {
        return false;
    }
    if (text.empty()) {
        problem = {1, std::string("file vuoto: manca l'intestazione ") + headerline};
        return false;
    }
    Scan scan{text};
    skipseparatorline(scan);
    if (scan.position == 0) {
        scan.separator = headerseparator(scan);
    }
    Record header;
    int columns[columncount];
    if (!readrecord(scan, header, problem) || !readheader(header, columns, problem)) {
        return false;
    }
    RowLines rowlines;
    while (!atend(scan)) {
        Record record;
        if (!readrecord(scan, record, problem)) {
            return false;
        }
        if (!blankrecord(record) &&
            !readrow(record, columns, header.fields.size(), equipment, list, rowlines, problem)) {
            return false;
        }
    }
    if (list.order.empty()) {
        problem = {scan.line, rowlines.empty() ? std::string("nessun ingresso nell'elenco")
                                               : "nessun ingresso dell'equipment " +
                                                     std::to_string(equipment) + " nell'elenco"};
        return false;
    }
    return true;
}

} // namespace

IoListReading readiolist(const std::string& bytes, const std::string& name, int16_t equipment)
{
    IoListReading reading;
    Problem problem;
    if (readall(bytes, equipment, reading.list, problem)) {
        reading.accepted = true;
    } else {
        reading.list = IoList{};
        reading.refusal =
            "rioconsole: " + name + ", riga " + std::to_string(problem.line) + ": " + problem.what;
    }
    return reading;
}
