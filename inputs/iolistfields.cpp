/*
 * Turns the number fields of an I/O list row, the input and the equipment, into values, and builds
 * the form of a field that a refusal quotes. readinput first tries byte.bit, meaning digits on
 * both sides of a dot, and otherwise a decimal number with an optional sign; readequipment takes
 * plain digits. Both use digitsvalue, which stops once the value passes its limit, so a long run
 * of digits cannot overflow. Each failure fills a Problem with the row's line and an Italian
 * message.
 */
#include "iolistfields.hpp"

#include "utf8.hpp"

namespace {

using csv::Problem;

// The highest equipment number a list may name; readequipment refuses anything above it.
constexpr int32_t lastlistequipment = 126;

// What of a field's text a refusal quotes.
constexpr size_t quotedcharacters = 24;

// An empty range is not digits, so "1." or ".5" fail the byte.bit test, and then fail as a number
// because '.' is not a digit.
bool alldigits(const std::string& text, size_t from, size_t to)
{
    if (from >= to) {
        return false;
    }
    for (size_t position = from; position < to; ++position) {
        if (text[position] < '0' || text[position] > '9') {
            return false;
        }
    }
    return true;
}

// The value of the digits, stopping once it is above limit.
int32_t digitsvalue(const std::string& text, size_t from, size_t to, int32_t limit)
{
    int32_t value = 0;
    // Stops once the value exceeds limit, so it never grows past limit * 10 + 9: with limit 15,
    // "99999999999" stops at 99, which the caller refuses.
    for (size_t position = from; position < to && value <= limit; ++position) {
        value = value * 10 + (text[position] - '0');
    }
    return value;
}

// Byte and bit as a bit list of a PROFIBUS module writes them: 0.0 is input 0, 1.7 input 15.
bool readbytebit(const std::string& text, size_t dot, int32_t line, int8_t& input, Problem& problem)
{
    // Leading zeros are allowed: "0.07" is bit 7, but "0.08" reaches 8, above 7, and is refused.
    const int32_t byte = digitsvalue(text, 0, dot, 1);
    const int32_t bit = digitsvalue(text, dot + 1, text.size(), 7);
    if (byte > 1 || bit > 7) {
        problem = {line, "ingresso " + utf8prefix(text, quotedcharacters) + " fuori da 0.0-1.7"};
        return false;
    }
    // For example "1.3" gives 1 * 8 + 3 = 11.
    input = static_cast<int8_t>(byte * 8 + bit);
    return true;
}

} // namespace

// utf8at moves position past the character it reads, which is what advances the loop; start keeps
// where that character began so it can be copied when it is not a control character, and replaced
// by '?' when it is.
std::string quotedfield(const std::string& text)
{
    const std::string cut = utf8prefix(text, quotedcharacters);
    std::string shown;
    for (size_t position = 0; position < cut.size();) {
        const size_t start = position;
        shown += iscontrolcharacter(utf8at(cut, position)) ? std::string("?")
                                                           : cut.substr(start, position - start);
    }
    // The "..." inside the quotes shows that the field was longer than what is quoted.
    return "'" + shown + (cut.size() < text.size() ? "...'" : "'");
}

bool readinput(const std::string& text, int32_t line, int8_t& input, InputForm& form,
               Problem& problem)
{
    if (text.empty()) {
        problem = {line, "manca il numero dell'ingresso"};
        return false;
    }
    // Only a dot with digits on both sides chooses byte.bit; "1.x" falls through and is refused as
    // not a number.
    const size_t dot = text.find('.');
    if (dot != std::string::npos && alldigits(text, 0, dot) &&
        alldigits(text, dot + 1, text.size())) {
        form = InputForm::bytebit;
        return readbytebit(text, dot, line, input, problem);
    }
    // A leading sign is skipped, so "+5" is 5 and "-0" is 0, while a lone "+" leaves an empty
    // range and is not a number.
    const size_t digits = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (!alldigits(text, digits, text.size())) {
        problem = {line, "ingresso " + quotedfield(text) + " non e' un numero"};
        return false;
    }
    const int32_t value = digitsvalue(text, digits, text.size(), 15);
    // Any negative value but zero is out of range: "-3" is refused here, not as a non-number.
    if (value > 15 || (text[0] == '-' && value != 0)) {
        problem = {line, "ingresso " + utf8prefix(text, quotedcharacters) + " fuori da 0-15"};
        return false;
    }
    form = InputForm::number;
    input = static_cast<int8_t>(value);
    return true;
}

bool readequipment(const std::string& text, int32_t line, int16_t& equipment, Problem& problem)
{
    if (text.empty()) {
        problem = {line, "manca il numero dell'equipment"};
        return false;
    }
    // No sign is taken here, unlike an input: "+5" is not a number.
    if (!alldigits(text, 0, text.size())) {
        problem = {line, "equipment " + quotedfield(text) + " non e' un numero"};
        return false;
    }
    const int32_t value = digitsvalue(text, 0, text.size(), lastlistequipment);
    if (value > lastlistequipment) {
        problem = {line, "equipment " + utf8prefix(text, quotedcharacters) + " fuori da 0-126"};
        return false;
    }
    equipment = static_cast<int16_t>(value);
    return true;
}
