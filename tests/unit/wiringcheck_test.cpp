/*
 * Runs a wiring check over scripted events and compares its judgement of each input with a table.
 * Each case gives the inputs in the order they are asked, a timeout in milliseconds and an event
 * list; Checker is built from the first two, feed plays the events into its state, and the check
 * must then be over. Each result is matched with a verdict, a detail text, an edge count and the
 * time from first to last change, and checkpassed must agree with the table. The three
 * instantiations cover the verdicts, the keys an operator presses, and reads across failures of
 * the bus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/checklines.hpp"
#include "check/wiringcheck.hpp"
#include "tests/unit/checkevents.hpp"

namespace {

// One input's expected result. detail is the text given with a verdict: an input number, a list
// joined by '+' in rising order, an edge count, a status, or the reason an input was not tried, as
// the tables show.
struct Expected {
    Verdict verdict;
    std::string detail;
    // Edges of the asked input itself; 0 where only other inputs changed, as in scambiato for 3
    // and 5 or insieme of 4+5.
    int32_t edges;
    // From the first change to the last; -1: no activation.
    int64_t durationms;
};

struct CheckCase {
    const char* name;
    // Asked in this order; the results must come back in the same order.
    std::vector<int8_t> inputs;
    // Handed to Checker with the inputs. Some cases reach verdicts with no key at all once time
    // passes, as bloccato then nessunarisposta for inputs 0 and 1 at 3000 ms.
    int64_t timeoutms;
    std::vector<Event> events;
    // One expected result per asked input, in the order of inputs.
    std::vector<Expected> results;
};

// GoogleTest finds this by argument lookup and prints only the case's name when a parameterized
// case fails, instead of the raw bytes of the structure.
void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.name;
}

class WiringCheck : public testing::TestWithParam<CheckCase> {};

// Each parameter holds one whole check: the events are fed in a single call, and only the final
// results are judged, never the state part way through.
TEST_P(WiringCheck, JudgesEachInput)
{
    const CheckCase& c = GetParam();
    // Its state holds the results and is what checkover and checkpassed read.
    Checker run(c.inputs, c.timeoutms);
    run.feed(c.events);
    // Every event list is built to bring the check to its end, so the results compared below are
    // final; if it is still running the case stops here.
    ASSERT_TRUE(checkover(run.state));
    // One result per asked input; the loop also checks that result index holds the input asked at
    // that index.
    ASSERT_EQ(run.state.results.size(), c.results.size());
    for (size_t index = 0; index < c.results.size(); ++index) {
        const InputResult& result = run.state.results[index];
        const Expected& expected = c.results[index];
        SCOPED_TRACE("input " + std::to_string(result.input));
        EXPECT_EQ(result.input, c.inputs[index]);
        // Compared through verdictname so that a mismatch prints both names rather than enum
        // values.
        EXPECT_STREQ(verdictname(result.verdict), verdictname(expected.verdict));
        EXPECT_EQ(result.detail, expected.detail);
        EXPECT_EQ(result.edges, expected.edges);
        // A table duration of -1 means no change in the input's activation; the span is compared
        // only when the input changed, since first and last change mean nothing otherwise.
        EXPECT_EQ(result.changed, expected.durationms >= 0);
        if (result.changed) {
            EXPECT_EQ(result.lastchange - result.firstchange, expected.durationms);
        }
    }
    // The check passes only when every verdict is ok or invertito, so any non provato, even an
    // input skipped with s, makes checkpassed false.
    bool passed = true;
    for (const Expected& expected : c.results) {
        passed =
            passed && (expected.verdict == Verdict::ok || expected.verdict == Verdict::invertito);
    }
    EXPECT_EQ(checkpassed(run.state), passed);
}

// Made before main, as the table is: a test program without the memory for
// them fails at its start.
// NOLINTBEGIN(cert-err58-cpp)
const Expected untried{Verdict::nonprovato, "", 0, -1};
// The detail carries the status of the failed reads, 2, the status these cases pass to fails.
const Expected busdown{Verdict::nonprovato, "status 2", 0, -1};
// No activation in the input's turn: no edges and no duration.
const Expected noanswer{Verdict::nessunarisposta, "", 0, -1};
// In these tables a press held for n reads and then released gives 2 edges and 10 ms per read, so
// reads(on({4}), 2) then quiet() gives 20 ms and three reads give 30. Cases passing a third
// argument of 1 or 4000 change that spacing, giving 205 and 4020.
const Expected clean{Verdict::ok, "", 2, 20};
// NOLINTEND(cert-err58-cpp)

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

// Operator keys within a turn. Enter, key(""), ends the turn: a contact still held gets bloccato
// and its later release is no response for the next input, and a turn without a single read is non
// provato rather than nessunarisposta. r asks the previous input again and replaces its verdict,
// or restarts the first; s gives non provato with detail saltato; q ends the check and leaves the
// rest non provato. The cases with " R\r" and " S" expect the same as r and s.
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

// A failed read is no change, so an activation spanning failures keeps its edges and its span, 70
// ms in the first case. A gap between reads in a turn leaves the input non provato with the gap's
// length in the detail, unless it was on before and after, when the span includes the gap: 4000 +
// 20 = 4020. A turn without the bus at Enter gives busdown, naming the status. After a long
// failure a press as the bus returns is not an activation, and the timeout waits for the bus.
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

} // namespace
