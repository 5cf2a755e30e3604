/*
 * Drives the repeated reads of both bytes. runreadloop reads, hands the reply to report, and works
 * out when the next read is due from a fixed start through nextslot. waitfornextread then fills
 * the wait by serving the command's deadlines and the operator's keys until that moment. An empty
 * over or keysopen counts as false and an empty deadline as never. So atdeadline runs only when a
 * deadline is set and has come, and takekeys only when keysopen is set and true.
 */
#include "inputs/readloop.hpp"

#include "inputs/schedule.hpp"
#include "platform/interruption.hpp"
#include "platform/operatorkeys.hpp"
#include "session/ending.hpp"

namespace {

using clock = std::chrono::steady_clock;

bool isover(const ReadLoop& loop)
{
    return loop.over && loop.over();
}

bool keyswatched(const ReadLoop& loop)
{
    return loop.keysopen && loop.keysopen();
}

// Waits until the next read is due, serving the keys and each moment that
// falls before it; false when the session was interrupted.
bool waitfornextread(const ReadLoop& loop, clock::time_point nextread)
{
    while (!isover(loop)) {
        const clock::time_point deadline =
            loop.deadline ? loop.deadline() : clock::time_point::max();
        // The comparison is strict, so a deadline falling exactly on the next read yields to the
        // read.
        const bool timed = deadline < nextread;
        const clock::time_point until = timed ? deadline : nextread;
        if (clock::now() >= until) {
            // After atdeadline the deadline is asked for again, since serving it may have moved
            // it.
            if (timed) {
                loop.atdeadline();
                continue;
            }
            return true;
        }
        if (!keyswatched(loop)) {
            // Without keys this is a plain sleep until the earlier of deadline and read; false
            // means the session was interrupted.
            if (!waituntil(until)) {
                return false;
            }
            continue;
        }
        if (waitforinput(until)) {
            loop.takekeys();
        } else if (sessioninterrupted()) {
            return false;
        }
    }
    // Returning true when over lets runreadloop's own test of over end the loop.
    return true;
}

} // namespace

void runreadloop(const ReadLoop& loop)
{
    // An intervalms of 0 gives a zero interval: nextread stays now, and the next read is made as
    // soon as the keys are served.
    const clock::duration interval = std::chrono::milliseconds(loop.intervalms);
    const clock::time_point start = clock::now();
    int64_t slot = 0;
    while (!isover(loop)) {
        const Reply reply = readbothbytes(loop.equipment);
        if (reply.outcome != Outcome::done || !loop.report(reply)) {
            return;
        }
        clock::time_point nextread = clock::now();
        if (interval > clock::duration::zero()) {
            // For example, with a 1000 ms interval, slot 0, and a read ending at 3500 ms, nextslot
            // gives 3. That slot was due at 3000 ms, already past, so the wait returns at once and
            // the reads missed in between are skipped.
            slot = nextslot(0, interval.count(), slot, (nextread - start).count());
            nextread = start + slot * interval;
        }
        // Keys are taken after every read, even when the next read is already due and no wait
        // follows.
        if (keyswatched(loop)) {
            loop.takekeys();
        }
        if (!waitfornextread(loop, nextread)) {
            return;
        }
    }
}
