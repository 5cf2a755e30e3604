// What each command takes from the command line, one struct per command:
// adding an option touches only its command's struct and its parser.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// read: both bytes from byte 0, or one byte at address.
struct ReadOptions {
    bool onebyte = false;
    int32_t address = 0;
};

// write: bitcount bits from firstbit on, carried in the two bytes.
struct WriteOptions {
    int32_t bitcount = 0;
    int32_t firstbit = 0;
    int8_t bytes[2] = {0, 0};
};

struct WatchOptions {
    int32_t intervalms = 100;
    // 0: until it is interrupted.
    int32_t reads = 0;
    // Lines even on a console.
    bool lines = false;
    // The CSV log of its events; none when empty.
    std::string logfile;
    // The plant's I/O list, whose tags it shows; none when empty.
    std::string iolistfile;
};

struct CheckOptions {
    // The inputs in the order to be checked; inputsgiven: by --inputs, which
    // an I/O list's order does not replace.
    std::vector<int8_t> inputs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    bool inputsgiven = false;
    int32_t intervalms = 10;
    // How long to wait for each input; 0: until the operator moves on.
    int32_t timeoutseconds = 0;
    // The reports' files, the CSV and the page to print; none when empty.
    std::string reportpath;
    std::string pagepath;
    // The plant's I/O list; none when empty.
    std::string iolistfile;
    // An existing report may be replaced.
    bool force = false;
};

// timeline: a log of watch into a value change dump, a page, or both.
struct TimelineOptions {
    std::string logfile;
    std::string vcdfile;
    std::string htmlfile;
    // The plant's I/O list, whose tags name the inputs; none when empty.
    std::string iolistfile;
    // The window, as given: read against the log's first row.
    std::string from;
    std::string to;
};

// --help, or COMMAND --help: command is empty for the program's own help.
struct HelpRequest {
    std::string command;
};

struct VersionRequest {};

// A command line that cannot be run: why, in one line.
struct BadCommandLine {
    std::string problem;
};

using Command = std::variant<BadCommandLine, HelpRequest, VersionRequest, ReadOptions, WriteOptions,
                             WatchOptions, CheckOptions, TimelineOptions>;

// A report named so is the page to print: it ends in .html or .htm, in any case.
bool ispagename(const std::string& path);
