#include "check/wiringcheck.hpp"

#include <algorithm>
#include <numeric>

#include "inputs/formats.hpp"
#include "inputs/inputbits.hpp"

namespace {

// The check's texts.
const char introline[] = "verifica del cablaggio: un ingresso alla volta, azionato e rilasciato";
const char keysline[] = "tasti: Invio passa all'ingresso successivo, r ripete il precedente, q "
                        "termina";
const char restlead[] = "stato di riposo: ";
const char newrestlead[] = "nuovo stato di riposo: ";
const char onatrestlead[] = "ingressi attivi a riposo: ";
const char nonelisted[] = "nessuno";
const char asktail[] = "): azionare e rilasciare";
const char summaryline[] = "riepilogo della verifica del cablaggio";
const char countslead[] = "esiti: ";
const char* const signlines[] = {"Eseguito da:", "Data:", "Firma:"};
const char keyshint[] = "rioconsole: tasti della verifica: Invio per l'ingresso successivo, r per "
                        "ripetere il precedente, q per terminare";
const char norestnote[] = "rioconsole: nessun ingresso in attesa: manca ancora una lettura "
                          "riuscita del modulo";

const Verdict verdictorder[] = {
    Verdict::ok,       Verdict::invertito, Verdict::insieme,         Verdict::scambiato,
    Verdict::bloccato, Verdict::rimbalzi,  Verdict::nessunarisposta, Verdict::nonprovato};

std::string restbits(uint16_t rest)
{
    return bitsof(static_cast<uint8_t>(rest & 0xFFU)) + " " +
           bitsof(static_cast<uint8_t>(rest >> 8U));
}

std::string resultline(const InputResult& result)
{
    std::string line =
        "ingresso " + std::to_string(result.input) + ": " + verdictname(result.verdict);
    if (!result.detail.empty()) {
        line += " (" + result.detail + ")";
    }
    return line;
}

void ask(CheckState& state, CheckOutput& output)
{
    const int8_t input = state.results[state.current].input;
    output.lines.push_back("ingresso " + std::to_string(input) + " (byte " +
                           std::to_string(inputbyte(input)) + ", bit " +
                           std::to_string(inputbitinbyte(input)) + asktail);
    output.asking = true;
    state.activation = Activation{};
    state.phase = CheckPhase::waiting;
    state.settling = false;
}

void writesummary(const CheckState& state, CheckOutput& output)
{
    output.lines.emplace_back("");
    output.lines.emplace_back(summaryline);
    for (const InputResult& result : state.results) {
        output.lines.push_back(resultline(result));
    }
    std::string counts = countslead;
    for (const Verdict verdict : verdictorder) {
        const auto count = std::count_if(
            state.results.begin(), state.results.end(),
            [verdict](const InputResult& result) { return result.verdict == verdict; });
        counts += std::string(verdict == verdictorder[0] ? "" : ", ") + verdictname(verdict) + " " +
                  std::to_string(count);
    }
    output.lines.push_back(counts);
    output.lines.emplace_back("");
    for (const char* line : signlines) {
        output.lines.emplace_back(line);
    }
}

void finish(CheckState& state, CheckOutput& output)
{
    for (InputResult& result : state.results) {
        if (result.verdict == Verdict::pending) {
            result.verdict = Verdict::nonprovato;
        }
    }
    state.phase = CheckPhase::over;
    writesummary(state, output);
}

void takerest(CheckState& state, uint16_t rest, CheckOutput& output)
{
    state.rest = rest;
    if (state.started) {
        output.lines.push_back(newrestlead + restbits(rest));
    } else {
        const uint16_t listed =
            std::accumulate(state.results.begin(), state.results.end(), uint16_t{0},
                            [](uint16_t mask, const InputResult& result) {
                                return static_cast<uint16_t>(mask | inputbit(result.input));
                            });
        const std::string onatrest = listinputs(rest & listed, ", ");
        output.lines.emplace_back(introline);
        output.lines.emplace_back(keysline);
        output.lines.push_back(restlead + restbits(rest));
        output.lines.push_back(onatrestlead + (onatrest.empty() ? nonelisted : onatrest));
        state.started = true;
    }
    if (state.results.empty()) {
        finish(state, output);
    } else {
        ask(state, output);
    }
}

// Gives the input asked for its verdict, then goes on to the next one: at
// once, or at the next good read when that is to be the new rest state.
void judge(CheckState& state, Verdict verdict, const std::string& detail, bool newrest,
           CheckOutput& output)
{
    InputResult& result = state.results[state.current];
    const Activation& activation = state.activation;
    result.verdict = verdict;
    result.detail = detail;
    result.edges = activation.edges;
    result.changed = activation.away != 0;
    result.firstchange = result.changed ? activation.firstchange : 0;
    result.lastchange = result.changed ? activation.lastchange : 0;
    output.lines.push_back(resultline(result));
    ++state.current;
    if (state.current == state.results.size()) {
        finish(state, output);
    } else if (newrest) {
        state.phase = CheckPhase::norest;
    } else {
        ask(state, output);
    }
}

// The verdict on an activation, ended or not; false when it was neither a
// bridge nor a swap and has not ended, which is for the caller to judge.
bool judgeactivation(CheckState& state, bool ended, CheckOutput& output)
{
    const Activation& activation = state.activation;
    const InputResult& result = state.results[state.current];
    const uint16_t self = inputbit(result.input);
    // An activation that has not ended leaves inputs away from the old rest state.
    const bool newrest = !ended;
    if (countinputs(activation.away) > 1) {
        judge(state, Verdict::insieme, listinputs(activation.away, "+"), newrest, output);
    } else if (activation.away != self) {
        judge(state, Verdict::scambiato, listinputs(activation.away, "+"), newrest, output);
    } else if (!ended) {
        return false;
    } else if (activation.edges > 2) {
        judge(state, Verdict::rimbalzi, std::to_string(activation.edges), false, output);
    } else if ((state.rest & self) != 0) {
        judge(state, Verdict::invertito, "", false, output);
    } else {
        judge(state, Verdict::ok, "", false, output);
    }
    return true;
}

void follow(CheckState& state, uint16_t now, int64_t moment, CheckOutput& output)
{
    Activation& activation = state.activation;
    const auto changes = static_cast<uint16_t>(now ^ activation.last);
    if (changes != 0) {
        activation.lastchange = moment;
        if ((changes & inputbit(state.results[state.current].input)) != 0) {
            ++activation.edges;
        }
    }
    activation.away = static_cast<uint16_t>(activation.away | (now ^ state.rest));
    activation.last = now;
    activation.quietreads = now == state.rest ? activation.quietreads + 1 : 0;
    if (activation.quietreads >= quietreadsneeded) {
        (void)judgeactivation(state, true, output);
    }
}

// The operator moved on, or the timeout passed.
void moveon(CheckState& state, CheckOutput& output)
{
    if (state.phase == CheckPhase::waiting) {
        judge(state, Verdict::nessunarisposta, "", false, output);
        return;
    }
    // With every input back at rest, only the quiet reads were missing.
    const auto stillaway = static_cast<uint16_t>(state.activation.last ^ state.rest);
    if (!judgeactivation(state, stillaway == 0, output)) {
        judge(state, Verdict::bloccato, listinputs(stillaway, "+"), true, output);
    }
}

// Drops what was seen of the input asked for and asks the previous one
// again, or the first one again; its verdict is replaced. After a bloccato
// the ask waits for the new rest state.
void checkagain(CheckState& state, CheckOutput& output)
{
    const bool inputsaway =
        (state.phase == CheckPhase::following && state.activation.last != state.rest) ||
        (state.phase == CheckPhase::waiting && state.settling);
    if (state.current > 0) {
        --state.current;
    }
    InputResult& again = state.results[state.current];
    const int8_t input = again.input;
    again = InputResult{};
    again.input = input;
    if (state.phase != CheckPhase::norest) {
        ask(state, output);
        // What is away now belongs to the input left, not to this one.
        state.settling = inputsaway;
    }
}

std::string trimmed(const std::string& line)
{
    const char* const blanks = " \t\r\n";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

} // namespace

CheckState startcheck(const std::vector<int8_t>& inputs)
{
    CheckState state;
    for (const int8_t input : inputs) {
        InputResult result;
        result.input = input;
        state.results.push_back(result);
    }
    return state;
}

CheckOutput checkread(CheckState& state, const CheckRead& read)
{
    CheckOutput output;
    if (state.phase == CheckPhase::over) {
        return output;
    }
    if (read.status != 0) {
        if (failureshown(state.failure, read.status)) {
            output.lines.push_back(problemwithstatus(read.status));
        }
        state.activation.quietreads = 0;
        return output;
    }
    (void)failureended(state.failure);
    const uint16_t now = inputmask(read.bytes);
    if (state.phase == CheckPhase::norest) {
        takerest(state, now, output);
    } else if (state.phase == CheckPhase::following) {
        follow(state, now, read.moment, output);
    } else if (state.settling) {
        state.settling = now != state.rest;
    } else if (now != state.rest) {
        state.phase = CheckPhase::following;
        state.activation.last = state.rest;
        state.activation.firstchange = read.moment;
        follow(state, now, read.moment, output);
    }
    return output;
}

CheckOutput checkkey(CheckState& state, const std::string& line)
{
    CheckOutput output;
    if (state.phase == CheckPhase::over) {
        return output;
    }
    const std::string key = trimmed(line);
    if (key == "q" || key == "Q") {
        finish(state, output);
    } else if (key != "r" && key != "R" && !key.empty()) {
        output.notes.emplace_back(keyshint);
    } else if (state.phase == CheckPhase::norest && (!state.started || key.empty())) {
        output.notes.emplace_back(norestnote);
    } else if (key.empty()) {
        moveon(state, output);
    } else {
        checkagain(state, output);
    }
    return output;
}

CheckOutput checktimeout(CheckState& state)
{
    CheckOutput output;
    if (state.phase == CheckPhase::waiting || state.phase == CheckPhase::following) {
        moveon(state, output);
    }
    return output;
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

const char* verdictname(Verdict verdict)
{
    switch (verdict) {
    case Verdict::pending:
        return "in attesa";
    case Verdict::ok:
        return "ok";
    case Verdict::invertito:
        return "invertito";
    case Verdict::insieme:
        return "insieme";
    case Verdict::scambiato:
        return "scambiato";
    case Verdict::bloccato:
        return "bloccato";
    case Verdict::rimbalzi:
        return "rimbalzi";
    case Verdict::nessunarisposta:
        return "nessuna risposta";
    case Verdict::nonprovato:
        return "non provato";
    }
    return "";
}
