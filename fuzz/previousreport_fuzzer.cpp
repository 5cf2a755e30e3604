// Reads each fuzz input as a previous report of the check and checks what
// comes back: a refusal is one line naming the file and a line of it; an
// accepted report has each input 0-15 at most once, in the order of its
// names, and reads the same once written out again as the check writes it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/checkreport.hpp"
#include "check/previousreport.hpp"
#include "fuzz/refusal.hpp"

namespace {

const char name[] = "prima.csv";

[[noreturn]] void fail(const char* what)
{
    (void)std::fprintf(stderr, "previousreport_fuzzer: %s\n", what);
    std::abort();
}

void checkrefusal(const std::string& refusal, const std::string& bytes)
{
    if (const char* fault = refusalfault(refusal, name, bytes)) {
        fail(fault);
    }
}

bool samerows(const std::vector<ReportRow>& one, const std::vector<ReportRow>& other)
{
    return checkreport(one, false) == checkreport(other, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const PreviousReading reading = readpreviousreport(bytes, name);
    if (!reading.accepted) {
        checkrefusal(reading.refusal, bytes);
        if (!reading.report.rows.empty()) {
            fail("a refused report with rows");
        }
        return 0;
    }
    const PreviousReport& report = reading.report;
    if (report.rows.empty() || report.rows.size() != report.names.order.size()) {
        fail("an accepted report without rows, or with other names");
    }
    bool seen[16] = {};
    for (size_t index = 0; index < report.rows.size(); ++index) {
        const int8_t input = report.rows[index].input;
        if (input < 0 || input > 15 || seen[input] || report.names.order[index] != input ||
            report.names.inputs[static_cast<uint8_t>(input)].tag != report.rows[index].tag) {
            fail("an input outside 0-15, twice, or not as its names say");
        }
        seen[input] = true;
        if (report.rows[index].retested) {
            fail("a previous row taken as checked again");
        }
    }
    const PreviousReading again = readpreviousreport(checkreport(report.rows, false), name);
    if (!again.accepted || !samerows(report.rows, again.report.rows)) {
        fail("an accepted report that reads otherwise once written out again");
    }
    return 0;
}
