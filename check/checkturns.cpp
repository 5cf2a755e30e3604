// An input's turn in a wiring check: asked for, followed while it is
// operated, judged.
#include "check/checksteps.hpp"

#include "check/checklines.hpp"

#include <string>

#include "inputs/inputbits.hpp"

namespace {

const char statuslead[] = "status ";

// The detail of an input whose turn ends now without a judgement: the
// status of a bus that does not answer.
std::string busdetail(const CheckState& state)
{
    return state.failure.failing ? statuslead + std::to_string(state.failure.status) : "";
}

void beginwait(CheckState& state)
{
    state.waitstart = state.now;
    state.answered = 0;
    state.moved = 0;
    state.activation = Activation{};
}

} // namespace

void settle(CheckState& state)
{
    state.phase = CheckPhase::settling;
    beginwait(state);
}

// A turn begins only once the inputs are at rest and settled; while the
// bus does not answer it begins at once (its end says the status), and they
// settle afresh when the bus answers again.
bool readyforturn(const CheckState& state)
{
    return !state.havegood || (state.value == state.rest && (!state.answering || settled(state)));
}

bool inturn(const CheckState& state)
{
    return state.phase == CheckPhase::waiting || state.phase == CheckPhase::following;
}

// Unchanged, at good reads, for the quiet time up to the last good read.
bool settled(const CheckState& state)
{
    return state.stablereads >= quietreads && state.lastgood - state.stablesince >= quietms;
}

void ask(CheckState& state, CheckOutput& output)
{
    const int8_t input = state.results[state.current].input;
    output.lines.push_back(askline(state.names, input));
    state.phase = CheckPhase::waiting;
    beginwait(state);
}

void finish(CheckState& state, CheckOutput& output)
{
    if (inturn(state) && state.current < state.results.size()) {
        state.results[state.current].detail = busdetail(state);
    }
    for (InputResult& result : state.results) {
        if (result.verdict == Verdict::pending) {
            result.verdict = Verdict::nonprovato;
        }
    }
    state.phase = CheckPhase::over;
    output.resultschanged = true;
    summarylines(state, output.lines);
}

void asknext(CheckState& state, CheckOutput& output)
{
    if (state.current >= state.results.size()) {
        finish(state, output);
    } else {
        ask(state, output);
    }
}

namespace {

// Gives the input asked for its verdict, then goes on: to the next input,
// or first to a new rest state when inputs are still away.
void judge(CheckState& state, Verdict verdict, const std::string& detail, CheckOutput& output)
{
    InputResult& result = state.results[state.current];
    const Activation& activation = state.activation;
    const bool measured = verdict != Verdict::nonprovato && activation.away != 0;
    result.verdict = verdict;
    result.detail = detail;
    result.edges = measured ? activation.edges : 0;
    result.changed = measured;
    result.firstchange = measured ? activation.firstchange : 0;
    result.lastchange = measured ? activation.lastchange : 0;
    output.lines.push_back(resultline(state.names, result));
    output.resultschanged = true;
    ++state.current;
    if (state.current < state.results.size() && !readyforturn(state)) {
        settle(state);
    } else {
        asknext(state, output);
    }
}

// The verdict on the input asked for's own operation, ended.
void judgeown(CheckState& state, CheckOutput& output)
{
    const Activation& activation = state.activation;
    const uint16_t self = inputbit(state.results[state.current].input);
    if (activation.edges > 2 && activation.bounced) {
        judge(state, Verdict::rimbalzi, std::to_string(activation.edges), output);
    } else if ((state.rest & self) != 0) {
        judge(state, Verdict::invertito, "", output);
    } else {
        judge(state, Verdict::ok, "", output);
    }
}

// The verdict on an activation, ended or not; false when it was neither a
// bridge nor a swap and has not ended, which is for the caller to judge.
bool judgeactivation(CheckState& state, bool ended, CheckOutput& output)
{
    // The first inputs to change decide; those that changed later, apart,
    // had their lines.
    const uint16_t together = state.activation.together;
    const uint16_t self = inputbit(state.results[state.current].input);
    if (countinputs(together) > 1) {
        judge(state, Verdict::insieme, namedinputs(state.names, together, "+"), output);
    } else if (together != self) {
        judge(state, Verdict::scambiato, namedinputs(state.names, together, "+"), output);
    } else if (!ended) {
        return false;
    } else {
        judgeown(state, output);
    }
    return true;
}

// The input asked for changed apart, after inputs that stay away (a
// photocell that cleared, a sensor whose condition ended), and is back at
// rest with every input settled: the first change was no response of this
// turn, the input's own operation is.
bool ownoperationended(const CheckState& state)
{
    const Activation& activation = state.activation;
    const uint16_t self = inputbit(state.results[state.current].input);
    const auto away = static_cast<uint16_t>(state.value ^ state.rest);
    return (activation.apart & self) != 0 && (away & self) == 0 && away != 0 &&
           (away & ~activation.together) == 0 && settled(state);
}

// The inputs that left the rest state apart within bouncems of the input
// asked for's own first change, and the input itself: more than one is a
// bridge behind the first ones.
uint16_t withown(const CheckState& state)
{
    const Activation& activation = state.activation;
    const int8_t self = state.results[state.current].input;
    const int64_t own = activation.leftat[static_cast<uint8_t>(self)];
    uint16_t bridged = inputbit(self);
    for (int32_t input = 0; input < inputcount; ++input) {
        const int64_t apart = activation.leftat[static_cast<size_t>(input)] - own;
        if ((activation.apart & inputbit(input)) != 0 && apart < bouncems && -apart < bouncems) {
            bridged = static_cast<uint16_t>(bridged | inputbit(input));
        }
    }
    return bridged;
}

} // namespace

void follow(CheckState& state, CheckOutput& output)
{
    Activation& activation = state.activation;
    const uint16_t now = state.value;
    const auto fresh = static_cast<uint16_t>((now ^ state.rest) & ~activation.away);
    for (int32_t input = 0; input < inputcount; ++input) {
        if ((fresh & inputbit(input)) != 0) {
            activation.leftat[static_cast<size_t>(input)] = state.now;
        }
    }
    if (activation.away == 0 || state.now - activation.firstchange < bouncems) {
        activation.together = static_cast<uint16_t>(activation.together | fresh);
    } else if (fresh != 0) {
        activation.apart = static_cast<uint16_t>(activation.apart | fresh);
        for (int32_t input = 0; input < inputcount; ++input) {
            if ((fresh & inputbit(input)) != 0) {
                output.lines.push_back(
                    apartline(state.names, input, state.now - activation.firstchange));
            }
        }
    }
    const auto changes = static_cast<uint16_t>(now ^ activation.last);
    if ((changes & ~activation.apart) != 0) {
        activation.lastchange = state.now;
    }
    if (changes != 0) {
        if ((changes & inputbit(state.results[state.current].input)) != 0) {
            if (activation.edges > 0 && state.now - activation.lastedge < bouncems) {
                activation.bounced = true;
            }
            if (activation.edges == 0) {
                activation.firstedge = state.now;
            }
            ++activation.edges;
            activation.lastedge = state.now;
        }
    }
    activation.away = static_cast<uint16_t>(activation.away | (now ^ state.rest));
    activation.last = now;
    if (now == state.rest && settled(state)) {
        (void)judgeactivation(state, true, output);
    } else if (ownoperationended(state)) {
        // Measured from the input's own first change to its last; the
        // inputs still away become the new rest state, said.
        activation.firstchange = activation.firstedge;
        activation.lastchange = activation.lastedge;
        const uint16_t bridged = withown(state);
        if (countinputs(bridged) > 1) {
            judge(state, Verdict::insieme, namedinputs(state.names, bridged, "+"), output);
        } else {
            judgeown(state, output);
        }
    }
}

void skipturn(CheckState& state, const std::string& detail, CheckOutput& output)
{
    judge(state, Verdict::nonprovato, detail, output);
}

// The operator moved on, or the timeout passed.
void moveon(CheckState& state, CheckOutput& output)
{
    const uint16_t self = inputbit(state.results[state.current].input);
    const auto away = static_cast<uint16_t>(state.value ^ state.rest);
    if (state.failure.failing || !state.havegood || state.lastgood < state.waitstart) {
        judge(state, Verdict::nonprovato, busdetail(state), output);
    } else if (state.phase == CheckPhase::following) {
        // With every input back at rest, only the quiet time was missing.
        if (!judgeactivation(state, away == 0, output)) {
            judge(state, Verdict::bloccato, namedinputs(state.names, away, "+"), output);
        }
    } else if (away != 0) {
        judge(state, Verdict::bloccato, namedinputs(state.names, away, "+"), output);
    } else if ((state.moved & self) != 0) {
        // It changed, but never from inputs that had settled: nothing to judge.
        judge(state, Verdict::nonprovato, "", output);
    } else {
        judge(state, Verdict::nessunarisposta, "", output);
    }
}
