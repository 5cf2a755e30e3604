/*
 * Builds the timeline's printable page as one HTML string: a facts table about the log and the
 * window, then a table of lanes (one for the bus, one per input), then a legend. Each lane is an
 * inline SVG drawn from the drawing's columns. The tick positions and the grid path are worked out
 * once per page. They are shared by every lane and by the two time axes above and below the lanes,
 * so all of them line up. Each lane's SVG stacks, in paint order, shading for unknown and failing
 * columns, the grid, and the level line. Text from the log name, the I/O list and the version
 * passes through htmlescaped before it reaches the markup.
 */
#include "timeline/timelinepage.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "inputs/html.hpp"
#include "timeline/moments.hpp"

namespace {

const char title[] = "Cronologia degli ingressi";

// Liberation Sans has the widths of Arial, which the engineer's PC has.
const char style[] = R"(
@page { size: A4 landscape; margin: 10mm; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; font-size: 8pt;
       color: #000; background: #fff; margin: 0 auto; width: 277mm; padding: 0; }
@media screen { body { padding: 6mm 0; } }
h1 { font-size: 14pt; margin: 0 0 1.5mm 0; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
table.facts { margin-bottom: 2.5mm; }
table.facts th { text-align: left; font-weight: normal; color: #444; padding: 0.2mm 2mm 0.2mm 0;
                 vertical-align: top; }
table.facts td { padding: 0.2mm 3mm 0.2mm 0; vertical-align: top; overflow-wrap: anywhere; }
table.lanes th { text-align: left; font-weight: normal; color: #444; font-size: 7pt;
                 padding: 0 1mm; border-bottom: 0.25mm solid #777; }
table.lanes td { border-bottom: 0.2mm solid #ccc; padding: 0 1mm; vertical-align: middle;
                 height: 7.2mm; overflow: hidden; }
table.lanes td.text { font-size: 6.5pt; overflow-wrap: anywhere; line-height: 1.15; }
table.lanes td.number { text-align: right; }
table.lanes td.lane { padding: 0; border-left: 0.25mm solid #777; border-right: 0.25mm solid #777; }
table.lanes tr.bus td { border-bottom: 0.25mm solid #777; font-weight: bold; }
tr { break-inside: avoid; page-break-inside: avoid; }
svg.lane { display: block; width: 100%; height: 7mm; }
div.axis { position: relative; height: 4.5mm; font-size: 6.5pt; }
div.axis span { position: absolute; top: 0.5mm; transform: translateX(-50%); white-space: nowrap; }
p.legend { font-size: 7pt; color: #333; margin: 1.5mm 0 0 0; }
span.failing, span.unknown { display: inline-block; width: 4mm; height: 2.4mm;
                             vertical-align: middle; margin: 0 1mm 0 0.5mm; }
span.failing { background: #f4b3b3; }
span.unknown { background: #d6d6d6; }
)";

// Lane heights in the drawing's own units, and its x: two units a column,
// so that a mark in the middle of a column has a whole number too.
constexpr int laneheight = 10;
// SVG y grows downwards, so a high level is drawn near the top of the lane and a low one near the
// bottom. The two units left at each edge keep the line inside the lane height of 10.
constexpr int highy = 2;
constexpr int lowy = 8;

// none means the column holds no known value for the lane. both means the lane was seen high and
// low within one column, which lanepath draws as a mark in the middle of the column.
enum class Level : int8_t { none, low, high, both };

Level levelof(bool high, bool low)
{
    if (high && low) {
        return Level::both;
    }
    if (high) {
        return Level::high;
    }
    return low ? Level::low : Level::none;
}

// Reads the column's high and low masks at this input's bit; both bits set give Level::both.
Level inputlevel(const DrawingColumn& column, int32_t input)
{
    return levelof((column.high & inputbit(input)) != 0, (column.low & inputbit(input)) != 0);
}

// For the bus, answering stands for high and failing for low. A column where the bus both answered
// and failed therefore gets the same mid-column mark as a short input pulse.
Level buslevel(const DrawingColumn& column)
{
    return levelof(column.answering, column.failing);
}

// The lane's line: a level across each column, a vertical line where it
// changes, and a mark in the middle of a column in which it changed and
// came back, so that a pulse shorter than a column still shows.
template <typename LevelOf> std::string lanepath(const Drawing& drawing, LevelOf level)
{
    std::string path;
    // pendown is false at the start and after a column with no level. The next drawn column then
    // begins with a move rather than a line across the gap.
    bool pendown = false;
    // y is where the pen stands vertically. Starting at lowy matters only when the first drawn
    // column is a both column, whose mark then rises from low.
    int y = lowy;
    // Where the line at y has come to, not written yet.
    int reached = -1;
    // Horizontal runs are held back in reached and written as one H command only when the line
    // must turn, lift or end. A level that lasts many columns therefore costs a single command.
    const auto drawto = [&path, &reached]() {
        if (reached >= 0) {
            path += "H" + std::to_string(reached);
            reached = -1;
        }
    };
    // Example: for columns high, high, low, the first gives M0 2 and reached 2, the second moves
    // reached to 4, and the third writes H4V8 and sets reached 6. The final flush adds H6, giving
    // M0 2H4V8H6.
    for (int32_t index = 0; index < drawing.used; ++index) {
        const Level here = level(drawing.columns[static_cast<size_t>(index)]);
        const int x = 2 * index;
        if (here == Level::none) {
            drawto();
            pendown = false;
            continue;
        }
        // A both column carries the horizontal line to the middle of the column and flips to the
        // other level there with a vertical stroke. reached stays unset, so the next column
        // continues from that middle point.
        if (here == Level::both) {
            if (pendown) {
                reached = x + 1;
                drawto();
            } else {
                path += "M" + std::to_string(x + 1) + " " + std::to_string(y);
            }
            y = y == highy ? lowy : highy;
            path += "V" + std::to_string(y);
            pendown = true;
            continue;
        }
        const int target = here == Level::high ? highy : lowy;
        if (!pendown) {
            path += "M" + std::to_string(x) + " " + std::to_string(target);
        } else if (y != target) {
            drawto();
            path += "V" + std::to_string(target);
        }
        y = target;
        reached = x + 2;
        pendown = true;
    }
    // Flushes the last run, which the loop leaves unwritten when the final column keeps its level.
    drawto();
    return path;
}

// Shading over the runs of columns where the flag holds.
template <typename Flag> std::string shading(const Drawing& drawing, Flag flag, const char* colour)
{
    std::string rects;
    int32_t first = -1;
    // The loop runs one index past the last column with on forced false, so a run that reaches the
    // right edge is still closed and written.
    for (int32_t index = 0; index <= drawing.used; ++index) {
        const bool on = index < drawing.used && flag(drawing.columns[static_cast<size_t>(index)]);
        if (on && first < 0) {
            first = index;
        } else if (!on && first >= 0) {
            // Example: flagged columns 3 to 5 close at index 6 and give a rectangle at x 6 with
            // width 6, two units for each column.
            rects += "<rect x=\"" + std::to_string(2 * first) + "\" y=\"0\" width=\"" +
                     std::to_string(2 * (index - first)) + "\" height=\"" +
                     std::to_string(laneheight) + "\" fill=\"" + colour + "\"/>";
            first = -1;
        }
    }
    return rects;
}

// A tick of the time axis every so many milliseconds, and how its time is written.
enum class TickText : int8_t { milliseconds, seconds, minutes };

struct TickStep {
    int64_t ms;
    TickText text;
};

const TickStep tickssteps[] = {
    {1, TickText::milliseconds},    {2, TickText::milliseconds},   {5, TickText::milliseconds},
    {10, TickText::milliseconds},   {20, TickText::milliseconds},  {50, TickText::milliseconds},
    {100, TickText::milliseconds},  {200, TickText::milliseconds}, {500, TickText::milliseconds},
    {1000, TickText::seconds},      {2000, TickText::seconds},     {5000, TickText::seconds},
    {10000, TickText::seconds},     {15000, TickText::seconds},    {30000, TickText::seconds},
    {60000, TickText::minutes},     {120000, TickText::minutes},   {300000, TickText::minutes},
    {600000, TickText::minutes},    {900000, TickText::minutes},   {1800000, TickText::minutes},
    {3600000, TickText::minutes},   {7200000, TickText::minutes},  {10800000, TickText::minutes},
    {21600000, TickText::minutes},  {43200000, TickText::minutes}, {86400000, TickText::minutes},
    {172800000, TickText::minutes}, {604800000, TickText::minutes}};

// A tick at local midnight gives the day, so that a log of several days reads.
std::string ticktext(int64_t tick, int32_t offset, TickText text)
{
    std::string clock = clocktextat(tick, offset, text == TickText::milliseconds);
    if (text != TickText::minutes) {
        return clock;
    }
    // With a minute step, only the first five characters of the clock text are kept. A tick whose
    // text begins with 00:00, local midnight, shows day and month from localmomentat instead.
    if (clock.compare(0, 5, "00:00") != 0) {
        return clock.substr(0, 5);
    }
    const LocalMoment day = localmomentat(tick, offset);
    char date[16];
    (void)std::snprintf(date, sizeof date, "%02d/%02d", static_cast<int>(day.day),
                        static_cast<int>(day.month));
    return date;
}

constexpr int64_t mostticks = 10;

// Picks the first step in the table, smallest first, that gives at most ten ticks over the span.
// For a span of 45000 ms, 1000 gives 45 ticks and 2000 gives 22, so 5000 with 9 is chosen. A span
// beyond the largest step falls back to a step of span/10 + 1 ms, labelled in minutes.
TickStep tickstep(int64_t span)
{
    const auto* found =
        std::find_if(std::begin(tickssteps), std::end(tickssteps),
                     [span](const TickStep& step) { return span / step.ms <= mostticks; });
    return found != std::end(tickssteps) ? *found
                                         : TickStep{span / mostticks + 1, TickText::minutes};
}

// The moments of the ticks within the drawing, on whole steps of local time.
struct Ticks {
    TickStep step;
    int64_t first = 0;
    int64_t end = 0;
};

Ticks ticksof(const Drawing& drawing, int32_t offset)
{
    Ticks ticks;
    // end is the right edge of the last used column, so the ticks cover just the drawn columns.
    ticks.end = drawing.origin + static_cast<int64_t>(drawing.used) * drawing.width;
    ticks.step = tickstep(ticks.end - drawing.origin);
    // offset is in seconds. Adding it makes the step boundaries fall on whole local times rather
    // than whole UTC times.
    const int64_t local = drawing.origin + static_cast<int64_t>(offset) * 1000;
    // This modulo stays within 0 to step - 1 even when local is negative, because C++ % keeps the
    // sign of the dividend.
    const int64_t past = ((local % ticks.step.ms) + ticks.step.ms) % ticks.step.ms;
    // The first tick is the first step boundary at or after the origin. With a 5000 ms step and a
    // local origin 1200 ms past a boundary, it lands 3800 ms after the origin.
    ticks.first = past == 0 ? drawing.origin : drawing.origin + ticks.step.ms - past;
    return ticks;
}

// The drawing's x of a moment, in its units.
int64_t xof(const Drawing& drawing, int64_t ms)
{
    // Integer division truncates, so a moment maps into its column's span. With a width of 100 ms,
    // a moment 250 ms after the origin lands at x 5, the middle of column 2.
    return 2 * (ms - drawing.origin) / drawing.width;
}

std::string gridpath(const Drawing& drawing, const Ticks& ticks)
{
    std::string path;
    // Draws one vertical stroke the full lane height at each tick; the same string goes into every
    // lane, so grid lines match from lane to lane.
    for (int64_t tick = ticks.first; tick < ticks.end; tick += ticks.step.ms) {
        path += "M" + std::to_string(xof(drawing, tick)) + " 0V" + std::to_string(laneheight);
    }
    return path;
}

std::string lanesvg(const Drawing& drawing, const std::string& grid, const std::string& line)
{
    // The viewBox is two units per used column wide. preserveAspectRatio none stretches it to the
    // cell's width, and non-scaling-stroke keeps grid and line widths in screen units despite that
    // stretch.
    std::string svg = "<svg class=\"lane\" viewBox=\"0 0 " + std::to_string(2 * drawing.used) +
                      " " + std::to_string(laneheight) +
                      "\" preserveAspectRatio=\"none\" xmlns=\"http://www.w3.org/2000/svg\">";
    // Unknown is painted first and failing over it, so a column flagged as both shows as failing.
    svg += shading(
        drawing, [](const DrawingColumn& column) { return column.unknown; }, "#d6d6d6");
    svg += shading(
        drawing, [](const DrawingColumn& column) { return column.failing; }, "#f4b3b3");
    svg += "<path d=\"" + grid +
           "\" stroke=\"#bbb\" stroke-width=\"0.5\" vector-effect=\"non-scaling-stroke\"/>";
    svg += "<path d=\"" + line +
           "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.4\" "
           "vector-effect=\"non-scaling-stroke\"/>";
    return svg + "</svg>";
}

// Takes text that is already escaped, because it may also be SVG markup; callers escape anything
// that comes from outside.
std::string cell(const std::string& escaped, const char* classes = nullptr)
{
    return (classes == nullptr ? std::string("<td>")
                               : "<td class=\"" + std::string(classes) + "\">") +
           escaped + "</td>";
}

std::string axis(const Drawing& drawing, const Ticks& ticks, int32_t offset)
{
    std::string html = "<div class=\"axis\">";
    const int64_t width = 2 * static_cast<int64_t>(drawing.used);
    for (int64_t tick = ticks.first; tick < ticks.end; tick += ticks.step.ms) {
        // Gives the tick's place in thousandths of the lane width, written as a percent with one
        // decimal: x 75 in a width of 200 gives 375, shown as 37.5%. A drawing with no columns
        // divides by 1 instead of 0.
        const int64_t permille = xof(drawing, tick) * 1000 / (width > 0 ? width : 1);
        // Near an end, the time stands inside the lane rather than centred on its tick.
        const char* shift = permille < 40    ? "; transform: none"
                            : permille > 960 ? "; transform: "
                                               "translateX(-100%)"
                                             : "";
        html += "<span style=\"left: " + std::to_string(permille / 10) + "." +
                std::to_string(permille % 10) + "%" + shift + "\">" +
                ticktext(tick, offset, ticks.step.text) + "</span>";
    }
    return html + "</div>";
}

// Escapes both label and value, so callers pass raw text.
std::string fact(const char* label, const std::string& value)
{
    return "<th>" + htmlescaped(label) + "</th><td>" + htmlescaped(value) + "</td>";
}

std::string offsettext(int32_t offset)
{
    // offset is in seconds from UTC, and leftover seconds below a minute are dropped. For example,
    // -19800 gives 330 minutes and UTC-05:30.
    const int32_t minutes = (offset < 0 ? -offset : offset) / 60;
    char text[16];
    (void)std::snprintf(text, sizeof text, "UTC%c%02d:%02d", offset < 0 ? '-' : '+',
                        static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return text;
}

// With 3 failures, statuses 5 and 7, and more not kept, the text reads 3 (status 5, 7 e altri).
// With no statuses and morestatuses false, it is the bare count.
std::string failuresfact(const Timeline& timeline)
{
    std::string text = std::to_string(timeline.failures);
    for (size_t index = 0; index < timeline.statuses.size(); ++index) {
        text += (index == 0 ? " (status " : ", ") + std::to_string(timeline.statuses[index]);
    }
    if (timeline.morestatuses) {
        text += " e altri";
    }
    return text + (timeline.statuses.empty() ? "" : ")");
}

std::string facts(const PageHead& head, const Timeline& timeline, int64_t start, int64_t end)
{
    const int32_t offset = timeline.offset;
    // Four columns hold two label-and-value pairs per row.
    std::string html = "<table class=\"facts\">\n<colgroup><col style=\"width: 12%\"><col "
                       "style=\"width: 38%\"><col style=\"width: 14%\"><col "
                       "style=\"width: 36%\"></colgroup>\n";
    html += "<tr>" + fact("Log", head.logname) +
            fact("Elenco I/O", head.iolistname.empty() ? "nessuno" : head.iolistname) + "</tr>\n";
    // Shows the log's own span beside the window actually shown, both in the log's local time.
    html += "<tr>" +
            fact("Righe del log",
                 isotextat(timeline.firstms, offset) + " - " + isotextat(timeline.lastms, offset)) +
            fact("Mostrato", isotextat(start, offset) + " - " + isotextat(end, offset)) + "</tr>\n";
    html += "<tr>" +
            fact("Righe mostrate", std::to_string(timeline.rows) + ", esecuzioni di watch " +
                                       std::to_string(timeline.runs)) +
            fact("Letture fallite", failuresfact(timeline)) + "</tr>\n";
    html += "<tr>" + fact("Ore", "locali del log, " + offsettext(offset)) +
            fact("Programma", "rioconsole " + head.version) + "</tr>\n";
    return html + "</table>\n";
}

std::string lanes(const Timeline& timeline, const Drawing& drawing, const IoList& list)
{
    // The ticks and the grid are computed once here and shared by every lane and by both axes.
    const Ticks ticks = ticksof(drawing, timeline.offset);
    const std::string grid = gridpath(drawing, ticks);
    std::string html = "<table class=\"lanes\">\n<colgroup><col style=\"width: 11mm\"><col "
                       "style=\"width: 22mm\"><col style=\"width: 46mm\"><col style=\"width: "
                       "13mm\"><col></colgroup>\n";
    html += "<thead><tr><th>Ingresso</th><th>Sigla</th><th>Descrizione</th><th>Cambi</th><th>" +
            axis(drawing, ticks, timeline.offset) + "</th></tr></thead>\n<tbody>\n";
    html += "<tr class=\"bus\"><td colspan=\"4\">bus (equipment risponde)</td>" +
            cell(lanesvg(drawing, grid, lanepath(drawing, buslevel)), "lane") + "</tr>\n";
    // Indexes list.inputs for each input up to inputcount, so the list is expected to hold that
    // many entries. Tag and description are escaped; the lane SVG is not.
    for (int32_t input = 0; input < inputcount; ++input) {
        const IoEntry& entry = list.inputs[static_cast<size_t>(input)];
        const auto level = [input](const DrawingColumn& column) {
            return inputlevel(column, input);
        };
        html += "<tr>" + cell(std::to_string(input), "number") +
                cell(htmlescaped(entry.tag), "text") +
                cell(htmlescaped(entry.description), "text") +
                cell(std::to_string(timeline.changes[static_cast<size_t>(input)]), "number") +
                cell(lanesvg(drawing, grid, lanepath(drawing, level)), "lane") + "</tr>\n";
    }
    // A second axis below the last lane lets the times be read at both ends of a tall table.
    html +=
        "<tr><td colspan=\"4\"></td><td>" + axis(drawing, ticks, timeline.offset) + "</td></tr>\n";
    return html + "</tbody>\n</table>\n";
}

std::string legend(const Drawing& drawing)
{
    return "<p class=\"legend\">In alto 1, in basso 0. Una colonna del disegno vale " +
           std::to_string(drawing.width) +
           " ms: un segno verticale a sé e' un cambio che vi e' tornato indietro (un impulso). "
           "<span class=\"failing\"></span> il bus non risponde; <span class=\"unknown\"></span> "
           "ignoto (tra due esecuzioni di watch, fuori dal log). Cambi: nel tratto mostrato.</p>\n";
}

} // namespace

std::string timelinepage(const PageHead& head, const Timeline& timeline, const Drawing& drawing,
                         const IoList& list, int64_t start, int64_t end)
{
    // The equipment number goes into both the page title and the heading.
    const std::string heading =
        std::string(title) + ": equipment " + std::to_string(head.equipment);
    std::string html = "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing on the page may run or load, whatever an escaping mistake let through.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'\">\n";
    html += "<title>" + htmlescaped(heading) + "</title>\n<style>" + style + "</style>\n</head>\n";
    html += "<body>\n<h1>" + htmlescaped(heading) + "</h1>\n";
    html += facts(head, timeline, start, end) + lanes(timeline, drawing, list) + legend(drawing);
    return html + "</body>\n</html>\n";
}
