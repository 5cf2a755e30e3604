// The wiring check's report: a CSV file with one row per input, to be filed
// with the commissioning papers.
#pragma once

#include <string>
#include <vector>

#include "check/checkstate.hpp"
#include "check/htmlreport.hpp"
#include "inputs/iolist.hpp"

// The time fields of one row: the local time of the activation's first
// change and the milliseconds from it to its last change; both empty when
// there was no activation.
struct ReportTimes {
    std::string start;
    std::string durationms;
};

// The whole file: the header, then one row per result in their order, the
// time fields of each from times at the same position. Fields are separated
// by ';', as a spreadsheet with Italian settings expects (',' is its
// decimal comma), and each line ends with LF, as the lines of the event
// log of watch.
std::string checkreport(const std::vector<InputResult>& results,
                        const std::vector<ReportTimes>& times, const IoList& names = IoList{});

// The time fields of each result, whose moments are milliseconds since the
// epoch on the system clock.
std::vector<ReportTimes> reporttimes(const std::vector<InputResult>& results);

// Fills what the page to print says of the check itself: the rest state and
// the inputs on at rest, one row per result, the counts. The head's other
// facts are the caller's.
void fillcheckpage(CheckPage& page, const CheckState& state,
                   const std::vector<InputResult>& results);
