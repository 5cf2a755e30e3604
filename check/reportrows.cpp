/*
 * Turns the check's per-input results into report rows and works with them. It maps each verdict
 * to a row mark and to and from its word, builds rows with names and times, and merges a re-test
 * into a previous report's rows. It also selects which inputs to check again, parses the inputs
 * named in a detail, and summarises the fault count and checked inputs as text. verdictmark is the
 * single rule that all the later steps rely on to decide what counts as passed, faulty or
 * untested.
 */
#include "check/reportrows.hpp"

#include <algorithm>
#include <chrono>

#include "check/checklines.hpp"

namespace {

// pending is deliberately left out, so verdictnamed can never read it back from a report. This
// matches reportrows, which writes pending as nonprovato.
const Verdict everyverdict[] = {
    Verdict::ok,       Verdict::invertito, Verdict::insieme,         Verdict::scambiato,
    Verdict::bloccato, Verdict::rimbalzi,  Verdict::nessunarisposta, Verdict::nonprovato};

LocalMoment momentof(int64_t milliseconds)
{
    // The value is milliseconds since the system clock's epoch, converted to a local moment with
    // its UTC offset.
    return localmoment(
        std::chrono::system_clock::time_point{std::chrono::milliseconds(milliseconds)});
}

// Only these verdicts carry a detail made of input numbers, the form that detailinputs can parse.
bool listsinputs(Verdict verdict)
{
    return verdict == Verdict::insieme || verdict == Verdict::scambiato ||
           verdict == Verdict::bloccato;
}

// Reads "N" or "N TAG", with the tag of names for N, at position; false
// when the text there is neither.
bool readnamed(const std::string& detail, size_t& position, const IoList& names, int32_t least,
               int32_t& input)
{
    size_t at = position;
    int32_t number = 0;
    const size_t first = at;
    // Up to two digits. For example, with "12+3", reading stops before '+' with number 12.
    while (at < detail.size() && detail[at] >= '0' && detail[at] <= '9' && at - first < 2) {
        number = number * 10 + (detail[at] - '0');
        ++at;
    }
    // The number must be at least least, below inputcount, and have no leading zero. Because least
    // rises past each number read, "7+3" is refused: inputs must be listed in increasing order
    // without repeats.
    if (at == first || number < least || number >= inputcount ||
        (at - first == 2 && detail[first] == '0')) {
        return false;
    }
    const std::string& tag = names.inputs[static_cast<size_t>(number)].tag;
    // If the list gives a tag for this input, the text must continue with a space and exactly that
    // tag. With no tag, the number must stand alone.
    if (!tag.empty()) {
        if (detail.compare(at, tag.size() + 1, " " + tag) != 0) {
            return false;
        }
        at += tag.size() + 1;
    }
    // Each entry must end at the end of the detail or at '+', which separates entries.
    if (at != detail.size() && detail[at] != '+') {
        return false;
    }
    position = at;
    input = number;
    return true;
}

} // namespace

RowMark verdictmark(Verdict verdict)
{
    // Passed covers ok and invertito. pending and nonprovato are untested. Every other verdict is
    // a fault.
    switch (verdict) {
    case Verdict::ok:
    case Verdict::invertito:
        return RowMark::passed;
    case Verdict::pending:
    case Verdict::nonprovato:
        return RowMark::untested;
    default:
        return RowMark::fault;
    }
}

bool verdictnamed(const std::string& name, Verdict& verdict)
{
    const Verdict* found =
        std::find_if(std::begin(everyverdict), std::end(everyverdict),
                     [&name](Verdict candidate) { return name == verdictname(candidate); });
    if (found == std::end(everyverdict)) {
        return false;
    }
    verdict = *found;
    return true;
}

std::vector<ReportRow> reportrows(const std::vector<InputResult>& results, const IoList& names)
{
    std::vector<ReportRow> rows;
    for (const InputResult& result : results) {
        // Tags and descriptions come from the I/O list slot for the result's input.
        const IoEntry& entry = names.inputs[static_cast<uint8_t>(result.input)];
        ReportRow row;
        row.input = result.input;
        row.tag = entry.tag;
        row.description = entry.description;
        row.verdict = result.verdict == Verdict::pending ? Verdict::nonprovato : result.verdict;
        row.detail = result.detail;
        row.edges = result.edges;
        // Untimed rows keep their default start and duration. The duration runs from the first
        // change to the last one.
        row.timed = result.changed;
        if (result.changed) {
            row.start = momentof(result.firstchange);
            row.durationms = result.lastchange - result.firstchange;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<ReportRow> retestrows(const std::vector<ReportRow>& previous,
                                  const std::vector<ReportRow>& checkedagain)
{
    std::vector<ReportRow> rows;
    // The previous report's order is kept. A checked-again row replaces the old one entirely and
    // records the old verdict. If checkedagain has two rows for one input, only the first is used.
    for (const ReportRow& old : previous) {
        const auto again =
            std::find_if(checkedagain.begin(), checkedagain.end(),
                         [&old](const ReportRow& row) { return row.input == old.input; });
        if (again == checkedagain.end()) {
            ReportRow kept = old;
            kept.retested = false;
            rows.push_back(kept);
            continue;
        }
        ReportRow row = *again;
        row.retested = true;
        row.previous = old.verdict;
        rows.push_back(row);
    }
    return rows;
}

std::vector<int8_t> inputstoretest(const std::vector<ReportRow>& rows, InputMask wanted)
{
    std::vector<int8_t> inputs;
    for (const ReportRow& row : rows) {
        // Faulty and untested rows are both offered for a new check, but only if their input is in
        // wanted.
        if (verdictmark(row.verdict) != RowMark::passed && (wanted & inputbit(row.input)) != 0) {
            inputs.push_back(row.input);
        }
    }
    return inputs;
}

bool detailinputs(const ReportRow& row, const IoList& names, InputMask& inputs)
{
    // Only verdicts that list inputs are parsed. Any malformed entry rejects the whole detail and
    // leaves inputs unchanged. For example, "3 S1+7", with input 3 tagged S1 and input 7 untagged,
    // reads 3, then skips '+', then reads 7, and gives the bits for inputs 3 and 7.
    if (!listsinputs(row.verdict) || row.detail.empty()) {
        return false;
    }
    InputMask found = 0;
    int32_t least = 0;
    for (size_t position = 0;;) {
        int32_t input = 0;
        if (!readnamed(row.detail, position, names, least, input)) {
            return false;
        }
        found = static_cast<InputMask>(found | inputbit(input));
        least = input + 1;
        if (position == row.detail.size()) {
            inputs = found;
            return true;
        }
        ++position;
    }
}

CheckOutcome checkoutcome(const std::vector<ReportRow>& rows)
{
    CheckOutcome outcome;
    for (const ReportRow& row : rows) {
        const RowMark mark = verdictmark(row.verdict);
        if (mark == RowMark::fault) {
            ++outcome.faults;
        }
        // Faults count as checked. Only untested rows are missing from the checked mask.
        if (mark != RowMark::untested) {
            outcome.checked = static_cast<InputMask>(outcome.checked | inputbit(row.input));
        }
    }
    return outcome;
}

std::string outcometext(const CheckOutcome& outcome)
{
    // The outcome is complete only when every input is in the checked mask. For example, 2 faults
    // with 14 inputs checked give "non conforme: 2 guasti; incompleta".
    const bool complete = countinputs(outcome.checked) == inputcount;
    if (outcome.faults == 0) {
        return complete ? "conforme" : "incompleta";
    }
    const std::string faults = "non conforme: " + std::to_string(outcome.faults) +
                               (outcome.faults == 1 ? " guasto" : " guasti");
    return complete ? faults : faults + "; incompleta";
}

std::string checkedtext(const CheckOutcome& outcome)
{
    // An empty mask prints "nessuno (0 di ...)" followed by inputcount.
    const std::string list = compactranges(outcome.checked);
    return (list.empty() ? "nessuno" : list) + " (" + std::to_string(countinputs(outcome.checked)) +
           " di " + std::to_string(inputcount) + ")";
}
