#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/wiringcheck.hpp"
#include "tests/unit/checkevents.hpp"

namespace {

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
