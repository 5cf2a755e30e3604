// Files written as a whole: a failure at any point leaves the file as it was,
// or absent, never half written.
#pragma once

#include <cstdio>
#include <string>

// Writes contents into "<path>.tmp" beside path, then renames that over
// path. False when a step fails (a folder that does not exist, a full
// disk): the temporary file is then removed and path is left as it was.
bool writewholefile(const std::string& path, const std::string& contents);

// Per platform: makes what was written to file reach the disk.
bool syncfile(std::FILE* file);

// Per platform: renames from to to, replacing a file of that name.
bool replacefile(const std::string& from, const std::string& to);
