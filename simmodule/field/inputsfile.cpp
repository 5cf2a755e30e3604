/*
 * Finds, prepares, writes and locks the inputs file for the press program. defaultpath picks a
 * per-user place and makedefaultfolder makes and checks its folder. writeatomic replaces the
 * file's whole text through the WholeFile functions. lockinputs holds an exclusive lock on a .lock
 * file beside it, so that one press program at a time presses a file.
 */
#include "simmodule/field/inputsfile.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/wholefile.hpp"

namespace field {

namespace {

std::string folderof(const std::string& path)
{
    // "/run/x/inputs" gives "/run/x", "/inputs" gives "/", and a bare "inputs" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(const std::string& what)
{
    // Reads errno, so it must be called right after the failing call.
    return what + ": " + std::strerror(errno);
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
    // Example: with no absolute XDG_RUNTIME_DIR or TMPDIR, user id 1000 gets
    // /tmp/rioconsole-sim-1000/inputs.
    return base + "/rioconsole-sim-" + std::to_string(getuid()) + "/inputs";
}

bool makedefaultfolder(const std::string& path, std::string& problem)
{
    const std::string folder = folderof(path);
    // Only the last folder level is made, with mode 0700; a folder that already exists is accepted
    // and then checked.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = reason("cannot make " + folder);
        return false;
    }
    // In a shared /tmp the name may have been taken by someone else.
    struct stat status {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails the check.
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
    // The program's own whole file: a reader sees the old text or the new.
    WholeFile file;
    std::string why;
    const bool written =
        preparewholefile(path, true, file, why) && rewritewholefile(file, text, why);
    dropwholefile(file);
    // problem is emptied on success, so no old failure stays on the screen.
    problem = written ? "" : "cannot replace " + path + ": " + why;
    return written;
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
    // Non-blocking: a lock held elsewhere fails at once with EWOULDBLOCK, which sets busy. The
    // descriptor that is returned must stay open to keep the lock.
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
