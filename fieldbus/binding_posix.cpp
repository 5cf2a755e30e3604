// Binds libapplicom.so through the dynamic loader's usual search, so that
// LD_LIBRARY_PATH comes ahead of the program's own RUNPATH.
#include <dlfcn.h>

#include "applicom.hpp"

namespace {

template <typename Function> bool resolve(void* handle, const char* name, Function& function)
{
    void* symbol = dlsym(handle, name);
    // POSIX guarantees that a data pointer from dlsym converts to a function pointer.
    function = reinterpret_cast<Function>(symbol);
    return symbol != nullptr;
}

} // namespace

bool bindfieldbuslibrary(FieldbusLibrary& library)
{
    library = FieldbusLibrary{};
    // The handle is kept for the whole run: the library's communication stays open until exitbus.
    void* handle = dlopen("libapplicom.so", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    FieldbusLibrary found;
    if (resolve(handle, "initbus", found.initbus) && resolve(handle, "exitbus", found.exitbus) &&
        resolve(handle, "readpackibyte", found.readpackibyte) &&
        resolve(handle, "writepackqbyte", found.writepackqbyte)) {
        library = found;
        return true;
    }
    dlclose(handle);
    return false;
}
