#include "platform/wholefile.hpp"

bool writewholefile(const std::string& path, const std::string& contents)
{
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // Synced before the rename, so that a crash cannot leave the new name
    // on a file whose bytes never reached the disk.
    const bool written =
        std::fwrite(contents.data(), 1, contents.size(), file) == contents.size() &&
        std::fflush(file) == 0 && syncfile(file);
    const bool closed = std::fclose(file) == 0;
    if (written && closed && replacefile(temporary, path)) {
        return true;
    }
    (void)std::remove(temporary.c_str());
    return false;
}
