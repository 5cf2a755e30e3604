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

#include "check/checklines.hpp"
#include "check/wiringcheck.hpp"

namespace {

[[noreturn]] void fail(const char* what, const std::string& line = "")
{
    (void)std::fprintf(stderr, "wiringcheck_fuzzer: %s%s%s\n", what, line.empty() ? "" : ": ",
                       line.c_str());
    std::abort();
}

const int64_t timeouts[] = {0, 100, 500, 1000, 2000, 3000, 0, 1000};
const int64_t steps[] = {0,   1,   2,   3,   5,    8,    10,   10,   10,    10,   15,
                         20,  30,  39,  40,  41,   50,   80,   100,  150,   200,  250,
                         299, 300, 301, 500, 1000, 1500, 3000, 5000, 10000, 30000};
const char* const keys[] = {"", "r", "q", "x", " R\r", "s", "", "r"};

const char* const verdicts[] = {"ok",       "invertito", "insieme",          "scambiato",
                                "bloccato", "rimbalzi",  "nessuna risposta", "non provato"};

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

uint16_t bit(int input)
{
    return static_cast<uint16_t>(1U << static_cast<unsigned>(input));
}

// "3+4" or "3, 4" into a mask; false when it is not inputs in rising order,
// each once.
bool parselist(const std::string& text, char separator, uint16_t& mask)
{
    mask = 0;
    int last = -1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(separator, at);
        end = end == std::string::npos ? text.size() : end;
        const std::string number = text.substr(at, end - at);
        if (number.empty() || number.size() > 2 ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        const int input = std::stoi(number);
        if (input > 15 || input <= last) {
            return false;
        }
        last = input;
        mask = static_cast<uint16_t>(mask | bit(input));
        at = end + 1;
        if (separator == ',' && at < text.size() && text[at] == ' ') {
            ++at;
        }
    }
    return mask != 0;
}

uint16_t parsebits(const std::string& text)
{
    // "00000101 10011000": bit 7 of each byte first.
    if (text.size() != 17 || text[8] != ' ') {
        fail("a rest state not in bits", text);
    }
    uint16_t mask = 0;
    for (int input = 0; input < 16; ++input) {
        const size_t at =
            input < 8 ? static_cast<size_t>(7 - input) : static_cast<size_t>(9 + 15 - input);
        if (text[at] == '1') {
            mask = static_cast<uint16_t>(mask | bit(input));
        } else if (text[at] != '0') {
            fail("a rest state not in bits", text);
        }
    }
    return mask;
}

bool startswith(const std::string& text, const std::string& lead)
{
    return text.compare(0, lead.size(), lead) == 0;
}

// What the lines and the reads so far tell of the check.
struct Model {
    std::vector<int8_t> inputs;
    bool havevalue = false;
    uint16_t value = 0;
    bool haverest = false;
    uint16_t rest = 0;
    // The input asked for, and the inputs that changed since its line, the
    // moments of their changes, whether it was at rest then, and whether a
    // gap in the reads came since.
    int asked = -1;
    uint16_t changed = 0;
    std::vector<std::vector<int64_t>> edges = std::vector<std::vector<int64_t>>(16);
    bool askedatrest = false;
    bool gap = false;
    // The moment of the last read, once there was one; whether the last key
    // was s.
    bool haveread = false;
    int64_t lastread = 0;
    bool skipping = false;
    // The inputs of the read being taken (the last good one for a key or the
    // time), and the time since the read before it.
    uint16_t incoming = 0;
    int64_t sincelast = 0;
    // The verdict last given to each input in a line; empty: none since its
    // last line asking for it.
    std::vector<std::string> given;
    bool summary = false;
    size_t summaryline = 0;
    std::vector<std::string> summarised;
    // The moment of the event being taken, the check's timeout, and the
    // last good read before it (-1: none yet).
    int64_t now = 0;
    int64_t timeout = 0;
    int64_t lastgood = -1;
    // When the input asked for was asked, the position the next line asking
    // must name (the list's order; r brings back the one before the input
    // asked for, or to be asked next, the first itself), and the position
    // of the input asked for (-1: none).
    int64_t askedat = 0;
    size_t nextask = 0;
    int askpos = -1;
    // Whether the event being taken is Enter.
    bool enter = false;
};

// Whether every input of mask changed within the bounce time after the
// first change of one of them.
bool together(const Model& model, uint16_t mask)
{
    for (int first = 0; first < 16; ++first) {
        if ((mask & bit(first)) == 0) {
            continue;
        }
        for (const int64_t start : model.edges[static_cast<size_t>(first)]) {
            bool all = true;
            for (int input = 0; input < 16 && all; ++input) {
                const std::vector<int64_t>& times = model.edges[static_cast<size_t>(input)];
                all = (mask & bit(input)) == 0 ||
                      std::any_of(times.begin(), times.end(), [start](int64_t moment) {
                          return moment >= start && moment - start < bouncems;
                      });
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}

size_t position(const Model& model, int input)
{
    const auto found = std::find(model.inputs.begin(), model.inputs.end(), input);
    if (found == model.inputs.end()) {
        fail("a line about an input not in the list");
    }
    return static_cast<size_t>(found - model.inputs.begin());
}

// One verdict line: "ingresso N: VERDICT" or "ingresso N: VERDICT (DETAIL)".
void checkverdict(Model& model, int input, const std::string& said, uint16_t before,
                  const std::string& line)
{
    if (input != model.asked) {
        fail("a verdict for an input not asked for", line);
    }
    std::string verdict = said;
    std::string detail;
    const size_t open = said.find(" (");
    if (open != std::string::npos) {
        if (said.back() != ')') {
            fail("a detail not in brackets", line);
        }
        verdict = said.substr(0, open);
        detail = said.substr(open + 2, said.size() - open - 3);
        if (detail.empty()) {
            fail("empty brackets", line);
        }
    }
    const uint16_t self = bit(input);
    const bool itself = (model.changed & self) != 0;
    uint16_t named = 0;
    if (verdict == "ok" || verdict == "invertito") {
        if (!detail.empty() || !itself) {
            fail("ok or invertito for an input that did not change after its line", line);
        }
        if ((verdict == "invertito") != ((model.rest & self) != 0)) {
            fail("invertito does not follow the rest state", line);
        }
    } else if (verdict == "rimbalzi") {
        if (detail.find_first_not_of("0123456789") != std::string::npos || detail.empty() ||
            detail.size() > 9 || std::stoi(detail) <= 2 || !itself) {
            fail("rimbalzi without more than two edges of a changed input", line);
        }
    } else if (verdict == "insieme" || verdict == "scambiato") {
        if (!parselist(detail, '+', named) || (named & ~model.changed) != 0) {
            fail("insieme or scambiato naming an input that did not change after the line", line);
        }
        if (verdict == "insieme" && !together(model, named)) {
            fail("insieme of inputs that never changed within the bounce time of each other", line);
        }
        if (verdict == "insieme" && (named & (named - 1U)) == 0) {
            fail("insieme of one input", line);
        }
        if (verdict == "scambiato" && (named == self || (named & (named - 1U)) != 0)) {
            fail("scambiato not naming one other input", line);
        }
    } else if (verdict == "bloccato") {
        if (!parselist(detail, '+', named) || named != static_cast<uint16_t>(before ^ model.rest)) {
            fail("bloccato not listing exactly the inputs away from rest", line);
        }
    } else if (verdict == "nessuna risposta") {
        if (!detail.empty() || itself) {
            fail("nessuna risposta for an input that changed after its line", line);
        }
    } else if (verdict == "non provato") {
        const bool status =
            startswith(detail, "status ") && detail.size() >= 8 && detail != "status 0";
        const bool gap = startswith(detail, "letture sospese ");
        if (!detail.empty() && !status && !gap && detail != "saltato") {
            fail("non provato with a detail other than the bus status, a gap or a skip", line);
        }
        if ((detail == "saltato") != model.skipping) {
            fail("saltato other than at the key s", line);
        }
    } else {
        fail("a verdict without a name", line);
    }
    if (model.skipping && detail != "saltato") {
        fail("the key s in a turn that did not end non provato (saltato)", line);
    }
    if (model.gap && model.askedatrest && !itself &&
        (verdict == "nessuna risposta" || verdict == "scambiato")) {
        fail("nessuna risposta or scambiato across a gap in the reads", line);
    }
    // The timeout counts only the time in which the bus answers: never
    // less than the time since the line that asked.
    if ((verdict == "nessuna risposta" || verdict == "bloccato") && !model.enter &&
        (model.timeout <= 0 || model.now - model.askedat < model.timeout)) {
        fail("nessuna risposta or bloccato neither at Enter nor after the timeout", line);
    }
    model.given[position(model, input)] = said;
    model.asked = -1;
    model.skipping = false;
    model.nextask = position(model, input) + 1;
    model.askpos = -1;
}

// "ingressi attivi a riposo: 0, 9 (fuori verifica)": every input on at
// rest, those outside the check marked.
void checkonatrest(const Model& model, const std::string& list, const std::string& line)
{
    uint16_t named = 0;
    size_t at = 0;
    while (list != "nessuno" && at < list.size()) {
        size_t end = list.find(", ", at);
        end = end == std::string::npos ? list.size() : end;
        const std::string item = list.substr(at, end - at);
        const size_t digits = item.find_first_not_of("0123456789");
        const auto input = static_cast<int>(std::strtol(item.c_str(), nullptr, 10));
        const bool outside =
            item.substr(digits == std::string::npos ? item.size() : digits) == " (fuori verifica)";
        const bool listed =
            std::find(model.inputs.begin(), model.inputs.end(), input) != model.inputs.end();
        if (digits == 0 || input > 15 || (named & bit(input)) != 0 || outside == listed ||
            (!outside && digits != std::string::npos)) {
            fail("an input on at rest named wrong", line);
        }
        named = static_cast<uint16_t>(named | bit(input));
        at = end + 2;
    }
    if (named != model.rest) {
        fail("the inputs on at rest are not those of the rest state", line);
    }
}

void checksummary(Model& model, const std::string& line)
{
    const size_t count = model.inputs.size();
    if (model.summaryline < count) {
        const std::string lead =
            "ingresso " + std::to_string(model.inputs[model.summaryline]) + ": ";
        if (!startswith(line, lead)) {
            fail("the summary not in list order", line);
        }
        const std::string said = line.substr(lead.size());
        const std::string& given = model.given[model.summaryline];
        if (!given.empty() ? said != given : !startswith(said, "non provato")) {
            fail("the summary does not repeat the verdict given", line);
        }
        model.summarised.push_back(said.substr(0, said.find(" (")));
    } else if (model.summaryline == count) {
        std::string expected = "esiti: ";
        for (const char* verdict : verdicts) {
            const auto tally =
                std::count(model.summarised.begin(), model.summarised.end(), std::string(verdict));
            expected += std::string(verdict == verdicts[0] ? "" : ", ") + verdict + " " +
                        std::to_string(tally);
        }
        size_t total = 0;
        for (const char* verdict : verdicts) {
            total += static_cast<size_t>(
                std::count(model.summarised.begin(), model.summarised.end(), std::string(verdict)));
        }
        if (line != expected || total != count) {
            fail("the counts do not add up", line);
        }
    }
    ++model.summaryline;
}

// The lines of one event, in order; before: the inputs at the last good read
// before the event, which every key and every timeout is judged on.
void checklines(Model& model, const CheckOutput& output, uint16_t before)
{
    for (const std::string& line : output.lines) {
        if (model.summary) {
            checksummary(model, line);
            continue;
        }
        if (line == "riepilogo della verifica del cablaggio") {
            model.summary = true;
        } else if (startswith(line, "stato di riposo: ")) {
            model.rest = parsebits(line.substr(17));
            model.haverest = true;
        } else if (startswith(line, "nuovo stato di riposo: ")) {
            model.rest = parsebits(line.substr(23));
        } else if (startswith(line, "ingressi attivi a riposo: ")) {
            checkonatrest(model, line.substr(26), line);
        } else if (startswith(line, "verifica terminata: il modulo non risponde da ")) {
            if (model.lastgood < 0 || model.timeout <= 0 ||
                model.now - model.lastgood <
                    std::max(silencefactor * model.timeout, silenceminms)) {
                fail("the check ended by a silence shorter than its bound", line);
            }
        } else if (startswith(line, "verifica terminata: nessuna lettura riuscita")) {
            if (model.lastgood >= 0 || model.timeout <= 0 || model.now < model.timeout) {
                fail("the check ended for no good read, with one or before the timeout", line);
            }
        } else if (startswith(line, "letture sospese ")) {
            if (line != "letture sospese " + std::to_string(model.sincelast) + " ms" ||
                model.sincelast <= readgapms) {
                fail("a gap in the reads said wrong", line);
            }
            model.gap = true;
        } else if (startswith(line, "ingresso ")) {
            const size_t space = line.find_first_of(" :", 9);
            if (space == std::string::npos) {
                fail("an input line without a number", line);
            }
            const int input = std::stoi(line.substr(9, space - 9));
            if (!model.haverest) {
                fail("an input line before the rest state", line);
            }
            if (line[space] == ' ') {
                if (position(model, input) != model.nextask) {
                    fail("an input asked for out of the list's order, or not the one r brings back",
                         line);
                }
                model.askpos = static_cast<int>(model.nextask);
                model.askedat = model.now;
                model.asked = input;
                model.changed = 0;
                model.edges.assign(16, {});
                model.askedatrest = ((model.incoming ^ model.rest) & bit(input)) == 0;
                model.gap = false;
                model.given[position(model, input)].clear();
            } else if (line.substr(space) == ": tornato a riposo") {
                model.rest = static_cast<uint16_t>(model.rest ^ bit(input));
            } else if (startswith(line.substr(space), ": cambiato a parte, ")) {
                const std::string after = line.substr(space + 20);
                if (model.asked < 0 || std::strtol(after.c_str(), nullptr, 10) < bouncems ||
                    after.substr(after.find(' ')) != " ms dopo il primo: non giudicato in questo "
                                                     "turno") {
                    fail("a change apart said wrong", line);
                }
            } else {
                checkverdict(model, input, line.substr(space + 2), before, line);
            }
        }
    }
}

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
        model.enter = again.empty();
        model.incoming = model.value;
        take(checkkey(state, line, moment), model.value, "key '" + again + "'");
        model.enter = false;
        if (model.skipping) {
            fail("the key s in a turn without a verdict");
        }
    }

    void tick()
    {
        model.incoming = model.value;
        take(checktime(state, moment), model.value, "time");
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
