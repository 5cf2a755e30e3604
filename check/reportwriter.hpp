// The check's reports written on a thread of their own, so that a disk that
// is slow or full never holds up the reads. Each report is written whole;
// contents handed over while a write of that report is under way wait, and
// newer contents replace them before they begin: each holds every result of
// the ones before, so the results reach the disk in the order they were
// known. The library is never called from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wholefile.hpp"

// What came of one write, of the report at index.
struct ReportOutcome {
    size_t index = 0;
    bool written = false;
    std::string reason;
};

struct ReportWriter;

// Stops the writer as stopreportwriter does, then frees it.
struct ReportWriterEnd {
    void operator()(ReportWriter* writer) const;
};

using ReportWriterHandle = std::unique_ptr<ReportWriter, ReportWriterEnd>;

// Starts the thread that writes files, each readied by preparewholefile.
ReportWriterHandle startreportwriter(const std::vector<WholeFile*>& files);

// Hands over the newest contents of the report at index.
void queuereport(ReportWriter& writer, size_t index, std::string contents);

// The writes that ended since the last call, in the order they ended.
std::vector<ReportOutcome> takeoutcomes(ReportWriter& writer);

// Waits at most milliseconds for every report handed over to be written
// or to have failed; false when writes are still under way.
bool waitreports(ReportWriter& writer, int32_t milliseconds);

// Waits until every report handed over is written or has failed, then ends
// the thread; the outcomes stay to be taken.
void stopreportwriter(ReportWriter& writer);
