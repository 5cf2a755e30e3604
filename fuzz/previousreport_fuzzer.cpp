// Reads each fuzz input as a previous report of the check and checks what
// comes back: a refusal is one line naming the file and a line of it; an
// accepted report has each input 0-15 at most once, in the order of its
// names, and reads the same once written out again as the check writes it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "check/checkreport.hpp"
#include "check/previousreport.hpp"
#include "inputs/utf8.hpp"

namespace {

const char name[] = "prima.csv";

[[noreturn]] void fail(const char* what)
{
    (void)std::fprintf(stderr, "previousreport_fuzzer: %s\n", what);
    std::abort();
}

void checkrefusal(const std::string& refusal, const std::string& bytes)
{
    const std::string lead = std::string("rioconsole: ") + name + ", riga ";
    if (refusal.compare(0, lead.size(), lead) != 0) {
        fail("a refusal that does not name the file and its line");
    }
    size_t position = lead.size();
    int64_t line = 0;
    while (position < refusal.size() && refusal[position] >= '0' && refusal[position] <= '9' &&
           line <= 1000000000) {
        line = line * 10 + (refusal[position] - '0');
        ++position;
    }
    const int64_t lines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
    if (line < 1 || line > lines + 1) {
        fail("a refusal's line that is not in the file");
    }
    if (refusal.compare(position, 2, ": ") != 0 || refusal.size() <= position + 2 ||
        refusal.find_first_of("\r\n") != std::string::npos ||
        firstbadutf8(refusal) != std::string::npos) {
        fail("a refusal that is not one line of UTF-8 saying what is wrong");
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
