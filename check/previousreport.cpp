/*
 * Reads back a CSV report written by the check, for use in a re-test, and refuses anything that
 * deviates from that format. The bytes are first checked as valid UTF-8. Then the header must
 * match the report's columns, optionally followed by the re-test column. Each later record is
 * validated field by field: input, byte and bit consistency, text length and control characters,
 * result word, number formats and times. Accepted rows fill both the row list and an IoList of
 * tags and descriptions. The first problem stops reading, and readpreviousreport turns it into a
 * single refusal line and empties the report.
 */
#include "check/previousreport.hpp"

#include <numeric>

#include "check/checkreport.hpp"
#include "inputs/csvfields.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/iolistfields.hpp"
#include "inputs/utf8.hpp"

namespace {

using csv::Problem;
using csv::Record;
using csv::Scan;

// Field positions within a record. They must follow the order of reportcolumns, with
// previouscolumn being the extra re-test column after them.
enum Column : int8_t {
    inputcolumn,
    bytecolumn,
    bitcolumn,
    tagcolumn,
    descriptioncolumn,
    resultcolumn,
    detailcolumn,
    edgescolumn,
    startcolumn,
    durationcolumn,
    previouscolumn,
};

std::string expectedheader()
{
    // The expected header text, with the names joined by ";", used only in the refusal message.
    std::string header;
    for (const char* column : reportcolumns) {
        header += std::string(header.empty() ? "" : ";") + column;
    }
    return header;
}

// The header of a report, with or without the re-test's column.
bool readheader(const Record& header, bool& retest, Problem& problem)
{
    // A header must have exactly the report's columns or exactly one more. The extra column must
    // be named retestcolumn, and every other name must match in order.
    const size_t count = std::size(reportcolumns);
    bool matches = header.fields.size() == count || header.fields.size() == count + 1;
    for (size_t index = 0; matches && index < header.fields.size(); ++index) {
        const char* name = index < count ? reportcolumns[index] : retestcolumn;
        matches = header.fields[index].text == name;
    }
    if (!matches) {
        problem = {header.line,
                   "non e' un rapporto della verifica: intestazione attesa " + expectedheader()};
        return false;
    }
    // retest is written only when the header is accepted.
    retest = header.fields.size() == count + 1;
    return true;
}

// A decimal number of at most digits digits, without sign or blanks.
bool readnumber(const std::string& text, size_t digits, int64_t& value)
{
    // Refuses an empty string, more than digits characters, any character that is not a digit, and
    // leading zeros. For example, "0" is read but "07" is not. With the limits used here (at most
    // 10 digits), the sum cannot overflow int64_t.
    if (text.empty() || text.size() > digits ||
        text.find_first_not_of("0123456789") != std::string::npos ||
        (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    value = std::accumulate(text.begin(), text.end(), int64_t{0},
                            [](int64_t sum, char digit) { return sum * 10 + (digit - '0'); });
    return true;
}

bool readtext(const csv::Field& field, size_t limit, const char* what, std::string& text,
              Problem& problem)
{
    // text is filled even when the field is refused, so the caller must not use it after a false
    // return.
    text = field.text;
    // Invalid UTF-8 is rejected first, then any control character. The limit counts characters,
    // not bytes, so a tag of accented letters is measured the same way it is displayed.
    bool clean = firstbadutf8(text) == std::string::npos;
    for (size_t position = 0; clean && position < text.size();) {
        clean = !iscontrolcharacter(utf8at(text, position));
    }
    if (!clean || utf8characters(text) > limit) {
        problem = {field.line, std::string(what) + " non valida: " + quotedfield(text)};
        return false;
    }
    return true;
}

bool readplace(const Record& record, ReportRow& row, InputMask seen, Problem& problem)
{
    int64_t input = 0;
    int64_t byte = 0;
    int64_t bit = 0;
    const std::vector<csv::Field>& fields = record.fields;
    // At most two digits without leading zeros, then below inputcount. For example, "15" is read,
    // while "05" and "16" are refused with the same message.
    if (!readnumber(fields[inputcolumn].text, 2, input) || input >= inputcount) {
        problem = {record.line,
                   "ingresso " + quotedfield(fields[inputcolumn].text) + " fuori da 0-15"};
        return false;
    }
    // Byte and bit are redundant with the input number, and they must agree with what inputbyte
    // and inputbitinbyte compute for it, so an edited or shifted file is refused.
    if (!readnumber(fields[bytecolumn].text, 1, byte) || byte != inputbyte(int32_t(input)) ||
        !readnumber(fields[bitcolumn].text, 1, bit) || bit != inputbitinbyte(int32_t(input))) {
        problem = {record.line,
                   "byte e bit non sono quelli dell'ingresso " + std::to_string(input)};
        return false;
    }
    // seen holds the inputs of the rows already accepted, so a second row for the same input is
    // refused.
    if ((seen & inputbit(int32_t(input))) != 0) {
        problem = {record.line, "ingresso " + std::to_string(input) + " ripetuto"};
        return false;
    }
    row.input = static_cast<int8_t>(input);
    return true;
}

bool readresult(const csv::Field& field, bool emptyallowed, Verdict& verdict, bool& given,
                Problem& problem)
{
    // given reports whether the field had text. An empty field is accepted only where emptyallowed
    // is true, and the verdict is then left untouched.
    given = !field.text.empty();
    if ((!given && emptyallowed) || (given && verdictnamed(field.text, verdict))) {
        return true;
    }
    problem = {field.line, "esito sconosciuto " + quotedfield(field.text)};
    return false;
}

bool readtimes(const Record& record, ReportRow& row, Problem& problem)
{
    const std::string& start = record.fields[startcolumn].text;
    const std::string& duration = record.fields[durationcolumn].text;
    // Both fields empty means the input never changed: the row stays untimed. Exactly one of the
    // two being empty is refused.
    if (start.empty() && duration.empty()) {
        return true;
    }
    int64_t milliseconds = 0;
    // The start must be an ISO time and the duration at most 10 digits. Only then is the row
    // marked as timed.
    if (!readisotime(start, row.start) || !readnumber(duration, 10, milliseconds)) {
        problem = {record.line, "inizio " + quotedfield(start) + " o durata " +
                                    quotedfield(duration) + " non validi"};
        return false;
    }
    row.timed = true;
    row.durationms = milliseconds;
    return true;
}

bool readrow(const Record& record, size_t columns, InputMask seen, ReportRow& row, Problem& problem)
{
    // The field count is checked before any indexing, so every Column index below is within range.
    if (record.fields.size() != columns) {
        problem = {record.line,
                   std::to_string(record.fields.size()) + " campi, non " + std::to_string(columns)};
        return false;
    }
    const std::vector<csv::Field>& fields = record.fields;
    int64_t edges = 0;
    bool given = false;
    Verdict previous = Verdict::nonprovato;
    // Fields are checked from left to right, and the first failure leaves its message in problem.
    // The current result must not be empty. The detail may be empty and has at most 200
    // characters.
    if (!readplace(record, row, seen, problem) ||
        !readtext(fields[tagcolumn], tagcharacters, "sigla", row.tag, problem) ||
        !readtext(fields[descriptioncolumn], descriptioncharacters, "descrizione", row.description,
                  problem) ||
        !readresult(fields[resultcolumn], false, row.verdict, given, problem) ||
        !readtext(fields[detailcolumn], 200, "dettaglio", row.detail, problem)) {
        return false;
    }
    // Nine digits at most, so the value fits the int32_t edge count: 999999999 is less than
    // 2147483647.
    if (!readnumber(fields[edgescolumn].text, 9, edges)) {
        problem = {fields[edgescolumn].line,
                   "fronti " + quotedfield(fields[edgescolumn].text) + " non validi"};
        return false;
    }
    row.edges = static_cast<int32_t>(edges);
    if (!readtimes(record, row, problem)) {
        return false;
    }
    // What the older report had before is not this re-test's: it is only checked.
    return columns == previouscolumn ||
           readresult(fields[previouscolumn], true, previous, given, problem);
}

bool readall(const std::string& text, PreviousReport& report, Problem& problem)
{
    if (firstbadutf8(text) != std::string::npos) {
        problem = {1, "non e' un rapporto della verifica: testo non valido in UTF-8"};
        return false;
    }
    Scan scan{text};
    Record header;
    bool retest = false;
    if (!csv::readrecord(scan, header, problem) || !readheader(header, retest, problem)) {
        return false;
    }
    // Every data record must have the same field count as the header.
    const size_t columns = retest ? std::size(reportcolumns) + 1 : std::size(reportcolumns);
    InputMask seen = 0;
    while (!csv::atend(scan)) {
        Record record;
        ReportRow row;
        if (!csv::readrecord(scan, record, problem) ||
            !readrow(record, columns, seen, row, problem)) {
            return false;
        }
        // The input is added to seen only after its row is fully accepted, ready for the duplicate
        // check on later rows.
        seen = static_cast<InputMask>(seen | inputbit(row.input));
        // The names are indexed by input number, and order keeps the file's row order.
        report.names.inputs[static_cast<uint8_t>(row.input)] = {true, row.tag, row.description};
        report.names.order.push_back(row.input);
        report.rows.push_back(row);
    }
    // A file with only a header is refused, and the line reported is where the scan stopped.
    if (report.rows.empty()) {
        problem = {scan.line, "nessun ingresso nel rapporto"};
        return false;
    }
    return true;
}

} // namespace

PreviousReading readpreviousreport(const std::string& bytes, const std::string& name)
{
    PreviousReading reading;
    Problem problem;
    if (!readall(bytes, reading.report, problem)) {
        // The report is reset on refusal, so rows read before the faulty one are not returned with
        // it.
        reading.report = PreviousReport{};
        reading.refusal =
            "rioconsole: " + name + ", riga " + std::to_string(problem.line) + ": " + problem.what;
        return reading;
    }
    reading.accepted = true;
    return reading;
}
