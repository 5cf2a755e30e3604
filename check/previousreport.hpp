// A previous report of the check, read back for a re-test: the CSV that
// checkreport writes, and nothing else. No file system here: the caller
// hands over the file's bytes.
#pragma once

#include <string>
#include <vector>

#include "check/reportrows.hpp"
#include "inputs/iolist.hpp"

struct PreviousReport {
    // In the file's order, with their results, details, edges and times;
    // none marked as checked again.
    std::vector<ReportRow> rows;
    // The tags and descriptions of the rows.
    IoList names;
};

struct PreviousReading {
    bool accepted = false;
    PreviousReport report;
    // When not accepted: "rioconsole: NAME, riga N: what is wrong", without a line end.
    std::string refusal;
};

// Reads the bytes of the file shown to the engineer as name.
PreviousReading readpreviousreport(const std::string& bytes, const std::string& name);

// The largest file taken for a previous report.
constexpr size_t previousreportbytes = 1048576;
