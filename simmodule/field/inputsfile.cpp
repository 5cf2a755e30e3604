#include "simmodule/field/inputsfile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace field {

namespace {

std::string folderof(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameof(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string reason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool writeall(int descriptor, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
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

std::string defaultpath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return std::string(runtime) + "/rioconsole-sim/inputs";
    }
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
    return base + "/rioconsole-sim-" + std::to_string(getuid()) + "/inputs";
}

bool makedefaultfolder(const std::string& path, std::string& problem)
{
    const std::string folder = folderof(path);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = reason("cannot make " + folder);
        return false;
    }
    // In a shared /tmp the name may have been taken by someone else.
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0) {
        problem = reason(folder);
        return false;
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid()) {
        problem = folder + " is not a folder of this user's";
        return false;
    }
    return true;
}

bool writeatomic(const std::string& path, const std::string& text, std::string& problem)
{
    std::string pattern = folderof(path) + "/." + nameof(path) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        problem = reason("cannot write in " + folderof(path));
        return false;
    }
    const bool written = writeall(descriptor, text);
    const int savederror = errno;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed) {
        errno = written ? errno : savederror;
        problem = reason("cannot write " + path);
        (void)unlink(name.data());
        return false;
    }
    if (rename(name.data(), path.c_str()) != 0) {
        problem = reason("cannot replace " + path);
        (void)unlink(name.data());
        return false;
    }
    problem.clear();
    return true;
}

int lockinputs(const std::string& path, bool& busy, std::string& problem)
{
    busy = false;
    const std::string lock = path + ".lock";
    const int descriptor = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        problem = reason("cannot open " + lock);
        return -1;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        problem = busy ? path + " is pressed from another terminal already"
                       : reason("cannot lock " + lock);
        (void)close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace field
