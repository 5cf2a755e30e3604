#include "platform/clock.hpp"

#include <time.h>

std::tm localtimeof(std::time_t moment)
{
    std::tm local = {};
    if (localtime_r(&moment, &local) == nullptr) {
        return std::tm{};
    }
    return local;
}

int32_t utcoffsetof(std::time_t moment)
{
    std::tm local = {};
    if (localtime_r(&moment, &local) == nullptr) {
        return 0;
    }
    return static_cast<int32_t>(local.tm_gmtoff);
}

int64_t steadyclockms()
{
    // clock_gettime, unlike the C++ clocks, is named safe in a signal handler.
    timespec now = {};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
