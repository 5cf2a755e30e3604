// Whether a file that the program appends to is a file on a disk, not a
// device or a pipe under a file's name (Windows: NUL, COM1, \\.\ paths).
#pragma once

#include <cstdio>
#include <string>

// Per platform: false, with the reason, when path names a device however it
// is opened; looked at before opening it, as a device may act on being opened.
bool diskfilename(const std::string& path, std::string& reason);

// Per platform: false, with the reason, when the file opened is not a file
// on a disk.
bool ondisk(std::FILE* file, std::string& reason);
