// The scan benchmark's floor: the library calls of a scan and nothing else.
// It binds the library at the path given, calls initbus, asks each
// equipment from FIRST to LAST for one input byte, as `rioconsole scan`
// does, and exitbus.
//
//     scanfloor LIBRARY FIRST LAST
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using statusfunction = void (*)(int16_t*);
using requestfunction = void (*)(int16_t*, int16_t*, int16_t*, int32_t*, int8_t*, int16_t*);

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        (void)std::fprintf(stderr, "uso: scanfloor LIBRARY FIRST LAST\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        (void)std::fprintf(stderr, "scanfloor: %s\n", dlerror());
        return 1;
    }
    auto initbus = reinterpret_cast<statusfunction>(dlsym(library, "initbus"));
    auto exitbus = reinterpret_cast<statusfunction>(dlsym(library, "exitbus"));
    auto readpackibyte = reinterpret_cast<requestfunction>(dlsym(library, "readpackibyte"));
    if (initbus == nullptr || exitbus == nullptr || readpackibyte == nullptr) {
        return 1;
    }
    int16_t status = 0;
    initbus(&status);
    if (status != 0) {
        return 1;
    }
    const auto last = static_cast<int16_t>(std::strtol(argv[3], nullptr, 10));
    for (auto equipment = static_cast<int16_t>(std::strtol(argv[2], nullptr, 10));
         equipment <= last; ++equipment) {
        int16_t channel = 0;
        int16_t count = 1;
        int32_t address = 0;
        int8_t buffer[2] = {0, 0};
        readpackibyte(&channel, &equipment, &count, &address, buffer, &status);
    }
    exitbus(&status);
    return 0;
}
