// open, openat, fopen and fread that hold one file, the one whose name ends
// in RIOTEST_HOLD_NAME, for RIOTEST_HOLD_MS milliseconds (10000 when unset):
// in its open, or with RIOTEST_HOLD_IN=read in its first read, as a share
// that no longer answers does. A signal meanwhile does not end the wait, as
// the system restarts a call that a signal meets. While it holds, the file
// RIOTEST_HOLD_SIGN is there, so that a test knows the moment. Preloaded
// into the program by the tests of an interruption before the bus. Linux only.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int heldfd = -1;
bool readheld = false;

bool named(const char* path)
{
    const char* name = std::getenv("RIOTEST_HOLD_NAME");
    if (path == nullptr || name == nullptr) {
        return false;
    }
    const size_t length = std::strlen(path);
    const size_t ending = std::strlen(name);
    return length >= ending && std::strcmp(path + length - ending, name) == 0;
}

bool holdin(const char* call)
{
    const char* value = std::getenv("RIOTEST_HOLD_IN");
    return std::strcmp(value != nullptr ? value : "open", call) == 0;
}

template <typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void hold()
{
    const char* sign = std::getenv("RIOTEST_HOLD_SIGN");
    if (sign != nullptr) {
        std::FILE* file = real<std::FILE* (*)(const char*, const char*)>("fopen")(sign, "w");
        if (file != nullptr) {
            (void)std::fclose(file);
        }
    }
    const char* value = std::getenv("RIOTEST_HOLD_MS");
    const long milliseconds = value != nullptr ? std::strtol(value, nullptr, 10) : 10000;
    timespec length{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (nanosleep(&length, &length) != 0) {
    }
}

int opened(const char* path, int descriptor)
{
    if (named(path)) {
        if (holdin("open")) {
            hold();
        }
        heldfd = descriptor;
    }
    return descriptor;
}

std::FILE* fopened(const char* path, std::FILE* file)
{
    (void)opened(path, file != nullptr ? fileno(file) : -1);
    return file;
}

} // namespace

// The mode that follows the flags of a file that the call may create.
#define MODEOF(flags)                                                                              \
    int mode = 0;                                                                                  \
    if (((flags) & (O_CREAT | O_TMPFILE)) != 0) {                                                  \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode = va_arg(arguments, int);                                                             \
        va_end(arguments);                                                                         \
    }

// The names of the C library's own declarations are its own.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name,cppcoreguidelines-macro-usage,clang-analyzer-valist.Uninitialized)
extern "C" int open(const char* path, int flags, ...)
{
    MODEOF(flags)
    return opened(path, real<int (*)(const char*, int, ...)>("open")(path, flags, mode));
}

extern "C" int open64(const char* path, int flags, ...)
{
    MODEOF(flags)
    return opened(path, real<int (*)(const char*, int, ...)>("open64")(path, flags, mode));
}

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    MODEOF(flags)
    return opened(path,
                  real<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode));
}

extern "C" std::FILE* fopen(const char* path, const char* mode)
{
    return fopened(path, real<std::FILE* (*)(const char*, const char*)>("fopen")(path, mode));
}

extern "C" std::FILE* fopen64(const char* path, const char* mode)
{
    return fopened(path, real<std::FILE* (*)(const char*, const char*)>("fopen64")(path, mode));
}

extern "C" size_t fread(void* buffer, size_t size, size_t count, std::FILE* file)
{
    if (!readheld && heldfd >= 0 && fileno(file) == heldfd && holdin("read")) {
        readheld = true;
        hold();
    }
    return real<size_t (*)(void*, size_t, size_t, std::FILE*)>("fread")(buffer, size, count, file);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name,cppcoreguidelines-macro-usage,clang-analyzer-valist.Uninitialized)
