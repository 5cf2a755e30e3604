// The rows of a check's reports, one per input, as the CSV, the page to
// print and the workbook all show them, and the outcome they add up to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/checklines.hpp"
#include "check/checkstate.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/iolist.hpp"
#include "inputs/times.hpp"

struct ReportRow {
    int8_t input = 0;
    std::string tag;
    std::string description;
    Verdict verdict = Verdict::nonprovato;
    // As the check's lines give it: "3 PS104+4", "6", "status 2".
    std::string detail;
    int32_t edges = 0;
    // Whether an activation was seen: the local time of its first change
    // and the milliseconds to its last.
    bool timed = false;
    LocalMoment start;
    int64_t durationms = 0;
    // On a re-test: checked again, with the result the previous report had.
    bool retested = false;
    Verdict previous = Verdict::nonprovato;
};

// How a result is marked: a fault, or not checked at all.
enum class RowMark : int8_t {
    passed,   // ok, invertito
    fault,    // a wiring fault found
    untested, // non provato: not done, not a fault
};

RowMark verdictmark(Verdict verdict);

// The verdict that verdictname calls name; false when none does.
bool verdictnamed(const std::string& name, Verdict& verdict);

// The rows of results, with the tags and descriptions of names; moments
// are milliseconds since the epoch on the system clock.
std::vector<ReportRow> reportrows(const std::vector<InputResult>& results, const IoList& names);

// A re-test's rows: every row of the previous report in its order, those
// checked again replaced by their new row, which keeps the old verdict.
std::vector<ReportRow> retestrows(const std::vector<ReportRow>& previous,
                                  const std::vector<ReportRow>& checkedagain);

// The inputs whose result was a fault or non provato, in the rows' order,
// among those of wanted.
std::vector<int8_t> inputstoretest(const std::vector<ReportRow>& rows, InputMask wanted);

// The inputs a detail names, for the verdicts whose detail is a list of
// inputs (insieme, scambiato, bloccato), with the tags of names: false when
// the detail is not such a list.
bool detailinputs(const ReportRow& row, const IoList& names, InputMask& inputs);

// What the rows add up to, against the module's 16 inputs.
struct CheckOutcome {
    int32_t faults = 0;
    // The inputs that have a result other than non provato.
    InputMask checked = 0;
};

CheckOutcome checkoutcome(const std::vector<ReportRow>& rows);

// "conforme", "non conforme: 2 guasti", "non conforme: 1 guasto; incompleta", "incompleta".
std::string outcometext(const CheckOutcome& outcome);

// "0-3 (4 di 16)", "0, 2-3 (3 di 16)", "nessuno (0 di 16)".
std::string checkedtext(const CheckOutcome& outcome);
