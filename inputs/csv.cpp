#include "inputs/csv.hpp"

std::string csvline(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t index = 0; index < fields.size(); ++index) {
        line += (index == 0 ? "" : csvseparator) + fields[index];
    }
    return line + csvlineend;
}
