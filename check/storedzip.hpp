// A zip archive whose members are stored as they are (no compression), as a
// workbook's package may be: the same bytes for the same members, whatever
// the day (every member dated 1 January 1980, the format's first day).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
    // A relative name with '/' between folders, ASCII.
    std::string name;
    std::string contents;
};

// The CRC-32 of the zip format (ISO 3309, reflected, 0xEDB88320).
uint32_t zipcrc32(const std::string& bytes);

// The whole archive: each member's local header and contents, in order,
// then the central directory. Members and the archive stay under 4 GiB.
std::string storedzip(const std::vector<ZipMember>& members);
