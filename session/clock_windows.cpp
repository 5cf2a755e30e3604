/*
 * Local time via localtime_s, which takes its arguments in reverse order; a zeroed tm on failure.
 */
#include "clock.hpp"

std::tm localtimeof(std::time_t moment)
{
    std::tm local = {};
    if (localtime_s(&local, &moment) != 0) {
        return std::tm{};
    }
    return local;
}
