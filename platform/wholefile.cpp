#include "platform/wholefile.hpp"

bool writewholefile(const std::string& path, const std::string& contents)
{
    WholeFile file;
    std::string reason;
    const bool written =
        preparewholefile(path, true, file, reason) && rewritewholefile(file, contents, reason);
    dropwholefile(file);
    return written;
}
