/*
 * Runs the scan on an open bus: each listed equipment is asked for the byte at address 0, one
 * request at a time, and each answer is counted into the scan state. The state is shown either as
 * a grid redrawn in place on a console, throttled to drawgap, or as one flushed plain or JSON line
 * per equipment. The scan stops at the first request that is not done or when output fails. The
 * grid is then drawn a last time with the totals, and closingstatus closes the bus and settles the
 * status.
 */
#include "scan/scancommand.hpp"

#include <chrono>
#include <cstdlib>

#include "inputs/times.hpp"
#include "inputs/vtstyles.hpp"
#include "platform/exitstatus.hpp"
#include "platform/terminal.hpp"
#include "requests/busrequests.hpp"
#include "scan/scanlist.hpp"
#include "session/ending.hpp"

namespace {

using clock = std::chrono::steady_clock;

// The grid is drawn at most about ten times a second, and after the last answer.
constexpr std::chrono::milliseconds drawgap(90);

bool nocolorasked()
{
    const char* value = std::getenv("NO_COLOR");
    // A NO_COLOR that is set but empty counts as not asked.
    return value != nullptr && *value != '\0';
}

} // namespace

int runscan(const ScanOptions& options, CommandStreams& streams)
{
    ScanState state = startscan(options.equipments);
    const std::string closing = std::string(vtplain) + vtshowcursor;
    // The grid only when JSON is not wanted and the terminal takes VT output; otherwise plain
    // lines.
    const bool grid = !options.json && startvtoutput(scancolumns, scanrows + 1, closing);
    const bool nocolor = nocolorasked();
    bool drawn = false;
    clock::time_point lastdraw;
    for (const int16_t equipment : options.equipments) {
        const Reply reply = readsinglebyte(equipment, 0);
        // An interrupted request ends the scan; the equipment not yet asked are counted in the
        // totals.
        if (reply.outcome != Outcome::done) {
            break;
        }
        countanswer(state, reply.status, reply.bytes[0]);
        if (grid) {
            const auto now = clock::now();
            // The first answer always draws; after that, a redraw waits until at least 90 ms have
            // passed since the last one.
            if (!drawn || now - lastdraw >= drawgap) {
                if (!writevt(streams.out, drawscan(state, drawn, nocolor))) {
                    // A failed VT write marks the stream bad, so the check below ends the loop.
                    streams.out.setstate(std::ios::badbit);
                }
                drawn = true;
                lastdraw = now;
            }
        } else {
            streams.out << (options.json
                                ? scanjson(isotime(std::chrono::system_clock::now()), equipment,
                                           reply.status, reply.bytes[0])
                                : scanline(equipment, reply.status, reply.bytes[0]) + "\n");
            streams.out.flush();
        }
        if (!streams.out) {
            break;
        }
    }
    if (grid) {
        (void)writevt(streams.out, drawscan(state, drawn, nocolor));
        endvtoutput(streams.out);
        streams.out << scantotals(state);
        streams.out.flush();
    }
    return closingstatus(streams.out, state.answering > 0 ? exitsuccess : exitbusfailure);
}
