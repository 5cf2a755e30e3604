/*
 * Turns openbus's three outcomes into a command's result: open lets the command go on, interrupted
 * takes the interruption status with nothing written, and any other outcome writes the
 * non-resident line followed by the init reason.
 */
#include "commandline/busopening.hpp"

#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "requests/busrequests.hpp"
#include "session/notresident.hpp"

int answernotresident(CommandStreams& streams)
{
    writenonresident(streams.err, StandardStream::error, streams.errisconsole);
    streams.err << "\n";
    return exitnotresident;
}

bool openbusforcommand(const FieldbusLibrary& library, CommandStreams& streams, int& status)
{
    int16_t initstatus = 0;
    const Opening opening = openbus(library, initstatus);
    if (opening == Opening::open) {
        return true;
    }
    if (opening == Opening::interrupted) {
        status = interruptionstatus();
        return false;
    }
    status = answernotresident(streams);
    writeinitbusreason(streams.err, initstatus, false);
    return false;
}
