/*
 * Keeps the per-equipment state of a scan and renders it. cells is indexed by equipment number,
 * while order and asked say which equipment the next answer belongs to, so answers must be counted
 * in the order's sequence. drawscan renders the whole grid of 0 to lastequipment from cells, and
 * scanline and scanjson render a single answer.
 */
#include "scan/scanlist.hpp"

#include "inputs/formats.hpp"
#include "inputs/jsonlines.hpp"
#include "inputs/vtstyles.hpp"

namespace {

// Ten equipment to a row, each in a cell of this width.
constexpr int16_t rowcells = 10;
// 5 for the label plus 10 cells of 7 gives 75 columns, inside scancolumns.
constexpr size_t cellwidth = 7;
constexpr size_t labelwidth = 5;

const char answeringmark[] = "OK";
const char waitingmark[] = ".";

std::string rightaligned(const std::string& text, size_t width)
{
    // A text as wide as the width, or wider, is returned unchanged and not cut.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string cell(const ScanCell& at, bool nocolor)
{
    const char* style = nocolor ? vtnocolorstyle : nullptr;
    switch (at.answer) {
    case ScanAnswer::notlisted:
        return std::string(cellwidth, ' ');
    case ScanAnswer::waiting:
        return rightaligned(waitingmark, cellwidth);
    case ScanAnswer::answering:
        // "OK" takes 2 columns, so 5 spaces pad the cell to 7; the style escapes take no columns.
        return std::string(cellwidth - (sizeof answeringmark - 1), ' ') +
               (style != nullptr ? style : vtonstyle) + answeringmark + vtplain;
    case ScanAnswer::failing:
        break;
    }
    // An int16_t status is at most 6 characters ("-32768"), so the padding width never goes below
    // 1.
    const std::string status = std::to_string(at.status);
    return std::string(cellwidth - status.size(), ' ') + (style != nullptr ? style : vtfailstyle) +
           status + vtplain;
}

std::string progressline(const ScanState& state)
{
    return "scan del bus: chiesti " + std::to_string(state.asked) + " di " +
           std::to_string(state.order.size()) + "   rispondono " + std::to_string(state.answering) +
           "   non rispondono " + std::to_string(state.asked - state.answering);
}

} // namespace

ScanState startscan(const std::vector<int16_t>& order)
{
    ScanState state;
    state.order = order;
    for (const int16_t equipment : order) {
        // Each equipment must lie within 0 to lastequipment to index cells; listed ones start as
        // waiting.
        state.cells[static_cast<size_t>(equipment)].answer = ScanAnswer::waiting;
    }
    return state;
}

void countanswer(ScanState& state, int16_t status, uint8_t byte)
{
    // Answers beyond the end of the order are ignored.
    if (state.asked >= state.order.size()) {
        return;
    }
    // The answer belongs to order[asked], so answers must arrive in the order's sequence.
    ScanCell& at = state.cells[static_cast<size_t>(state.order[state.asked])];
    ++state.asked;
    at.status = status;
    at.byte = byte;
    at.answer = status == 0 ? ScanAnswer::answering : ScanAnswer::failing;
    state.answering += status == 0 ? 1 : 0;
}

std::string scanline(int16_t equipment, int16_t status, uint8_t byte)
{
    return std::to_string(equipment) +
           (status == 0 ? " risponde " + hexbyte(byte) : " status " + std::to_string(status));
}

std::string scanjson(const std::string& time, int16_t equipment, int16_t status, uint8_t byte)
{
    JsonBytes read;
    if (status == 0) {
        // The byte goes into the JSON only when status is 0; otherwise the bytes field is empty.
        read.bytes.push_back(byte);
    }
    return jsonline({{"ora", jsontext(time)},
                     {"equipment", std::to_string(equipment)},
                     {"status", std::to_string(status)},
                     jsonbytes(read)});
}

std::string drawscan(const ScanState& state, bool redraw, bool nocolor)
{
    std::vector<std::string> rows = {progressline(state)};
    std::string heading = rightaligned("", labelwidth);
    for (int16_t column = 0; column < rowcells; ++column) {
        heading += rightaligned(std::to_string(column), cellwidth);
    }
    rows.push_back(heading);
    // Rows start at 0, 10, ... 120; the last row holds 120 to 126, seven cells. With the progress,
    // heading and legend lines that makes 1 + 1 + 13 + 1 = 16 rows, which is scanrows.
    for (int16_t first = 0; first <= lastequipment; first += rowcells) {
        std::string row = rightaligned(std::to_string(first), labelwidth);
        for (int16_t equipment = first; equipment < first + rowcells && equipment <= lastequipment;
             ++equipment) {
            row += cell(state.cells[static_cast<size_t>(equipment)], nocolor);
        }
        rows.push_back(row);
    }
    rows.emplace_back("OK risponde   N non risponde, con lo status N   . da chiedere");
    // On a redraw, a carriage return and a cursor-up by the row count (16) put the cursor back on
    // the first row of the previous grid.
    std::string text = redraw ? "\r\x1b[" + std::to_string(rows.size()) + "A" : "";
    text += vthidecursor;
    for (const std::string& row : rows) {
        // Erasing to the end of each row clears what is left of a longer earlier text; the final
        // \r\n leaves the cursor at the start of the line below.
        text += row + vteraserest + "\r\n";
    }
    return text + vtshowcursor;
}

std::string scantotals(const ScanState& state)
{
    std::string answering;
    // Only the equipment already asked are listed, in the order they were asked.
    for (size_t index = 0; index < state.asked; ++index) {
        const int16_t equipment = state.order[index];
        if (state.cells[static_cast<size_t>(equipment)].answer == ScanAnswer::answering) {
            answering += (answering.empty() ? ": " : " ") + std::to_string(equipment);
        }
    }
    std::string totals = "rispondono " + std::to_string(state.answering) + answering + "\n" +
                         "non rispondono " + std::to_string(state.asked - state.answering) + "\n";
    // An unasked remainder shows only when the scan ended early.
    if (state.asked < state.order.size()) {
        totals += "non chiesti " + std::to_string(state.order.size() - state.asked) + "\n";
    }
    return totals;
}
