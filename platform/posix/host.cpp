/*
 * Reads the host name from the system; empty when that fails.
 */
#include <unistd.h>

#include "platform/host.hpp"

std::string computername()
{
    char name[256] = {};
    // One byte short of the buffer, so the zeroed last byte always ends the name.
    if (gethostname(name, sizeof name - 1) != 0) {
        return "";
    }
    return name;
}
