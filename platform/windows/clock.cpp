#include "platform/clock.hpp"

#include <chrono>

std::tm localtimeof(std::time_t moment)
{
    std::tm local = {};
    if (localtime_s(&local, &moment) != 0) {
        return std::tm{};
    }
    return local;
}

int32_t utcoffsetof(std::time_t moment)
{
    // The local calendar time read as if it were UTC, less the moment itself.
    std::tm local = {};
    if (localtime_s(&local, &moment) != 0) {
        return 0;
    }
    const std::time_t shifted = _mkgmtime(&local);
    if (shifted == static_cast<std::time_t>(-1)) {
        return 0;
    }
    return static_cast<int32_t>(shifted - moment);
}

int64_t steadyclockms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
