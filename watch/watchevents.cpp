#include "watch/watchevents.hpp"

#include <cstring>

#include "inputs/formats.hpp"
#include "inputs/iolist.hpp"
#include "requests/module.hpp"

bool nextevent(WatchState& state, int16_t status, const uint8_t bytes[2], WatchEvent& event)
{
    event = WatchEvent{};
    if (status != 0) {
        event.status = status;
        return failureshown(state.failure, status);
    }
    const bool recovered = failureended(state.failure);
    const bool shown =
        !state.seengood || recovered || std::memcmp(bytes, state.last, sizeof state.last) != 0;
    std::memcpy(event.bytes, bytes, sizeof event.bytes);
    event.haveprevious = state.seengood;
    std::memcpy(event.previous, state.last, sizeof event.previous);
    state.seengood = true;
    std::memcpy(state.last, bytes, sizeof state.last);
    return shown;
}

std::string watchline(const WatchEvent& event)
{
    return watchline(event, IoList{});
}

std::string watchline(const WatchEvent& event, const IoList& list)
{
    if (event.status != 0) {
        return problemwithstatus(moduleequipment, event.status);
    }
    return bitsof(event.bytes[0]) + " " + bitsof(event.bytes[1]) +
           (event.haveprevious ? inputchanges(event.previous, event.bytes, list) : "");
}
