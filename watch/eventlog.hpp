// The CSV log that watch keeps beside its output: one line for each event
// that the lines show, appended and flushed as it comes, so that a stopped
// program leaves every line before it whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "watch/watchevents.hpp"

// The header, with its line end.
std::string eventlogheader();

// The line of an event at time (ISO 8601), with its line end: the bytes,
// the 16 inputs (input 15 first) and those that rose and fell since the
// good read before; or, for a failed read, only its status.
std::string eventlogline(const std::string& time, const WatchEvent& event);

struct EventLog {
    std::FILE* file = nullptr;
    std::string path;
    // The size of the lines written whole, and the file's line end.
    uintmax_t size = 0;
    std::string lineend = "\n";
    // Why the log cannot be written, once it cannot.
    std::string problem;
};

// Opens path for appending and writes the header when the file is new or
// empty. A file with lines in it is appended to only when its first line is
// the header, after a line end when its last line has none; its line ends
// (LF or CR LF) are kept. False, with the problem, when any of it fails.
bool openeventlog(EventLog& log, const std::string& path);

// Appends a line, whole or not at all (a line that cannot be written whole is
// taken back); false, with the problem, when it fails.
bool appendevent(EventLog& log, const std::string& line);

// Closes the log, if open; false, with the problem, when that fails.
bool closeeventlog(EventLog& log);

// "rioconsole: impossibile aprire il log 'FILE': reason"
std::string logopenproblem(const EventLog& log);
// "rioconsole: impossibile scrivere il log 'FILE': reason"
std::string logwriteproblem(const EventLog& log);
