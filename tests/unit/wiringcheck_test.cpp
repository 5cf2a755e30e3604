#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "check/checklines.hpp"
#include "check/wiringcheck.hpp"

namespace {

// Bit N is input N.
uint16_t on(std::initializer_list<int> inputs)
{
    uint16_t mask = 0;
    for (const int input : inputs) {
        mask = static_cast<uint16_t>(mask | 1U << static_cast<unsigned>(input));
    }
    return mask;
}

constexpr uint16_t none = 0;
constexpr int64_t interval = 10;

enum class EventKind { read, fail, key, pause, end };

struct Event {
    EventKind kind;
    uint16_t inputs = 0;
    int16_t status = 0;
    std::string line;
    int32_t times = 1;
    // After each read, or the length of a pause.
    int64_t milliseconds = interval;
};

Event reads(uint16_t inputs, int32_t times = 1, int64_t step = interval)
{
    return {EventKind::read, inputs, 0, "", times, step};
}

Event fails(int16_t status, int32_t times = 1)
{
    return {EventKind::fail, 0, status, "", times, interval};
}

// Reads at rest for just the quiet time: they end an activation, and
// settle the inputs.
Event quiet(uint16_t rest = none, int64_t step = interval)
{
    return reads(rest, static_cast<int32_t>(quietms / step) + 1, step);
}

Event settle(uint16_t rest = none)
{
    return quiet(rest);
}

Event key(const char* line)
{
    return {EventKind::key, 0, 0, line, 1, 0};
}

// Time passes without a read, as over a read that does not return.
Event pause(int64_t milliseconds)
{
    return {EventKind::pause, 0, 0, "", 1, milliseconds};
}

Event end()
{
    return {EventKind::end, 0, 0, "", 1, 0};
}

struct Transcript {
    std::vector<std::string> lines;
    std::vector<std::string> notes;
};

// Feeds the events to the check from moment 0 on: each read at the moment
// the clock shows, which then moves on; keys at the moment of the read to
// come. Over a pause the check is told the time at each of its deadlines,
// as the command does.
struct Checker {
    CheckState state;
    Transcript transcript;
    int64_t moment = 0;

    explicit Checker(const std::vector<int8_t>& inputs, int64_t timeoutms = 0)
        : state(startcheck(inputs, timeoutms, 0))
    {
        state.intervalms = interval;
    }

    void take(const CheckOutput& output)
    {
        transcript.lines.insert(transcript.lines.end(), output.lines.begin(), output.lines.end());
        transcript.notes.insert(transcript.notes.end(), output.notes.begin(), output.notes.end());
    }

    void feed(const std::vector<Event>& events)
    {
        for (const Event& event : events) {
            for (int32_t time = 0; time < event.times; ++time) {
                feedone(event);
            }
        }
    }

    void feedone(const Event& event)
    {
        switch (event.kind) {
        case EventKind::read:
        case EventKind::fail: {
            CheckRead read;
            read.status = event.status;
            read.bytes[0] = static_cast<uint8_t>(event.inputs & 0xFFU);
            read.bytes[1] = static_cast<uint8_t>(event.inputs >> 8U);
            read.moment = moment;
            moment += event.milliseconds;
            take(checkread(state, read));
            break;
        }
        case EventKind::key:
            take(checkkey(state, event.line, moment));
            break;
        case EventKind::pause: {
            const int64_t until = moment + event.milliseconds;
            for (int64_t deadline = checkdeadline(state); deadline <= until;
                 deadline = checkdeadline(state)) {
                take(checktime(state, std::max(deadline, moment)));
                if (checkdeadline(state) == deadline) {
                    break;
                }
            }
            moment = until;
            take(checktime(state, moment));
            break;
        }
        case EventKind::end:
            take(endcheck(state));
            break;
        }
    }

    bool said(const std::string& line) const
    {
        return std::find(transcript.lines.begin(), transcript.lines.end(), line) !=
               transcript.lines.end();
    }
};

struct Expected {
    Verdict verdict;
    std::string detail;
    int32_t edges;
    // From the first change to the last; -1: no activation.
    int64_t durationms;
};

struct CheckCase {
    const char* name;
    std::vector<int8_t> inputs;
    int64_t timeoutms;
    std::vector<Event> events;
    std::vector<Expected> results;
};

void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.name;
}

class WiringCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(WiringCheck, JudgesEachInput)
{
    const CheckCase& c = GetParam();
    Checker run(c.inputs, c.timeoutms);
    run.feed(c.events);
    ASSERT_TRUE(checkover(run.state));
    ASSERT_EQ(run.state.results.size(), c.results.size());
    for (size_t index = 0; index < c.results.size(); ++index) {
        const InputResult& result = run.state.results[index];
        const Expected& expected = c.results[index];
        SCOPED_TRACE("input " + std::to_string(result.input));
        EXPECT_EQ(result.input, c.inputs[index]);
        EXPECT_STREQ(verdictname(result.verdict), verdictname(expected.verdict));
        EXPECT_EQ(result.detail, expected.detail);
        EXPECT_EQ(result.edges, expected.edges);
        EXPECT_EQ(result.changed, expected.durationms >= 0);
        if (result.changed) {
            EXPECT_EQ(result.lastchange - result.firstchange, expected.durationms);
        }
    }
    bool passed = true;
    for (const Expected& expected : c.results) {
        passed =
            passed && (expected.verdict == Verdict::ok || expected.verdict == Verdict::invertito);
    }
    EXPECT_EQ(checkpassed(run.state), passed);
}

const Expected untried{Verdict::nonprovato, "", 0, -1};
const Expected busdown{Verdict::nonprovato, "status 2", 0, -1};
const Expected noanswer{Verdict::nessunarisposta, "", 0, -1};
const Expected clean{Verdict::ok, "", 2, 20};

INSTANTIATE_TEST_SUITE_P(
    Verdicts, WiringCheck,
    testing::Values(
        CheckCase{"ok", {3}, 0, {settle(), reads(on({3}), 3), quiet()}, {{Verdict::ok, "", 2, 30}}},
        CheckCase{"invertito: on at rest, a fall and a rise back",
                  {3},
                  0,
                  {settle(on({3})), reads(none, 4), quiet(on({3}))},
                  {{Verdict::invertito, "", 2, 40}}},
        CheckCase{"scambiato both ways: 3 and 5 swapped",
                  {3, 5},
                  0,
                  {settle(), reads(on({5}), 3), quiet(), reads(on({3}), 2), quiet()},
                  {{Verdict::scambiato, "5", 0, 30}, {Verdict::scambiato, "3", 0, 20}}},
        CheckCase{"scambiato: another input responds for an input on at rest",
                  {3},
                  0,
                  {settle(on({3})), reads(on({3, 4}), 2), quiet(on({3}))},
                  {{Verdict::scambiato, "4", 0, 20}}},
        CheckCase{"insieme: two inputs bridged",
                  {3},
                  0,
                  {settle(), reads(on({3, 4}), 3), quiet()},
                  {{Verdict::insieme, "3+4", 2, 30}}},
        CheckCase{"insieme: three inputs within the bounce time, listed in rising order",
                  {9},
                  0,
                  {settle(), reads(on({9})), reads(on({9, 12})), reads(on({2, 9}), 2), quiet()},
                  {{Verdict::insieme, "2+9+12", 2, 40}}},
        CheckCase{"insieme only for the first changes within 40 ms: a later input is apart",
                  {9},
                  0,
                  {settle(), reads(on({9}), 4), reads(on({9, 12}), 2), reads(none, 2), quiet()},
                  {{Verdict::ok, "", 2, 60}}},
        CheckCase{"scambiato to the first input to change, the asked one later and apart",
                  {3},
                  0,
                  {settle(), reads(on({5}), 5), reads(on({3, 5}), 2), quiet()},
                  {{Verdict::scambiato, "5", 2, 70}}},
        CheckCase{
            "a selector left on, the next contact 1.5 s later: bloccato, never insieme",
            {0, 1},
            5000,
            {settle(), reads(on({0}), 150), reads(on({0, 1}), 20), reads(on({0}), 400), end()},
            {{Verdict::bloccato, "0", 1, 0}, untried}},
        CheckCase{"the next input pressed 200 ms after a release, before its prompt: not merged",
                  {0, 1},
                  0,
                  {settle(), reads(on({0}), 15), reads(none, 20), reads(on({1}), 15), quiet(),
                   reads(on({1}), 15), quiet()},
                  {{Verdict::ok, "", 2, 150}, {Verdict::ok, "", 2, 150}}},
        CheckCase{"a photocell on at rest clears in 0's turn, then 0 and 1 pressed: their own",
                  {0, 1},
                  0,
                  {settle(on({5})), reads(none, 70), reads(on({0}), 20), quiet(), reads(none),
                   reads(on({1}), 3), quiet()},
                  {{Verdict::ok, "", 2, 200}, {Verdict::ok, "", 2, 30}}},
        CheckCase{"a photocell that clears, then the asked input bounces: rimbalzi, its own edges",
                  {3},
                  0,
                  {settle(on({5})), reads(none, 50), reads(on({3})), reads(none), reads(on({3}), 2),
                   quiet()},
                  {{Verdict::rimbalzi, "4", 4, 40}}},
        CheckCase{"a photocell that clears, then the asked input held at Enter: scambiato",
                  {3},
                  0,
                  {settle(on({5})), reads(none, 50), reads(on({3}), 50), key("")},
                  {{Verdict::scambiato, "5", 1, 0}}},
        CheckCase{"a photocell that clears, then the asked input bridged with another: insieme",
                  {0},
                  0,
                  {settle(on({5})), reads(none, 70), reads(on({0, 1}), 20), quiet()},
                  {{Verdict::insieme, "0+1", 2, 200}}},
        CheckCase{"insieme comes before scambiato: two others, not the input",
                  {3},
                  0,
                  {settle(), reads(on({4, 5}), 3), quiet()},
                  {{Verdict::insieme, "4+5", 0, 30}}},
        CheckCase{"rimbalzi: edges closer than the bounce time",
                  {3},
                  0,
                  {settle(), reads(on({3})), reads(none, 2), reads(on({3}), 2), reads(none),
                   reads(on({3})), quiet()},
                  {{Verdict::rimbalzi, "6", 6, 70}}},
        CheckCase{"rimbalzi comes before invertito",
                  {3},
                  0,
                  {settle(on({3})), reads(none), reads(on({3})), reads(none), quiet(on({3}))},
                  {{Verdict::rimbalzi, "4", 4, 30}}},
        CheckCase{"reads 1 ms apart: a 5 ms gap in one press is bounce, the next input its own",
                  {0, 1},
                  0,
                  {quiet(none, 1), reads(on({0}), 100, 1), reads(none, 5, 1),
                   reads(on({0}), 100, 1), quiet(none, 1), reads(on({1}), 150, 1), quiet(none, 1)},
                  {{Verdict::rimbalzi, "4", 4, 205}, {Verdict::ok, "", 2, 150}}},
        CheckCase{"two clean presses 250 ms apart are one input's own; the next not charged",
                  {0, 1},
                  2000,
                  {settle(), reads(on({0}), 10), reads(none, 15), reads(on({0}), 10), quiet(),
                   reads(none, 250)},
                  {{Verdict::ok, "", 4, 350}, noanswer}},
        CheckCase{"a contact released just under the quiet time is still one activation",
                  {0, 1},
                  0,
                  {settle(), reads(on({0}), 10), reads(none, 29), reads(on({0}), 10), quiet(),
                   reads(on({1}), 5), quiet()},
                  {{Verdict::ok, "", 4, 490}, {Verdict::ok, "", 2, 50}}}));

INSTANTIATE_TEST_SUITE_P(
    Keys, WiringCheck,
    testing::Values(
        CheckCase{"nessuna risposta by the key, then the next input",
                  {3, 4},
                  0,
                  {settle(), reads(none, 30), key(""), reads(on({4}), 2), quiet()},
                  {noanswer, clean}},
        CheckCase{"nessuna risposta by the timeout, counted from the line asking",
                  {3, 4},
                  1000,
                  {settle(), reads(none, 105), reads(on({4}), 2), quiet()},
                  {noanswer, clean}},
        CheckCase{"a press in the read at which the timeout asks for it began before its prompt",
                  {3, 4},
                  1000,
                  {settle(), reads(none, 99), reads(on({4}), 3), quiet(), reads(none, 100)},
                  {noanswer, untried}},
        CheckCase{"a turn without a single read is not tried",
                  {3, 4, 5},
                  0,
                  {settle(), key(""), key(""), reads(on({5}), 2), quiet()},
                  {noanswer, untried, clean}},
        CheckCase{"Enter while the contact is held: bloccato, and the release is no response",
                  {0, 1},
                  0,
                  {settle(), reads(on({0}), 30), key(""), reads(on({0}), 20), reads(none, 5),
                   quiet(), reads(on({1}), 3), quiet()},
                  {{Verdict::bloccato, "0", 1, 0}, {Verdict::ok, "", 2, 30}}},
        CheckCase{"Enter while held, released before the new rest state is taken",
                  {0, 1},
                  0,
                  {settle(), reads(on({0}), 2), key(""), reads(on({0})), reads(none, 40),
                   reads(on({1}), 3), quiet()},
                  {{Verdict::bloccato, "0", 1, 0}, {Verdict::ok, "", 2, 30}}},
        CheckCase{"held past the timeout, released, r, operated cleanly: ok",
                  {0, 1},
                  3000,
                  {settle(), reads(on({0}), 310), reads(none, 5), key("r"), quiet(),
                   reads(on({0}), 3), quiet(), reads(on({1}), 2), quiet()},
                  {{Verdict::ok, "", 2, 30}, clean}},
        CheckCase{"held past the timeout, r while still held, released, operated: ok",
                  {0, 1},
                  3000,
                  {settle(), reads(on({0}), 310), key("r"), reads(on({0}), 10), reads(none, 40),
                   reads(on({0}), 3), quiet(), reads(on({1}), 2), quiet()},
                  {{Verdict::ok, "", 2, 30}, clean}},
        CheckCase{"stuck 2 s past its turn, released in the next turn: the next not charged",
                  {0, 1},
                  3000,
                  {settle(), reads(on({0}), 500), reads(none, 300)},
                  {{Verdict::bloccato, "0", 1, 0}, noanswer}},
        CheckCase{"r while held, Enter while still held: bloccato; the release is no response",
                  {3, 4},
                  2000,
                  {settle(), reads(on({3}), 20), key("r"), reads(on({3}), 20), key(""),
                   reads(on({3}), 50), reads(none, 250)},
                  {{Verdict::bloccato, "3", 0, -1}, noanswer}},
        CheckCase{"operated before the inputs settled: not judged, never nessuna risposta",
                  {3, 4},
                  0,
                  {settle(), reads(on({3}), 2), quiet(), reads(on({4}), 2), key("r"),
                   reads(on({4})), reads(none), reads(on({3}), 2), quiet(), key(""), end()},
                  {untried, untried}},
        CheckCase{"moved on once all are at rest, before the quiet time: judged as ended",
                  {3, 4},
                  0,
                  {settle(), reads(on({3}), 2), reads(none, 3), key(""), quiet(), reads(on({4})),
                   quiet()},
                  {clean, {Verdict::ok, "", 2, 10}}},
        CheckCase{"moved on with a bridge still on: insieme; its release no response",
                  {3, 4},
                  0,
                  {settle(), reads(on({3, 4}), 5), key(""), reads(on({3, 4}), 31), reads(none),
                   quiet(), reads(on({4}), 2), quiet()},
                  {{Verdict::insieme, "3+4", 1, 0}, clean}},
        CheckCase{"r checks the previous input again: its verdict replaced",
                  {3, 4, 5},
                  0,
                  {settle(), reads(on({4}), 2), quiet(), reads(none, 5), key("r"),
                   reads(on({3}), 2), quiet(), reads(on({4}), 2), quiet(), reads(on({5}), 2),
                   quiet()},
                  {clean, clean, clean}},
        CheckCase{"r at the first input checks it again from the start",
                  {3},
                  0,
                  {settle(), reads(on({4}), 2), reads(none, 3), key("r"), quiet(),
                   reads(on({3}), 2), quiet()},
                  {clean}},
        CheckCase{"r during a press: the input asked again waits for the inputs to settle",
                  {3, 4},
                  0,
                  {settle(), reads(on({3}), 2), quiet(), reads(on({4}), 2), key(" R\r"),
                   reads(on({4})), quiet(), reads(on({3}), 2), quiet(), reads(on({4})), quiet()},
                  {clean, {Verdict::ok, "", 2, 10}}},
        CheckCase{"r twice during a press: still waiting for the inputs to settle",
                  {3, 4},
                  0,
                  {settle(), reads(on({3}), 2), quiet(), reads(on({4}), 2), key("r"),
                   reads(on({4}), 2), key("r"), reads(on({4}), 2), quiet(), reads(on({3})), quiet(),
                   reads(on({4})), quiet()},
                  {{Verdict::ok, "", 2, 10}, {Verdict::ok, "", 2, 10}}},
        CheckCase{"r after a bloccato, before the new rest state: that input again",
                  {3, 4},
                  0,
                  {settle(), reads(on({3}), 5), key(""), key("r"), reads(on({3}), 30),
                   reads(none, 5), quiet(), reads(on({3}), 3), quiet(), reads(on({4}), 2), quiet()},
                  {{Verdict::ok, "", 2, 30}, clean}},
        CheckCase{"s skips an input that cannot be reached: non provato, never a fault",
                  {3, 4},
                  0,
                  {settle(), reads(none, 5), key("s"), reads(on({4}), 2), quiet()},
                  {{Verdict::nonprovato, "saltato", 0, -1}, clean}},
        CheckCase{"s in the middle of a press: non provato too; the rest settles anew",
                  {3, 4},
                  0,
                  {settle(), reads(on({3}), 3), key(" S"), reads(on({3}), 2), quiet(),
                   reads(on({4}), 2), quiet()},
                  {{Verdict::nonprovato, "saltato", 0, -1}, clean}},
        CheckCase{"q ends the check: the rest non provato, later reads change nothing",
                  {3, 4, 5},
                  0,
                  {settle(), reads(on({3}), 3), quiet(), key("q"), reads(on({4}), 3), quiet()},
                  {{Verdict::ok, "", 2, 30}, untried, untried}},
        CheckCase{"the end in the middle of an activation: that input non provato",
                  {3, 4},
                  0,
                  {settle(), reads(on({3}), 3), quiet(), reads(on({4}), 3), end()},
                  {{Verdict::ok, "", 2, 30}, untried}},
        CheckCase{"the end before any good read: all non provato",
                  {3, 4},
                  0,
                  {fails(2, 5), key(""), key("r"), end()},
                  {untried, untried}}));

INSTANTIATE_TEST_SUITE_P(
    Bus, WiringCheck,
    testing::Values(
        CheckCase{"a bus failure in the middle of an activation is no change",
                  {3},
                  0,
                  {settle(), reads(on({3})), fails(2, 4), reads(on({3})), fails(5), reads(none),
                   fails(2), quiet()},
                  {{Verdict::ok, "", 2, 70}}},
        CheckCase{"a change across a bus failure counts its edge",
                  {3},
                  0,
                  {settle(), reads(on({3}), 2), fails(9, 3), reads(none), quiet()},
                  {{Verdict::ok, "", 2, 50}}},
        CheckCase{"a bus failure before the first good read: the rest state what settles",
                  {3},
                  0,
                  {fails(2, 3), settle(on({3})), reads(none), reads(on({3})), quiet(on({3}))},
                  {{Verdict::invertito, "", 2, 10}}},
        CheckCase{"1.5 s without the bus in a turn of 1 s: the timeout waits for the bus",
                  {0},
                  1000,
                  {settle(), reads(none, 20), fails(2, 150), settle(), reads(on({0}), 3), quiet()},
                  {{Verdict::ok, "", 2, 30}}},
        CheckCase{"an input operated once the inputs settled after the bus answers again",
                  {0},
                  1000,
                  {settle(), fails(2, 150), settle(), reads(on({0}), 3), quiet()},
                  {{Verdict::ok, "", 2, 30}}},
        CheckCase{"a press as the bus answers again after 1.5 s is not an activation",
                  {0},
                  1000,
                  {settle(), fails(2, 150), reads(on({0}), 3), quiet(), reads(none, 70)},
                  {untried}},
        CheckCase{"the bus gone 2 s in a turn, back with another input on: a new rest state",
                  {2, 3},
                  5000,
                  {settle(), reads(none, 10), fails(2, 200), reads(on({7}), 40),
                   reads(on({2, 7}), 3), quiet(on({7})), reads(on({3, 7}), 3), quiet(on({7}))},
                  {{Verdict::ok, "", 2, 30}, {Verdict::ok, "", 2, 30}}},
        CheckCase{
            "a read that takes 4 s in a turn, the input not seen: non provato",
            {1, 2},
            5000,
            {settle(), reads(none, 1, 4000), reads(none), quiet(), reads(on({2}), 3), quiet()},
            {{Verdict::nonprovato, "letture sospese 4000 ms", 0, -1}, {Verdict::ok, "", 2, 30}}},
        CheckCase{"a read that takes 4 s with the input on before and after: judged",
                  {1},
                  5000,
                  {settle(), reads(on({1}), 1, 4000), reads(on({1}), 2), quiet()},
                  {{Verdict::ok, "", 2, 4020}}},
        CheckCase{
            "a gap while another input is away: non provato, never scambiato",
            {1, 2},
            0,
            {settle(), reads(on({2}), 1, 500), reads(on({2})), reads(none), quiet(),
             reads(on({2}), 3), quiet()},
            {{Verdict::nonprovato, "letture sospese 500 ms", 0, -1}, {Verdict::ok, "", 2, 30}}},
        CheckCase{"no bus for the whole turn, Enter: non provato naming the status",
                  {0, 1},
                  0,
                  {settle(), fails(2, 100), key(""), fails(2, 3), key("q")},
                  {busdown, busdown}},
        CheckCase{"no bus in the middle of a press, Enter: non provato, the rest settles anew",
                  {0, 1},
                  0,
                  {settle(), reads(on({0}), 5), fails(2, 10), key(""), reads(on({0}), 40),
                   reads(none, 2), quiet(), reads(on({1}), 2), quiet()},
                  {busdown, clean}},
        CheckCase{"no good read within the timeout of the start: all non provato",
                  {0, 1},
                  1000,
                  {fails(2, 150)},
                  {untried, untried}},
        CheckCase{"no read at all within the timeout of the start: all non provato",
                  {0, 1},
                  1000,
                  {pause(5000)},
                  {untried, untried}},
        CheckCase{"the bus gone after the first verdict: the check ends, verdicts kept",
                  {0, 1, 2},
                  1000,
                  {settle(), reads(on({0}), 3), quiet(), fails(2, 1100)},
                  {{Verdict::ok, "", 2, 30}, busdown, untried}},
        CheckCase{"the bus gone with a call that does not return: the time alone ends it",
                  {0, 1},
                  3000,
                  {settle(), fails(2), pause(40000)},
                  {busdown, untried}}));

TEST(WiringCheckLines, OpenWithTheSettledRestStateAndAskNamingByteAndBit)
{
    Checker run({0, 9, 11, 12});
    run.feed({fails(3), reads(on({0, 2, 11, 12, 15}), 30)});
    EXPECT_EQ(run.transcript.lines.size(), 2U);
    run.feed({reads(on({0, 2, 11, 12, 15}))});
    const std::vector<std::string> expected = {
        "problemi relativi all'equipment numero 20 (status 3)",
        "l'equipment numero 20 risponde di nuovo",
        "verifica del cablaggio: un ingresso alla volta, azionato e rilasciato",
        "tasti: Invio passa all'ingresso successivo, s salta un ingresso che non si raggiunge, r "
        "ripete il precedente, q termina",
        "stato di riposo: 00000101 10011000",
        "ingressi attivi a riposo: 0, 2 (fuori verifica), 11, 12, 15 (fuori verifica)",
        "ingresso 0 (byte 0, bit 0): azionare e rilasciare",
    };
    EXPECT_EQ(run.transcript.lines, expected);

    run.transcript = Transcript{};
    run.feed({key(""), reads(on({0, 2, 11, 12, 15})), key("")});
    const std::vector<std::string> next = {
        "ingresso 0: nessuna risposta",
        "ingresso 9 (byte 1, bit 1): azionare e rilasciare",
        "ingresso 9: nessuna risposta",
        "ingresso 11 (byte 1, bit 3): azionare e rilasciare",
    };
    EXPECT_EQ(run.transcript.lines, next);
}

TEST(WiringCheckLines, TheRestStateIsWhatTheInputsSettleTo)
{
    Checker run({3});
    run.feed({reads(on({3}), 5), reads(on({5}), 20), reads(none, 30)});
    EXPECT_TRUE(run.transcript.lines.empty());
    run.feed({reads(none)});
    ASSERT_EQ(run.transcript.lines.size(), 5U);
    EXPECT_EQ(run.transcript.lines[2], "stato di riposo: 00000000 00000000");
    EXPECT_EQ(run.transcript.lines[3], "ingressi attivi a riposo: nessuno");
}

TEST(WiringCheckLines, AnEmptyListEndsAtTheRestState)
{
    Checker run({});
    run.feed({settle()});
    EXPECT_TRUE(checkover(run.state));
    EXPECT_EQ(run.transcript.lines.back(), "Firma:");
}

TEST(WiringCheckLines, AHeldContactMakesANewRestStateAndItsReleaseALineOfItsOwn)
{
    Checker run({0, 1}, 3000);
    run.feed({settle(), reads(on({0}), 30), key(""), reads(on({0}))});
    const std::vector<std::string> held = {
        "verifica del cablaggio: un ingresso alla volta, azionato e rilasciato",
        "tasti: Invio passa all'ingresso successivo, s salta un ingresso che non si raggiunge, r "
        "ripete il precedente, q termina",
        "stato di riposo: 00000000 00000000",
        "ingressi attivi a riposo: nessuno",
        "ingresso 0 (byte 0, bit 0): azionare e rilasciare",
        "ingresso 0: bloccato (0)",
        "nuovo stato di riposo: 00000001 00000000",
        "ingresso 1 (byte 0, bit 1): azionare e rilasciare",
    };
    EXPECT_EQ(run.transcript.lines, held);
    run.transcript = Transcript{};
    run.feed({reads(on({0}), 100), reads(none)});
    EXPECT_EQ(run.transcript.lines, std::vector<std::string>{"ingresso 0: tornato a riposo"});
    EXPECT_EQ(run.state.rest, none);
    run.transcript = Transcript{};
    run.feed({quiet(), reads(on({1}), 3), quiet()});
    EXPECT_EQ(run.transcript.lines.front(), "ingresso 1: ok");
}

TEST(WiringCheckLines, TheNextInputIsAskedForOnlyOnceTheInputsHaveSettled)
{
    const std::string next = "ingresso 1 (byte 0, bit 1): azionare e rilasciare";
    // Enter just after a release: the verdict at once, the next line once
    // every input has been at rest for the quiet time.
    Checker enter({0, 1});
    enter.feed({settle(), reads(on({0}), 3), reads(none, 5), key(""), reads(none, 25)});
    EXPECT_EQ(enter.transcript.lines.back(), "ingresso 0: ok");
    enter.feed({reads(none)});
    EXPECT_EQ(enter.transcript.lines.back(), next);

    // A gap in the reads after a failing read: the bus answers again, and
    // the inputs settle afresh before the next line.
    Checker gap({0, 1});
    gap.feed({settle(), {EventKind::fail, 0, 5, "", 1, 5000}, reads(none, 30)});
    EXPECT_TRUE(gap.said("ingresso 0: non provato (letture sospese 5000 ms)"));
    EXPECT_FALSE(gap.said(next));
    gap.feed({reads(none)});
    EXPECT_EQ(gap.transcript.lines.back(), next);
}

TEST(WiringCheckLines, TheBusAnsweringAgainIsSaid)
{
    Checker run({0}, 1000);
    run.feed({settle(), fails(2, 150), fails(7), reads(none)});
    const std::vector<std::string> bus = {
        "problemi relativi all'equipment numero 20 (status 2)",
        "problemi relativi all'equipment numero 20 (status 7)",
        "l'equipment numero 20 risponde di nuovo",
    };
    EXPECT_EQ(std::vector<std::string>(run.transcript.lines.end() - 3, run.transcript.lines.end()),
              bus);
}

TEST(WiringCheckLines, AGapInTheReadsIsSaidAndASettleStartsAgain)
{
    Checker run({3});
    run.feed({reads(none, 20), reads(none, 1, 1000), reads(none, 29)});
    EXPECT_EQ(run.transcript.lines, std::vector<std::string>{"letture sospese 1000 ms"});
    run.feed({reads(none, 2)});
    EXPECT_EQ(run.transcript.lines.back(), "ingresso 3 (byte 0, bit 3): azionare e rilasciare");
}

TEST(WiringCheckLines, AfterALongSilenceANewRestStateIsSaidNeverAnActivation)
{
    Checker run({2, 3}, 5000);
    run.feed({settle(), fails(2, 200), reads(on({7}), 29)});
    EXPECT_FALSE(run.said("nuovo stato di riposo: 10000000 00000000"));
    run.feed({reads(on({7}), 2)});
    EXPECT_EQ(run.transcript.lines.back(), "nuovo stato di riposo: 10000000 00000000");
    EXPECT_EQ(run.state.phase, CheckPhase::waiting);
    EXPECT_EQ(run.state.current, 0U);
}

TEST(WiringCheckLines, AnInputThatChangesLaterAndApartHasALineOfItsOwn)
{
    Checker run({0, 1}, 5000);
    run.feed({settle(), reads(on({0}), 150), reads(on({0, 1}), 20), reads(on({0}), 10)});
    EXPECT_EQ(run.transcript.lines.back(), "ingresso 1: cambiato a parte, 1500 ms dopo il primo: "
                                           "non giudicato in questo turno");
    EXPECT_EQ(run.state.activation.together, on({0}));
}

TEST(WiringCheckLines, APhotocellThatClearsBeforeThePressIsANewRestStateNeverAResponse)
{
    Checker run({0, 1});
    run.feed({settle(on({5})), reads(none, 70)});
    run.transcript = Transcript{};
    run.feed({reads(on({0}), 20), quiet(), reads(none)});
    const std::vector<std::string> lines = {
        "ingresso 0: cambiato a parte, 700 ms dopo il primo: non giudicato in questo turno",
        "ingresso 0: ok",
        "nuovo stato di riposo: 00000000 00000000",
        "ingresso 1 (byte 0, bit 1): azionare e rilasciare",
    };
    EXPECT_EQ(run.transcript.lines, lines);
}

TEST(WiringCheckLines, TheBoundsOnTheBusEndTheCheckWithALine)
{
    Checker never({0}, 1000);
    never.feed({fails(2, 100)});
    EXPECT_FALSE(checkover(never.state));
    never.feed({fails(2)});
    ASSERT_TRUE(checkover(never.state));
    EXPECT_TRUE(never.said("verifica terminata: nessuna lettura riuscita del modulo in 1 s"));

    Checker gone({0}, 3000);
    gone.feed({settle(), fails(2, 2999)});
    EXPECT_FALSE(checkover(gone.state));
    gone.feed({fails(2)});
    ASSERT_TRUE(checkover(gone.state));
    EXPECT_TRUE(gone.said("verifica terminata: il modulo non risponde da 30 s"));
    EXPECT_TRUE(gone.said("ingresso 0: non provato (status 2)"));

    // Without a timeout nothing ends the check but the operator.
    Checker unbounded({0});
    unbounded.feed({fails(2, 5), pause(100000), settle(), fails(2, 5), pause(100000)});
    EXPECT_FALSE(checkover(unbounded.state));
    EXPECT_EQ(checkdeadline(unbounded.state), nodeadline);
}

TEST(WiringCheckLines, InputsThatNeverSettleAreTakenAsTheyAreAtTheTimeout)
{
    Checker run({3}, 1000);
    for (int time = 0; time < 6; ++time) {
        run.feed({reads(on({5}), 10), reads(none, 10)});
    }
    ASSERT_FALSE(run.transcript.lines.empty());
    EXPECT_EQ(run.transcript.lines[4], "ingressi non fermi: 5");
    EXPECT_EQ(run.state.phase, CheckPhase::waiting);
}

TEST(WiringCheckLines, EachResultAsSoonAsKnownThenTheSummary)
{
    Checker run({3, 4, 5});
    run.feed({settle(), reads(on({3, 4})), reads(none, static_cast<int32_t>(quietms / interval))});
    ASSERT_EQ(run.transcript.lines.back(), "ingresso 3 (byte 0, bit 3): azionare e rilasciare");
    run.transcript = Transcript{};
    run.feed({reads(none)});
    const std::vector<std::string> judged = {"ingresso 3: insieme (3+4)",
                                             "ingresso 4 (byte 0, bit 4): azionare e rilasciare"};
    EXPECT_EQ(run.transcript.lines, judged);

    run.transcript = Transcript{};
    run.feed({reads(on({4}), 2), quiet(), key("q")});
    const std::vector<std::string> summary = {
        "ingresso 4: ok",
        "ingresso 5 (byte 0, bit 5): azionare e rilasciare",
        "",
        "riepilogo della verifica del cablaggio",
        "ingresso 3: insieme (3+4)",
        "ingresso 4: ok",
        "ingresso 5: non provato",
        "esiti: ok 1, invertito 0, insieme 1, scambiato 0, bloccato 0, rimbalzi 0, nessuna "
        "risposta 0, non provato 1",
        "",
        "Eseguito da:",
        "Data:",
        "Firma:",
    };
    EXPECT_EQ(run.transcript.lines, summary);
    EXPECT_TRUE(checkover(run.state));

    run.transcript = Transcript{};
    run.feed({reads(on({5}), 3), quiet(), key(""), key("r"), key("q"), pause(100000), end()});
    EXPECT_TRUE(run.transcript.lines.empty());
    EXPECT_TRUE(run.transcript.notes.empty());
}

TEST(WiringCheckLines, TheLastVerdictEndsTheCheck)
{
    Checker run({7});
    run.feed({settle(on({7})), reads(none), reads(on({7}), 30)});
    EXPECT_FALSE(checkover(run.state));
    run.feed({reads(on({7}))});
    ASSERT_TRUE(checkover(run.state));
    ASSERT_EQ(run.transcript.lines.size(), 14U);
    EXPECT_EQ(run.transcript.lines[5], "ingresso 7: invertito");
    EXPECT_EQ(run.transcript.lines[8], "ingresso 7: invertito");
    EXPECT_TRUE(checkpassed(run.state));
}

TEST(WiringCheckTime, AnActivationEndsAfterTheQuietTimeAndTwoGoodReadsWhateverTheInterval)
{
    // Reads 1 ms apart: the time decides.
    Checker fast({3});
    fast.feed({quiet(none, 1), reads(on({3}), 1, 1), reads(none, 300, 1)});
    EXPECT_FALSE(checkover(fast.state));
    fast.feed({reads(none, 1, 1)});
    EXPECT_TRUE(checkover(fast.state));

    // Reads 1 s apart: two good reads do.
    Checker slow({3});
    slow.state.intervalms = 1000;
    slow.feed({reads(none, 2, 1000), reads(on({3}), 1, 1000), reads(none, 1, 1000)});
    EXPECT_FALSE(checkover(slow.state));
    slow.feed({reads(none, 1, 1000)});
    EXPECT_TRUE(checkover(slow.state));

    // A failing read starts the quiet time again.
    Checker gap({3});
    gap.feed({settle(), reads(on({3})), reads(none, 30), fails(4), reads(none, 30)});
    EXPECT_FALSE(checkover(gap.state));
    gap.feed({reads(none)});
    EXPECT_TRUE(checkover(gap.state));
}

TEST(WiringCheckTime, TheDeadlineIsTheTimeoutOfTheWaitWhileTheBusAnswers)
{
    Checker run({3, 4}, 2000);
    EXPECT_EQ(checkdeadline(run.state), 2000);
    run.feed({settle()});
    const int64_t asked = run.moment - interval;
    EXPECT_EQ(checkdeadline(run.state), asked + 2000);
    run.feed({reads(none, 50)});
    EXPECT_EQ(checkdeadline(run.state), asked + 2000);
    // A failing bus: only the bound on its silence, from the last good read.
    run.feed({fails(2)});
    const int64_t lastgood = run.moment - 2 * interval;
    EXPECT_EQ(checkdeadline(run.state), lastgood + 20000);
    run.feed({fails(2, 100), reads(none)});
    // 500 ms answered before the failure, 0 during it.
    const int64_t deadline = run.moment - interval + 1500;
    EXPECT_EQ(checkdeadline(run.state), deadline);
    run.feed({reads(none, 149)});
    EXPECT_EQ(checkdeadline(run.state), deadline);
    run.take(checktime(run.state, deadline - 1));
    EXPECT_EQ(run.state.current, 0U);
    run.take(checktime(run.state, deadline));
    EXPECT_EQ(run.state.current, 1U);
    EXPECT_EQ(run.state.results[0].verdict, Verdict::nessunarisposta);
}

TEST(WiringCheckTime, NoTimeoutIsJudgedAcrossAGapInTheReadsThatTheNextReadSays)
{
    // The caller wakes 2 s after the last read, past the timeout: a machine
    // too busy to read. The time beyond the gap that a read says is not
    // counted, and the next read says the gap: the turn is not tried.
    Checker run({3, 4}, 1000);
    run.feed({settle(), reads(none, 10)});
    const int64_t last = run.moment - interval;
    run.take(checktime(run.state, last + 2000));
    EXPECT_EQ(run.state.current, 0U);
    EXPECT_GT(checkdeadline(run.state), last + 2000);
    run.moment = last + 2000;
    run.feed({reads(none)});
    EXPECT_TRUE(run.said("letture sospese 2000 ms"));
    EXPECT_EQ(run.state.results[0].verdict, Verdict::nonprovato);
    EXPECT_EQ(run.state.results[0].detail, "letture sospese 2000 ms");

    // Woken within that gap, the timeout is judged as ever.
    Checker late({3, 4}, 1000);
    late.feed({settle(), reads(none, 95)});
    late.take(checktime(late.state, late.moment - interval + 100));
    EXPECT_EQ(late.state.results[0].verdict, Verdict::nessunarisposta);
}

TEST(WiringCheckKeys, OtherLinesGetAHintAndChangeNothing)
{
    Checker run({3, 4});
    run.feed({settle(), key("x"), key("rr"), key("qq"), key("0")});
    ASSERT_EQ(run.transcript.notes.size(), 4U);
    EXPECT_EQ(
        run.transcript.notes[0],
        "rioconsole: tasti della verifica: Invio per l'ingresso successivo, s per saltarlo, r "
        "per ripetere il precedente, q per terminare");
    EXPECT_EQ(run.transcript.lines.size(), 5U);
    EXPECT_EQ(run.state.phase, CheckPhase::waiting);
    EXPECT_EQ(run.state.current, 0U);

    // Before the first good read there is no input to move on from or to check again.
    Checker early({3});
    early.feed({key(""), key("r"), key(" \t")});
    EXPECT_EQ(early.transcript.notes,
              std::vector<std::string>(3, "rioconsole: nessun ingresso in attesa: manca ancora "
                                          "una lettura riuscita del modulo"));
    EXPECT_TRUE(early.transcript.lines.empty());

    // Nor while the inputs settle.
    Checker settling({3, 4});
    settling.feed({reads(none, 5), key(""), settle(), reads(on({3}), 3), key(""), key("")});
    EXPECT_EQ(settling.transcript.notes,
              std::vector<std::string>(
                  2, "rioconsole: nessun ingresso in attesa: gli ingressi non sono ancora fermi"));
    EXPECT_EQ(settling.state.current, 1U);
    EXPECT_FALSE(checkover(settling.state));
}

TEST(WiringCheckKeys, RAsksAgainAndTheTimeoutStartsOver)
{
    Checker run({3, 4}, 1000);
    run.feed({settle(), reads(on({3})), quiet(), reads(none, 50), key("r")});
    EXPECT_EQ(run.transcript.lines.back(), "ingresso 3 (byte 0, bit 3): azionare e rilasciare");
    EXPECT_EQ(run.state.results[0].verdict, Verdict::pending);
    EXPECT_EQ(checkdeadline(run.state), run.moment + 1000);
}

} // namespace
