/*
 * Settles a session's exit status. An interruption's status comes first, then exitoutputfailed
 * when out is no longer good, and otherwise the status the caller passed. closingstatus flushes
 * and closes the bus before deciding, and waituntil sleeps in interruptible steps.
 */
#include "session/ending.hpp"

#include <string>

#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "platform/outputwriter.hpp"
#include "requests/busrequests.hpp"

int endingstatus(const std::ostream& out, int status)
{
    if (sessioninterrupted()) {
        return interruptionstatus();
    }
    return out ? status : exitoutputfailed;
}

int closingstatus(std::ostream& out, int status)
{
    // Flushed first, so a write failure still pending in the buffer shows in the stream state that
    // endingstatus checks.
    out.flush();
    closebus();
    return endingstatus(out, status);
}

bool waituntil(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            // Reaching the deadline still returns false if an interruption came during the last
            // wait.
            return !sessioninterrupted();
        }
        // Rounded up, so that the wait never ends before the deadline.
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        waitawhile(static_cast<int>(milliseconds));
        if (sessioninterrupted()) {
            return false;
        }
    }
}

void reportending(std::ostream& err, int status)
{
    const int16_t exitstatus = exitbusstatus();
    if (exitstatus != 0) {
        err << "rioconsole: exitbus ha risposto con lo status " << exitstatus << "\n";
    }
    const std::string problem = outputproblem();
    // The output problem is told only when the status comes from a failed output and there is a
    // reason to give.
    if (status == exitoutputfailed && !problem.empty()) {
        err << "rioconsole: impossibile scrivere sullo standard output: " << problem << "\n";
    }
    err.flush();
}
