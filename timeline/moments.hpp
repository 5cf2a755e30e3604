// Moments as the log and the command line write them: ISO 8601 times and
// local calendar times at an offset from UTC, with no clock or time zone of
// the machine's: the offset is always given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "inputs/times.hpp"

// A time in ISO 8601 (2026-03-09T10:15:02.118+01:00, with or without the
// fraction of a second, Z for UTC) as milliseconds since the epoch and its
// offset from UTC. Without an offset, when offsetneeded is false, the time
// is taken at offset.
bool parseisotime(std::string_view text, bool offsetneeded, int64_t& ms, int32_t& offset);

// The local calendar time of a moment at an offset from UTC.
LocalMoment localmomentat(int64_t ms, int32_t offset);

// Milliseconds since the epoch of a local calendar time at its offset.
int64_t momentof(const LocalMoment& local);

// A moment that the command line names: ISO 8601 (without an offset, at
// offset), or a local time of day HH:MM[:SS[.mmm]] on the day that the
// moment day falls on at offset.
bool parsemoment(std::string_view text, int64_t day, int32_t offset, int64_t& ms);

// "2026-03-09T10:15:02.118+01:00"
std::string isotextat(int64_t ms, int32_t offset);

// "10:15:02", with ".118" when withms.
std::string clocktextat(int64_t ms, int32_t offset, bool withms);
