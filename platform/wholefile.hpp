// Files written as a whole: a failure at any point leaves the file as it was,
// or absent, never half written. Names are UTF-8; on Windows the file is
// opened by its UTF-16 name, so that any name the system takes is used as it
// is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A file written whole again and again. Each time the contents go into a
// temporary file of its own beside it (a name of the program's, created
// exclusively: no file of the user's is touched), reach the disk, and the
// temporary file is renamed over it; on POSIX the folder is synced too. A
// file that is replaced keeps its permissions. Between writes there is no
// temporary file: an end that cannot wait for anything leaves none behind.
struct WholeFile {
    // The file written: a symbolic link is followed to the file it names.
    std::string path;
    // The temporary file while a write is under way; empty otherwise.
    std::string temporary;
    bool existed = false;
    // The temporary file, open, while a write in pieces is under way.
    intptr_t handle = -1;
};

// Readies path: follows a link, checks that it is not a folder (on POSIX,
// that it is a file, not a device or a pipe), and creates and removes a
// temporary file, so that a folder that cannot take it is known before
// anything else is done. False, with the system's reason, when a step
// fails; also false, with existed set and nothing created, when path names a
// file already and replace is false.
bool preparewholefile(const std::string& path, bool replace, WholeFile& file, std::string& reason);

// Writes contents as the whole file. False, with the system's reason, when
// a step fails: the file is then as it was before, and a next write tries
// again.
bool rewritewholefile(WholeFile& file, const std::string& contents, std::string& reason);

// The same in pieces, for contents too large to hold: start, then append
// each piece to the temporary file, then finish, which puts it in place. False,
// with the system's reason, when a step fails: the file is then as it was
// before, and nothing of the temporary file is left.
bool startwholefile(WholeFile& file, std::string& reason);
bool appendwholefile(WholeFile& file, const std::string& piece, std::string& reason);
bool finishwholefile(WholeFile& file, std::string& reason);

// Closes and removes the temporary file of a write under way, if any.
void dropwholefile(WholeFile& file);

// writes contents as the whole file at path, replacing one that is there.
bool writewholefile(const std::string& path, const std::string& contents);

// Whether both names lead to one file that is there (through links, or
// spelt apart).
bool samefile(const std::string& first, const std::string& second);

// The name of a temporary file beside path, made from eight random bytes,
// so that others cannot foresee it.
std::string temporaryname(const std::string& path, const unsigned char (&random)[8]);

// Per platform: std::fopen by the file's name, close-on-exec.
std::FILE* openfile(const std::string& path, const char* mode);

// Per platform: opens the file at path for reading, close-on-exec, by an
// open that cannot wait (as for a FIFO); null, with why in problem, when it
// cannot be opened or is not a regular file (a FIFO, a terminal, a device).
std::FILE* openregularfile(const std::string& path, std::string& problem);

// Reads the whole regular file at path into contents, when it holds at most limit
// bytes. False otherwise, with why in problem: the system's reason, or that
// the file is larger.
bool readwholefile(const std::string& path, size_t limit, std::string& contents,
                   std::string& problem);

// Per platform: the size in bytes and the moment of the last change (seconds
// since the epoch) of the file at path; false when they cannot be had.
bool filefacts(const std::string& path, int64_t& size, int64_t& modified);

// Per platform: whether path still names the open file: false once it was
// renamed or removed.
bool filestillnamed(std::FILE* file, const std::string& path);

// Per platform: cuts an open file back to size bytes; false when it cannot.
bool truncatefile(std::FILE* file, int64_t size);
