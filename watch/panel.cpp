#include "watch/panel.hpp"

#include "inputs/formats.hpp"
#include "inputs/inputbits.hpp"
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

// The three rows of one byte's inputs: numbers, states, counts.
void inputrows(const PanelState& state, int byte, bool nocolor, std::string rows[3])
{
    rows[0] = "ingresso";
    rows[1] = "stato   ";
    rows[2] = "cambi   ";
    for (int input = 8 * byte; input < 8 * byte + 8; ++input) {
        rows[0] += rightaligned(std::to_string(input));
        rows[2] += countcell(state.changes[input]);
        const std::string gap(cellwidth - lampwidth, ' ');
        if (!state.seengood) {
            rows[1] += gap + unknownlamp;
        } else if (inputison(state.bytes, input)) {
            rows[1] += gap + (nocolor ? onstylenocolor : onstyle) + onlamp + plain;
        } else {
            rows[1] += gap + offlamp;
        }
    }
}

std::string changeline(const PanelState& state)
{
    if (state.lastchange.empty()) {
        return "nessun cambio";
    }
    return "cambiato " + state.lastchange + state.lastchanges;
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
        const std::string changes = inputchanges(state.bytes, bytes);
        if (!changes.empty()) {
            const InputMask changed =
                static_cast<InputMask>(inputmask(state.bytes) ^ inputmask(bytes));
            for (int32_t input = 0; input < inputcount; ++input) {
                if ((changed & inputbit(input)) != 0) {
                    ++state.changes[input];
                }
            }
            state.lastchange = time;
            state.lastchanges = changes;
        }
    }
    state.seengood = true;
    state.bytes[0] = bytes[0];
    state.bytes[1] = bytes[1];
}

std::string drawpanel(const PanelState& state, bool redraw, bool nocolor)
{
    std::string rows[panelrows];
    rows[0] = headline(state, nocolor);
    rows[1] = "letture " + std::to_string(state.reads) + "   fallite " +
              std::to_string(state.failedreads);
    inputrows(state, 0, nocolor, rows + 3);
    inputrows(state, 1, nocolor, rows + 7);
    rows[11] = changeline(state);

    // Back to the panel's first row from the line below it.
    std::string text = redraw ? "\r\x1b[" + std::to_string(panelrows) + "A" : "";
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
