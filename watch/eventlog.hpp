// The CSV log that watch keeps beside its output: one line for each event
// that the lines show, appended and flushed as it comes, so that a stopped
// program leaves every line before it whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "watch/watchevents.hpp"

// The log's columns, in their order: the one home of its form.
enum EventLogColumn : int {
    timecolumn,      // ISO 8601, with milliseconds and the offset from UTC
    equipmentcolumn, // the equipment read
    kindcolumn,      // what the row is: one of eventkindnames
    byte0column,     // the bytes read, 0x hexadecimal
    byte1column,
    inputscolumn, // the 16 inputs as digits, byte 0 then byte 1, each from bit 7 down
    rosecolumn,   // the inputs that went to 1 and to 0 since the good read before
    fellcolumn,
    statuscolumn, // the read's status
    eventlogcolumncount
};
constexpr const char* eventlogcolumns[eventlogcolumncount] = {
    "ora", "equipment", "riga", "byte0", "byte1", "ingressi", "saliti", "scesi", "status"};

// The name of each kind of row, in the order of EventKind.
constexpr const char* eventkindnames[] = {"inizio", "cambio", "errore", "ripresa", "fine"};

// The header, with its line end.
std::string eventlogheader();

// The line of an event at time (ISO 8601) of the module at equipment, with
// its line end: its kind, the bytes, the 16 inputs and those that rose and
// fell since the good read before; or, for a failed read, only its status.
std::string eventlogline(const std::string& time, int16_t equipment, const WatchEvent& event);

// The same event as a line of JSON Lines, its fields named as the log's
// columns: ora, equipment, riga, status, then byte (the bytes read),
// ingressi (the 16 inputs, indexed by input number), saliti and scesi (lists
// of inputs).
std::string eventjson(const std::string& time, int16_t equipment, const WatchEvent& event);

struct EventLog {
    std::FILE* file = nullptr;
    std::string path;
    // The file's line end.
    std::string lineend = "\n";
    // Why the log cannot be written, once it cannot.
    std::string problem;
    // What standard error is to say once: that the log was opened again.
    std::string notice;
};

// Opens path for appending and writes the header when the file is new or
// empty. A file with lines in it is appended to only when its first line is
// the header, after a line end when its last line has none; its line ends
// (LF or CR LF) are kept; a log of the earlier form, without the equipment
// and the rows' kinds, is not. False, with the problem, when any of it fails.
bool openeventlog(EventLog& log, const std::string& path);

// Appends a line, whole or not at all (a line that cannot be written whole is
// taken back, unless another writer has added to the file since); false,
// with the problem, when it fails. A log that was renamed or removed is
// first opened again at its name, and notice says so.
bool appendevent(EventLog& log, const std::string& line);

// Closes the log, if open; false, with the problem, when that fails.
bool closeeventlog(EventLog& log);

// "rioconsole: impossibile aprire il log 'FILE': reason"
std::string logopenproblem(const EventLog& log);
// "rioconsole: il log 'FILE' e' stato spostato o rimosso: ..."
std::string logmovednotice(const EventLog& log);
// "rioconsole: impossibile scrivere il log 'FILE': reason"
std::string logwriteproblem(const EventLog& log);
