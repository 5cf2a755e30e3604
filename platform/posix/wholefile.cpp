#include <unistd.h>

#include "platform/wholefile.hpp"

bool syncfile(std::FILE* file)
{
    return fsync(fileno(file)) == 0;
}

bool replacefile(const std::string& from, const std::string& to)
{
    // POSIX rename replaces the target in one step.
    return std::rename(from.c_str(), to.c_str()) == 0;
}
