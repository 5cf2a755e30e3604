#include "check/checkreport.hpp"

#include <chrono>

#include "inputs/csv.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/times.hpp"

namespace {

const char* const columns[] = {"ingresso",  "byte",   "bit",    "esito",
                               "dettaglio", "fronti", "inizio", "durata_ms"};

} // namespace

std::string checkreport(const std::vector<InputResult>& results,
                        const std::vector<ReportTimes>& times)
{
    std::string report = csvline(std::vector<std::string>(std::begin(columns), std::end(columns)));
    for (size_t index = 0; index < results.size(); ++index) {
        const InputResult& result = results[index];
        const ReportTimes time = index < times.size() ? times[index] : ReportTimes{};
        report +=
            csvline({std::to_string(result.input), std::to_string(inputbyte(result.input)),
                     std::to_string(inputbitinbyte(result.input)), verdictname(result.verdict),
                     result.detail, std::to_string(result.edges), time.start, time.durationms});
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
