#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/wholefile.hpp"

namespace {

const char notafile[] = "non e' un file ordinario";

std::string systemreason(int error)
{
    return std::strerror(error);
}

// What a file that is not a regular one is, for the reason it is refused.
std::string kindof(int descriptor, const struct stat& status)
{
    if (S_ISDIR(status.st_mode)) {
        return systemreason(EISDIR);
    }
    if (S_ISFIFO(status.st_mode)) {
        return "e' una FIFO, non un file ordinario";
    }
    if (S_ISCHR(status.st_mode) && isatty(descriptor) != 0) {
        return "e' un terminale, non un file ordinario";
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return "e' un dispositivo, non un file ordinario";
    }
    if (S_ISSOCK(status.st_mode)) {
        return "e' un socket, non un file ordinario";
    }
    return notafile;
}

std::string folderof(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why a link is not followed: the kernel's protected_symlinks rule, kept
// whatever that setting is here.
const char plantedlink[] =
    "collegamento simbolico di un altro utente in una cartella condivisa: non seguito";

// Whether the kernel's protected_symlinks would refuse to follow a link
// owned by owner in folder: a sticky folder that others can write, the link
// owned neither by this user nor by the folder's owner.
bool plantedin(const std::string& folder, uid_t owner)
{
    struct stat status = {};
    if (stat(folder.c_str(), &status) != 0) {
        return false;
    }
    const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
    return shared && owner != geteuid() && owner != status.st_uid;
}

// The parts of a path between its slashes, last first.
std::vector<std::string> partsreversed(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        if (slash > start) {
            parts.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return {parts.rbegin(), parts.rend()};
}

// Follows path's symbolic links one part at a time, as the kernel does,
// into the name of the file it leads to, even one that does not exist yet
// (a part that is not there ends the walk: the rest is taken as it is).
// False, with the reason, for a link the kernel would not follow.
bool followlinks(const std::string& path, std::string& followed, std::string& reason)
{
    // What is walked so far, without its last slash: "" is the root.
    std::string walked = path[0] == '/' ? "" : ".";
    std::vector<std::string> left = partsreversed(path);
    int links = 0;
    bool missing = false;
    while (!left.empty()) {
        const std::string part = left.back();
        left.pop_back();
        std::string next = walked;
        next += "/";
        next += part;
        struct stat status = {};
        if (!missing && part != "." && lstat(next.c_str(), &status) != 0) {
            missing = true;
        }
        if (missing || part == "." || !S_ISLNK(status.st_mode)) {
            walked = next;
            continue;
        }
        if (plantedin(walked.empty() ? "/" : walked, status.st_uid)) {
            reason = plantedlink;
            return false;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(next.c_str(), target, sizeof target - 1);
        if (length <= 0 || ++links > 40) {
            reason = systemreason(length <= 0 ? errno : ELOOP);
            return false;
        }
        const std::string named(target, static_cast<size_t>(length));
        if (named[0] == '/') {
            walked = "";
        }
        const std::vector<std::string> inner = partsreversed(named);
        left.insert(left.end(), inner.begin(), inner.end());
    }
    // A name without links stays as it was given.
    followed = links == 0 ? path : (walked.empty() ? "/" : walked);
    return true;
}

// Creates the temporary file exclusively and keeps it open: it is written
// through that descriptor, never opened again by its name.
bool maketemporary(WholeFile& file, std::string& reason)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        unsigned char random[8] = {};
        if (getentropy(random, sizeof random) != 0) {
            reason = systemreason(errno);
            return false;
        }
        const std::string name = temporaryname(file.path, random);
        const int descriptor =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            file.temporary = name;
            file.handle = descriptor;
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
    if (path.empty()) {
        reason = systemreason(ENOENT);
        return false;
    }
    if (!followlinks(path, file.path, reason)) {
        return false;
    }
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

bool startwholefile(WholeFile& file, std::string& reason)
{
    return maketemporary(file, reason);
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
    // Close-on-exec: no child of the library's inherits it.
    return std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
}

std::FILE* openregularfile(const std::string& path, std::string& problem)
{
    // Without blocking: the open of a FIFO would wait for a writer.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        problem = systemreason(errno);
        return nullptr;
    }
    struct stat status = {};
    const bool found = fstat(descriptor, &status) == 0;
    if (!found || !S_ISREG(status.st_mode)) {
        problem = found ? kindof(descriptor, status) : systemreason(errno);
        (void)close(descriptor);
        return nullptr;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    std::FILE* file = flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0
                          ? fdopen(descriptor, "rb")
                          : nullptr;
    if (file == nullptr) {
        problem = systemreason(errno);
        (void)close(descriptor);
    }
    return file;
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

bool filestillnamed(std::FILE* file, const std::string& path)
{
    struct stat open = {};
    struct stat named = {};
    if (fstat(fileno(file), &open) != 0) {
        return true;
    }
    return stat(path.c_str(), &named) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}
