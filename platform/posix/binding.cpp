// Binds libapplicom.so through the dynamic loader's usual search, so that
// LD_LIBRARY_PATH comes ahead of the program's own RUNPATH.
#include <dlfcn.h>

#include <string>

#include "platform/binding.hpp"

namespace {

const char libraryname[] = "libapplicom.so";

template <typename Function>
bool resolve(void* handle, const char* name, BoundFunction<Function>& function, BindReport& report)
{
    void* symbol = dlsym(handle, name);
    // POSIX guarantees that a data pointer from dlsym converts to a function pointer.
    function = BoundFunction<Function>(reinterpret_cast<void (*)()>(symbol));
    if (symbol == nullptr) {
        report.problem = LibraryProblem::missingfunction;
        report.function = name;
    }
    return symbol != nullptr;
}

} // namespace

BindReport bindfieldbuslibrary(FieldbusLibrary& library)
{
    library = FieldbusLibrary{};
    BindReport report;
    report.library = libraryname;
    // The handle is kept for the whole run: the library's communication stays open until exitbus.
    void* handle = dlopen(libraryname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        const std::string text = error != nullptr ? error : "";
        // The loader names a library of the other word size by its ELF class:
        // "<file>: wrong ELF class: ELFCLASS32".
        const size_t wrongclass = text.find(": wrong ELF class");
        if (wrongclass != std::string::npos) {
            report.problem = LibraryProblem::otherarchitecture;
            report.file = text.substr(0, wrongclass);
            report.architecture = text.find("ELFCLASS32", wrongclass) != std::string::npos
                                      ? Architecture::class32
                                      : Architecture::class64;
            return report;
        }
        report.problem = LibraryProblem::notfoundbyloader;
        report.systemerror = text;
        return report;
    }
    FieldbusLibrary found;
    if (resolve(handle, "initbus", found.initbus, report) &&
        resolve(handle, "exitbus", found.exitbus, report) &&
        resolve(handle, "readpackibyte", found.readpackibyte, report) &&
        resolve(handle, "writepackqbyte", found.writepackqbyte, report)) {
        library = found;
        return report;
    }
    dlclose(handle);
    return report;
}
