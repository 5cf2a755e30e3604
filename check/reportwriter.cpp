/*
 * Runs one thread that rewrites each report's file whole from the newest contents queued for it.
 * queuereport fills that report's slot under the lock and wakes the thread. The thread takes
 * filled slots lowest index first, writes with the lock released, and records each outcome,
 * notifying ended. stopreportwriter sets stopping, which the thread obeys only once every slot is
 * empty, and then joins it.
 */
#include "check/reportwriter.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

struct ReportWriter {
    std::vector<WholeFile*> files;
    std::mutex lock;
    std::condition_variable wake;
    // Told when a write ends.
    std::condition_variable ended;
    bool writing = false;
    // For each report, the newest contents whose write has not begun.
    std::vector<std::optional<std::string>> pending;
    std::vector<ReportOutcome> outcomes;
    bool stopping = false;
    std::thread thread;
};

namespace {

// The first report with contents waiting, or files.size().
size_t nextwaiting(const ReportWriter& writer)
{
    size_t index = 0;
    while (index < writer.pending.size() && !writer.pending[index].has_value()) {
        ++index;
    }
    return index;
}

void writereports(ReportWriter& writer)
{
    std::unique_lock<std::mutex> hold(writer.lock);
    for (;;) {
        const size_t index = nextwaiting(writer);
        if (index == writer.pending.size()) {
            if (writer.stopping) {
                return;
            }
            writer.wake.wait(hold);
            continue;
        }
        // Emptying the slot before the write lets contents queued during the write fill it again,
        // so they are written next rather than lost.
        const std::string contents = std::move(*writer.pending[index]);
        writer.pending[index].reset();
        writer.writing = true;
        // With the lock released, queuereport and takeoutcomes never wait on the disk.
        hold.unlock();
        ReportOutcome outcome;
        outcome.index = index;
        outcome.written = rewritewholefile(*writer.files[index], contents, outcome.reason);
        hold.lock();
        writer.writing = false;
        writer.outcomes.push_back(std::move(outcome));
        writer.ended.notify_all();
    }
}

} // namespace

ReportWriterHandle startreportwriter(const std::vector<WholeFile*>& files)
{
    ReportWriterHandle writer(new ReportWriter);
    writer->files = files;
    writer->pending.resize(files.size());
    ReportWriter& running = *writer;
    // The lambda keeps a reference to the object on the heap, which does not move: ReportWriterEnd
    // joins the thread before deleting it.
    writer->thread = std::thread([&running] { writereports(running); });
    return writer;
}

void ReportWriterEnd::operator()(ReportWriter* writer) const
{
    stopreportwriter(*writer);
    delete writer;
}

void queuereport(ReportWriter& writer, size_t index, std::string contents)
{
    {
        const std::lock_guard<std::mutex> hold(writer.lock);
        writer.pending[index] = std::move(contents);
    }
    writer.wake.notify_one();
}

std::vector<ReportOutcome> takeoutcomes(ReportWriter& writer)
{
    const std::lock_guard<std::mutex> hold(writer.lock);
    std::vector<ReportOutcome> outcomes;
    outcomes.swap(writer.outcomes);
    return outcomes;
}

bool waitreports(ReportWriter& writer, int32_t milliseconds)
{
    std::unique_lock<std::mutex> hold(writer.lock);
    // Checking writing as well as the slots keeps a write that has left its slot but not yet
    // finished from counting as done.
    return writer.ended.wait_for(hold, std::chrono::milliseconds(milliseconds), [&writer] {
        return !writer.writing && nextwaiting(writer) == writer.pending.size();
    });
}

void stopreportwriter(ReportWriter& writer)
{
    // A second stop, such as the deleter's after an explicit one, finds the thread already joined
    // and returns.
    if (!writer.thread.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(writer.lock);
        writer.stopping = true;
    }
    writer.wake.notify_one();
    writer.thread.join();
}
