#include "commandline/values.hpp"

#include <algorithm>
#include <vector>

#include "commandline/options.hpp"
#include "inputs/inputbits.hpp"

namespace {

bool alldigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// One element of an input list: "12", or "0-7" from its first input to its
// last, rising or falling.
bool takeinputrange(const std::string& element, const std::string& list,
                    std::vector<int8_t>& inputs, std::string& problem)
{
    const size_t dash = element.find('-');
    const std::string first = element.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : element.substr(dash + 1);
    if (!alldigits(first) || !alldigits(last)) {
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
    size_t index = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        index = 1;
    }
    if (index == text.size()) {
        return false;
    }
    int64_t magnitude = 0;
    for (; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (text[index] - '0');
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
    return std::string("valore non valido per ") + name + ": '" + text + "' (intero decimale da " +
           std::to_string(min) + " a " + std::to_string(max) + ")";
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
