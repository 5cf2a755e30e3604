/*
 * Builds the text lines that the wiring check prints and that its summary and reports carry: the
 * prompt for each input, the notes on inputs that return to rest or change apart, read gaps, each
 * input's result, and the closing summary. Inputs are named by number, followed by the I/O list's
 * tag when it has one. An input is looked up in the list by its number, so every input passed in
 * must have an entry there. The summary turns the check's results into per-verdict counts in a
 * fixed order.
 */
#include "check/checklines.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "inputs/formats.hpp"
#include "inputs/inputbits.hpp"
#include "requests/module.hpp"

namespace {

const char asktail[] = ": azionare e rilasciare";
const char backtail[] = ": tornato a riposo";
const char apartlead[] = ": cambiato a parte, ";
const char aparttail[] = " ms dopo il primo: non giudicato in questo turno";
const char gaplead[] = "letture sospese ";
const char outsidetail[] = " (fuori verifica)";
const char summaryline[] = "riepilogo della verifica del cablaggio";
const char countslead[] = "esiti: ";
const char* const signlines[] = {"Eseguito da:", "Data:", "Firma:"};

// The order of the counts on the summary line. Pending is not among them, so inputs still pending
// are left out of every count.
const Verdict verdictorder[] = {
    Verdict::ok,       Verdict::invertito, Verdict::insieme,         Verdict::scambiato,
    Verdict::bloccato, Verdict::rimbalzi,  Verdict::nessunarisposta, Verdict::nonprovato};

const IoEntry& entryof(const IoList& names, int32_t input)
{
    return names.inputs[static_cast<size_t>(input)];
}

} // namespace

// The low byte goes first and the high byte second. For example, rest 0x0102 gives the bytes
// {0x02, 0x01}.
std::string restbits(uint16_t rest)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(rest & 0xFFU), static_cast<uint8_t>(rest >> 8U)};
    return inputdigits(bytes);
}

// Input 3 with tag "S3" gives "3 S3"; with no tag it gives just "3".
std::string inputname(const IoList& names, int32_t input)
{
    const IoEntry& entry = entryof(names, input);
    return std::to_string(input) + (entry.tag.empty() ? "" : " " + entry.tag);
}

// Names come in ascending input order, with the separator only between them, never leading or
// trailing.
std::string namedinputs(const IoList& names, uint16_t mask, const char* separator)
{
    std::string list;
    for (int32_t input = 0; input < inputcount; ++input) {
        if ((mask & inputbit(input)) != 0) {
            list += (list.empty() ? "" : separator) + inputname(names, input);
        }
    }
    return list;
}

// An input that is on at rest but has no result in this check gets the "outside the check" tail.
// For example, if rest has input 2 on and the results hold only input 5, the text is "2 (fuori
// verifica)". An empty rest gives "nessuno".
std::string onatrest(const IoList& names, const std::vector<InputResult>& results, uint16_t rest)
{
    // The mask of the inputs that the check has a result for, built one bit per result.
    const uint16_t listed = std::accumulate(
        results.begin(), results.end(), uint16_t{0}, [](uint16_t mask, const InputResult& result) {
            return static_cast<uint16_t>(mask | inputbit(result.input));
        });
    std::string on;
    for (int32_t input = 0; input < inputcount; ++input) {
        if ((rest & inputbit(input)) != 0) {
            on += (on.empty() ? "" : ", ") + inputname(names, input) +
                  ((listed & inputbit(input)) != 0 ? "" : outsidetail);
        }
    }
    return on.empty() ? "nessuno" : on;
}

std::string askline(const IoList& names, int8_t input)
{
    const IoEntry& entry = entryof(names, input);
    std::string line = "ingresso " + std::to_string(input) + " (byte " +
                       std::to_string(inputbyte(input)) + ", bit " +
                       std::to_string(inputbitinbyte(input)) + ")";
    // The tag, then the description, each added only when it is not empty.
    for (const std::string* text : {&entry.tag, &entry.description}) {
        if (!text->empty()) {
            line += " " + *text;
        }
    }
    return line + asktail;
}

std::string backline(const IoList& names, int32_t input)
{
    return "ingresso " + inputname(names, input) + backtail;
}

std::string apartline(const IoList& names, int32_t input, int64_t after)
{
    return "ingresso " + inputname(names, input) + apartlead + std::to_string(after) + aparttail;
}

std::string gapline(int64_t gap)
{
    return gaplead + std::to_string(gap) + " ms";
}

std::string resultline(const IoList& names, const InputResult& result)
{
    std::string line =
        "ingresso " + inputname(names, result.input) + ": " + verdictname(result.verdict);
    if (!result.detail.empty()) {
        line += " (" + result.detail + ")";
    }
    return line;
}

std::string recoveryline(int16_t equipment)
{
    return "l'equipment numero " + std::to_string(equipment) + " risponde di nuovo";
}

std::vector<std::pair<Verdict, int32_t>> verdictcounts(const std::vector<InputResult>& results)
{
    std::vector<std::pair<Verdict, int32_t>> counts;
    for (const Verdict verdict : verdictorder) {
        const auto count =
            std::count_if(results.begin(), results.end(), [verdict](const InputResult& result) {
                return result.verdict == verdict;
            });
        counts.emplace_back(verdict, static_cast<int32_t>(count));
    }
    return counts;
}

// Appends, in this order: a blank line, the heading, one line per result, the counts line, another
// blank line, and the three signature lines.
void summarylines(const CheckState& state, std::vector<std::string>& lines)
{
    lines.emplace_back("");
    lines.emplace_back(summaryline);
    std::transform(state.results.begin(), state.results.end(), std::back_inserter(lines),
                   [&state](const InputResult& result) { return resultline(state.names, result); });
    std::string counts = countslead;
    for (const auto& [verdict, count] : verdictcounts(state.results)) {
        // The separator is skipped while the text is still just the lead, so only the first count
        // has none. Every verdict is listed, even with a zero count.
        counts += std::string(counts == countslead ? "" : ", ") + verdictname(verdict) + " " +
                  std::to_string(count);
    }
    lines.push_back(counts);
    lines.emplace_back("");
    lines.insert(lines.end(), std::begin(signlines), std::end(signlines));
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
    // Reached only for a value outside the enumeration.
    return "";
}
