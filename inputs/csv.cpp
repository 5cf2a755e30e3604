/*
 * Writes CSV text: each field as it is or quoted with its quotes doubled, the fields joined by the
 * separator and each line closed by the line end.
 */
#include "inputs/csv.hpp"

std::string csvfield(const std::string& text)
{
    if (text.find_first_of(std::string(csvseparator) + "\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char character : text) {
        // A quote inside the text is doubled, so a"b is written as "a""b".
        quoted += character == '"' ? std::string("\"\"") : std::string(1, character);
    }
    return quoted + "\"";
}

std::string csvline(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t index = 0; index < fields.size(); ++index) {
        line += (index == 0 ? "" : csvseparator) + csvfield(fields[index]);
    }
    return line + csvlineend;
}
