/*
 * Runs read and write once on an open bus and turns the reply into an exit status. Every return
 * goes through closingstatus with the output stream. Only a reply whose outcome is done is
 * reported; any other outcome returns exitsuccess with nothing written. A nonzero bus status is
 * written to err and gives exitbusfailure.
 */
#include "commands/readwrite.hpp"

#include <chrono>

#include "inputs/formats.hpp"
#include "inputs/jsonlines.hpp"
#include "inputs/times.hpp"
#include "platform/exitstatus.hpp"
#include "requests/busrequests.hpp"
#include "session/ending.hpp"

namespace {

// The read as a line of JSON Lines: its time, equipment, status, address,
// the bytes read and the inputs they hold.
std::string readjson(const ReadOptions& options, const Reply& reply)
{
    JsonBytes read;
    // Reading both bytes starts at byte 0, so 0 is recorded there whatever options.address holds.
    read.address = options.onebyte ? options.address : 0;
    // A failed read leaves bytes empty; the JSON line is still written, carrying the status.
    if (reply.status == 0) {
        read.bytes.assign(reply.bytes, reply.bytes + (options.onebyte ? 1 : 2));
    }
    return jsonline({{"ora", jsontext(isotime(std::chrono::system_clock::now()))},
                     {"equipment", std::to_string(options.equipment)},
                     {"status", std::to_string(reply.status)},
                     {"indirizzo", std::to_string(read.address)},
                     jsonbytes(read),
                     jsoninputs(read)});
}

} // namespace

int runread(const ReadOptions& options, CommandStreams& streams)
{
    const Reply reply = options.onebyte ? readsinglebyte(options.equipment, options.address)
                                        : readbothbytes(options.equipment);
    if (reply.outcome != Outcome::done) {
        return closingstatus(streams.out, exitsuccess);
    }
    // The JSON line is written before the status check, so a failed read still leaves a record on
    // out while its problem goes to err.
    if (options.json) {
        streams.out << readjson(options, reply);
    }
    if (reply.status != 0) {
        streams.err << problemwithstatus(options.equipment, reply.status) << "\n";
        return closingstatus(streams.out, exitbusfailure);
    }
    // With JSON, the byte lines are not written.
    if (options.json) {
        return closingstatus(streams.out, exitsuccess);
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
    const Reply reply = writepackedbits(options.equipment, options.bitcount, options.firstbit,
                                        options.bytes[0], options.bytes[1]);
    // A bus status counts only when the request was done.
    if (reply.outcome == Outcome::done && reply.status != 0) {
        streams.err << problemwithstatus(options.equipment, reply.status) << "\n";
        return closingstatus(streams.out, exitbusfailure);
    }
    return closingstatus(streams.out, exitsuccess);
}
