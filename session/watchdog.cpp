#include "watchdog.hpp"

#include <chrono>

#include "requests/busrequests.hpp"

namespace {

// Long enough for any call that still answers, short enough for someone who
// pressed Ctrl-C because the driver hangs; inside the 5 s that Windows gives
// at the closing of the console.
constexpr std::chrono::milliseconds grace(3000);
// How often a call that starts after the grace, or after a second
// interruption, is looked for.
constexpr int tickms = 100;

void giveupcallinprogress()
{
    const char* call = abandoncall();
    if (call == nullptr) {
        return;
    }
    writeerrorline(std::string("rioconsole: ") + call +
                   " non ha risposto: il bus non e' stato chiuso");
    endnow();
}

} // namespace

void runwatchdog()
{
    while (interruptioncount() == 0) {
        waitforinterruption(-1);
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (interruptioncount() > 1 || left <= std::chrono::steady_clock::duration::zero()) {
            giveupcallinprogress();
            waitforinterruption(tickms);
            continue;
        }
        waitforinterruption(
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
}
