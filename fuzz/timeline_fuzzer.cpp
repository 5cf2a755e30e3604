// Reads each fuzz input as a log of watch, after one byte that picks a
// window, and checks what comes back: a line refused has one line that says
// why; a log read is drawn, its VCD's times never go back, every state that
// its good rows within the window give is in the VCD in their order, and
// the page stays within its bound, with no script.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "timeline/drawing.hpp"
#include "timeline/logreader.hpp"
#include "timeline/timelinepage.hpp"
#include "timeline/vcd.hpp"

namespace {

constexpr size_t pagebound = 1500000;

[[noreturn]] void fail(const char* what)
{
    (void)std::fprintf(stderr, "timeline_fuzzer: %s\n", what);
    std::abort();
}

struct Run {
    LogReader reader;
    Timeline timeline;
    VcdWriter writer;
    Drawing drawing;
    std::string vcd;
    // The inputs of each good row within the window, a state once while it lasts.
    std::vector<InputMask> expected;
    int64_t lastms = 0;
    uint8_t window = 0;
};

void takesteps(Run& run, const std::vector<Step>& steps)
{
    int64_t previous = INT64_MIN;
    for (const Step& step : steps) {
        if (step.ms < previous || (run.drawing.started && step.ms < run.drawing.current.ms)) {
            fail("a step before the one above");
        }
        previous = step.ms;
        vcdstep(run.writer, step, run.vcd);
        drawstep(run.drawing, step);
    }
}

void setwindow(Run& run, const LogRow& row)
{
    Window& window = run.timeline.window;
    window.hasfrom = (run.window & 1U) != 0;
    window.from = row.ms + static_cast<int64_t>(run.window >> 2U) * 97;
    window.hasto = (run.window & 2U) != 0;
    window.to = window.from + static_cast<int64_t>(run.window >> 4U) * 1500 + 1;
}

// False when the line is refused.
bool takeline(Run& run, std::string_view line)
{
    LogRow row;
    std::string problem;
    const LineRead read = readlogline(run.reader, line, row, problem);
    if (read == LineRead::refused) {
        if (problem.empty() || problem.find('\n') != std::string::npos) {
            fail("a refusal that is not one line");
        }
        return false;
    }
    if (read == LineRead::header) {
        return true;
    }
    const bool first = !run.timeline.seenrow;
    if (first) {
        setwindow(run, row);
    }
    std::vector<Step> steps;
    if (!takerow(run.timeline, row, run.reader.line, steps, problem)) {
        return false;
    }
    const int64_t ms = first || row.ms > run.lastms ? row.ms : run.lastms;
    run.lastms = ms;
    const Window& window = run.timeline.window;
    const bool inside = (!window.hasfrom || ms >= window.from) && (!window.hasto || ms < window.to);
    if (inside && row.status == 0 && (run.expected.empty() || run.expected.back() != row.inputs)) {
        run.expected.push_back(row.inputs);
    }
    takesteps(run, steps);
    return true;
}

// The VCD read back: its times rise, and the known states of the inputs,
// once each while they last, hold the expected ones in their order.
void checkvcd(const std::string& vcd, const std::vector<InputMask>& expected)
{
    int64_t time = -1;
    uint32_t known = 0;
    InputMask inputs = 0;
    std::vector<InputMask> seen;
    const auto note = [&]() {
        if (known == 0xFFFFU && (seen.empty() || seen.back() != inputs)) {
            seen.push_back(inputs);
        }
    };
    size_t start = 0;
    std::string_view line;
    while (nextlogline(vcd, start, line)) {
        if (line.empty() || line[0] == '$') {
            continue;
        }
        if (line[0] == '#') {
            note();
            const int64_t next = std::strtoll(std::string(line.substr(1)).c_str(), nullptr, 10);
            if (next <= time) {
                fail("a VCD time that does not rise");
            }
            time = next;
            continue;
        }
        const int input = line[1] - '"';
        if (line.size() != 2 || input < -1 || input > 15) {
            fail("a VCD value that names no wire");
        }
        if (input >= 0) {
            const auto bit = static_cast<InputMask>(1U << static_cast<unsigned>(input));
            known = line[0] == 'x' ? known & ~uint32_t{bit} : known | bit;
            inputs = static_cast<InputMask>(line[0] == '1' ? inputs | bit : inputs & ~bit);
        }
    }
    note();
    size_t found = 0;
    for (size_t index = 0; index < seen.size() && found < expected.size(); ++index) {
        if (seen[index] == expected[found]) {
            ++found;
        }
    }
    if (found != expected.size()) {
        fail("a state of the log's good rows that the VCD does not have");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    Run run;
    run.window = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t start = 0;
    std::string_view line;
    while (nextlogline(text, start, line)) {
        if (!takeline(run, line)) {
            return 0;
        }
    }
    if (!run.timeline.seenrow) {
        return 0;
    }
    std::vector<Step> steps;
    const int64_t end = endtimeline(run.timeline, steps);
    takesteps(run, steps);
    vcdend(run.writer, end, run.timeline, run.vcd);
    enddrawing(run.drawing, end);
    checkvcd(run.vcd, run.expected);
    PageHead head;
    head.logname = "<log>";
    const std::string page =
        timelinepage(head, run.timeline, run.drawing, IoList{}, timelinestart(run.timeline), end);
    if (page.size() > pagebound || page.find("<script") != std::string::npos) {
        fail("a page beyond its bound, or with a script");
    }
    if (run.drawing.used > drawingcolumns) {
        fail("a drawing wider than its columns");
    }
    return 0;
}
