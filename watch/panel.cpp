#include "watch/panel.hpp"

#include <vector>

#include "inputs/formats.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/utf8.hpp"
#include "requests/busrequests.hpp"

namespace {

const char hidecursor[] = "\x1b[?25l";
const char showcursor[] = "\x1b[?25h";
const char eraserest[] = "\x1b[K";
const char plain[] = "\x1b[0m";
// Bold and reverse video: an input that is on is a bright block even without colour.
const char onstyle[] = "\x1b[1;7;32m";
const char onstylenocolor[] = "\x1b[1;7m";
const char failstyle[] = "\x1b[1;7;31m";
const char failstylenocolor[] = "\x1b[1;7m";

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

// A tag cut to its cell, with a blank before it, and right-aligned.
std::string tagcell(const std::string& tag)
{
    const std::string cut = utf8prefix(tag, cellwidth - 1);
    return std::string(cellwidth - utf8characters(cut), ' ') + cut;
}

// A row cut short of the last column.
std::string withinpanel(const std::string& row)
{
    return utf8prefix(row, panelcolumns - 1);
}

std::string countcell(int64_t count)
{
    return rightaligned(count > largestcount ? std::to_string(largestcount) + "+"
                                             : std::to_string(count));
}

std::string headline(const PanelState& state, bool nocolor)
{
    std::string line = "equipment " + std::to_string(moduleequipment) + "   lettura " +
                       (state.lastread.empty() ? "-" : state.lastread) + "   bus: ";
    if (state.busstatus == 0) {
        return line + (state.reads == 0 ? "-" : "risponde");
    }
    return line + (nocolor ? failstylenocolor : failstyle) + "NON RISPONDE (status " +
           std::to_string(state.busstatus) + ")" + plain;
}

// The rows of one byte's inputs: numbers, states, tags when there is a
// list, counts.
std::vector<std::string> inputrows(const PanelState& state, int byte, bool nocolor)
{
    std::vector<std::string> rows = {"ingresso", "stato   ", "cambi   ", "sigla   "};
    for (int input = 8 * byte; input < 8 * byte + 8; ++input) {
        rows[0] += rightaligned(std::to_string(input));
        rows[2] += countcell(state.changes[input]);
        rows[3] += tagcell(state.list.inputs[static_cast<size_t>(input)].tag);
        const std::string gap(cellwidth - lampwidth, ' ');
        if (!state.seengood) {
            rows[1] += gap + unknownlamp;
        } else if (inputison(state.bytes, input)) {
            rows[1] += gap + (nocolor ? onstylenocolor : onstyle) + onlamp + plain;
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

void usetags(PanelState& state, const IoList& list)
{
    state.list = list;
    state.tagged = !list.order.empty();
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
    text += hidecursor;
    for (const std::string& row : rows) {
        text += row + eraserest + "\r\n";
    }
    return text + showcursor;
}

std::string panelclosing()
{
    return std::string(plain) + showcursor;
}

std::string panelerase(const PanelState& state)
{
    return "\r\x1b[" + std::to_string(panelheight(state)) + "A\x1b[J";
}
