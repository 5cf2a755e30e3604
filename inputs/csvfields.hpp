// The records and fields of a CSV text as spreadsheets write them (RFC 4180:
// "" for a quote, separators and line ends inside quotes), lines ending in
// LF or CR LF, with the separator that the caller found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace csv {

struct Field {
    std::string text;
    int32_t line = 0;
};

struct Record {
    std::vector<Field> fields;
    int32_t line = 0;
};

// What is wrong, and on which line of the file.
struct Problem {
    int32_t line = 0;
    std::string what;
};

// Where a scan of text has come to.
struct Scan {
    const std::string& text;
    size_t position = 0;
    int32_t line = 1;
    char separator = ';';
};

bool atend(const Scan& scan);

// LF or CR LF; a CR alone is a control character in the field.
bool atlineend(const Scan& scan);

void skiplineend(Scan& scan);

// The fields up to the end of the record's line (past line ends in quotes),
// and past that line end.
bool readrecord(Scan& scan, Record& record, Problem& problem);

} // namespace csv
