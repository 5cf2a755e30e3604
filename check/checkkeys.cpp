// The operator's keys in a wiring check: Enter, s, r and q.
#include <string>

#include "check/checksteps.hpp"
#include "check/wiringcheck.hpp"
#include "inputs/utf8.hpp"

namespace {

const char keyshint[] = "rioconsole: tasti della verifica: Invio per l'ingresso successivo, s per "
                        "saltarlo, r per ripetere il precedente, q per terminare";
const char skipdetail[] = "saltato";
const char norestnote[] = "rioconsole: nessun ingresso in attesa: manca ancora una lettura "
                          "riuscita del modulo";
const char settlingnote[] = "rioconsole: nessun ingresso in attesa: gli ingressi non sono ancora "
                            "fermi";

// Drops the result of the previous input, or of the first one, and asks for
// it again; after a verdict that left inputs away, once they have settled.
void checkagain(CheckState& state, CheckOutput& output)
{
    if (state.current > 0) {
        --state.current;
    }
    InputResult& again = state.results[state.current];
    const int8_t input = again.input;
    again = InputResult{};
    again.input = input;
    output.resultschanged = true;
    if (state.phase != CheckPhase::settling) {
        ask(state, output);
    }
}

} // namespace

CheckOutput checkkey(CheckState& state, const std::string& line, int64_t moment)
{
    CheckOutput output;
    if (state.phase == CheckPhase::over) {
        return output;
    }
    advance(state, moment, true);
    checkbounds(state, output);
    if (state.phase == CheckPhase::over) {
        return output;
    }
    const std::string key = trimmed(line, " \t\r\n");
    if (key == "q" || key == "Q") {
        finish(state, output);
    } else if (key != "r" && key != "R" && key != "s" && key != "S" && !key.empty()) {
        output.notes.emplace_back(keyshint);
    } else if (state.phase == CheckPhase::settling &&
               (!state.started || (key != "r" && key != "R"))) {
        output.notes.emplace_back(state.havegood ? settlingnote : norestnote);
    } else if (key.empty()) {
        moveon(state, output);
    } else if (key == "s" || key == "S") {
        skipturn(state, skipdetail, output);
    } else {
        checkagain(state, output);
    }
    return output;
}
