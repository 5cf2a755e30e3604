// What the page to print and the workbook say of a check, made from its
// report rows: the rows as people read them, the outcome, the counts and
// what each result means. No bus, console or clock here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "check/htmlreport.hpp"
#include "check/reportrows.hpp"
#include "inputs/iolist.hpp"

// Each result's word and what it means, in the summary's order.
std::vector<std::pair<std::string, std::string>> verdictlegend();

// The page's rows, the tags of inputs that details name without a row of
// their own, the outcome, the counts and the legend. The other facts of
// the head are the caller's.
void fillcheckpage(CheckPage& page, const std::vector<ReportRow>& rows, const IoList& names);

// The workbook: a sheet with the head, the outcome and the legend, and a
// sheet with one row per input under a header row.
std::string checkworkbook(const CheckPage& page, const std::vector<ReportRow>& rows);
