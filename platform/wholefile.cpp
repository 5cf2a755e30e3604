#include "platform/wholefile.hpp"

#include <cerrno>
#include <cstring>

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

bool readwholefile(const std::string& path, size_t limit, std::string& contents,
                   std::string& problem)
{
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        problem = errno != 0 ? std::strerror(errno) : "errore di lettura";
        return false;
    }
    contents.clear();
    char buffer[4096];
    bool failed = false;
    for (;;) {
        const size_t count = std::fread(buffer, 1, sizeof buffer, file);
        contents.append(buffer, count);
        if (contents.size() > limit) {
            problem = "oltre " + std::to_string(limit) + " byte";
            failed = true;
            break;
        }
        if (count < sizeof buffer) {
            failed = std::ferror(file) != 0;
            problem = failed ? (errno != 0 ? std::strerror(errno) : "errore di lettura") : "";
            break;
        }
    }
    (void)std::fclose(file);
    return !failed;
}
