#include "watch/watchsink.hpp"

#include <cstdlib>
#include <cstring>

#include "inputs/times.hpp"
#include "platform/terminal.hpp"

namespace {

// The panel is drawn at most about ten times a second.
constexpr std::chrono::milliseconds drawgap(90);

bool nocolorasked()
{
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
}

void drawboard(WatchSink& sink, std::chrono::steady_clock::time_point now)
{
    (void)writevt(*sink.out, drawpanel(sink.board, sink.drawn, sink.nocolor));
    sink.drawn = true;
    sink.pending = false;
    sink.lastdraw = now;
}

// A console whose size changed: the panel is drawn again in place when it
// still fits; otherwise it is cleared and the lines take over, from the
// inputs as they are, until the window is large enough again.
void followresize(WatchSink& sink, std::chrono::system_clock::time_point moment)
{
    const int rows = panelheight(sink.board) + 1;
    const ConsoleResize resize = consoleresized(panelcolumns, rows);
    if (resize == ConsoleResize::fits && sink.gaveway) {
        // Drawn at once, below the lines, with what it counted meanwhile.
        sink.panel = startvtoutput(panelcolumns, rows, panelclosing());
        sink.gaveway = !sink.panel;
        return;
    }
    if (resize == ConsoleResize::none || !sink.drawn) {
        return;
    }
    (void)writevt(*sink.out, panelerase(sink.board));
    sink.drawn = false;
    if (resize == ConsoleResize::fits) {
        return;
    }
    endvtoutput(*sink.out);
    sink.panel = false;
    sink.gaveway = true;
    if (sink.state.seengood) {
        WatchEvent event;
        event.bytes[0] = sink.state.last[0];
        event.bytes[1] = sink.state.last[1];
        *sink.out << timeofday(moment) << " " << watchline(event, sink.equipment) << "\n";
        sink.out->flush();
    }
}

void drawread(WatchSink& sink, const Reply& reply, std::chrono::system_clock::time_point moment)
{
    countread(sink.board, reply.status, reply.bytes, timeofday(moment));
    sink.pending = true;
    const auto now = std::chrono::steady_clock::now();
    if (!sink.drawn || now - sink.lastdraw >= drawgap) {
        drawboard(sink, now);
    }
}

// Appends an event shown to the log when it is open; false when it could
// not be written.
bool logevent(WatchSink& sink, bool shown, std::chrono::system_clock::time_point moment,
              const WatchEvent& event)
{
    if (shown && sink.log->file != nullptr &&
        !appendevent(*sink.log, eventlogline(isotime(moment), sink.equipment, event))) {
        sink.logfailed = true;
        return false;
    }
    return true;
}

} // namespace

WatchSink startwatch(std::ostream& out, EventLog& log, const WatchForm& form, const IoList& list)
{
    WatchSink sink;
    sink.equipment = form.equipment;
    sink.board.equipment = form.equipment;
    sink.json = form.json;
    const bool lines = form.lines || form.json;
    sink.out = &out;
    sink.log = &log;
    sink.list = list;
    usetags(sink.board, list);
    // The panel and the line below it, where the cursor waits.
    sink.panel = !lines && startvtoutput(panelcolumns, panelheight(sink.board) + 1, panelclosing());
    sink.nocolor = nocolorasked();
    return sink;
}

bool reportread(WatchSink& sink, const Reply& reply)
{
    const auto moment = std::chrono::system_clock::now();
    if (sink.panel || sink.gaveway) {
        followresize(sink, moment);
    }
    WatchEvent event;
    const bool shown = nextevent(sink.state, reply.status, reply.bytes, event);
    if (sink.panel) {
        drawread(sink, reply, moment);
        return logevent(sink, shown, moment, event);
    }
    if (sink.gaveway) {
        countread(sink.board, reply.status, reply.bytes, timeofday(moment));
    }
    if (shown && sink.json) {
        *sink.out << eventjson(isotime(moment), sink.equipment, event);
        sink.out->flush();
    } else if (shown) {
        *sink.out << timeofday(moment) << " " << watchline(event, sink.equipment, sink.list)
                  << "\n";
        sink.out->flush();
    }
    return logevent(sink, shown, moment, event);
}

bool endwatch(WatchSink& sink, bool orderly)
{
    WatchEvent last;
    const std::string time = isotime(std::chrono::system_clock::now());
    if (orderly && endevent(sink.state, last)) {
        if (sink.json) {
            *sink.out << eventjson(time, sink.equipment, last);
            sink.out->flush();
        }
        if (!sink.logfailed && sink.log->file != nullptr &&
            !appendevent(*sink.log, eventlogline(time, sink.equipment, last))) {
            sink.logfailed = true;
        }
    }
    if (sink.panel) {
        if (sink.pending) {
            drawboard(sink, std::chrono::steady_clock::now());
        }
        endvtoutput(*sink.out);
    }
    const bool closed = closeeventlog(*sink.log);
    return closed && !sink.logfailed;
}
