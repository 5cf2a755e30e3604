#include "platform/clock.hpp"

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
