/*
 * Builds the press program's screen as plain text. It holds a title with the file, three rows of
 * sixteen cells for the input numbers, keys and states, the bus line and the key help. The pending
 * hold and the last write's problem are added when there are any.
 */
#include "simmodule/field/fieldscreen.hpp"

namespace field {

namespace {

// Sixteen cells of three columns, a wider gap between the two bytes.
std::string row(const char* title, std::string (*cell)(const Field&, int32_t), const Field& field)
{
    std::string line = title;
    for (int32_t input = 0; input < 16; ++input) {
        line += input == 8 ? "   " : "";
        const std::string text = cell(field, input);
        // Each cell is right-aligned in three columns. With the six-character title and the extra
        // gap, a row is 57 columns wide.
        line += std::string(3 - text.size(), ' ') + text;
    }
    return line + "\n";
}

std::string number(const Field& /*field*/, int32_t input)
{
    return std::to_string(input);
}

std::string key(const Field& /*field*/, int32_t input)
{
    return std::string(1, "0123456789abcdef"[input]);
}

std::string state(const Field& field, int32_t input)
{
    const auto bit = static_cast<uint16_t>(1U << static_cast<uint32_t>(input));
    // Held is checked first, so H wins over #.
    if ((field.held & bit) != 0) {
        return "H";
    }
    return (field.pressed & bit) != 0 ? "#" : ".";
}

} // namespace

std::string screen(const Field& field, const std::string& path, const std::string& problem)
{
    std::string text = "simulated inputs in " + path + "\n";
    text += row("input ", number, field);
    text += row("key   ", key, field);
    text += row("now   ", state, field);
    text += field.lost ? "bus:  lost for a moment, reads fail\n"
                       : "bus:  answers    (. off, # pressed, H held on)\n";
    text += "keys: 0-9 a-f  press an input for " + std::to_string(pressms) + " ms\n";
    text += "      h 0-f    hold an input on, or release it\n";
    // lostms / 1000 counts whole seconds: 1000 ms shows as 1 s.
    text += "      l        lose the bus for " + std::to_string(lostms / 1000) + " s\n";
    text += "      o        put every input off\n";
    text += "      q        end\n";
    if (field.holding) {
        text += "h: the next input key holds its input on, or releases it\n";
    }
    if (!problem.empty()) {
        text += problem + "\n";
    }
    return text;
}

} // namespace field
