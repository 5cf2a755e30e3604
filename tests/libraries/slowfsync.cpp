// fsync and fdatasync that take RIOTEST_FSYNC_MS milliseconds (500 when
// unset) before they do their work, as on a USB stick or a network share:
// preloaded into the program by the check's tests of reads that keep their
// schedule while the reports are written; into Wine for the Windows program,
// whose FlushFileBuffers Wine runs as an fsync of the program's own process.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

void wait()
{
    const char* value = std::getenv("RIOTEST_FSYNC_MS");
    const long milliseconds = value != nullptr ? std::strtol(value, nullptr, 10) : 500;
    timespec length{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (nanosleep(&length, &length) != 0) {
    }
}

template <typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int descriptor)
{
    wait();
    return real<int (*)(int)>("fsync")(descriptor);
}

extern "C" int fdatasync(int descriptor)
{
    wait();
    return real<int (*)(int)>("fdatasync")(descriptor);
}
