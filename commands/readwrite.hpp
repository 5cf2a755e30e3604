// The one-shot commands: read one or both input bytes, write packed bits.
#pragma once

#include "commands/readwriteoptions.hpp"
#include "session/streams.hpp"

// Each runs on an open bus and closes it; returns the exit status.
int runread(const ReadOptions& options, CommandStreams& streams);
int runwrite(const WriteOptions& options, CommandStreams& streams);
