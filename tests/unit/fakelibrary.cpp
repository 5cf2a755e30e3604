/*
 * Implements a recording bus library. Four functions with the library's pointer-argument
 * signatures share one file-level FakeBus. Each call appends a text line to calls and answers from
 * the scripted statuses and replies. resetfakebus clears the script and the log between tests, and
 * fakelibrary binds the four functions into a FieldbusLibrary table.
 */
#include "tests/unit/fakelibrary.hpp"

namespace {

FakeBus bus;

// The last scripted reply is never popped, so it answers every later call. With no replies
// scripted, a default FakeReply answers status 0 with both bytes 0.
FakeReply nextreply()
{
    if (bus.replies.empty()) {
        return FakeReply{};
    }
    const FakeReply reply = bus.replies.front();
    if (bus.replies.size() > 1) {
        bus.replies.pop_front();
    }
    return reply;
}

void fakeinitbus(int16_t* status)
{
    bus.calls.emplace_back("initbus");
    *status = bus.initstatus;
}

void fakeexitbus(int16_t* status)
{
    bus.calls.emplace_back("exitbus");
    *status = bus.exitstatus;
}

void fakeread(int16_t* /*channel*/, int16_t* equipment, int16_t* count, int32_t* address,
              int8_t* buffer, int16_t* status)
{
    bus.calls.push_back("readpackibyte " + std::to_string(*equipment) + " " +
                        std::to_string(*count) + " " + std::to_string(*address));
    const FakeReply reply = nextreply();
    *status = reply.status;
    // Bytes are copied only on status 0, and the second byte only when count asks for more than
    // one.
    if (reply.status == 0) {
        buffer[0] = reply.bytes[0];
        if (*count > 1) {
            buffer[1] = reply.bytes[1];
        }
    }
}

void fakewrite(int16_t* /*channel*/, int16_t* equipment, int16_t* count, int32_t* address,
               int8_t* buffer, int16_t* status)
{
    // Both buffer bytes are logged whatever count is, as signed numbers, so a byte 0xFF appears as
    // -1.
    bus.calls.push_back("writepackqbyte " + std::to_string(*equipment) + " " +
                        std::to_string(*count) + " " + std::to_string(*address) + " " +
                        std::to_string(buffer[0]) + " " + std::to_string(buffer[1]));
    *status = nextreply().status;
}

} // namespace

FakeBus& resetfakebus()
{
    // Assigning a fresh FakeBus clears the statuses, replies and call log together.
    bus = FakeBus{};
    return bus;
}

FieldbusLibrary fakelibrary()
{
    return {bindfunction(&fakeinitbus), bindfunction(&fakeexitbus), bindfunction(&fakeread),
            bindfunction(&fakewrite)};
}
