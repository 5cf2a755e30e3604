#include "watch/panel.hpp"

#include <map>
#include <set>
#include <vector>

#include "inputs/formats.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/textcolumns.hpp"
#include "inputs/utf8.hpp"
#include "inputs/vtstyles.hpp"
#include "requests/busrequests.hpp"

namespace {

// The panel fills the window: it says how to end, as --lines has no need to.
const char endhint[] = "Ctrl-C per terminare";

const char onlamp[] = "#####";
const char offlamp[] = ".....";
const char unknownlamp[] = "?????";
constexpr size_t lampwidth = sizeof onlamp - 1;

// Each input takes a cell of this width, its number, state and count
// right-aligned in it.
constexpr size_t cellwidth = 8;
constexpr int64_t largestcount = 9999999;

std::string rightaligned(const std::string& text)
{
    return text.size() >= cellwidth ? text : std::string(cellwidth - text.size(), ' ') + text;
}

// What of a tag a cell holds: a blank before it.
constexpr size_t tagwidth = cellwidth - 1;
constexpr char cutmark[] = "~";

// A tag as its cell shows it, right-aligned in the terminal's columns.
std::string tagcell(const std::string& shown)
{
    return std::string(cellwidth - textcolumns(shown), ' ') + shown;
}

// Well-formed UTF-8 text without its first characters.
std::string withoutfirst(const std::string& text, size_t characters)
{
    size_t position = 0;
    for (size_t skipped = 0; skipped < characters && position < text.size(); ++skipped) {
        (void)utf8at(text, position);
    }
    return text.substr(position);
}

// The ways a tag too long for its cell may be cut, in the order tried: its
// end, its start, some of each, then any part of its middle, so that two
// tags that differ anywhere have cuts that differ. Each within the cell's
// columns.
std::vector<std::string> cutsof(const std::string& tag)
{
    const size_t kept = tagwidth - 1;
    std::vector<std::string> cuts = {cutmark + columnsuffix(tag, kept),
                                     columnprefix(tag, tagwidth)};
    for (size_t start = kept - 1; start >= 1; --start) {
        cuts.push_back(columnprefix(tag, start) + cutmark + columnsuffix(tag, kept - start));
    }
    const size_t characters = utf8characters(tag);
    for (size_t first = 1; first + kept - 1 < characters; ++first) {
        std::string cut = cutmark;
        cut += columnprefix(withoutfirst(tag, first), kept - 1);
        cut += cutmark;
        cuts.push_back(cut);
    }
    return cuts;
}

// A row cut short of the last column.
std::string withinpanel(const std::string& row)
{
    return columnprefix(row, panelcolumns - 1);
}

std::string countcell(int64_t count)
{
    return rightaligned(count > largestcount ? std::to_string(largestcount) + "+"
                                             : std::to_string(count));
}

std::string headline(const PanelState& state, bool nocolor)
{
    std::string line = "equipment " + std::to_string(state.equipment) + "   lettura " +
                       (state.lastread.empty() ? "-" : state.lastread) + "   bus: ";
    if (state.busstatus == 0) {
        return line + (state.reads == 0 ? "-" : "risponde");
    }
    return line + (nocolor ? vtnocolorstyle : vtfailstyle) + "NON RISPONDE (status " +
           std::to_string(state.busstatus) + ")" + vtplain;
}

// The rows of one byte's inputs: numbers, states, tags when there is a
// list, counts.
std::vector<std::string> inputrows(const PanelState& state, int byte, bool nocolor)
{
    std::vector<std::string> rows = {"ingresso", "stato   ", "cambi   ", "sigla   "};
    for (int input = 8 * byte; input < 8 * byte + 8; ++input) {
        rows[0] += rightaligned(std::to_string(input));
        rows[2] += countcell(state.changes[input]);
        rows[3] += tagcell(state.celltags[static_cast<size_t>(input)]);
        const std::string gap(cellwidth - lampwidth, ' ');
        if (!state.seengood) {
            rows[1] += gap + unknownlamp;
        } else if (inputison(state.bytes, input)) {
            rows[1] += gap + (nocolor ? vtnocolorstyle : vtonstyle) + onlamp + vtplain;
        } else {
            rows[1] += gap + offlamp;
        }
    }
    if (!state.tagged) {
        return {rows[0], rows[1], rows[2]};
    }
    // Spare inputs at the end of the row leave no blanks behind.
    rows[3].erase(rows[3].find_last_not_of(' ') + 1);
    return {rows[0], rows[1], rows[3], rows[2]};
}

std::string changeline(const PanelState& state)
{
    if (state.lastchange.empty()) {
        return "nessun cambio";
    }
    std::string line = "cambiato " + state.lastchange + state.lastchanges;
    if (state.tagged && state.lastinput >= 0) {
        const std::string& description =
            state.list.inputs[static_cast<size_t>(state.lastinput)].description;
        line += description.empty() ? "" : " " + description;
    }
    return withinpanel(line);
}

} // namespace

void countread(PanelState& state, int16_t status, const uint8_t bytes[2], const std::string& time)
{
    ++state.reads;
    state.lastread = time;
    state.busstatus = status;
    if (status != 0) {
        ++state.failedreads;
        return;
    }
    if (state.seengood) {
        const std::string changes = inputchanges(state.bytes, bytes, state.list);
        if (!changes.empty()) {
            const InputMask changed =
                static_cast<InputMask>(inputmask(state.bytes) ^ inputmask(bytes));
            int32_t count = 0;
            for (int32_t input = 0; input < inputcount; ++input) {
                if ((changed & inputbit(input)) != 0) {
                    ++state.changes[input];
                    ++count;
                    state.lastinput = input;
                }
            }
            state.lastinput = count == 1 ? state.lastinput : -1;
            state.lastchange = time;
            state.lastchanges = changes;
        }
    }
    state.seengood = true;
    state.bytes[0] = bytes[0];
    state.bytes[1] = bytes[1];
}

std::array<std::string, 16> celltagsof(const IoList& list)
{
    std::set<std::string> taken;
    std::map<std::string, std::vector<std::string>> cuts;
    for (const IoEntry& entry : list.inputs) {
        if (textcolumns(entry.tag) <= tagwidth) {
            taken.insert(entry.tag);
        } else {
            cuts[entry.tag] = cutsof(entry.tag);
        }
    }
    // Each long tag by the first way of cutting that tells it from every
    // other long tag cut the same way, and that no other tag shows.
    std::map<std::string, std::string> chosen;
    for (const auto& [tag, ways] : cuts) {
        std::string cut;
        for (size_t way = 0; way < ways.size() && cut.empty(); ++way) {
            bool apart = taken.count(ways[way]) == 0;
            for (const auto& [other, otherways] : cuts) {
                apart = apart &&
                        (other == tag || way >= otherways.size() || otherways[way] != ways[way]);
            }
            cut = apart ? ways[way] : "";
        }
        chosen[tag] = cut.empty() ? ways.front() : cut;
        taken.insert(chosen[tag]);
    }
    std::array<std::string, 16> shown;
    for (size_t input = 0; input < shown.size(); ++input) {
        const std::string& tag = list.inputs[input].tag;
        shown[input] = chosen.count(tag) != 0 ? chosen[tag] : tag;
    }
    return shown;
}

void usetags(PanelState& state, const IoList& list)
{
    state.list = list;
    state.tagged = !list.order.empty();
    state.celltags = celltagsof(list);
}

int panelheight(const PanelState& state)
{
    return state.tagged ? panelrowswithtags : panelrows;
}

std::string drawpanel(const PanelState& state, bool redraw, bool nocolor)
{
    std::vector<std::string> rows = {headline(state, nocolor),
                                     "letture " + std::to_string(state.reads) + "   fallite " +
                                         std::to_string(state.failedreads),
                                     ""};
    for (int byte = 0; byte < 2; ++byte) {
        const std::vector<std::string> byterows = inputrows(state, byte, nocolor);
        rows.insert(rows.end(), byterows.begin(), byterows.end());
        rows.emplace_back();
    }
    rows.push_back(changeline(state));
    rows.emplace_back();
    rows.emplace_back(endhint);

    // Back to the panel's first row from the line below it.
    std::string text = redraw ? "\r\x1b[" + std::to_string(rows.size()) + "A" : "";
    text += vthidecursor;
    for (const std::string& row : rows) {
        text += row + vteraserest + "\r\n";
    }
    return text + vtshowcursor;
}

std::string panelclosing()
{
    return std::string(vtplain) + vtshowcursor;
}

std::string panelerase(const PanelState& state)
{
    return "\r\x1b[" + std::to_string(panelheight(state)) + "A\x1b[J";
}
