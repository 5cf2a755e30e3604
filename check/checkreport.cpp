#include "check/checkreport.hpp"

#include <chrono>

#include "check/checklines.hpp"
#include "inputs/csv.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/times.hpp"

namespace {

const char* const columns[] = {"ingresso", "byte",      "bit",    "sigla",  "descrizione",
                               "esito",    "dettaglio", "fronti", "inizio", "durata_ms"};

} // namespace

std::string checkreport(const std::vector<InputResult>& results,
                        const std::vector<ReportTimes>& times, const IoList& names)
{
    std::string report = csvline(std::vector<std::string>(std::begin(columns), std::end(columns)));
    for (size_t index = 0; index < results.size(); ++index) {
        const InputResult& result = results[index];
        const ReportTimes time = index < times.size() ? times[index] : ReportTimes{};
        const IoEntry& entry = names.inputs[static_cast<uint8_t>(result.input)];
        report += csvline({std::to_string(result.input), std::to_string(inputbyte(result.input)),
                           std::to_string(inputbitinbyte(result.input)), entry.tag,
                           entry.description, verdictname(result.verdict), result.detail,
                           std::to_string(result.edges), time.start, time.durationms});
    }
    return report;
}

std::vector<ReportTimes> reporttimes(const std::vector<InputResult>& results)
{
    std::vector<ReportTimes> times;
    for (const InputResult& result : results) {
        ReportTimes time;
        if (result.changed) {
            const std::chrono::system_clock::time_point start{
                std::chrono::milliseconds(result.firstchange)};
            time.start = isotime(start);
            time.durationms = std::to_string(result.lastchange - result.firstchange);
        }
        times.push_back(time);
    }
    return times;
}

namespace {

RowMark markof(Verdict verdict)
{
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

} // namespace

void fillcheckpage(CheckPage& page, const CheckState& state,
                   const std::vector<InputResult>& results)
{
    page.equipment = state.equipment;
    page.rest = state.started ? restbits(state.rest) : "-";
    page.onatrest = state.started ? onatrest(state.names, results, state.rest) : "-";
    page.rows.clear();
    for (const InputResult& result : results) {
        const IoEntry& entry = state.names.inputs[static_cast<uint8_t>(result.input)];
        PageRow row;
        row.input = result.input;
        row.tag = entry.tag;
        row.description = entry.description;
        row.result = verdictname(result.verdict);
        row.mark = markof(result.verdict);
        row.detail = result.detail;
        row.edges = std::to_string(result.edges);
        if (result.changed) {
            row.start = timeofday(std::chrono::system_clock::time_point{
                std::chrono::milliseconds(result.firstchange)});
            row.duration = std::to_string(result.lastchange - result.firstchange);
        }
        page.rows.push_back(row);
    }
    page.counts.clear();
    for (const auto& [verdict, count] : verdictcounts(results)) {
        page.counts.push_back(PageCount{verdictname(verdict), count});
    }
}
