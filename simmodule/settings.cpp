// What the environment variables of the simulated library ask for, and the
// inputs file: read by initbus, the file again at each read.
#include "simmodule/settings.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "simmodule/module.hpp"

namespace sim {

namespace {

// The highest equipment number that an equipment list accepts; each end of a range is checked
// against it.
constexpr int64_t largestequipment = 126;

void warn(const char* variable, const char* value)
{
    (void)std::fprintf(stderr, "libapplicom (simulated): ignoring %s=%s\n", variable, value);
}

// Parses one integer, decimal or 0x-prefixed hexadecimal, with an optional
// sign; a leading 0 is a decimal digit, not an octal prefix.
bool parsenumber(const char*& cursor, int64_t& number)
{
    // The work is done on a copy, and cursor moves only on success, so on failure the caller's
    // position is where it was.
    const char* text = cursor;
    while (*text == ' ') {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    // A "0x" with no hex digit after it fails rather than parsing as 0: text has moved past the
    // prefix, so no digits follow.
    int64_t base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    int64_t value = 0;
    const char* digits = text;
    for (;; ++text) {
        // digit starts at base, so any character that is not a digit of this base ends the loop.
        int64_t digit = base;
        if (*text >= '0' && *text <= '9') {
            digit = *text - '0';
        } else if (base == 16 && *text >= 'a' && *text <= 'f') {
            digit = *text - 'a' + 10;
        } else if (base == 16 && *text >= 'A' && *text <= 'F') {
            digit = *text - 'A' + 10;
        }
        if (digit >= base) {
            break;
        }
        value = value * base + digit;
        // The value is checked after each digit, so it never goes above 2^32 before the next
        // multiply and cannot overflow int64. Callers then check their own, narrower ranges.
        if (value > INT64_C(0x100000000)) {
            return false;
        }
    }
    if (text == digits) {
        return false;
    }
    number = negative ? -value : value;
    cursor = text;
    return true;
}

void skipspaces(const char*& cursor)
{
    while (*cursor == ' ') {
        ++cursor;
    }
}

// Parses an optional "*N", N from 1 on: how many calls a value holds for;
// or, with timed, "@MS": how many milliseconds.
bool parserepeat(const char*& cursor, int64_t& repeat, bool timed = false)
{
    skipspaces(cursor);
    repeat = 1;
    // Without the marker, repeat stays 1 and only the spaces have been consumed.
    if (*cursor != (timed ? '@' : '*')) {
        return true;
    }
    ++cursor;
    // "*0" and "*-1" are refused, so every step holds for at least one call or millisecond.
    if (!parsenumber(cursor, repeat) || repeat < 1) {
        return false;
    }
    skipspaces(cursor);
    return true;
}

// Parses a comma-separated list of 32-bit integers; with repeats, each may
// be followed by a repeat count, and repeats gets one count per number.
bool parselist(const char* text, std::vector<int32_t>& numbers,
               std::vector<int64_t>* repeats = nullptr, bool timed = false)
{
    numbers.clear();
    const char* cursor = text;
    for (;;) {
        int64_t number = 0;
        // Because parsenumber needs a digit, an empty list fails, and so does a trailing comma
        // such as "1,".
        if (!parsenumber(cursor, number) || number < INT32_MIN || number > INT32_MAX) {
            return false;
        }
        numbers.push_back(static_cast<int32_t>(number));
        skipspaces(cursor);
        // repeats is appended to and never cleared, so it pairs index for index with numbers only
        // when it starts empty, as in statusesfrom.
        if (repeats != nullptr) {
            int64_t repeat = 1;
            if (!parserepeat(cursor, repeat, timed)) {
                return false;
            }
            repeats->push_back(repeat);
        }
        if (*cursor == '\0') {
            return true;
        }
        if (*cursor != ',') {
            return false;
        }
        ++cursor;
    }
}

// Two bytes, byte 0 first, e.g. "0x5A,0xC3".
bool parseinputs(const std::string& text, InputBytes& inputs)
{
    std::vector<int32_t> numbers;
    // Exactly two numbers, each from 0 to 255: "0x5A" alone, three bytes, "-1" or "256" all fail.
    if (!parselist(text.c_str(), numbers) || numbers.size() != 2) {
        return false;
    }
    for (size_t index = 0; index < 2; ++index) {
        if (numbers[index] < 0 || numbers[index] > 255) {
            return false;
        }
        inputs[index] = static_cast<uint8_t>(numbers[index]);
    }
    return true;
}

// Two bytes and an optional repeat count, e.g. "0x08,0x00*3", or how long
// they hold, "0x08,0x00@200"; marker is then '*' or '@', and 0 without one.
bool parserepeatedinputs(const std::string& text, InputBytes& inputs, int64_t& repeat, char& marker)
{
    // The first '*' or '@' splits the text, and only one number and spaces may follow it. For
    // example, "0x08,0x00*3" gives bytes 0x08,0x00, repeat 3 and marker '*', while "1,2*3*4" fails
    // at the second '*'.
    const size_t at = text.find_first_of("*@");
    repeat = 1;
    marker = 0;
    if (at == std::string::npos) {
        return parseinputs(text, inputs);
    }
    marker = text[at];
    const char* cursor = text.c_str() + at + 1;
    if (!parsenumber(cursor, repeat) || repeat < 1) {
        return false;
    }
    skipspaces(cursor);
    return *cursor == '\0' && parseinputs(text.substr(0, at), inputs);
}

// One delay: "N" for reads and writes, or "function:N" with function one of
// initbus, exitbus, read, write.
bool parsedelay(const std::string& entry, Delays& delays)
{
    const size_t colon = entry.find(':');
    const std::string name = colon == std::string::npos ? "" : entry.substr(0, colon);
    std::vector<int32_t> numbers;
    // An entry holds one number that is not negative; delaysfrom has already split the text on
    // commas.
    if (!parselist(entry.c_str() + (colon == std::string::npos ? 0 : colon + 1), numbers) ||
        numbers.size() != 1 || numbers[0] < 0) {
        return false;
    }
    const int32_t delay = numbers[0];
    // A bare number sets both read and write. For example, "5" gives reads and writes 5 ms each
    // and leaves initbus and exitbus as they were.
    if (name.empty()) {
        delays.read = delay;
        delays.write = delay;
    } else if (name == "initbus") {
        delays.initbus = delay;
    } else if (name == "exitbus") {
        delays.exitbus = delay;
    } else if (name == "read") {
        delays.read = delay;
    } else if (name == "write") {
        delays.write = delay;
    } else {
        return false;
    }
    return true;
}

// One entry of an equipment list: "N" or "N-M".
bool parseequipments(const char*& cursor, std::vector<int16_t>& equipments)
{
    int64_t first = 0;
    if (!parsenumber(cursor, first)) {
        return false;
    }
    int64_t last = first;
    skipspaces(cursor);
    if (*cursor == '-') {
        ++cursor;
        if (!parsenumber(cursor, last)) {
            return false;
        }
        skipspaces(cursor);
    }
    // Both ends are range-checked, and a reversed range such as "5-3" is refused. A leading "-3"
    // parses as a negative first number and fails here.
    if (first < 0 || last > largestequipment || first > last) {
        return false;
    }
    // "3-5" adds 3, 4 and 5; duplicates across entries are removed by equipmentsfrom.
    for (int64_t equipment = first; equipment <= last; ++equipment) {
        equipments.push_back(static_cast<int16_t>(equipment));
    }
    return true;
}

} // namespace

std::vector<int16_t> equipmentsfrom(const char* variable)
{
    // Returned whole on any error, so a bad list never yields a partial bus.
    std::vector<int16_t> standard = {moduleequipment};
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
        return standard;
    }
    std::vector<int16_t> equipments;
    // The ++cursor in the header steps over the comma that the check below has confirmed.
    for (const char* cursor = value;; ++cursor) {
        if (!parseequipments(cursor, equipments)) {
            warn(variable, value);
            return standard;
        }
        if (*cursor == '\0') {
            break;
        }
        if (*cursor != ',') {
            warn(variable, value);
            return standard;
        }
    }
    // Sorting and removing duplicates turns "5,3-5" into 3, 4, 5.
    std::sort(equipments.begin(), equipments.end());
    equipments.erase(std::unique(equipments.begin(), equipments.end()), equipments.end());
    return equipments;
}

std::string stationvariable(const char* variable, int16_t equipment)
{
    return std::string(variable) + "_" + std::to_string(equipment);
}

StationInputs stationinputsfrom(int16_t equipment)
{
    const std::string ownfile = stationvariable("RIOSIM_INPUTS_FILE", equipment);
    const std::string owninputs = stationvariable("RIOSIM_INPUTS", equipment);
    StationInputs inputs;
    // The candidates are tried in order: the module's own file, the module's own sequence, then
    // the bus's file. The first that is set and not empty wins, and only then does the bus's
    // RIOSIM_INPUTS apply.
    for (const char* variable : {ownfile.c_str(), owninputs.c_str(), "RIOSIM_INPUTS_FILE"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // This compares pointers: the list holds owninputs.c_str() itself, and both strings live
        // until the function returns.
        if (variable == owninputs.c_str()) {
            inputs.sequence = inputsequencefrom(variable);
        } else {
            inputs.file = value;
        }
        return inputs;
    }
    inputs.sequence = inputsequencefrom("RIOSIM_INPUTS");
    return inputs;
}

StatusSequence statusesfrom(const char* variable)
{
    StatusSequence sequence;
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
        return sequence;
    }
    std::vector<int32_t> numbers;
    // One '@' anywhere makes the whole list timed, so a '*' then fails in parselist. For example,
    // "5@100,0" forces 5 for the first 100 ms after initbus and 0 after that.
    sequence.timed = std::strchr(value, '@') != nullptr;
    if (!parselist(value, numbers, &sequence.repeats, sequence.timed)) {
        warn(variable, value);
        // On failure an empty sequence is returned rather than a partly filled one, so the module
        // answers for itself.
        return StatusSequence{};
    }
    for (const int32_t number : numbers) {
        if (number < INT16_MIN || number > INT16_MAX) {
            warn(variable, value);
            return StatusSequence{};
        }
        sequence.statuses.push_back(static_cast<int16_t>(number));
    }
    return sequence;
}

InputSequence inputsequencefrom(const char* variable)
{
    // One step of the default bytes, which holds for every read.
    InputSequence standard{{{defaultinputs[0], defaultinputs[1]}}, {1}};
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
        return standard;
    }
    InputSequence sequence;
    const std::string text = value;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        InputBytes inputs{};
        int64_t repeat = 1;
        char marker = 0;
        if (sequence.inputs.empty()) {
            // Set once, from the whole text, while the first step is parsed.
            sequence.timed = text.find('@') != std::string::npos;
        }
        // A timed sequence gives every step but the last its time; it counts no reads.
        const bool last = end == std::string::npos;
        // A '*' in a timed sequence is refused, and so is a step with no '@' anywhere but at the
        // end. For example, "0x08,0x00@200;0,0" gives 0x08,0x00 for 200 ms and then 0,0 for good.
        if (!parserepeatedinputs(text.substr(start, end - start), inputs, repeat, marker) ||
            marker == (sequence.timed ? '*' : '@') || (sequence.timed && !last && marker == 0)) {
            warn(variable, value);
            return standard;
        }
        sequence.inputs.push_back(inputs);
        sequence.repeats.push_back(repeat);
        if (end == std::string::npos) {
            return sequence;
        }
        start = end + 1;
    }
}

bool inputsfromfile(const std::string& path, InputBytes& inputs)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // At most 255 bytes are read, so a longer file is cut short before it is parsed.
    char text[256] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    (void)std::fclose(file);
    std::string content(text, length);
    // Trailing newlines, carriage returns and spaces are dropped, so a file saved with a final
    // newline still parses.
    while (!content.empty() &&
           (content.back() == '\n' || content.back() == '\r' || content.back() == ' ')) {
        content.pop_back();
    }
    return parseinputs(content, inputs);
}

Stall stallfrom(const char* variable)
{
    const char* value = std::getenv(variable);
    Stall stall;
    if (value == nullptr || *value == '\0') {
        return stall;
    }
    const char* colon = std::strchr(value, ':');
    std::vector<int32_t> after;
    std::vector<int32_t> length;
    // The text splits at the first ':' into one number on each side, neither negative. For
    // example, "1000:500" holds the first read at or after 1000 ms for 500 ms longer.
    if (colon == nullptr || !parselist(std::string(value, colon).c_str(), after) ||
        !parselist(colon + 1, length) || after.size() != 1 || length.size() != 1 || after[0] < 0 ||
        length[0] < 0) {
        warn(variable, value);
        // The default stall has afterms -1, which readpackibyte treats as no stall.
        return stall;
    }
    stall.afterms = after[0];
    stall.lengthms = length[0];
    return stall;
}

Delays delaysfrom(const char* variable)
{
    const char* value = std::getenv(variable);
    Delays delays;
    if (value == nullptr || *value == '\0') {
        return delays;
    }
    const std::string text = value;
    // The loop runs while start <= size, so a trailing comma yields an empty last entry, which
    // fails. Entries apply in order: "5,read:0" sets writes to 5 and reads to 0.
    for (size_t start = 0; start <= text.size();) {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (!parsedelay(text.substr(start, comma - start), delays)) {
            warn(variable, value);
            // One bad entry discards all of them and leaves every delay at zero.
            return {};
        }
        start = comma + 1;
    }
    return delays;
}

} // namespace sim
