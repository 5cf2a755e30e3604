#include "commands/readwrite.hpp"

#include "fieldbus/simstatuses.hpp"
#include "inputs/formats.hpp"
#include "platform/exitstatus.hpp"
#include "requests/busrequests.hpp"
#include "session/ending.hpp"

namespace {

// "rioconsole: problemi relativi all'equipment numero 20 (status 3); per il
// modulo simulato: ...", for the statuses that the program knows.
std::string problemline(int16_t status)
{
    const char* meaning = simstatus::meaning(status);
    return "rioconsole: " + problemwithstatus(moduleequipment, status) +
           (meaning == nullptr ? "" : std::string("; per il modulo simulato: ") + meaning);
}

} // namespace

int runread(const ReadOptions& options, CommandStreams& streams)
{
    const Reply reply = options.onebyte ? readsinglebyte(moduleequipment, options.address)
                                        : readbothbytes(moduleequipment);
    if (reply.outcome != Outcome::done) {
        return closingstatus(streams.out, exitsuccess);
    }
    if (reply.status != 0) {
        streams.err << problemline(reply.status) << "\n";
        return closingstatus(streams.out, exitbusfailure);
    }
    if (options.onebyte) {
        streams.out << byteline(options.address, reply.bytes[0]) << "\n";
    } else {
        streams.out << byteline(0, reply.bytes[0]) << "\n" << byteline(1, reply.bytes[1]) << "\n";
    }
    return closingstatus(streams.out, exitsuccess);
}

int runwrite(const WriteOptions& options, CommandStreams& streams)
{
    const Reply reply = writepackedbits(moduleequipment, options.bitcount, options.firstbit,
                                        options.bytes[0], options.bytes[1]);
    if (reply.outcome == Outcome::done && reply.status != 0) {
        streams.err << problemline(reply.status) << "\n";
        return closingstatus(streams.out, exitbusfailure);
    }
    return closingstatus(streams.out, exitsuccess);
}
