// The plant's I/O list: a CSV file exported from a spreadsheet that gives
// each input of the module a tag and a description. No file system here:
// the caller hands over the file's bytes.
//
// The file: a header line naming the columns ingresso;sigla;descrizione (or
// input;tag;description, in any case and order), which also gives the
// separator (';' or ','), then one row per input. Other columns, as plants
// export them, are not read; an empty header cell's fields must be empty.
// The input is its number 0-15 or byte.bit 0.0-1.7, one form in a file. Fields may be quoted as
// spreadsheets write them (RFC 4180: "" for a quote, separators and line
// ends inside quotes); lines end in CRLF or LF. The text is UTF-8, with or
// without a byte-order mark, or else Windows-1252. An optional first line
// "sep=;" or "sep=," (written by some spreadsheets) gives the separator.
// Rows whose fields are all empty are skipped. An optional column
// equipment (0-126) says whose input each row is: a list with it holds the
// rows of several modules, each input at most once per equipment; a list
// without it holds for whichever equipment is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "requests/module.hpp"

constexpr size_t tagcharacters = 16;
constexpr size_t descriptioncharacters = 80;

struct IoEntry {
    // false: a spare input, with an empty tag and description.
    bool listed = false;
    // UTF-8, without control characters, without blanks around them; a
    // line end inside a quoted field became a space.
    std::string tag;
    std::string description;
};

struct IoList {
    std::array<IoEntry, inputcount> inputs;
    // The listed inputs in the order of the file's rows.
    std::vector<int8_t> order;
    // The line that names the file's columns not read, for standard error;
    // empty when it has none.
    std::string notice;
};

struct IoListReading {
    bool accepted = false;
    IoList list;
    // When not accepted: "rioconsole: NAME, riga N: what is wrong", without a line end.
    std::string refusal;
};

// Reads the bytes of the file shown to the engineer as name, taking the
// rows of equipment.
IoListReading readiolist(const std::string& bytes, const std::string& name, int16_t equipment);

// The largest file taken for an I/O list.
constexpr size_t iolistbytes = 1048576;

// Reads the file at path as an I/O list; false, with the line that says
// why, when it cannot be read or is refused. The bytes read, when asked for.
bool readiolistfile(const std::string& path, int16_t equipment, IoList& list, std::string& problem,
                    std::string* bytesread = nullptr);
