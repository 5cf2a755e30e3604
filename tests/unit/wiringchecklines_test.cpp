/*
 * Drives the wiring check through scripted sequences of bus reads, failing reads, key presses and
 * pauses, and compares the operator's lines with the exact Italian text. Each test feeds events to
 * a Checker in separate batches so it can assert what has been said at a given point, such as just
 * before and just after the read that completes the settle. Between batches the transcript is
 * cleared to look only at the new lines. The state is also inspected directly: phase, current
 * input, rest mask, results, deadline, and whether the check is over or passed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/wiringcheck.hpp"
#include "tests/unit/checkevents.hpp"

namespace {

TEST(WiringCheckLines, OpenWithTheSettledRestStateAndAskNamingByteAndBit)
{
    // Inputs 0, 9, 11 and 12 are checked; an input active at rest that is not in this list is
    // marked 'fuori verifica' in the rest line.
    Checker run({0, 9, 11, 12});
    // The three failing reads and the recovery are said at once, but thirty equal reads do not yet
    // settle the inputs.
    run.feed({fails(3), reads(on({0, 2, 11, 12, 15}), 30)});
    EXPECT_EQ(run.transcript.lines.size(), 2U);
    // The thirty-first equal read settles them. Inputs 0 and 2 are byte 0, and inputs 11, 12 and
    // 15 are byte 1 bits 3, 4 and 7, so the rest state prints as 00000101 10011000, bit 7 first.
    run.feed({reads(on({0, 2, 11, 12, 15}))});
    const std::vector<std::string> expected = {
        "problemi relativi all'equipment numero 20 (status 3)",
        "l'equipment numero 20 risponde di nuovo",
        "verifica del cablaggio: un ingresso alla volta, azionato e rilasciato",
        ("tasti: Invio passa all'ingresso successivo, s salta un ingresso che non si raggiunge, r "
         "ripete il precedente, q termina"),
        "stato di riposo: 00000101 10011000",
        "ingressi attivi a riposo: 0, 2 (fuori verifica), 11, 12, 15 (fuori verifica)",
        "ingresso 0 (byte 0, bit 0): azionare e rilasciare",
    };
    EXPECT_EQ(run.transcript.lines, expected);

    run.transcript = Transcript{};
    // Enter with nothing changed gives 'nessuna risposta' and asks the next input at once; input 9
    // sits in byte 1, bit 1.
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
    // Changing inputs delay the rest state: only the last run of unchanged reads counts, so
    // nothing is said until one read after the thirty.
    run.feed({reads(on({3}), 5), reads(on({5}), 20), reads(none, 30)});
    EXPECT_TRUE(run.transcript.lines.empty());
    run.feed({reads(none)});
    ASSERT_EQ(run.transcript.lines.size(), 5U);
    EXPECT_EQ(run.transcript.lines[2], "stato di riposo: 00000000 00000000");
    EXPECT_EQ(run.transcript.lines[3], "ingressi attivi a riposo: nessuno");
}

TEST(WiringCheckLines, AnEmptyListEndsAtTheRestState)
{
    // With no inputs to check, settling leads straight to the summary and its closing signature
    // lines.
    Checker run({});
    run.feed({settle()});
    EXPECT_TRUE(checkover(run.state));
    EXPECT_EQ(run.transcript.lines.back(), "Firma:");
}

TEST(WiringCheckLines, AHeldContactMakesANewRestStateAndItsReleaseALineOfItsOwn)
{
    // Input 0 is still held when Enter comes, so it is judged 'bloccato' with its number, and the
    // rest state is taken again with bit 0 set before input 1 is asked.
    Checker run({0, 1}, 3000);
    run.feed({settle(), reads(on({0}), 30), key(""), reads(on({0}))});
    const std::vector<std::string> held = {
        "verifica del cablaggio: un ingresso alla volta, azionato e rilasciato",
        ("tasti: Invio passa all'ingresso successivo, s salta un ingresso che non si raggiunge, r "
         "ripete il precedente, q termina"),
        "stato di riposo: 00000000 00000000",
        "ingressi attivi a riposo: nessuno",
        "ingresso 0 (byte 0, bit 0): azionare e rilasciare",
        "ingresso 0: bloccato (0)",
        "nuovo stato di riposo: 00000001 00000000",
        "ingresso 1 (byte 0, bit 1): azionare e rilasciare",
    };
    EXPECT_EQ(run.transcript.lines, held);
    run.transcript = Transcript{};
    // The later release gets a line of its own and empties the rest mask again.
    run.feed({reads(on({0}), 100), reads(none)});
    EXPECT_EQ(run.transcript.lines, std::vector<std::string>{"ingresso 0: tornato a riposo"});
    EXPECT_EQ(run.state.rest, none);
    run.transcript = Transcript{};
    // Input 1 is then judged normally against the new rest state.
    run.feed({quiet(), reads(on({1}), 3), quiet()});
    EXPECT_EQ(run.transcript.lines.front(), "ingresso 1: ok");
}

TEST(WiringCheckLines, TheNextInputIsAskedForOnlyOnceTheInputsHaveSettled)
{
    const std::string next = "ingresso 1 (byte 0, bit 1): azionare e rilasciare";
    // Enter just after a release: the verdict at once, the next line once
    // every input has been at rest for the quiet time.
    Checker enter({0, 1});
    // Enter comes five reads after the release. The verdict is said at once, but the next input
    // waits until thirty-one reads with every input at rest have passed.
    enter.feed({settle(), reads(on({0}), 3), reads(none, 5), key(""), reads(none, 25)});
    EXPECT_EQ(enter.transcript.lines.back(), "ingresso 0: ok");
    enter.feed({reads(none)});
    EXPECT_EQ(enter.transcript.lines.back(), next);

    // A gap in the reads after a failing read: the bus answers again, and
    // the inputs settle afresh before the next line.
    Checker gap({0, 1});
    // This failing read carries a 5000 ms gap. The pending input is marked not tried with the gap
    // as its detail, and thirty reads afterwards are not yet enough for the next prompt.
    gap.feed({settle(), {EventKind::fail, 0, 5, "", 1, 5000}, reads(none, 30)});
    EXPECT_TRUE(gap.said("ingresso 0: non provato (letture sospese 5000 ms)"));
    EXPECT_FALSE(gap.said(next));
    gap.feed({reads(none)});
    EXPECT_EQ(gap.transcript.lines.back(), next);
}

TEST(WiringCheckLines, TheBusAnsweringAgainIsSaid)
{
    Checker run({0}, 1000);
    // Each failing status gets its own line, and the first good read afterwards says the bus
    // answers again; only the last three lines are compared because settling wrote lines before
    // them.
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
    // The middle read comes 1000 ms after the one before it, so the gap is said and the twenty
    // reads before it no longer count towards the settle.
    run.feed({reads(none, 20), reads(none, 1, 1000), reads(none, 29)});
    EXPECT_EQ(run.transcript.lines, std::vector<std::string>{"letture sospese 1000 ms"});
    run.feed({reads(none, 2)});
    EXPECT_EQ(run.transcript.lines.back(), "ingresso 3 (byte 0, bit 3): azionare e rilasciare");
}

TEST(WiringCheckLines, AfterALongSilenceANewRestStateIsSaidNeverAnActivation)
{
    Checker run({2, 3}, 5000);
    // Input 7 is high when the bus comes back after 200 failing reads. It is reported only once
    // the inputs settle, as a new rest state, and input 2 is still the one asked.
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
    // Input 0 rises and stays high; input 1 rises 150 reads later, reported as 1500 ms after the
    // first, and falls again. It is left unjudged and stays out of the set of inputs that changed
    // together.
    run.feed({settle(), reads(on({0}), 150), reads(on({0, 1}), 20), reads(on({0}), 10)});
    EXPECT_EQ(run.transcript.lines.back(), "ingresso 1: cambiato a parte, 1500 ms dopo il primo: "
                                           "non giudicato in questo turno");
    EXPECT_EQ(run.state.activation.together, on({0}));
}

TEST(WiringCheckLines, APhotocellThatClearsBeforeThePressIsANewRestStateNeverAResponse)
{
    Checker run({0, 1});
    // Input 5 is high at rest and then clears. That clearing is the turn's first change, so input
    // 0 pressed 70 reads later counts as changing apart, 700 ms after it.
    run.feed({settle(on({5})), reads(none, 70)});
    run.transcript = Transcript{};
    run.feed({reads(on({0}), 20), quiet(), reads(none)});
    // Input 0 is still judged ok on its own release, and the cleared photocell becomes the new
    // rest state instead of a response.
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
    // With a 1000 timeout and no good read at all, the 101st failing read ends the check, said as
    // 1 s.
    Checker never({0}, 1000);
    never.feed({fails(2, 100)});
    EXPECT_FALSE(checkover(never.state));
    never.feed({fails(2)});
    ASSERT_TRUE(checkover(never.state));
    EXPECT_TRUE(never.said("verifica terminata: nessuna lettura riuscita del modulo in 1 s"));

    // After a good read, only the bound on the bus's silence applies, 30 s for a 3000 timeout. The
    // 3000th failing read ends the check, and the pending input is marked not tried with its
    // status.
    Checker gone({0}, 3000);
    gone.feed({settle(), fails(2, 2999)});
    EXPECT_FALSE(checkover(gone.state));
    gone.feed({fails(2)});
    ASSERT_TRUE(checkover(gone.state));
    EXPECT_TRUE(gone.said("verifica terminata: il modulo non risponde da 30 s"));
    EXPECT_TRUE(gone.said("ingresso 0: non provato (status 2)"));

    // Without a timeout nothing ends the check but the operator.
    Checker unbounded({0});
    // Long failures and pauses without a timeout leave the check running, with no deadline to wake
    // for.
    unbounded.feed({fails(2, 5), pause(100000), settle(), fails(2, 5), pause(100000)});
    EXPECT_FALSE(checkover(unbounded.state));
    EXPECT_EQ(checkdeadline(unbounded.state), nodeadline);
}

TEST(WiringCheckLines, InputsThatNeverSettleAreTakenAsTheyAreAtTheTimeout)
{
    Checker run({3}, 1000);
    // Input 5 toggles every ten reads for 120 reads, so it never settles. Once the 1000 timeout
    // passes, the inputs are taken as they are, the fifth line names the unsettled input, and
    // input 3 is asked.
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
    // Inputs 3 and 4 rise together while input 3 is asked. After their release, quietms / interval
    // reads are not yet enough for a verdict.
    run.feed({settle(), reads(on({3, 4})), reads(none, static_cast<int32_t>(quietms / interval))});
    ASSERT_EQ(run.transcript.lines.back(), "ingresso 3 (byte 0, bit 3): azionare e rilasciare");
    run.transcript = Transcript{};
    // One more read judges input 3 as pressed together with 4, and input 4 is asked next.
    run.feed({reads(none)});
    const std::vector<std::string> judged = {"ingresso 3: insieme (3+4)",
                                             "ingresso 4 (byte 0, bit 4): azionare e rilasciare"};
    EXPECT_EQ(run.transcript.lines, judged);

    run.transcript = Transcript{};
    // q after the verdict on input 4 ends the check. Input 5, still waiting, is listed as not
    // tried, and the tally counts each verdict.
    run.feed({reads(on({4}), 2), quiet(), key("q")});
    const std::vector<std::string> summary = {
        "ingresso 4: ok",
        "ingresso 5 (byte 0, bit 5): azionare e rilasciare",
        "",
        "riepilogo della verifica del cablaggio",
        "ingresso 3: insieme (3+4)",
        "ingresso 4: ok",
        "ingresso 5: non provato",
        ("esiti: ok 1, invertito 0, insieme 1, scambiato 0, bloccato 0, rimbalzi 0, nessuna "
         "risposta 0, non provato 1"),
        "",
        "Eseguito da:",
        "Data:",
        "Firma:",
    };
    EXPECT_EQ(run.transcript.lines, summary);
    EXPECT_TRUE(checkover(run.state));

    run.transcript = Transcript{};
    // Once the check is over, further reads, keys and pauses produce neither lines nor notes.
    run.feed({reads(on({5}), 3), quiet(), key(""), key("r"), key("q"), pause(100000), end()});
    EXPECT_TRUE(run.transcript.lines.empty());
    EXPECT_TRUE(run.transcript.notes.empty());
}

TEST(WiringCheckLines, TheLastVerdictEndsTheCheck)
{
    Checker run({7});
    // Input 7 is high at rest, so pressing it takes it low. Thirty reads after it returns high are
    // not enough, and the next read gives the verdict that ends the check.
    run.feed({settle(on({7})), reads(none), reads(on({7}), 30)});
    EXPECT_FALSE(checkover(run.state));
    run.feed({reads(on({7}))});
    ASSERT_TRUE(checkover(run.state));
    // The fourteen lines are the four opening lines, the prompt and the verdict, then the summary,
    // where the verdict appears again at index 8. An inverted input still counts as passed.
    ASSERT_EQ(run.transcript.lines.size(), 14U);
    EXPECT_EQ(run.transcript.lines[5], "ingresso 7: invertito");
    EXPECT_EQ(run.transcript.lines[8], "ingresso 7: invertito");
    EXPECT_TRUE(checkpassed(run.state));
}

} // namespace
