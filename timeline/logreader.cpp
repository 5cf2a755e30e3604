/*
 * Parses a semicolon-separated input log, line by line, into LogRow values. The first accepted
 * line must be a known header, which fixes the LogForm, where each named column sits and how many
 * fields every row must have. Each later row is checked field by field: time, status, equipment
 * where present, and on good reads the two bytes against the 16 digits of ingressi. Its kind is
 * either read from the riga column or inferred from earlier rows through the reader's lastfailed,
 * havegood and lastgood. nextlogline feeds it by cutting text at newlines.
 */
#include "timeline/logreader.hpp"

#include <algorithm>
#include <iterator>

#include "timeline/moments.hpp"

// A form of the log: its header, and the order of the 16 digits of its
// ingressi (two groups of eight, each from bit 7 down).
struct LogForm {
    const char* header;
    // The first group is byte 1 (input 15 first); otherwise byte 0.
    bool byte1first;
};

namespace {

// Each form of the log that watch has written, the newest first.
const LogForm forms[] = {
    {"ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status", false},
    {"ora;byte0;byte1;ingressi;saliti;scesi;status", true},
};

struct ColumnName {
    const char* name;
    LogColumn column;
};

// Maps header names to columns; a column missing from a form keeps -1 in the reader's positions.
const ColumnName columnnames[] = {{"ora", LogColumn::time},     {"equipment", LogColumn::equipment},
                                  {"riga", LogColumn::kind},    {"byte0", LogColumn::byte0},
                                  {"byte1", LogColumn::byte1},  {"ingressi", LogColumn::inputs},
                                  {"saliti", LogColumn::rose},  {"scesi", LogColumn::fell},
                                  {"status", LogColumn::status}};

struct KindWord {
    const char* word;
    // Read through find_if, which cppcheck does not follow.
    // cppcheck-suppress unusedStructMember
    RowKind kind;
};

// The words of the riga column; any other word refuses the row.
const KindWord kindwords[] = {{"inizio", RowKind::first},
                              {"cambio", RowKind::change},
                              {"errore", RowKind::failure},
                              {"ripresa", RowKind::recovered},
                              {"fine", RowKind::end}};

// More than any header has; extra fields are counted but not kept, so such a line fails the count
// check.
constexpr size_t maxfields = 16;

// The fields of a line split at ';', at most maxfields; count is how many
// the line has.
struct Fields {
    std::string_view field[maxfields];
    size_t count = 0;
};

// Appends to fields, which must start empty. Each ';' ends a field, so an empty line gives one
// empty field and 'a;' gives two, the second empty.
void splitfields(std::string_view line, Fields& fields)
{
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(';', start);
        if (fields.count < maxfields) {
            fields.field[fields.count] = line.substr(
                start, end == std::string_view::npos ? std::string_view::npos : end - start);
        }
        ++fields.count;
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 1;
    }
}

std::string quoted(std::string_view text)
{
    constexpr size_t shown = 40;
    // Keeps at most 40 characters, with an ellipsis inside the quotes when the text is longer.
    return "'" + std::string(text.substr(0, shown)) + (text.size() > shown ? "...'" : "'");
}

bool takeheader(LogReader& reader, std::string_view line, std::string& problem)
{
    // A byte order mark, as a spreadsheet may leave when it saves as UTF-8.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") {
        line.remove_prefix(3);
    }
    for (const LogForm& form : forms) {
        // The whole line must equal a known header, so a stray space or a different column order
        // refuses it.
        if (line != form.header) {
            continue;
        }
        reader.form = &form;
        // Columns absent from this form stay -1, so fieldof gives an empty field for them.
        reader.at.fill(-1);
        Fields names;
        splitfields(line, names);
        // Every later row must have exactly this many fields.
        reader.fields = names.count;
        for (size_t index = 0; index < names.count; ++index) {
            for (const ColumnName& name : columnnames) {
                if (names.field[index] == name.name) {
                    reader.at[static_cast<size_t>(name.column)] = static_cast<int32_t>(index);
                }
            }
        }
        return true;
    }
    // Names only the newest header, although older ones are accepted too.
    problem = "la prima riga non e' l'intestazione del log (" + newestlogheader() + ")";
    return false;
}

std::string_view fieldof(const LogReader& reader, const Fields& fields, LogColumn column)
{
    const int32_t at = reader.at[static_cast<size_t>(column)];
    // An empty view for an absent column, which each parser below refuses.
    return at < 0 ? std::string_view() : fields.field[static_cast<size_t>(at)];
}

int hexdigit(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

// "0x5A"
bool parsebyte(std::string_view text, uint8_t& byte)
{
    // Exactly '0x' or '0X' and two hex digits: '0x5A' gives 5 * 16 + 10 = 90.
    if (text.size() != 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return false;
    }
    const int high = hexdigit(text[2]);
    const int low = hexdigit(text[3]);
    if (high < 0 || low < 0) {
        return false;
    }
    byte = static_cast<uint8_t>(high * 16 + low);
    return true;
}

// A decimal integer with an optional minus sign, within min..max.
bool parsenumber(std::string_view text, int32_t min, int32_t max, int32_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    // A sign alone or a leading '+' is refused, and at most six digits keep the magnitude below a
    // million, so it cannot overflow.
    if (digits.empty() || digits.size() > 6) {
        return false;
    }
    int32_t magnitude = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (digit - '0');
    }
    // The value is written even when out of range, but false is returned.
    value = negative ? -magnitude : magnitude;
    return value >= min && value <= max;
}

// Eight digits of a byte, bit 7 first.
bool bitsmatch(std::string_view digits, uint8_t byte)
{
    for (size_t index = 0; index < 8; ++index) {
        // Bit 7 is the first digit, so 0x05 must read 00000101. The caller supplies at least eight
        // digits.
        const bool on = ((byte >> (7 - index)) & 1U) != 0;
        if (digits[index] != (on ? '1' : '0')) {
            return false;
        }
    }
    return true;
}

// ingressi: the bytes' 16 digits in the form's order, a space between the groups.
bool inputsmatch(const LogForm& form, std::string_view text, const uint8_t bytes[2])
{
    // Two groups of eight digits with a single space between them: 17 characters.
    if (text.size() != 17 || text[8] != ' ') {
        return false;
    }
    // The older form lists byte 1 first, so its first eight digits are inputs 15 down to 8.
    const uint8_t first = form.byte1first ? bytes[1] : bytes[0];
    const uint8_t second = form.byte1first ? bytes[0] : bytes[1];
    return bitsmatch(text.substr(0, 8), first) && bitsmatch(text.substr(9, 8), second);
}

bool takegoodread(const LogReader& reader, const Fields& fields, LogRow& row, std::string& problem)
{
    uint8_t bytes[2] = {0, 0};
    const std::string_view byte0 = fieldof(reader, fields, LogColumn::byte0);
    const std::string_view byte1 = fieldof(reader, fields, LogColumn::byte1);
    if (!parsebyte(byte0, bytes[0]) || !parsebyte(byte1, bytes[1])) {
        // Names the byte that failed: if byte0 parses, byte1 was the bad one.
        problem = "byte non valido: " + quoted(parsebyte(byte0, bytes[0]) ? byte1 : byte0) +
                  " (0x00-0xFF)";
        return false;
    }
    if (!inputsmatch(*reader.form, fieldof(reader, fields, LogColumn::inputs), bytes)) {
        problem = "ingressi " + quoted(fieldof(reader, fields, LogColumn::inputs)) +
                  " diversi dai byte " + std::string(byte0) + " " + std::string(byte1);
        return false;
    }
    // Only rows whose digits agree with both bytes get an input mask.
    row.inputs = inputmask(bytes);
    return true;
}

// A form whose rows do not name their kind: the rows before tell it.
RowKind inferredkind(const LogReader& reader, const Fields& fields, const LogRow& row)
{
    // A failing status makes a failure row, whatever else the row holds.
    if (row.status != 0) {
        return RowKind::failure;
    }
    // Any text in saliti or scesi means the inputs changed since the previous row.
    const bool changes = !fieldof(reader, fields, LogColumn::rose).empty() ||
                         !fieldof(reader, fields, LogColumn::fell).empty();
    if (changes) {
        // A change right after failures is the recovery. With nothing changed, a good read after
        // failures with the same inputs as the last good read is a recovery; any other, for
        // example one with different inputs, is taken as a run's first read.
        return reader.lastfailed ? RowKind::recovered : RowKind::change;
    }
    // The good read after failures with nothing changed, or a run's first read.
    return reader.lastfailed && reader.havegood && row.inputs == reader.lastgood
               ? RowKind::recovered
               : RowKind::first;
}

bool takekind(const LogReader& reader, const Fields& fields, LogRow& row, std::string& problem)
{
    const std::string_view word = fieldof(reader, fields, LogColumn::kind);
    // An exact, case-sensitive match of the whole field.
    const auto* found = std::find_if(std::begin(kindwords), std::end(kindwords),
                                     [word](const KindWord& kind) { return word == kind.word; });
    if (found != std::end(kindwords)) {
        row.kind = found->kind;
        return true;
    }
    problem = "riga di tipo sconosciuto: " + quoted(word);
    return false;
}

bool takerow(LogReader& reader, std::string_view line, LogRow& row, std::string& problem)
{
    Fields fields;
    splitfields(line, fields);
    // A wrong count, including one beyond maxfields, refuses the row before any field is parsed.
    if (fields.count != reader.fields) {
        problem = std::to_string(fields.count) + " campi, l'intestazione ne ha " +
                  std::to_string(reader.fields);
        return false;
    }
    // Clears whatever a previous row left in the caller's row.
    row = LogRow{};
    const std::string_view time = fieldof(reader, fields, LogColumn::time);
    if (!parseisotime(time, true, row.ms, row.offset)) {
        problem = "ora non valida: " + quoted(time);
        return false;
    }
    int32_t status = 0;
    const std::string_view statustext = fieldof(reader, fields, LogColumn::status);
    // Status must fit a signed 16-bit value; any nonzero status marks a failing read.
    if (!parsenumber(statustext, INT16_MIN, INT16_MAX, status)) {
        problem = "status non valido: " + quoted(statustext);
        return false;
    }
    row.status = static_cast<int16_t>(status);
    if (reader.at[static_cast<size_t>(LogColumn::equipment)] >= 0) {
        const std::string_view equipment = fieldof(reader, fields, LogColumn::equipment);
        // Equipment is checked only in forms that have the column, within 0 to 126.
        if (!parsenumber(equipment, 0, 126, row.equipment)) {
            problem = "equipment non valido: " + quoted(equipment);
            return false;
        }
    }
    // Bytes and digits are checked only on good reads; a failing row's bytes are not parsed.
    if (row.status == 0 && !takegoodread(reader, fields, row, problem)) {
        return false;
    }
    // Forms with a riga column name the kind. Otherwise it is inferred before this row updates the
    // reader state.
    if (reader.at[static_cast<size_t>(LogColumn::kind)] >= 0) {
        return takekind(reader, fields, row, problem);
    }
    row.kind = inferredkind(reader, fields, row);
    return true;
}

} // namespace

std::string newestlogheader()
{
    return forms[0].header;
}

LineRead readlogline(LogReader& reader, std::string_view line, LogRow& row, std::string& problem)
{
    // Counts every line, including refused ones and the header.
    ++reader.line;
    if (reader.form == nullptr) {
        // Until a header is accepted, each line is tried as one, so after a refused first line the
        // next is tried as a header too.
        return takeheader(reader, line, problem) ? LineRead::header : LineRead::refused;
    }
    if (!takerow(reader, line, row, problem)) {
        return LineRead::refused;
    }
    // The reader state changes only for accepted rows, so a refused row does not affect how the
    // next kind is inferred.
    reader.seenrow = true;
    reader.lastfailed = row.status != 0;
    if (row.status == 0) {
        reader.havegood = true;
        // lastgood is kept across failures, for comparison with the read that follows them.
        reader.lastgood = row.inputs;
    }
    return LineRead::row;
}

bool nextlogline(std::string_view text, size_t& start, std::string_view& line)
{
    const size_t end = text.find('\n', start);
    // A last line with no newline is not returned and start is left unchanged, so it can be read
    // once it is complete.
    if (end == std::string_view::npos) {
        return false;
    }
    line = text.substr(start, end - start);
    // Strips the CR of CRLF line ends.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    start = end + 1;
    return true;
}
