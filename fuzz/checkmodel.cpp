// What the wiring check's fuzz target checks of each line of the check.
#include "fuzz/checkmodel.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/checklines.hpp"

// Prints the reason, and the line when one is given, to stderr and aborts, so every check below
// stops the run at its first breach.
[[noreturn]] void fail(const char* what, const std::string& line)
{
    (void)std::fprintf(stderr, "wiringcheck_fuzzer: %s%s%s\n", what, line.empty() ? "" : ": ",
                       line.c_str());
    std::abort();
}

// Inputs run from 0 to 15, one bit each of a uint16_t: bit(9) is 0x0200.
uint16_t bit(int input)
{
    return static_cast<uint16_t>(1U << static_cast<unsigned>(input));
}

namespace {

// The order matters: checksummary writes its tally line in this order.
const char* const verdicts[] = {"ok",       "invertito", "insieme",          "scambiato",
                                "bloccato", "rimbalzi",  "nessuna risposta", "non provato"};

// "3+4" or "3, 4" into a mask; false when it is not inputs in rising order,
// each once.
bool parselist(const std::string& text, char separator, uint16_t& mask)
{
    // Example: "3+4" with '+' gives 0x0018, while "4+3" and "3+3" fail because each input must
    // exceed the one before it.
    mask = 0;
    int last = -1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(separator, at);
        end = end == std::string::npos ? text.size() : end;
        const std::string number = text.substr(at, end - at);
        // At most two digits, so stoi cannot throw or overflow; the values 16 to 99 are turned
        // away below.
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
        // Input 0 sits at index 7 and input 15 at index 9: "00000101 10011000" gives inputs 0, 2,
        // 11, 12 and 15, mask 0x9805.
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

} // namespace

// A text shorter than lead compares unequal, so the result is false without reading past the end.
bool startswith(const std::string& text, const std::string& lead)
{
    return text.compare(0, lead.size(), lead) == 0;
}

namespace {

// Whether every input of mask changed within the bounce time after the
// first change of one of them.
bool together(const Model& model, uint16_t mask)
{
    // Each edge of each masked input is tried as the start, so the earliest change among them can
    // open the window.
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
                          // With an edge at 100 ms, another at 100 + bouncems - 1 counts as
                          // together, and one at 100 + bouncems does not.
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
    // The index in the list orders given, nextask and the summary.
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
    // asked is -1 between turns, so a second verdict in the same turn fails here.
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
        // Drops " (" and the closing bracket: "insieme (3+4)" gives the verdict insieme and the
        // detail 3+4.
        detail = said.substr(open + 2, said.size() - open - 3);
        if (detail.empty()) {
            fail("empty brackets", line);
        }
    }
    const uint16_t self = bit(input);
    // changed is cleared when a turn begins, so itself tells whether the asked input has changed
    // during this turn.
    const bool itself = (model.changed & self) != 0;
    uint16_t named = 0;
    if (verdict == "ok" || verdict == "invertito") {
        if (!detail.empty() || !itself) {
            fail("ok or invertito for an input that did not change after its line", line);
        }
        // invertito is required exactly when the input is on at rest, and ok exactly when it is
        // off.
        if ((verdict == "invertito") != ((model.rest & self) != 0)) {
            fail("invertito does not follow the rest state", line);
        }
    } else if (verdict == "rimbalzi") {
        // At most nine digits keep stoi within int, and bounce needs more than two edges.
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
        // named & (named - 1) clears the lowest bit, so zero means at most one input: insieme
        // needs two or more, and scambiato needs exactly one other than the asked input.
        if (verdict == "insieme" && (named & (named - 1U)) == 0) {
            fail("insieme of one input", line);
        }
        if (verdict == "scambiato" && (named == self || (named & (named - 1U)) != 0)) {
            fail("scambiato not naming one other input", line);
        }
    } else if (verdict == "bloccato") {
        // The list must name exactly the inputs where before and the rest state differ, no more
        // and no fewer.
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
        // The detail saltato and the key s go together both ways; the next check also rejects any
        // other verdict after s.
        if ((detail == "saltato") != model.skipping) {
            fail("saltato other than at the key s", line);
        }
    } else {
        fail("a verdict without a name", line);
    }
    if (model.skipping && detail != "saltato") {
        fail("the key s in a turn that did not end non provato (saltato)", line);
    }
    // Across a gap in the reads, an input asked at rest that shows no change cannot be judged
    // silent or swapped.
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
    checkjudged(model, verdict, detail, named, line);
    // The verdict is kept for the summary; clearing asked ends the turn, and nextask points at the
    // following input in the list.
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
    // Example: with inputs 0 to 7 checked and rest 0x0201, "0, 9 (fuori verifica)" passes;
    // "nessuno" names none, so the rest state must be 0.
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
        // Rejects an item without a leading digit, above 15 or repeated, a mark on a checked input
        // or a missing mark on an unchecked one, and any other text after the digits.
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
    // The first count lines repeat each input's verdict in list order, the next is the tally, and
    // later lines only advance summaryline.
    const size_t count = model.inputs.size();
    if (model.summaryline < count) {
        const std::string lead =
            "ingresso " + std::to_string(model.inputs[model.summaryline]) + ": ";
        if (!startswith(line, lead)) {
            fail("the summary not in list order", line);
        }
        const std::string said = line.substr(lead.size());
        const std::string& given = model.given[model.summaryline];
        // An input that was given no verdict must be summarised as non provato, with any detail.
        if (!given.empty() ? said != given : !startswith(said, "non provato")) {
            fail("the summary does not repeat the verdict given", line);
        }
        // Only the verdict's name, without its bracketed detail, is tallied.
        model.summarised.push_back(said.substr(0, said.find(" (")));
    } else if (model.summaryline == count) {
        std::string expected = "esiti: ";
        for (const char* verdict : verdicts) {
            const auto tally =
                std::count(model.summarised.begin(), model.summarised.end(), std::string(verdict));
            // Three inputs summarised ok, ok and non provato expect "esiti: ok 2, invertito 0,
            // insieme 0, scambiato 0, bloccato 0, rimbalzi 0, nessuna risposta 0, non provato 1".
            expected += std::string(verdict == verdicts[0] ? "" : ", ") + verdict + " " +
                        std::to_string(tally);
        }
        size_t total = 0;
        for (const char* verdict : verdicts) {
            total += static_cast<size_t>(
                std::count(model.summarised.begin(), model.summarised.end(), std::string(verdict)));
        }
        // total equals count only when every summarised name is one of the eight verdicts.
        if (line != expected || total != count) {
            fail("the counts do not add up", line);
        }
    }
    ++model.summaryline;
}

} // namespace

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
            checkrestline(model, line);
            // 17 is the length of "stato di riposo: ", which leaves the two bit groups.
            model.rest = parsebits(line.substr(17));
            model.haverest = true;
        } else if (startswith(line, "nuovo stato di riposo: ")) {
            checkrestline(model, line);
            model.rest = parsebits(line.substr(23));
        } else if (startswith(line, "ingressi attivi a riposo: ")) {
            checkonatrest(model, line.substr(26), line);
        } else if (startswith(line, "verifica terminata: il modulo non risponde da ")) {
            // Ending for silence needs a good read first and at least max(silencefactor * timeout,
            // silenceminms) since the last one.
            if (model.lastgood < 0 || model.timeout <= 0 ||
                model.now - model.lastgood <
                    std::max(silencefactor * model.timeout, silenceminms)) {
                fail("the check ended by a silence shorter than its bound", line);
            }
        } else if (startswith(line, "verifica terminata: nessuna lettura riuscita")) {
            // Ending for no good read needs none at all and at least one timeout of run time.
            if (model.lastgood >= 0 || model.timeout <= 0 || model.now < model.timeout) {
                fail("the check ended for no good read, with one or before the timeout", line);
            }
        } else if (startswith(line, "letture sospese ")) {
            // The gap must be printed with the exact time since the last read, and that time must
            // exceed readgapms.
            if (line != "letture sospese " + std::to_string(model.sincelast) + " ms" ||
                model.sincelast <= readgapms) {
                fail("a gap in the reads said wrong", line);
            }
            model.gap = true;
        } else if (startswith(line, "ingresso ")) {
            // The number after "ingresso " ends at a space on the line that asks, or at ':' on a
            // result line.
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
                // A new turn clears the changes and the edge times of all 16 inputs, and notes
                // whether the asked input's incoming state matched the rest state.
                checkturnbegins(model, line);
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
                model.restchanged = true;
            } else if (startswith(line.substr(space), ": cambiato a parte, ")) {
                // 20 is the length of ": cambiato a parte, "; such a change must come inside a
                // turn, at least bouncems after the first one, in exactly this wording.
                const std::string after = line.substr(space + 20);
                if (model.asked < 0 || std::strtol(after.c_str(), nullptr, 10) < bouncems ||
                    after.substr(after.find(' ')) != " ms dopo il primo: non giudicato in questo "
                                                     "turno") {
                    fail("a change apart said wrong", line);
                }
            } else {
                // Any other result line is a verdict; space + 2 skips the ": ".
                checkverdict(model, input, line.substr(space + 2), before, line);
            }
        }
    }
}
