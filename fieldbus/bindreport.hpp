// Why the platform's applicom library could not be bound: what the binding
// found, in words of its own, for the session to write.
#pragma once

#include <string>
#include <vector>

enum class LibraryProblem {
    none,
    notfoundbyloader,  // systemerror: what the dynamic loader said; folders: where it looked
    notfoundinfolders, // folders: where it was looked for, in order
    otherarchitecture, // file; architecture: what it is built for; matchingbuild
    dependencymissing, // file: the library that was found; folder: where
    notloaded,         // file; systemerror: the system's error number
    missingfunction,   // function
};

enum class Architecture { unknown, x86, x8664, arm32, arm64, class32, class64 };

// Why the library cannot be used. Texts are UTF-8; their words are the
// reasons' own, written by the session.
struct BindReport {
    LibraryProblem problem = LibraryProblem::none;
    // The library's file name.
    std::string library;
    std::string file;
    std::string folder;
    std::vector<std::string> folders;
    // The program's own folder, where the Windows program looks first.
    std::string programfolder;
    std::string function;
    std::string systemerror;
    Architecture architecture = Architecture::unknown;
    // The build of this program that matches the library, where one exists.
    std::string matchingbuild;
};
