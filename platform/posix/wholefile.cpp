#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/wholefile.hpp"

namespace {

const char notafile[] = "non e' un file ordinario";

std::string systemreason(int error)
{
    return std::strerror(error);
}

std::string folderof(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a symbolic link names, even one that does not exist yet.
std::string followlinks(const std::string& path)
{
    std::string followed = path;
    for (int links = 0; links < 40; ++links) {
        struct stat status = {};
        if (lstat(followed.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return followed;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(followed.c_str(), target, sizeof target - 1);
        if (length <= 0) {
            return followed;
        }
        const std::string named(target, static_cast<size_t>(length));
        if (named[0] == '/') {
            followed = named;
        } else {
            followed = folderof(followed);
            followed += "/";
            followed += named;
        }
    }
    return followed;
}

bool maketemporary(WholeFile& file, std::string& reason)
{
    const std::string lead = file.path + ".rioconsole-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = lead + std::to_string(attempt) + ".tmp";
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            (void)close(descriptor);
            file.temporary = name;
            return true;
        }
        if (errno != EEXIST) {
            reason = systemreason(errno);
            return false;
        }
    }
    reason = systemreason(EEXIST);
    return false;
}

bool writeall(int descriptor, const std::string& contents)
{
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t written = write(descriptor, contents.data() + done, contents.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool preparewholefile(const std::string& path, bool replace, WholeFile& file, std::string& reason)
{
    file = WholeFile{};
    file.path = followlinks(path);
    struct stat status = {};
    if (stat(file.path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            reason = systemreason(EISDIR);
            return false;
        }
        // A device or a pipe would be replaced by a file of ours.
        if (!S_ISREG(status.st_mode)) {
            reason = notafile;
            return false;
        }
        file.existed = true;
        if (!replace) {
            return false;
        }
    } else if (errno != ENOENT) {
        reason = systemreason(errno);
        return false;
    }
    // The folder must take a file of ours: known now, not at the first write.
    if (!maketemporary(file, reason)) {
        return false;
    }
    dropwholefile(file);
    return true;
}

bool rewritewholefile(WholeFile& file, const std::string& contents, std::string& reason)
{
    return startwholefile(file, reason) && appendwholefile(file, contents, reason) &&
           finishwholefile(file, reason);
}

bool startwholefile(WholeFile& file, std::string& reason)
{
    if (!maketemporary(file, reason)) {
        return false;
    }
    const int descriptor =
        open(file.temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        reason = systemreason(errno);
        dropwholefile(file);
        return false;
    }
    file.handle = descriptor;
    return true;
}

bool appendwholefile(WholeFile& file, const std::string& piece, std::string& reason)
{
    if (!writeall(static_cast<int>(file.handle), piece)) {
        reason = systemreason(errno);
        dropwholefile(file);
        return false;
    }
    return true;
}

bool finishwholefile(WholeFile& file, std::string& reason)
{
    const int descriptor = static_cast<int>(file.handle);
    file.handle = -1;
    struct stat status = {};
    // A file replaced keeps its permissions; synced before the rename, so
    // that a crash cannot leave the name on bytes that never reached the disk.
    bool done = (stat(file.path.c_str(), &status) != 0 ||
                 fchmod(descriptor, status.st_mode & 07777U) == 0) &&
                fsync(descriptor) == 0;
    int error = done ? 0 : errno;
    if (close(descriptor) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && rename(file.temporary.c_str(), file.path.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        reason = systemreason(error);
        dropwholefile(file);
        return false;
    }
    file.temporary.clear();
    const int folder = open(folderof(file.path).c_str(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        (void)fsync(folder);
        (void)close(folder);
    }
    return true;
}

void dropwholefile(WholeFile& file)
{
    if (file.handle >= 0) {
        (void)close(static_cast<int>(file.handle));
        file.handle = -1;
    }
    if (!file.temporary.empty()) {
        (void)unlink(file.temporary.c_str());
        file.temporary.clear();
    }
}

std::FILE* openfile(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

bool truncatefile(std::FILE* file, int64_t size)
{
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

bool filefacts(const std::string& path, int64_t& size, int64_t& modified)
{
    struct stat facts = {};
    if (stat(path.c_str(), &facts) != 0) {
        return false;
    }
    size = static_cast<int64_t>(facts.st_size);
    modified = static_cast<int64_t>(facts.st_mtime);
    return true;
}
