#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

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

enum class EventKind { read, fail, key, timeout, end };

struct Event {
    EventKind kind;
    uint16_t inputs = 0;
    int16_t status = 0;
    std::string line;
    int32_t times = 1;
};

Event reads(uint16_t inputs, int32_t times = 1)
{
    return {EventKind::read, inputs, 0, "", times};
}

Event fails(int16_t status, int32_t times = 1)
{
    return {EventKind::fail, 0, status, "", times};
}

// The reads that end an activation.
Event quiet(uint16_t rest = none)
{
    return reads(rest, quietreadsneeded);
}

Event key(const char* line)
{
    return {EventKind::key, 0, 0, line, 1};
}

Event timeout()
{
    return {EventKind::timeout, 0, 0, "", 1};
}

Event end()
{
    return {EventKind::end, 0, 0, "", 1};
}

struct Transcript {
    std::vector<std::string> lines;
    std::vector<std::string> notes;
    int32_t asks = 0;
};

// Feeds the events to the check, the reads 10 ms apart from moment 0 on.
struct Checker {
    CheckState state;
    Transcript transcript;
    int64_t moment = 0;

    explicit Checker(const std::vector<int8_t>& inputs) : state(startcheck(inputs))
    {
    }

    void take(const CheckOutput& output)
    {
        transcript.lines.insert(transcript.lines.end(), output.lines.begin(), output.lines.end());
        transcript.notes.insert(transcript.notes.end(), output.notes.begin(), output.notes.end());
        transcript.asks += output.asking ? 1 : 0;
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
            moment += 10;
            take(checkread(state, read));
            break;
        }
        case EventKind::key:
            take(checkkey(state, event.line));
            break;
        case EventKind::timeout:
            take(checktimeout(state));
            break;
        case EventKind::end:
            take(endcheck(state));
            break;
        }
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
    Checker run(c.inputs);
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
const Expected noanswer{Verdict::nessunarisposta, "", 0, -1};

INSTANTIATE_TEST_SUITE_P(
    Cases, WiringCheck,
    testing::Values(
        CheckCase{
            "ok", {3}, {reads(none, 5), reads(on({3}), 3), quiet()}, {{Verdict::ok, "", 2, 30}}},
        CheckCase{"invertito: on at rest, a fall and a rise back",
                  {3},
                  {reads(on({3}), 5), reads(none, 4), quiet(on({3}))},
                  {{Verdict::invertito, "", 2, 40}}},
        CheckCase{"scambiato both ways: 3 and 5 swapped",
                  {3, 5},
                  {reads(none, 5), reads(on({5}), 3), quiet(), reads(on({3}), 2), quiet()},
                  {{Verdict::scambiato, "5", 0, 30}, {Verdict::scambiato, "3", 0, 20}}},
        CheckCase{"scambiato: another input responds for an input on at rest",
                  {3},
                  {reads(on({3}), 2), reads(on({3, 4}), 2), quiet(on({3}))},
                  {{Verdict::scambiato, "4", 0, 20}}},
        CheckCase{"insieme: two inputs bridged",
                  {3},
                  {reads(none, 5), reads(on({3, 4}), 3), quiet()},
                  {{Verdict::insieme, "3+4", 2, 30}}},
        CheckCase{
            "insieme: three inputs, one after another, listed in rising order",
            {9},
            {reads(none), reads(on({9}), 2), reads(on({9, 12}), 2), reads(on({2, 9}), 2), quiet()},
            {{Verdict::insieme, "2+9+12", 2, 60}}},
        CheckCase{"insieme comes before scambiato: two others, not the input",
                  {3},
                  {reads(none), reads(on({4, 5}), 3), quiet()},
                  {{Verdict::insieme, "4+5", 0, 30}}},
        CheckCase{"rimbalzi: more than two edges",
                  {3},
                  {reads(none, 2), reads(on({3})), reads(none, 2), reads(on({3}), 2), reads(none),
                   reads(on({3})), quiet()},
                  {{Verdict::rimbalzi, "6", 6, 70}}},
        CheckCase{"rimbalzi comes before invertito",
                  {3},
                  {reads(on({3})), reads(none), reads(on({3})), reads(none), quiet(on({3}))},
                  {{Verdict::rimbalzi, "4", 4, 30}}},
        CheckCase{"nessuna risposta by the key, then the next input",
                  {3, 4},
                  {reads(none, 30), key(""), reads(on({4}), 2), quiet()},
                  {noanswer, {Verdict::ok, "", 2, 20}}},
        CheckCase{"nessuna risposta by the timeout",
                  {3, 4},
                  {reads(none, 30), timeout(), reads(none, 3), key("")},
                  {noanswer, noanswer}},
        CheckCase{"bloccato by the key: the next read is the new rest state",
                  {3, 4},
                  {reads(none, 2), reads(on({3}), 30), key(""), reads(on({3}), 5),
                   reads(on({3, 4}), 2), quiet(on({3}))},
                  {{Verdict::bloccato, "3", 1, 0}, {Verdict::ok, "", 2, 20}}},
        CheckCase{"bloccato by the timeout, the input back at rest just after",
                  {3, 4},
                  {reads(none, 2), reads(on({3}), 2), reads(none), reads(on({3}), 2), timeout(),
                   reads(none, 30), reads(on({4})), quiet()},
                  {{Verdict::bloccato, "3", 3, 30}, {Verdict::ok, "", 2, 10}}},
        CheckCase{
            "moved on once all are at rest, before the quiet reads: judged as ended",
            {3, 4},
            {reads(none, 2), reads(on({3}), 2), reads(none, 3), key(""), reads(on({4})), quiet()},
            {{Verdict::ok, "", 2, 20}, {Verdict::ok, "", 2, 10}}},
        CheckCase{"moved on with a bridge still on: insieme, and a new rest state",
                  {3, 4},
                  {reads(none, 2), reads(on({3, 4}), 5), key(""), reads(on({3, 4})), reads(none),
                   quiet(on({3, 4}))},
                  {{Verdict::insieme, "3+4", 1, 0}, {Verdict::insieme, "3+4", 2, 10}}},
        CheckCase{"r checks the previous input again: its verdict replaced",
                  {3, 4, 5},
                  {reads(none, 2), reads(on({4}), 2), quiet(), reads(none, 5), key("r"),
                   reads(on({3}), 2), quiet(), reads(on({4}), 2), quiet(), reads(on({5}), 2),
                   quiet()},
                  {{Verdict::ok, "", 2, 20}, {Verdict::ok, "", 2, 20}, {Verdict::ok, "", 2, 20}}},
        CheckCase{"r at the first input checks it again from the start",
                  {3},
                  {reads(none, 2), reads(on({4}), 2), reads(none, 3), key("r"), reads(none, 2),
                   reads(on({3}), 2), quiet()},
                  {{Verdict::ok, "", 2, 20}}},
        CheckCase{"r during a press: the input asked again waits until all are back at rest",
                  {3, 4},
                  {reads(none, 2), reads(on({3}), 2), quiet(), reads(on({4}), 2), key(" R\r"),
                   reads(on({4})), reads(none), reads(on({3}), 2), quiet(), reads(on({4})),
                   quiet()},
                  {{Verdict::ok, "", 2, 20}, {Verdict::ok, "", 2, 10}}},
        CheckCase{"r twice during a press: still waiting until all are back at rest",
                  {3, 4},
                  {reads(none, 2), reads(on({3}), 2), quiet(), reads(on({4}), 2), key("r"),
                   reads(on({4}), 2), key("r"), reads(on({4}), 2), reads(none), reads(on({3})),
                   quiet(), reads(on({4})), quiet()},
                  {{Verdict::ok, "", 2, 10}, {Verdict::ok, "", 2, 10}}},
        CheckCase{"r after a bloccato: the input again from the new rest state",
                  {3, 4},
                  {reads(none, 2), reads(on({3}), 5), key(""), key("r"), reads(on({3})),
                   reads(none, 2), quiet(on({3})), reads(on({3, 4})), quiet(on({3}))},
                  {{Verdict::invertito, "", 2, 20}, {Verdict::ok, "", 2, 10}}},
        CheckCase{
            "q ends the check: the rest non provato, later reads change nothing",
            {3, 4, 5},
            {reads(none, 5), reads(on({3}), 3), quiet(), key("q"), reads(on({4}), 3), quiet()},
            {{Verdict::ok, "", 2, 30}, untried, untried}},
        CheckCase{"the end in the middle of an activation: that input non provato",
                  {3, 4},
                  {reads(none, 5), reads(on({3}), 3), quiet(), reads(on({4}), 3), end()},
                  {{Verdict::ok, "", 2, 30}, untried}},
        CheckCase{"the end before any good read: all non provato",
                  {3, 4},
                  {fails(2, 5), key(""), key("r"), end()},
                  {untried, untried}},
        CheckCase{"a bus failure in the middle of an activation is no change",
                  {3},
                  {reads(none, 2), reads(on({3})), fails(2, 4), reads(on({3})), fails(5),
                   reads(none), fails(2), quiet()},
                  {{Verdict::ok, "", 2, 70}}},
        CheckCase{"a change across a bus failure counts its edge",
                  {3},
                  {reads(none, 2), reads(on({3}), 2), fails(9, 3), reads(none), quiet()},
                  {{Verdict::ok, "", 2, 50}}},
        CheckCase{"a bus failure before the first good read: the rest state is that read",
                  {3},
                  {fails(2, 3), reads(on({3}), 2), reads(none), reads(on({3})), quiet(on({3}))},
                  {{Verdict::invertito, "", 2, 10}}}));

TEST(WiringCheckLines, OpenWithTheRestStateAndAskNamingByteAndBit)
{
    Checker run({0, 9, 11, 12});
    run.feed({fails(3), reads(on({0, 2, 11, 12, 15}))});
    const std::vector<std::string> expected = {
        "problemi relativi all'equipment numero 20 (status 3)",
        "verifica del cablaggio: un ingresso alla volta, azionato e rilasciato",
        "tasti: Invio passa all'ingresso successivo, r ripete il precedente, q termina",
        "stato di riposo: 00000101 10011000",
        "ingressi attivi a riposo: 0, 11, 12",
        "ingresso 0 (byte 0, bit 0): azionare e rilasciare",
    };
    EXPECT_EQ(run.transcript.lines, expected);
    EXPECT_EQ(run.transcript.asks, 1);

    run.transcript = Transcript{};
    run.feed({key(""), key("")});
    const std::vector<std::string> next = {
        "ingresso 0: nessuna risposta",
        "ingresso 9 (byte 1, bit 1): azionare e rilasciare",
        "ingresso 9: nessuna risposta",
        "ingresso 11 (byte 1, bit 3): azionare e rilasciare",
    };
    EXPECT_EQ(run.transcript.lines, next);
    EXPECT_EQ(run.transcript.asks, 2);
}

TEST(WiringCheckLines, AnEmptyListEndsAtTheRestState)
{
    Checker run({});
    run.feed({reads(none)});
    EXPECT_TRUE(checkover(run.state));
    EXPECT_EQ(run.transcript.asks, 0);
    EXPECT_EQ(run.transcript.lines.back(), "Firma:");
}

TEST(WiringCheckLines, NoInputOnAtRest)
{
    Checker run({3, 4});
    run.feed({reads(on({5}))});
    ASSERT_EQ(run.transcript.lines.size(), 5U);
    EXPECT_EQ(run.transcript.lines[3], "ingressi attivi a riposo: nessuno");
}

TEST(WiringCheckLines, EachResultAsSoonAsKnownThenTheSummary)
{
    Checker run({3, 4, 5});
    run.feed({reads(none), reads(on({3, 4})), reads(none, quietreadsneeded - 1)});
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
    run.feed({reads(on({5}), 3), quiet(), key(""), key("r"), key("q"), timeout(), end()});
    EXPECT_TRUE(run.transcript.lines.empty());
    EXPECT_TRUE(run.transcript.notes.empty());
}

TEST(WiringCheckLines, TheLastVerdictEndsTheCheck)
{
    Checker run({7});
    run.feed({reads(on({7})), reads(none), reads(on({7})), reads(on({7}), quietreadsneeded - 2)});
    EXPECT_FALSE(checkover(run.state));
    run.feed({reads(on({7}))});
    ASSERT_TRUE(checkover(run.state));
    ASSERT_EQ(run.transcript.lines.size(), 14U);
    EXPECT_EQ(run.transcript.lines[5], "ingresso 7: invertito");
    EXPECT_EQ(run.transcript.lines[8], "ingresso 7: invertito");
    EXPECT_TRUE(checkpassed(run.state));
}

TEST(WiringCheckLines, TheActivationEndsAfterTwentyGoodReadsInARowAtRest)
{
    Checker run({3});
    run.feed({reads(none), reads(on({3})), reads(none, quietreadsneeded - 1), fails(4),
              reads(none, quietreadsneeded - 1)});
    EXPECT_FALSE(checkover(run.state));
    run.feed({reads(none)});
    EXPECT_TRUE(checkover(run.state));
}

TEST(WiringCheckLines, ABusFailureIsShownOncePerStatusChange)
{
    Checker run({3});
    run.feed({reads(none), reads(on({3})), fails(2, 3), fails(7, 2), fails(2), reads(on({3})),
              fails(2), reads(none)});
    std::vector<std::string> problems;
    for (const std::string& line : run.transcript.lines) {
        if (line.rfind("problemi", 0) == 0) {
            problems.push_back(line);
        }
    }
    const std::vector<std::string> expected = {
        "problemi relativi all'equipment numero 20 (status 2)",
        "problemi relativi all'equipment numero 20 (status 7)",
        "problemi relativi all'equipment numero 20 (status 2)",
        "problemi relativi all'equipment numero 20 (status 2)",
    };
    EXPECT_EQ(problems, expected);
}

TEST(WiringCheckKeys, OtherLinesGetAHintAndChangeNothing)
{
    Checker run({3, 4});
    run.feed({reads(none, 2), key("x"), key("rr"), key("qq"), key("0")});
    ASSERT_EQ(run.transcript.notes.size(), 4U);
    EXPECT_EQ(run.transcript.notes[0], "rioconsole: tasti della verifica: Invio per l'ingresso "
                                       "successivo, r per ripetere il precedente, q per terminare");
    EXPECT_EQ(run.transcript.lines.size(), 5U);
    EXPECT_EQ(run.state.phase, CheckPhase::waiting);
    EXPECT_EQ(run.state.current, 0U);

    // Before the first good read there is no input to move on from or to check again.
    Checker early({3});
    early.feed({key(""), key("r"), key(" \t")});
    EXPECT_EQ(early.transcript.notes.size(), 3U);
    EXPECT_TRUE(early.transcript.lines.empty());
    EXPECT_FALSE(checkover(early.state));
}

TEST(WiringCheckKeys, TheTimeoutWaitsForNoInputBeforeTheRestState)
{
    Checker run({3});
    run.feed({fails(2), timeout(), reads(none), reads(on({3})), quiet()});
    EXPECT_EQ(run.state.results[0].verdict, Verdict::ok);
}

TEST(WiringCheckKeys, RAsksAgainAndTheTimeoutStartsOver)
{
    Checker run({3, 4});
    run.feed({reads(none), reads(on({3})), quiet(), key("r")});
    EXPECT_EQ(run.transcript.asks, 3);
    EXPECT_EQ(run.transcript.lines.back(), "ingresso 3 (byte 0, bit 3): azionare e rilasciare");
    EXPECT_EQ(run.state.results[0].verdict, Verdict::pending);
}

} // namespace
