// The event log of watch, read a line at a time: its header says which form
// of the log it is, and each row becomes plain values. No file here: the
// caller hands over each line, without its line end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "inputs/inputbits.hpp"

// What a row of the log is.
enum class RowKind : int8_t {
    first,     // a run's first read
    change,    // a good read whose inputs differ from the good read before
    failure,   // a read that failed, with a status other than the one before
    recovered, // the good read after failures
    end,       // a run's orderly end, with its last read
};

struct LogRow {
    // Milliseconds since the epoch (UTC), and the offset the row's time gives
    // (seconds east of UTC).
    int64_t ms = 0;
    int32_t offset = 0;
    RowKind kind = RowKind::first;
    // 0 for a good read, whose inputs are then in inputs.
    int16_t status = 0;
    InputMask inputs = 0;
    // The module's equipment number; -1 when the form has no such column.
    int32_t equipment = -1;
};

struct LogForm;

// The columns that a form of the log may have.
enum class LogColumn : int8_t { time, equipment, kind, byte0, byte1, inputs, rose, fell, status };
constexpr size_t logcolumns = 9;

// What the lines before have said.
struct LogReader {
    const LogForm* form = nullptr;
    // Where each column is in a row, -1 when the form has none, and how many
    // fields a row has.
    std::array<int32_t, logcolumns> at{};
    size_t fields = 0;
    int32_t line = 0;
    // For a form whose rows do not say their kind.
    bool seenrow = false;
    bool lastfailed = false;
    bool havegood = false;
    InputMask lastgood = 0;
};

enum class LineRead : int8_t { header, row, refused };

// Reads the next line; the first must be the header of a form of the log.
// refused, with what is wrong in problem, for any line that cannot be read.
LineRead readlogline(LogReader& reader, std::string_view line, LogRow& row, std::string& problem);

// The header of the newest form, without its line end, as refusals name it.
std::string newestlogheader();

// The next whole line of text from start on, without its line end (LF or
// CR LF); start moves past it. False when no line end follows: what is
// left is a line not ended yet.
bool nextlogline(std::string_view text, size_t& start, std::string_view& line);
