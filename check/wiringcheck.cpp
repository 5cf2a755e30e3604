#include "check/wiringcheck.hpp"

#include "check/checklines.hpp"
#include "check/checksteps.hpp"

#include <algorithm>
#include <numeric>

#include "inputs/formats.hpp"
#include "inputs/inputbits.hpp"
#include "requests/module.hpp"

namespace {

// The check's texts.
const char introline[] = "verifica del cablaggio: un ingresso alla volta, azionato e rilasciato";
const char keysline[] = "tasti: Invio passa all'ingresso successivo, s salta un ingresso che non "
                        "si raggiunge, r ripete il precedente, q termina";
const char restlead[] = "stato di riposo: ";
const char newrestlead[] = "nuovo stato di riposo: ";
const char onatrestlead[] = "ingressi attivi a riposo: ";
const char unsettledlead[] = "ingressi non fermi: ";
const char nofirstreadlead[] = "verifica terminata: nessuna lettura riuscita del modulo in ";
const char silencelead[] = "verifica terminata: il modulo non risponde da ";

// "10 s", or "1500 ms" for a time that is not whole seconds.
std::string duration(int64_t milliseconds)
{
    return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                    : std::to_string(milliseconds) + " ms";
}

int64_t silencems(const CheckState& state)
{
    return std::max(silencefactor * state.timeoutms, silenceminms);
}

// The inputs back at the values they had before a verdict left them away:
// a line each, and the rest state has them so again.
void takeback(CheckState& state, uint16_t back, CheckOutput& output)
{
    for (int32_t input = 0; input < inputcount; ++input) {
        if ((back & inputbit(input)) != 0) {
            output.lines.push_back(backline(state.names, input));
        }
    }
    state.rest = static_cast<uint16_t>((state.rest & ~back) | (state.heldformer & back));
    state.held = static_cast<uint16_t>(state.held & ~back);
}

// The inputs as they are now become the rest state in place of the one
// before, said when it differs. An input newly away is held, so that its
// going back is seen as such.
void changerest(CheckState& state, CheckOutput& output)
{
    const uint16_t now = state.value;
    takeback(state, static_cast<uint16_t>(state.held & ~(now ^ state.heldformer)), output);
    const auto newaway = static_cast<uint16_t>((now ^ state.rest) & ~state.held);
    state.heldformer =
        static_cast<uint16_t>((state.heldformer & ~newaway) | (state.rest & newaway));
    state.held = static_cast<uint16_t>(state.held | newaway);
    if (now != state.rest) {
        output.lines.push_back(newrestlead + restbits(now));
    }
    state.rest = now;
}

// The inputs as they are now become the rest state: the first one, or a new
// one after a verdict that left inputs away; then the next input is asked
// for. unsettled: the wait for them to settle timed out.
void takerest(CheckState& state, bool unsettled, CheckOutput& output)
{
    const uint16_t now = state.value;
    const std::string moved = unsettled && state.moved != 0
                                  ? unsettledlead + namedinputs(state.names, state.moved, ", ")
                                  : "";
    if (!state.started) {
        output.lines.emplace_back(introline);
        output.lines.emplace_back(keysline);
        output.lines.push_back(restlead + restbits(now));
        output.lines.push_back(onatrestlead + onatrest(state.names, state.results, now));
        if (!moved.empty()) {
            output.lines.push_back(moved);
        }
        state.rest = now;
        state.started = true;
    } else {
        if (!moved.empty()) {
            output.lines.push_back(moved);
        }
        changerest(state, output);
    }
    asknext(state, output);
}

// The inputs are to settle afresh before the turn goes on: after a gap in
// the reads, or after the bus was silent for longer than the quiet time,
// what they are is not known to be the rest state. An activation in which
// the input asked for was seen to change goes on.
void resettle(CheckState& state)
{
    state.stablereads = 0;
    if (state.phase == CheckPhase::following &&
        (state.activation.away & inputbit(state.results[state.current].input)) != 0) {
        return;
    }
    state.ready = false;
    if (state.phase == CheckPhase::following) {
        state.phase = CheckPhase::waiting;
        state.activation = Activation{};
    }
    state.resettling = state.phase == CheckPhase::waiting;
}

// No read for gap milliseconds before this one: a turn in which the input
// asked for was not seen to change, in this read either, is not tried.
void readgap(CheckState& state, int64_t gap, const CheckRead& read, CheckOutput& output)
{
    output.lines.push_back(gapline(gap));
    if (inturn(state)) {
        const uint16_t self = inputbit(state.results[state.current].input);
        const bool seen = (state.activation.away & self) != 0 ||
                          (read.status == 0 && ((inputmask(read.bytes) ^ state.rest) & self) != 0);
        if (seen) {
            state.stablereads = 0;
            return;
        }
        skipturn(state, gapline(gap), output);
    }
    resettle(state);
}

} // namespace

// Time passes: in a wait, only while the bus answers.
void advance(CheckState& state, int64_t moment, bool counted)
{
    moment = std::max(moment, state.now);
    if (counted && state.answering) {
        state.answered += moment - state.now;
    }
    state.now = moment;
}

// What the time alone decides: the bounds on the bus, then the timeout of
// the wait in progress.
void checkbounds(CheckState& state, CheckOutput& output)
{
    if (state.timeoutms <= 0 || state.phase == CheckPhase::over) {
        return;
    }
    if (!state.havegood && state.now - state.start >= state.timeoutms) {
        output.lines.push_back(nofirstreadlead + duration(state.timeoutms));
        state.busgone = true;
        finish(state, output);
    } else if (state.havegood && state.failure.failing &&
               state.now - state.lastgood >= silencems(state)) {
        output.lines.push_back(silencelead + duration(silencems(state)));
        state.busgone = true;
        finish(state, output);
    } else if (state.answering && state.answered >= state.timeoutms) {
        if (inturn(state)) {
            moveon(state, output);
        } else {
            takerest(state, true, output);
        }
    }
}

namespace {

void goodread(CheckState& state, uint16_t now, CheckOutput& output)
{
    state.answering = true;
    if (failureended(state.failure)) {
        output.lines.push_back(recoveryline(state.equipment));
        // A failure shorter than the quiet time inside an activation is no change.
        if (state.havegood && state.now - state.lastgood > quietms) {
            resettle(state);
        }
    }
    const bool first = !state.havegood;
    if (!first) {
        state.moved = static_cast<uint16_t>(state.moved | (now ^ state.value));
    }
    if (first || state.stablereads == 0 || now != state.value) {
        state.stablesince = state.now;
        state.stablereads = 1;
    } else {
        ++state.stablereads;
    }
    state.havegood = true;
    state.lastgood = state.now;
    state.value = now;
    bool wasready = state.ready;
    if (state.phase != CheckPhase::settling) {
        const auto back = static_cast<uint16_t>(state.held & ~(now ^ state.heldformer));
        if (back != 0) {
            takeback(state, back, output);
            state.activation.last =
                static_cast<uint16_t>((state.activation.last & ~back) | (now & back));
            wasready = false;
        }
    }
    if (state.phase == CheckPhase::settling) {
        if (settled(state)) {
            takerest(state, false, output);
        }
    } else if (state.resettling) {
        if (settled(state)) {
            state.resettling = false;
            changerest(state, output);
            wasready = true;
        }
    } else if (state.phase == CheckPhase::following) {
        follow(state, output);
    } else if (state.phase == CheckPhase::waiting && now != state.rest && wasready) {
        state.phase = CheckPhase::following;
        state.activation.last = state.rest;
        state.activation.firstchange = state.now;
        follow(state, output);
    }
    state.ready = state.value == state.rest && (wasready || settled(state));
}

void failedread(CheckState& state, int16_t status, CheckOutput& output)
{
    if (failureshown(state.failure, status)) {
        output.lines.push_back(problemwithstatus(state.equipment, status));
    }
    state.answering = false;
    state.stablereads = 0;
}

} // namespace

CheckState startcheck(const std::vector<int8_t>& inputs, int64_t timeoutms, int64_t start,
                      const IoList& names)
{
    CheckState state;
    state.names = names;
    for (const int8_t input : inputs) {
        InputResult result;
        result.input = input;
        state.results.push_back(result);
    }
    state.timeoutms = std::max<int64_t>(timeoutms, 0);
    state.start = start;
    state.now = start;
    state.waitstart = start;
    return state;
}

CheckOutput checkread(CheckState& state, const CheckRead& read)
{
    CheckOutput output;
    if (state.phase == CheckPhase::over) {
        return output;
    }
    const int64_t gap = state.haveread ? read.moment - state.lastread : 0;
    const bool gapped = gap > state.intervalms + readgapms;
    state.haveread = true;
    state.lastread = std::max(read.moment, state.lastread);
    // The time up to a failing read, or over a gap, is not known to have
    // been answered.
    advance(state, read.moment, read.status == 0 && !gapped);
    if (gapped) {
        readgap(state, gap, read, output);
    }
    checkbounds(state, output);
    if (state.phase == CheckPhase::over) {
        return output;
    }
    if (read.status != 0) {
        failedread(state, read.status, output);
        checkbounds(state, output);
    } else {
        goodread(state, inputmask(read.bytes), output);
    }
    return output;
}

CheckOutput checktime(CheckState& state, int64_t moment)
{
    CheckOutput output;
    if (state.phase != CheckPhase::over) {
        // Past the gap that the next read will say (a caller woken late),
        // the time is not known to have been answered: no timeout across it.
        const int64_t heard = state.haveread
                                  ? std::min(moment, state.lastread + state.intervalms + readgapms)
                                  : moment;
        advance(state, heard, true);
        advance(state, moment, false);
        checkbounds(state, output);
    }
    return output;
}

int64_t checkdeadline(const CheckState& state)
{
    if (state.timeoutms <= 0 || state.phase == CheckPhase::over) {
        return nodeadline;
    }
    if (!state.havegood) {
        return state.start + state.timeoutms;
    }
    if (state.failure.failing) {
        return state.lastgood + silencems(state);
    }
    return state.now + std::max<int64_t>(state.timeoutms - state.answered, 0);
}

CheckOutput endcheck(CheckState& state)
{
    CheckOutput output;
    if (state.phase != CheckPhase::over) {
        finish(state, output);
    }
    return output;
}

bool checkover(const CheckState& state)
{
    return state.phase == CheckPhase::over;
}

bool checkpassed(const CheckState& state)
{
    return std::all_of(state.results.begin(), state.results.end(), [](const InputResult& result) {
        return result.verdict == Verdict::ok || result.verdict == Verdict::invertito;
    });
}
