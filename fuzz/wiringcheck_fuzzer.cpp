// Runs the wiring check's logic on events made from the fuzz input (reads,
// failing reads, keys, the passing time) and checks what every verdict may
// say, against a model kept from the check's own lines and the reads: the
// inputs asked for in the list's order and the one r brings back, verdicts
// of the timeout never before it, the bounds on the bus as said.
//
// Input layout: byte 0 the list (1 to 16 of inputs 0-15 in a row, starting
// anywhere), byte 1 the timeout, then events of one to two bytes; when the input ends,
// the time runs on without the operator (a bus that answers at rest, or one
// that does not answer) and the check must end by itself when it has a
// timeout; then it is ended as by an interruption.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/wiringcheck.hpp"
#include "fuzz/checkmodel.hpp"

namespace {

const int64_t timeouts[] = {0, 100, 500, 1000, 2000, 3000, 0, 1000};
const int64_t steps[] = {0,   1,   2,   3,   5,    8,    10,   10,   10,    10,   15,
                         20,  30,  39,  40,  41,   50,   80,   100,  150,   200,  250,
                         299, 300, 301, 500, 1000, 1500, 3000, 5000, 10000, 30000};
const char* const keys[] = {"", "r", "q", "x", " R\r", "s", "", "r"};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const
    {
        return at < size;
    }
    uint8_t next()
    {
        return at < size ? data[at++] : 0;
    }
};

// With WIRINGCHECK_TRACE set, each event and its lines on standard error,
// to follow a finding.
bool tracing = false;

void trace(const std::string& event, const CheckOutput& output)
{
    if (!tracing) {
        return;
    }
    (void)std::fprintf(stderr, "%s\n", event.c_str());
    for (const std::string& line : output.lines) {
        (void)std::fprintf(stderr, "    %s\n", line.c_str());
    }
}

// The inputs that the lines say are back at a former rest state.
uint16_t backinputs(const CheckOutput& output)
{
    uint16_t back = 0;
    for (const std::string& line : output.lines) {
        const size_t colon = line.find(": tornato a riposo");
        if (startswith(line, "ingresso ") && colon != std::string::npos) {
            back = static_cast<uint16_t>(
                back | bit(static_cast<int>(std::strtol(line.c_str() + 9, nullptr, 10))));
        }
    }
    return back;
}

struct Run {
    CheckState state;
    Model model;
    int64_t moment = 0;

    void take(const CheckOutput& output, uint16_t before, const std::string& event)
    {
        trace(std::to_string(moment) + " " + event, output);
        model.now = moment;
        checklines(model, output, before);
        const int64_t deadline = checkdeadline(state);
        if (deadline != nodeadline && deadline <= state.now) {
            fail("a deadline that has passed: a caller would never wait");
        }
        if (output.resultschanged || !output.lines.empty()) {
            for (const InputResult& result : state.results) {
                if (checkover(state) && result.verdict == Verdict::pending) {
                    fail("an input without a result at the end");
                }
            }
        }
    }

    void read(int16_t status, uint16_t value)
    {
        CheckRead read;
        read.status = status;
        read.bytes[0] = static_cast<uint8_t>(value & 0xFFU);
        read.bytes[1] = static_cast<uint8_t>(value >> 8U);
        read.moment = moment;
        const uint16_t before = model.value;
        model.incoming = status == 0 ? value : model.value;
        model.sincelast = model.haveread ? moment - model.lastread : 0;
        const CheckOutput output = checkread(state, read);
        model.now = moment;
        timingread(model, status, value, moment, gapped(model.sincelast), backinputs(output));
        take(output, before,
             status == 0 ? "read " + std::to_string(value) : "fail " + std::to_string(status));
        if (model.sincelast > readgapms && !checkover(state) &&
            std::none_of(output.lines.begin(), output.lines.end(), [](const std::string& line) {
                return startswith(line, "letture sospese ");
            })) {
            fail("a gap in the reads not said");
        }
        model.haveread = true;
        model.lastread = std::max(model.lastread, moment);
        if (status == 0) {
            model.lastgood = moment;
            if (model.havevalue) {
                const auto changes = static_cast<uint16_t>(value ^ model.value);
                model.changed = static_cast<uint16_t>(model.changed | changes);
                for (int input = 0; input < 16; ++input) {
                    if ((changes & bit(input)) != 0) {
                        model.edges[static_cast<size_t>(input)].push_back(moment);
                    }
                }
            }
            model.havevalue = true;
            model.value = value;
        }
        timingafter(model, model.value);
    }

    void key(const char* line)
    {
        // What the time decides comes first, as in checkkey; then "r" while
        // the inputs settle after a verdict drops that verdict before any
        // line asks for the input again.
        tick();
        const std::string again = line;
        if ((again == "r" || again == " R\r") && state.phase == CheckPhase::settling &&
            state.started && state.current > 0) {
            model.given[state.current - 1].clear();
        }
        model.skipping = again == "s" && (state.phase == CheckPhase::waiting ||
                                          state.phase == CheckPhase::following);
        if ((again == "r" || again == " R\r") && !checkover(state) &&
            (state.phase != CheckPhase::settling || state.started)) {
            const size_t current =
                model.askpos >= 0 ? static_cast<size_t>(model.askpos) : model.nextask;
            model.nextask = current > 0 ? current - 1 : 0;
            model.askpos = -1;
        }
        model.quietbefore = false;
        model.enter = again.empty();
        model.again = again == "r" || again == " R\r";
        model.incoming = model.value;
        take(checkkey(state, line, moment), model.value, "key '" + again + "'");
        timingafter(model, model.value);
        model.enter = false;
        model.again = false;
        if (model.skipping) {
            fail("the key s in a turn without a verdict");
        }
    }

    void tick()
    {
        model.quietbefore = false;
        model.incoming = model.value;
        take(checktime(state, moment), model.value, "time");
        timingafter(model, model.value);
    }
};

void runevents(Run& run, Input& input, uint16_t& value)
{
    while (input.more() && !checkover(run.state)) {
        const uint8_t op = input.next();
        const int64_t step = steps[(op >> 3U) & 31U];
        switch (op & 7U) {
        case 0:
        case 1:
            // Byte 0 or byte 1.
            value = static_cast<uint16_t>(value ^ input.next() << (8U * (op & 1U)));
            run.read(0, value);
            run.moment += step;
            break;
        case 2: {
            const uint8_t count = input.next();
            for (unsigned time = 0; time <= count % 64U && !checkover(run.state); ++time) {
                run.read(0, value);
                run.moment += std::max<int64_t>(step / 8, 1);
            }
            break;
        }
        case 3:
            run.read(static_cast<int16_t>(1 + input.next() % 7U), 0);
            run.moment += step;
            break;
        case 4:
            run.key(keys[input.next() % 8U]);
            break;
        case 5:
            run.moment += step;
            run.tick();
            break;
        case 6: {
            const int64_t deadline = checkdeadline(run.state);
            if (deadline != nodeadline && deadline - run.moment < 100000) {
                run.moment = std::max(run.moment, deadline);
                run.tick();
            }
            break;
        }
        default:
            value = static_cast<uint16_t>(value ^ (input.next() & 0x0FU) << (op >> 5U));
            run.read(0, value);
            run.moment += step;
            break;
        }
    }
}

// Without the operator the check must end by itself within its bounds.
void runout(Run& run, bool answering, uint16_t value)
{
    if (run.state.timeoutms <= 0) {
        return;
    }
    const int64_t perinput = run.state.timeoutms + 2 * quietms + 100;
    const int64_t limit =
        run.moment + (answering ? static_cast<int64_t>(run.model.inputs.size() + 1) * perinput
                                : std::max(silencefactor * run.state.timeoutms, silenceminms) +
                                      run.state.timeoutms + 100);
    // A contact that a verdict left away goes back at once.
    (void)value;
    while (!checkover(run.state) && run.moment <= limit) {
        run.read(answering ? 0 : 2, answering ? run.model.rest : 0);
        run.moment += 50;
    }
    if (!checkover(run.state)) {
        fail(answering ? "a check at rest without the operator that does not end"
                       : "a check on a silent bus that does not end");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    tracing = std::getenv("WIRINGCHECK_TRACE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input input{data, size};
    const uint8_t list = input.next();
    const uint8_t timing = input.next();
    std::vector<int8_t> inputs;
    for (unsigned index = 0; index <= (list & 15U); ++index) {
        inputs.push_back(static_cast<int8_t>(((list >> 4U) + index) % 16U));
    }
    Run run{startcheck(inputs, timeouts[timing & 7U], 0), Model{}, 0};
    run.model.inputs = inputs;
    run.model.timeout = run.state.timeoutms;
    run.model.given.assign(inputs.size(), "");
    uint16_t value = 0;
    runevents(run, input, value);
    runout(run, (timing & 8U) == 0, value);
    run.take(endcheck(run.state), run.model.value, "end");
    if (!checkover(run.state) || !run.model.summary ||
        run.model.summaryline != run.model.inputs.size() + 5) {
        fail("the check ended without its whole summary");
    }
    for (const InputResult& result : run.state.results) {
        if (result.verdict == Verdict::pending) {
            fail("an input without a result");
        }
    }
    return 0;
}
