#include "commandline/values.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "commandline/options.hpp"
#include "inputs/inputbits.hpp"

namespace {

// A digit's value, decimal or hexadecimal in either case; 16 for any other character.
int64_t digitvalue(char character)
{
    const std::string digits = "0123456789abcdef";
    const size_t found =
        digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(character))));
    return found == std::string::npos ? 16 : static_cast<int64_t>(found);
}

// An input's number with no sign: decimal, or 0x hexadecimal.
bool isinputnumber(const std::string& text)
{
    int64_t value = 0;
    return !text.empty() && text[0] != '-' && text[0] != '+' &&
           parseinteger(text, 0, INT64_C(1) << 40, value);
}

// One element of an input list: "12", or "0-7" from its first input to its
// last, rising or falling.
bool takeinputrange(const std::string& element, const std::string& list,
                    std::vector<int8_t>& inputs, std::string& problem)
{
    const size_t dash = element.find('-');
    const std::string first = element.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : element.substr(dash + 1);
    if (!isinputnumber(first) || !isinputnumber(last)) {
        problem = "lista di ingressi non valida per --inputs: '" + list +
                  "' (numeri da 0 a 15 e intervalli, come 0-7,12,15)";
        return false;
    }
    int64_t from = 0;
    int64_t to = 0;
    if (!parseinteger(first, 0, inputcount - 1, from) ||
        !parseinteger(last, 0, inputcount - 1, to)) {
        problem = "ingresso fuori da 0-15 in --inputs: '" + element + "'";
        return false;
    }
    const int64_t step = from <= to ? 1 : -1;
    for (int64_t input = from;; input += step) {
        if (std::find(inputs.begin(), inputs.end(), input) != inputs.end()) {
            problem = "ingresso ripetuto in --inputs: " + std::to_string(input);
            return false;
        }
        inputs.push_back(static_cast<int8_t>(input));
        if (input == to) {
            return true;
        }
    }
}

} // namespace

bool parseinteger(const std::string& text, int64_t min, int64_t max, int64_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const bool hexadecimal = text.compare(sign, 2, "0x") == 0 || text.compare(sign, 2, "0X") == 0;
    const size_t first = sign + (hexadecimal ? 2 : 0);
    const int64_t base = hexadecimal ? 16 : 10;
    if (first == text.size()) {
        return false;
    }
    int64_t magnitude = 0;
    for (size_t index = first; index < text.size(); ++index) {
        const int64_t digit = digitvalue(text[index]);
        if (digit >= base) {
            return false;
        }
        magnitude = magnitude * base + digit;
        // Far beyond any limit, and far from overflowing.
        if (magnitude > INT64_C(1) << 40) {
            return false;
        }
    }
    value = negative ? -magnitude : magnitude;
    return value >= min && value <= max;
}

std::string badinteger(const char* name, const std::string& text, int64_t min, int64_t max)
{
    return std::string("valore non valido per ") + name + ": '" + text + "' (intero da " +
           std::to_string(min) + " a " + std::to_string(max) + ", decimale o esadecimale 0x)";
}

bool takeinteger(const OptionEntry& entry, const std::string& text, int32_t& target,
                 std::string& problem)
{
    return takepositional(text, entry.value, entry.min, entry.max, target, problem);
}

bool takefile(const OptionEntry& entry, const std::string& text, std::string& target,
              std::string& problem)
{
    if (text.empty()) {
        problem = std::string("manca il nome del file di ") + entry.name;
        return false;
    }
    target = text;
    return true;
}

bool takepositional(const std::string& text, const char* name, int64_t min, int64_t max,
                    int32_t& target, std::string& problem)
{
    int64_t value = 0;
    if (!parseinteger(text, min, max, value)) {
        problem = badinteger(name, text, min, max);
        return false;
    }
    target = static_cast<int32_t>(value);
    return true;
}

bool takeinputlist(const OptionEntry& /*entry*/, const std::string& list, CheckOptions& options,
                   std::string& problem)
{
    options.inputs.clear();
    options.inputsgiven = true;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        if (!takeinputrange(list.substr(start, comma - start), list, options.inputs, problem)) {
            return false;
        }
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

bool takereport(const OptionEntry& entry, const std::string& value, CheckOptions& options,
                std::string& problem)
{
    std::string& path = ispagename(value) ? options.pagepath : options.reportpath;
    if (!path.empty()) {
        problem = "due rapporti dello stesso tipo: '" + path + "' e '" + value + "'";
        return false;
    }
    return takefile(entry, value, path, problem);
}
