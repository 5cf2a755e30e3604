// One way of reading a command's options: a table of rules per command,
// which the parser follows and the help texts are made from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

// What the help says of one option: its name, the name of its value (null
// for a switch), one line of what it does, and the range of an integer value.
struct OptionEntry {
    const char* name;
    const char* value;
    const char* help;
    int64_t min;
    int64_t max;
    // How many times it may be given.
    int32_t times;
};

template <typename Options> struct OptionRule {
    OptionEntry entry;
    // Takes the value (empty for a switch) into options; false, with the
    // problem, when it is not a valid one.
    bool (*take)(const OptionEntry& entry, const std::string& value, Options& options,
                 std::string& problem);
};

// The word for a command's own help among its options.
inline bool ishelpoption(const std::string& argument)
{
    return argument == "--help" || argument == "-h";
}

// Reads the options from arguments[first] on, by rules: each at most once,
// a value after each option that has one. False, with the problem, at the
// first one that is wrong; helpasked is set, and nothing more read, at --help.
template <typename Options, size_t count>
bool parseoptions(const std::vector<std::string>& arguments, size_t first, const char* command,
                  const OptionRule<Options> (&rules)[count], Options& options, std::string& problem,
                  bool& helpasked)
{
    std::vector<const OptionRule<Options>*> given;
    for (size_t index = first; index < arguments.size(); ++index) {
        const std::string& name = arguments[index];
        if (ishelpoption(name)) {
            helpasked = true;
            return true;
        }
        const auto* found = std::find_if(
            std::begin(rules), std::end(rules),
            [&name](const OptionRule<Options>& candidate) { return name == candidate.entry.name; });
        if (found == std::end(rules)) {
            problem = std::string("opzione sconosciuta per ") + command + ": '" + name + "'";
            return false;
        }
        const OptionRule<Options>* rule = found;
        if (std::count(given.begin(), given.end(), rule) >= rule->entry.times) {
            problem = "opzione ripetuta: '" + name + "'";
            return false;
        }
        given.push_back(rule);
        std::string value;
        if (rule->entry.value != nullptr) {
            if (index + 1 == arguments.size()) {
                problem = "manca il valore di " + name;
                return false;
            }
            value = arguments[++index];
        }
        if (!rule->take(rule->entry, value, options, problem)) {
            return false;
        }
    }
    return true;
}

template <typename Options, size_t count>
std::vector<OptionEntry> entriesof(const OptionRule<Options> (&rules)[count])
{
    std::vector<OptionEntry> entries(count);
    std::transform(std::begin(rules), std::end(rules), entries.begin(),
                   [](const OptionRule<Options>& rule) { return rule.entry; });
    return entries;
}
