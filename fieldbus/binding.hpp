// Loading the platform's applicom library and resolving its four functions.
#pragma once

#include <string>

#include "applicom.hpp"

enum class LibraryProblem {
    none,
    notfound,          // detail: where it was looked for
    otherarchitecture, // detail: the file; architecture: what it is built for
    dependencymissing, // detail: the folder where it was found
    notloaded,         // detail: the file and the system's error
    missingfunction,   // detail: the function's name
};

struct BindReport {
    LibraryProblem problem = LibraryProblem::none;
    // The library's file name.
    std::string library;
    std::string detail;
    std::string architecture;
    // The build of this program that matches the library, where one exists.
    std::string matchingbuild;
};

// Binds the library; on any problem nothing is bound and the report says why.
BindReport bindfieldbuslibrary(FieldbusLibrary& library);
