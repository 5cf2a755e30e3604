// Binds libapplicom.so through the dynamic loader's usual search, so that
// LD_LIBRARY_PATH comes ahead of the program's own RUNPATH.
#include <dlfcn.h>

#include <cstddef>
#include <string>
#include <vector>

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

// The folders in which the loader looks for a library that the program
// loads, in order, as it reports them itself (LD_LIBRARY_PATH, the
// program's RUNPATH, the system's folders): only those that it searches.
std::vector<std::string> loaderfolders()
{
    std::vector<std::string> folders;
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (self == nullptr || dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) {
        return folders;
    }
    std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    info->dls_size = size.dls_size;
    info->dls_cnt = size.dls_cnt;
    if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
        for (unsigned int index = 0; index < info->dls_cnt; ++index) {
            folders.emplace_back(info->dls_serpath[index].dls_name);
        }
    }
    return folders;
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
        report.folders = loaderfolders();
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
