#include "commands/readwrite.hpp"

#include "inputs/formats.hpp"
#include "platform/exitstatus.hpp"
#include "requests/busrequests.hpp"
#include "session/ending.hpp"

int runread(const ReadOptions& options, CommandStreams& streams)
{
    const Reply reply = options.onebyte ? readsinglebyte(moduleequipment, options.address)
                                        : readbothbytes(moduleequipment);
    if (reply.outcome != Outcome::done) {
        return closingstatus(streams.out, exitsuccess);
    }
    if (reply.status != 0) {
        streams.err << problemwithstatus(moduleequipment, reply.status) << "\n";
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
        streams.err << problemwithstatus(moduleequipment, reply.status) << "\n";
        return closingstatus(streams.out, exitbusfailure);
    }
    return closingstatus(streams.out, exitsuccess);
}
