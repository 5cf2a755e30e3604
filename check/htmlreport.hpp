// The wiring check's printable report: one self-contained HTML page (UTF-8,
// inline style, no scripts, nothing loaded from elsewhere) to print on one
// A4 sheet for 16 inputs and sign. No clock, bus or file here: every fact
// comes in as text, and everything that comes in is escaped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "requests/module.hpp"

// How a row is marked beside its result's word: a fault also for a printer
// without colour.
enum class RowMark : int8_t {
    passed,   // ok, invertito
    fault,    // a wiring fault found
    untested, // non provato
};

struct PageRow {
    int8_t input = 0; // 0 to 15; the page shows its byte and bit
    std::string tag;
    std::string description;
    std::string result; // the result's word: "ok", "nessuna risposta"
    RowMark mark = RowMark::passed;
    std::string detail;   // "3+4", "5", the edge count
    std::string edges;    // "2"
    std::string start;    // the time of day of the first change: "08:15:02.431"
    std::string duration; // milliseconds: "412"
};

struct PageCount {
    std::string result;
    int32_t count = 0;
};

struct CheckPage {
    // The equipment checked: its PROFIBUS address.
    int16_t equipment = moduleequipment;
    std::string computer;
    std::string version;
    // Local times with their offset: "2026-12-16T08:14:40+01:00".
    std::string started;
    std::string ended;
    bool haveiolist = false;
    std::string iolistname;
    std::string iolistsize;     // "1234 byte"
    std::string iolistmodified; // a local time
    std::string rest;           // "00000000 00000010"
    std::string onatrest;       // "9", "nessuno"
    int64_t failedreads = 0;
    std::vector<int16_t> failstatuses; // each status seen, once
    // In the check's order.
    std::vector<PageRow> rows;
    // Every result, in the order of the summary's counts.
    std::vector<PageCount> counts;
};

// Text as HTML character data or an attribute value: & < > " ' as
// references; bytes that are not well-formed UTF-8 become U+FFFD, control
// characters other than tab and line end become U+FFFD.
std::string htmlescaped(const std::string& text);

// The whole page.
std::string checkpage(const CheckPage& page);
