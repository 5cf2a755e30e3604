// read and write: a module's bytes by position beside the options.
#include "commandline/readwriterules.hpp"

#include <algorithm>
#include <iterator>

#include "commandline/busopening.hpp"
#include "commandline/rowparts.hpp"
#include "commandline/values.hpp"
#include "commands/readwrite.hpp"
#include "platform/exitstatus.hpp"
#include "requests/busrequests.hpp"
#include "requests/requesttexts.hpp"

namespace {

// A command that takes values by position beside its options: the options
// of rules, wherever they are, read into options; the rest, the command's
// name first, in positional.
template <typename Options, size_t count>
bool takeoptions(const std::vector<std::string>& arguments, const char* command,
                 const OptionRule<Options> (&rules)[count], Options& options,
                 std::vector<std::string>& positional, std::string& problem)
{
    // Both lists start with the command's name: parseoptions is then called from index 1 and skips
    // it, and positional[1] is the first value by position.
    std::vector<std::string> words = {arguments[0]};
    positional = {arguments[0]};
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& word = arguments[index];
        // A negative number is a value, never an option.
        if (word.compare(0, 2, "--") != 0) {
            // A word with a single dash or none stays positional, so "-5" reaches takepositional
            // and not the option parser.
            positional.push_back(word);
            continue;
        }
        words.push_back(word);
        const auto* rule = std::find_if(
            std::begin(rules), std::end(rules),
            [&word](const OptionRule<Options>& one) { return word == one.entry.name; });
        // A known option that takes a value pulls the next word along, even one starting with
        // "--". An unknown option, or a value option given last, goes alone to parseoptions, which
        // reports it as unknown or as missing its value.
        if (rule != std::end(rules) && rule->entry.value != nullptr &&
            index + 1 < arguments.size()) {
            words.push_back(arguments[++index]);
        }
    }
    // helpasked is not read: parseread and parsewrite return a HelpRequest before calling here
    // whenever askshelp finds a help word.
    bool helpasked = false;
    return parseoptions(words, 1, command, rules, options, problem, helpasked);
}

// read [--equipment N] [--json] [BYTE]

constexpr OptionRule<ReadOptions> readrules[] = {
    {equipmententry, takeequipmentof<ReadOptions>},
    {jsonentry, takejsonof<ReadOptions>},
};

// write [--equipment N] COUNT FIRST B0 B1

constexpr OptionRule<WriteOptions> writerules[] = {
    {equipmententry, takeequipmentof<WriteOptions>},
};

} // namespace

std::vector<OptionEntry> readentries()
{
    return entriesof(readrules);
}

Command parseread(const CommandRow& row, const std::vector<std::string>& given)
{
    if (askshelp(given)) {
        return HelpRequest{row.name};
    }
    ReadOptions options;
    std::vector<std::string> arguments;
    std::string problem;
    if (!takeoptions(given, row.name, readrules, options, arguments, problem)) {
        return BadCommandLine{problem};
    }
    // Only the command's name is left, so read runs without BYTE and onebyte keeps its default.
    if (arguments.size() == 1) {
        return CommandCall{&row, options};
    }
    if (arguments.size() > 2) {
        return BadCommandLine{"argomento in piu' per read: '" + arguments[2] + "'"};
    }
    // BYTE is checked only against the int32_t range here; nothing narrower is tested while
    // parsing.
    if (!takepositional(arguments[1], "BYTE", INT32_MIN, INT32_MAX, options.address, problem)) {
        return BadCommandLine{problem};
    }
    options.onebyte = true;
    return CommandCall{&row, options};
}

int readonbus(const ReadOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    int status = 0;
    // When opening fails, openbusforcommand sets status and that value is returned unchanged.
    if (!openbusforcommand(library, streams, status)) {
        return status;
    }
    return runread(options, streams);
}

std::vector<OptionEntry> writeentries()
{
    return entriesof(writerules);
}

Command parsewrite(const CommandRow& row, const std::vector<std::string>& given)
{
    if (askshelp(given)) {
        return HelpRequest{row.name};
    }
    WriteOptions options;
    std::vector<std::string> arguments;
    std::string problem;
    if (!takeoptions(given, row.name, writerules, options, arguments, problem)) {
        return BadCommandLine{problem};
    }
    // Five entries are the command's name plus COUNT, FIRST, B0 and B1.
    if (arguments.size() < 5) {
        return BadCommandLine{"write vuole COUNT FIRST B0 B1"};
    }
    if (arguments.size() > 5) {
        return BadCommandLine{"argomento in piu' per write: '" + arguments[5] + "'"};
    }
    int32_t bytes[2] = {0, 0};
    // COUNT and FIRST parse as any int32_t, so a write that does not fit the module still parses
    // and is refused later by requestfitsmodule. B0 and B1 accept -128 to 255, so a byte can be
    // written signed or unsigned.
    if (!takepositional(arguments[1], "COUNT", INT32_MIN, INT32_MAX, options.bitcount, problem) ||
        !takepositional(arguments[2], "FIRST", INT32_MIN, INT32_MAX, options.firstbit, problem) ||
        !takepositional(arguments[3], "B0", -128, 255, bytes[0], problem) ||
        !takepositional(arguments[4], "B1", -128, 255, bytes[1], problem)) {
        return BadCommandLine{problem};
    }
    for (int index = 0; index < 2; ++index) {
        // The low 8 bits: 200 and -56 are the same byte.
        const auto low = static_cast<uint8_t>(static_cast<uint32_t>(bytes[index]) & 0xFFU);
        // The low 8 bits are mapped back to signed: 200 gives 0xC8, which is at least 0x80, so 200
        // - 256 = -56; -56 gives 0xFFFFFFC8 & 0xFF = 200, which is also -56; 127 stays 127.
        options.bytes[index] = static_cast<int8_t>(low < 0x80U ? low : low - 0x100);
    }
    return CommandCall{&row, options};
}

bool writeneedsbus(const std::any& options)
{
    const auto& write = std::any_cast<const WriteOptions&>(options);
    // True means the bus is needed. False means writeonbus will only print the refusal.
    return requestfitsmodule(write.bitcount, write.firstbit);
}

int writeonbus(const WriteOptions& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    // The fit is checked again here, so the refusal holds even when writeneedsbus was not asked.
    // It prints refusaltext and returns exitbadrequest before any attempt to open the bus.
    if (!requestfitsmodule(options.bitcount, options.firstbit)) {
        streams.err << refusaltext(options.equipment) << "\n";
        return exitbadrequest;
    }
    int status = 0;
    if (!openbusforcommand(library, streams, status)) {
        return status;
    }
    return runwrite(options, streams);
}
