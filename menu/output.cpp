// The dialogue's output reaches the stream's buffer directly, without the
// stream's checks for each call: its state records a failure all the same,
// as its own write and flush would.
#include "menu/menu.hpp"

namespace {

void send(Console& console, const char* bytes, size_t length)
{
    const auto count = static_cast<std::streamsize>(length);
    if (console.out && console.out.rdbuf()->sputn(bytes, count) != count) {
        console.out.setstate(std::ios::badbit);
    }
}

void handover(Console& console)
{
    if (console.pending.length > 0) {
        send(console, console.pending.bytes, console.pending.length);
        console.pending.length = 0;
    }
}

} // namespace

void writeoverflow(Console& console, std::string_view text)
{
    // In order, and as the stream takes it: a stream with a buffer of its
    // own keeps it until the flush point.
    handover(console);
    send(console, text.data(), text.size());
}

void writenumber(Console& console, int32_t number)
{
    if (!appendnumber(console.pending, number)) {
        handover(console);
        (void)appendnumber(console.pending, number);
    }
}

void flushout(Console& console)
{
    handover(console);
    if (console.out && console.out.rdbuf()->pubsync() != 0) {
        console.out.setstate(std::ios::badbit);
    }
}
