// The simulated applicom library: the four functions over one simulated
// module, controlled by environment variables that initbus reads.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fieldbus/applicom.hpp"
#include "simmodule/module.hpp"

namespace {

constexpr uint8_t defaultinputs[2] = {0x5A, 0xC3};

// Statuses forced on successive calls of one function, each for a number of
// calls; the last one holds for every call after it. Empty: the module
// answers for itself.
struct StatusSequence {
    std::vector<int16_t> statuses;
    std::vector<int64_t> repeats;
    size_t calls = 0;
};

using InputBytes = std::array<uint8_t, 2>;

// The inputs of successive reads, each for a number of reads.
struct InputSequence {
    std::vector<InputBytes> inputs;
    std::vector<int64_t> repeats;
};

struct Delays {
    int32_t initbus = 0;
    int32_t exitbus = 0;
    int32_t read = 0;
    int32_t write = 0;
};

struct Simulation {
    sim::Module module{{defaultinputs[0], defaultinputs[1]}, 0};
    bool open = false;
    StatusSequence initbusstatus;
    StatusSequence exitbusstatus;
    StatusSequence readstatus;
    StatusSequence writestatus;
    std::string logpath;
    // The inputs of successive reads, or a file that holds them.
    InputSequence inputsequence;
    size_t reads = 0;
    std::string inputsfile;
    // How long each function takes, as on a slow bus or with a slow driver.
    Delays delays;
};

Simulation simulation;

void warn(const char* variable, const char* value)
{
    (void)std::fprintf(stderr, "libapplicom (simulated): ignoring %s=%s\n", variable, value);
}

// Parses one integer, decimal or 0x-prefixed hexadecimal, with an optional
// sign; a leading 0 is a decimal digit, not an octal prefix.
bool parsenumber(const char*& cursor, int64_t& number)
{
    const char* text = cursor;
    while (*text == ' ') {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int64_t base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    int64_t value = 0;
    const char* digits = text;
    for (;; ++text) {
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

// Parses an optional "*N", N from 1 on: how many calls a value holds for.
bool parserepeat(const char*& cursor, int64_t& repeat)
{
    skipspaces(cursor);
    repeat = 1;
    if (*cursor != '*') {
        return true;
    }
    ++cursor;
    if (!parsenumber(cursor, repeat) || repeat < 1) {
        return false;
    }
    skipspaces(cursor);
    return true;
}

// Parses a comma-separated list of 32-bit integers; with repeats, each may
// be followed by a repeat count, and repeats gets one count per number.
bool parselist(const char* text, std::vector<int32_t>& numbers,
               std::vector<int64_t>* repeats = nullptr)
{
    numbers.clear();
    const char* cursor = text;
    for (;;) {
        int64_t number = 0;
        if (!parsenumber(cursor, number) || number < INT32_MIN || number > INT32_MAX) {
            return false;
        }
        numbers.push_back(static_cast<int32_t>(number));
        skipspaces(cursor);
        if (repeats != nullptr) {
            int64_t repeat = 1;
            if (!parserepeat(cursor, repeat)) {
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

// Where call number calls falls in a sequence of values held for repeats
// calls each; the last value holds for every later call.
size_t sequenceindex(const std::vector<int64_t>& repeats, size_t calls)
{
    auto remaining = static_cast<uint64_t>(calls);
    for (size_t index = 0; index + 1 < repeats.size(); ++index) {
        const auto repeat = static_cast<uint64_t>(repeats[index]);
        if (remaining < repeat) {
            return index;
        }
        remaining -= repeat;
    }
    return repeats.size() - 1;
}

StatusSequence statusesfrom(const char* variable)
{
    StatusSequence sequence;
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
        return sequence;
    }
    std::vector<int32_t> numbers;
    if (!parselist(value, numbers, &sequence.repeats)) {
        warn(variable, value);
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

// Two bytes, byte 0 first, e.g. "0x5A,0xC3".
bool parseinputs(const std::string& text, InputBytes& inputs)
{
    std::vector<int32_t> numbers;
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

// Two bytes and an optional repeat count, e.g. "0x08,0x00*3".
bool parserepeatedinputs(const std::string& text, InputBytes& inputs, int64_t& repeat)
{
    const size_t star = text.find('*');
    repeat = 1;
    if (star == std::string::npos) {
        return parseinputs(text, inputs);
    }
    const char* cursor = text.c_str() + star;
    return parserepeat(cursor, repeat) && *cursor == '\0' &&
           parseinputs(text.substr(0, star), inputs);
}

// The inputs of successive reads, ';'-separated, each with an optional
// repeat count; the last holds for every later read.
InputSequence inputsequencefrom(const char* variable)
{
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
        if (!parserepeatedinputs(text.substr(start, end - start), inputs, repeat)) {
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

// The inputs from the file, read again at each read so that they can be
// changed while a program runs. False when it cannot be read or parsed.
bool inputsfromfile(const std::string& path, InputBytes& inputs)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char text[256] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    (void)std::fclose(file);
    std::string content(text, length);
    while (!content.empty() &&
           (content.back() == '\n' || content.back() == '\r' || content.back() == ' ')) {
        content.pop_back();
    }
    return parseinputs(content, inputs);
}

// Sets the module's inputs for the next read; false when the inputs file is
// set and fails.
bool loadnextinputs()
{
    InputBytes inputs{defaultinputs[0], defaultinputs[1]};
    if (!simulation.inputsfile.empty()) {
        if (!inputsfromfile(simulation.inputsfile, inputs)) {
            return false;
        }
    } else if (!simulation.inputsequence.inputs.empty()) {
        inputs = simulation.inputsequence
                     .inputs[sequenceindex(simulation.inputsequence.repeats, simulation.reads)];
    }
    ++simulation.reads;
    simulation.module.inputs[0] = inputs[0];
    simulation.module.inputs[1] = inputs[1];
    return true;
}

// One delay: "N" for reads and writes, or "function:N" with function one of
// initbus, exitbus, read, write.
bool parsedelay(const std::string& entry, Delays& delays)
{
    const size_t colon = entry.find(':');
    const std::string name = colon == std::string::npos ? "" : entry.substr(0, colon);
    std::vector<int32_t> numbers;
    if (!parselist(entry.c_str() + (colon == std::string::npos ? 0 : colon + 1), numbers) ||
        numbers.size() != 1 || numbers[0] < 0) {
        return false;
    }
    const int32_t delay = numbers[0];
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

Delays delaysfrom(const char* variable)
{
    const char* value = std::getenv(variable);
    Delays delays;
    if (value == nullptr || *value == '\0') {
        return delays;
    }
    const std::string text = value;
    for (size_t start = 0; start <= text.size();) {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (!parsedelay(text.substr(start, comma - start), delays)) {
            warn(variable, value);
            return {};
        }
        start = comma + 1;
    }
    return delays;
}

void waitforbus(int32_t delayms)
{
    if (delayms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayms));
    }
}

// The forced status of this call, or 0 when the module is to answer.
int16_t nextforced(StatusSequence& sequence)
{
    if (sequence.statuses.empty()) {
        return 0;
    }
    const size_t index = sequenceindex(sequence.repeats, sequence.calls);
    ++sequence.calls;
    return sequence.statuses[index];
}

bool logging()
{
    return !simulation.logpath.empty();
}

// Each line ends with the calling thread, so that a log shows which thread
// made each call.
void logcall(const std::string& line)
{
    if (!logging()) {
        return;
    }
    const size_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
    std::FILE* file = std::fopen(simulation.logpath.c_str(), "ab");
    if (file == nullptr) {
        return;
    }
    (void)std::fprintf(file, "%s thread=%zx\n", line.c_str(), thread);
    (void)std::fclose(file);
}

std::string hex(uint32_t value, int digits)
{
    char text[16];
    (void)std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string describerequest(const char* function, const int16_t* channel, const int16_t* equipment,
                            const int16_t* count, const int32_t* address, const int8_t* buffer,
                            const int16_t* status)
{
    return std::string(function) + " channel=" + std::to_string(*channel) +
           " equipment=" + std::to_string(*equipment) + " count=" + std::to_string(*count) +
           " address=" + std::to_string(*address) +
           " buffer=" + hex(static_cast<uint8_t>(buffer[0]), 2) + "," +
           hex(static_cast<uint8_t>(buffer[1]), 2) + " status=" + std::to_string(*status);
}

} // namespace

extern "C" {

void initbus(int16_t* status)
{
    const char* logpath = std::getenv("RIOSIM_LOG");
    simulation.logpath = logpath != nullptr ? logpath : "";
    simulation.initbusstatus = statusesfrom("RIOSIM_INITBUS_STATUS");
    simulation.exitbusstatus = statusesfrom("RIOSIM_EXITBUS_STATUS");
    simulation.readstatus = statusesfrom("RIOSIM_READ_STATUS");
    simulation.writestatus = statusesfrom("RIOSIM_WRITE_STATUS");
    simulation.inputsequence = inputsequencefrom("RIOSIM_INPUTS");
    simulation.reads = 0;
    const char* inputsfile = std::getenv("RIOSIM_INPUTS_FILE");
    simulation.inputsfile = inputsfile != nullptr ? inputsfile : "";
    simulation.delays = delaysfrom("RIOSIM_DELAY_MS");
    simulation.module.outputs = 0;

    waitforbus(simulation.delays.initbus);
    *status = nextforced(simulation.initbusstatus);
    simulation.open = *status == 0;
    logcall("initbus status=" + std::to_string(*status));
}

void exitbus(int16_t* status)
{
    waitforbus(simulation.delays.exitbus);
    const int16_t forced = nextforced(simulation.exitbusstatus);
    *status = forced != 0 ? forced : simulation.open ? sim::statusok : sim::statusnotopen;
    simulation.open = false;
    logcall("exitbus status=" + std::to_string(*status));
}

void readpackibyte(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                   int8_t* buffer, int16_t* status)
{
    waitforbus(simulation.delays.read);
    const int16_t forced = nextforced(simulation.readstatus);
    if (forced != 0) {
        *status = forced;
    } else if (!simulation.open) {
        *status = sim::statusnotopen;
    } else if (!loadnextinputs()) {
        *status = sim::statusinputsfile;
    } else {
        *status = sim::readinputs(simulation.module, *equipment, *count, *address, buffer);
    }
    // Only a log pays for the description: a long watch makes millions of calls.
    if (logging()) {
        logcall(
            describerequest("readpackibyte", channel, equipment, count, address, buffer, status));
    }
}

void writepackqbyte(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                    int8_t* buffer, int16_t* status)
{
    waitforbus(simulation.delays.write);
    const int16_t forced = nextforced(simulation.writestatus);
    if (forced != 0) {
        *status = forced;
    } else if (!simulation.open) {
        *status = sim::statusnotopen;
    } else {
        *status = sim::writeoutputs(simulation.module, *equipment, *count, *address, buffer);
    }
    if (logging()) {
        logcall(
            describerequest("writepackqbyte", channel, equipment, count, address, buffer, status) +
            " outputs=" + hex(simulation.module.outputs, 4));
    }
}

} // extern "C"
