// The wiring check's printable report: one self-contained HTML page (UTF-8,
// inline style, no scripts, nothing loaded from elsewhere) that prints on
// one A4 sheet for 16 inputs, whatever their results, to be signed. No
// clock, bus or file here: every fact comes in as a value, and every text
// that comes in is escaped.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "check/reportrows.hpp"
#include "inputs/html.hpp"
#include "inputs/times.hpp"

// The module, as the reports name it.
extern const char modulename[];

struct PageRow {
    int8_t input = 0; // 0 to 15; the page shows its byte and bit
    std::string tag;
    std::string description;
    std::string result; // the result's word: "ok", "nessuna risposta"
    RowMark mark = RowMark::passed;
    // Inputs as numbers and ranges, "0-15", "3, 4"; or the edge count, "status 2".
    std::string detail;
    std::string edges;    // "2"
    std::string start;    // the time of day of the first change: "08:15:02.431"
    std::string duration; // milliseconds: "412"
    // Whose response the times are: "3", "0-15"; shown beside them when it
    // is not the input's own (others).
    std::string pressedinputs;
    bool others = false;
    // On a re-test: checked again, and the result before (as found).
    bool retested = false;
    std::string previous;
    RowMark previousmark = RowMark::passed;
};

struct PageCount {
    std::string result;
    int32_t count = 0;
};

struct CheckPage {
    // The plant, cabinet or job, as the engineer gave it; may be empty.
    std::string site;
    // The equipment checked: its PROFIBUS address.
    int16_t equipment = moduleequipment;
    std::string computer;
    std::string version;
    LocalMoment started;
    LocalMoment ended;
    bool haveiolist = false;
    std::string iolistname;
    int64_t iolistsize = 0;
    LocalMoment iolistmodified;
    // The first 16 hexadecimal digits of its SHA-256.
    std::string iolistdigest;
    std::string rest;     // "00000000 00000010"
    std::string onatrest; // "9", "nessuno"
    int64_t failedreads = 0;
    std::vector<int16_t> failstatuses; // each status seen, once
    // A re-test: the previous report's name and the time of its last change.
    bool retest = false;
    std::string previousname;
    LocalMoment previousdate;
    // "conforme", "non conforme: 2 guasti"; "0-3, 4 di 16".
    std::string outcome;
    std::string checked;
    // In the check's order.
    std::vector<PageRow> rows;
    // The tags of the inputs that details name and that have no row.
    std::vector<std::pair<int8_t, std::string>> detailtags;
    // Every result, in the order of the summary's counts.
    std::vector<PageCount> counts;
    // Each result's word and what it means, in the same order.
    std::vector<std::pair<std::string, std::string>> legend;
};

// The whole page.
std::string checkpage(const CheckPage& page);
