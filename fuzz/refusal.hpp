// What the fuzz targets of the readers of files check of a refusal: one
// line of UTF-8 that names the file and a line of it, then what is wrong.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "inputs/utf8.hpp"

// What is wrong with the refusal of the file name whose content is bytes;
// null when nothing is.
inline const char* refusalfault(const std::string& refusal, const char* name,
                                const std::string& bytes)
{
    const std::string lead = std::string("rioconsole: ") + name + ", riga ";
    if (refusal.compare(0, lead.size(), lead) != 0) {
        return "a refusal that does not name the file and its line";
    }
    size_t position = lead.size();
    int64_t line = 0;
    while (position < refusal.size() && refusal[position] >= '0' && refusal[position] <= '9' &&
           line <= 1000000000) {
        line = line * 10 + (refusal[position] - '0');
        ++position;
    }
    const int64_t lines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
    if (line < 1 || line > lines + 1) {
        return "a refusal's line that is not in the file";
    }
    if (refusal.compare(position, 2, ": ") != 0 || refusal.size() <= position + 2) {
        return "a refusal without what is wrong";
    }
    if (refusal.find_first_of("\r\n") != std::string::npos ||
        firstbadutf8(refusal) != std::string::npos) {
        return "a refusal that is not one line of UTF-8";
    }
    return nullptr;
}
