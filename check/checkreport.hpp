// The wiring check's report: a CSV file with one row per input, to be filed
// with the commissioning papers and read by scripts.
#pragma once

#include <string>
#include <vector>

#include "check/reportrows.hpp"

// The whole file: the header, then one row per input in their order.
// Fields are separated by ';', as a spreadsheet with Italian settings
// expects (',' is its decimal comma), and each line ends with LF, as the
// lines of the event log of watch. A re-test's report has one more column,
// esito_precedente: the previous result of each input checked again, empty
// on the rows kept as they were.
std::string checkreport(const std::vector<ReportRow>& rows, bool retest);

// The columns of the file, in order, without the re-test's.
extern const char* const reportcolumns[10];
extern const char retestcolumn[];
