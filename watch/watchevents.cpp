/*
 * Turns each read into a WatchEvent and decides whether it is shown: nextevent updates WatchState
 * read by read, endevent builds the closing row from that state, and watchline formats an event's
 * text.
 */
#include "watch/watchevents.hpp"

#include <cstring>

#include "inputs/formats.hpp"
#include "inputs/iolist.hpp"
#include "requests/module.hpp"

bool nextevent(WatchState& state, int16_t status, const uint8_t bytes[2], WatchEvent& event)
{
    // Reset so no field of an earlier event carries over; a failure leaves haveprevious false.
    event = WatchEvent{};
    const bool first = !state.started;
    state.started = true;
    state.laststatus = status;
    if (status != 0) {
        event.kind = first ? EventKind::start : EventKind::failure;
        event.status = status;
        // The last good bytes stay in state, so the next good read is compared with them.
        return failureshown(state.failure, status);
    }
    const bool recovered = failureended(state.failure);
    // With last {0x5A,0xC3} and bytes {0x5B,0xC3}, memcmp differs, so the read is shown.
    const bool shown =
        !state.seengood || recovered || std::memcmp(bytes, state.last, sizeof state.last) != 0;
    event.kind = first ? EventKind::start : recovered ? EventKind::recovery : EventKind::change;
    std::memcpy(event.bytes, bytes, sizeof event.bytes);
    event.haveprevious = state.seengood;
    std::memcpy(event.previous, state.last, sizeof event.previous);
    state.seengood = true;
    std::memcpy(state.last, bytes, sizeof state.last);
    return shown;
}

bool endevent(const WatchState& state, WatchEvent& event)
{
    event = WatchEvent{};
    event.kind = EventKind::end;
    event.status = state.laststatus;
    std::memcpy(event.bytes, state.last, sizeof event.bytes);
    // Its bytes are those of the last good read.
    return state.started;
}

std::string watchline(const WatchEvent& event, int16_t equipment)
{
    return watchline(event, equipment, IoList{});
}

std::string watchline(const WatchEvent& event, int16_t equipment, const IoList& list)
{
    if (event.status != 0) {
        return problemwithstatus(equipment, event.status);
    }
    return inputdigits(event.bytes) +
           (event.haveprevious ? inputchanges(event.previous, event.bytes, list) : "");
}
