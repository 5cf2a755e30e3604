// A workbook that a spreadsheet opens as it is (Office Open XML,
// SpreadsheetML, in a stored zip): text cells are text, never a formula,
// whatever they begin with; numbers are numbers; date-times are numbers of
// days shown as dates. No file or clock here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CellKind : int8_t {
    empty,
    text,     // UTF-8; bytes that are not well formed become U+FFFD
    number,   // any finite number
    datetime, // days since 30 December 1899, local time
};

struct Cell {
    CellKind kind = CellKind::empty;
    std::string text;
    double number = 0;
};

Cell textcell(const std::string& text);
Cell numbercell(double number);
Cell datetimecell(double days);

struct Sheet {
    // At most 31 characters, none of []:*?/\ .
    std::string name;
    std::vector<std::vector<Cell>> rows;
    // The first row is a header: bold, and frozen above the others.
    bool header = false;
};

// The spreadsheet's day number of a local calendar time, in days since 30
// December 1899 with the time of day as the fraction.
double spreadsheetday(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second, int32_t millisecond);

// Text as an XML element's content: & < > as references; the characters
// that XML cannot hold (control characters other than tab and line feed,
// and U+FFFE and U+FFFF) as _xHHHH_, with an underscore that would begin
// such an escape written _x005F_, as the format reads them back.
std::string xmltext(const std::string& text);

// The whole .xlsx file: the sheets in order, each column as wide as its
// longest cell.
std::string workbookfile(const std::vector<Sheet>& sheets);
