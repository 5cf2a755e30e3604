// POSIX has no names reserved for devices: a log goes where its name leads,
// as for any program that appends to a file.
#include "platform/diskfile.hpp"

bool diskfilename(const std::string& /*path*/, std::string& /*reason*/)
{
    return true;
}

bool ondisk(std::FILE* /*file*/, std::string& /*reason*/)
{
    return true;
}
