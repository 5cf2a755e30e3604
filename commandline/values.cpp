/*
 * Turns the text of options and positional values into checked numbers, lists, paths and a site
 * text, and on failure fills problem with one line naming the option and the accepted form.
 * parseinteger takes an optional sign and decimal digits, caps the magnitude and checks min to
 * max; takepositional and takeinteger wrap it with badinteger's message. Lists such as 0-7,12,15
 * are split on commas by takelist and expanded by takerange in order, without repeats. takereport
 * sorts a path by its ending into one of three report fields.
 */
#include "commandline/values.hpp"

#include <algorithm>
#include <vector>

#include "commandline/options.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/utf8.hpp"
#include "requests/module.hpp"

namespace {

bool alldigits(const std::string& text)
{
    // An empty text fails, so elements such as "", "3-" and "-3" are rejected.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// What a list of numbers names, in its problems.
struct ListWords {
    const char* option;  // "--inputs"
    const char* items;   // "ingressi"
    const char* item;    // "ingresso"
    const char* example; // "0-7,12,15"
    int64_t last;        // the largest number
};

// Input numbers run from 0 to inputcount - 1.
const ListWords inputwords = {"--inputs", "ingressi", "ingresso", "0-7,12,15", inputcount - 1};
const ListWords equipmentwords = {"--equipment", "equipment", "equipment", "3-40,126",
                                  lastequipment};

// One element of a list: "12", or "0-7" from its first number to its last,
// rising or falling; each number at most once in the list.
bool takerange(const std::string& element, const std::string& list, const ListWords& words,
               std::vector<int64_t>& numbers, std::string& problem)
{
    const size_t dash = element.find('-');
    const std::string first = element.substr(0, dash);
    // Without a dash, first and last are the whole element. With "3-40-5", last becomes "40-5",
    // which fails alldigits.
    const std::string last = dash == std::string::npos ? first : element.substr(dash + 1);
    const std::string range = "0-" + std::to_string(words.last);
    if (!alldigits(first) || !alldigits(last)) {
        problem = std::string("lista di ") + words.items + " non valida per " + words.option +
                  ": '" + list + "' (numeri da 0 a " + std::to_string(words.last) +
                  " e intervalli, come " + words.example + ")";
        return false;
    }
    int64_t from = 0;
    int64_t to = 0;
    // The digits have already passed, so this fails only for a number above words.last or a
    // magnitude beyond parseinteger's cap.
    if (!parseinteger(first, 0, words.last, from) || !parseinteger(last, 0, words.last, to)) {
        problem = std::string(words.item) + " fuori da " + range + " in " + words.option + ": '" +
                  element + "'";
        return false;
    }
    // The step always moves toward to, so the loop ends there: "5-3" gives 5, 4, 3.
    const int64_t step = from <= to ? 1 : -1;
    for (int64_t number = from;; number += step) {
        // A repeat is searched across the whole list built so far, so "0-3,2" fails at 2.
        if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
            problem = std::string(words.item) + " ripetuto in " + words.option + ": " +
                      std::to_string(number);
            return false;
        }
        numbers.push_back(number);
        if (number == to) {
            return true;
        }
    }
}

// "0-7,12,15": numbers and ranges, in their order.
bool takelist(const std::string& list, const ListWords& words, std::vector<int64_t>& numbers,
              std::string& problem)
{
    numbers.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        // When there is no comma, comma - start is huge and substr takes the rest of the list. A
        // trailing comma leaves an empty last element, which fails.
        if (!takerange(list.substr(start, comma - start), list, words, numbers, problem)) {
            return false;
        }
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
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
    // A text that is empty or only a sign is refused. Leading zeros are accepted ("007" is 7), and
    // "-0" is 0.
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
    // value is set before the range check, so it holds the parsed number even when false is
    // returned.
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
    // entry.value serves as the name in the message, for example "N".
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
    // The narrowing keeps the value only when min and max lie within int32_t.
    target = static_cast<int32_t>(value);
    return true;
}

bool takeinputlist(const OptionEntry& /*entry*/, const std::string& list, CheckOptions& options,
                   std::string& problem)
{
    std::vector<int64_t> numbers;
    if (!takelist(list, inputwords, numbers, problem)) {
        return false;
    }
    options.inputs.assign(numbers.begin(), numbers.end());
    // inputsgiven tells a given list apart from the options' default inputs.
    options.inputsgiven = true;
    return true;
}

bool takeequipmentlist(const OptionEntry& /*entry*/, const std::string& list,
                       std::vector<int16_t>& equipments, std::string& problem)
{
    std::vector<int64_t> numbers;
    if (!takelist(list, equipmentwords, numbers, problem)) {
        return false;
    }
    equipments.assign(numbers.begin(), numbers.end());
    return true;
}

bool takeequipment(const OptionEntry& entry, const std::string& text, int16_t& target,
                   std::string& problem)
{
    int32_t value = 0;
    if (!takeinteger(entry, text, value, problem)) {
        return false;
    }
    // The narrowing keeps the value when the entry's range fits int16_t.
    target = static_cast<int16_t>(value);
    return true;
}

bool takereport(const OptionEntry& entry, const std::string& value, CheckOptions& options,
                std::string& problem)
{
    // The page's endings are tested before the workbook's, and any other path goes to reportpath:
    // "out.HTM" goes to pagepath, "r.xlsx" to workbookpath and "r.csv" to reportpath.
    std::string& path = ispagename(value)       ? options.pagepath
                        : isworkbookname(value) ? options.workbookpath
                                                : options.reportpath;
    // A second report of the same kind is refused, naming both paths.
    if (!path.empty()) {
        problem = "due rapporti dello stesso tipo: '" + path + "' e '" + value + "'";
        return false;
    }
    return takefile(entry, value, path, problem);
}

bool takesite(const OptionEntry& entry, const std::string& value, CheckOptions& options,
              std::string& problem)
{
    // The whole value must first be valid UTF-8. The loop has no step of its own, so position
    // advances only through utf8at, and the scan stops at the first control character.
    bool oneline = firstbadutf8(value) == std::string::npos;
    for (size_t position = 0; oneline && position < value.size();) {
        oneline = !iscontrolcharacter(utf8at(value, position));
    }
    if (!oneline) {
        problem = std::string("testo non valido per ") + entry.name +
                  ": una riga, senza caratteri di controllo";
        return false;
    }
    // The limit counts characters, not bytes.
    if (utf8characters(value) > sitecharacters) {
        problem = std::string("testo troppo lungo per ") + entry.name + ": " +
                  std::to_string(utf8characters(value)) + " caratteri, al massimo " +
                  std::to_string(sitecharacters);
        return false;
    }
    options.site = value;
    return true;
}
