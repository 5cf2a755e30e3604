/*
 * Local time via localtime_r, whose result does not depend on shared static data; a zeroed tm on
 * failure.
 */
#include "clock.hpp"

std::tm localtimeof(std::time_t moment)
{
    std::tm local = {};
    if (localtime_r(&moment, &local) == nullptr) {
        return std::tm{};
    }
    return local;
}
