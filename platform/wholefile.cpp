/*
 * Builds the shared parts of whole-file writing and reading on the per-platform prepare, start,
 * append, finish and open functions. writewholefile prepares the path with replacing allowed,
 * writes the contents in one go, then calls dropwholefile whether the write worked or not.
 * readwholefile reads an open regular file in 4096-byte pieces between markfileread(true) and
 * markfileread(false). Between those two calls an interruption with nothing open ends the program.
 */
#include "platform/wholefile.hpp"

#include "platform/interruption.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string temporaryname(const std::string& path, const unsigned char (&random)[8])
{
    // Each random byte becomes two lowercase hex digits, high nibble first: byte 0x3A gives "3a",
    // so the eight bytes add 16 digits between ".rioconsole-" and ".tmp".
    static const char digits[] = "0123456789abcdef";
    std::string name = path + ".rioconsole-";
    for (const unsigned char byte : random) {
        name += digits[byte >> 4U];
        name += digits[byte & 15U];
    }
    return name + ".tmp";
}

bool rewritewholefile(WholeFile& file, const std::string& contents, std::string& reason)
{
    // The && chain stops at the first step that fails, so finish never runs after a failed start
    // or append, and reason holds that step's text.
    return startwholefile(file, reason) && appendwholefile(file, contents, reason) &&
           finishwholefile(file, reason);
}

bool writewholefile(const std::string& path, const std::string& contents)
{
    WholeFile file;
    std::string reason;
    const bool written =
        preparewholefile(path, true, file, reason) && rewritewholefile(file, contents, reason);
    // Runs on success and on failure alike, so a write that stops partway leaves no temporary file
    // behind; reason is not passed on to the caller.
    dropwholefile(file);
    return written;
}

bool readwholefile(const std::string& path, size_t limit, std::string& contents,
                   std::string& problem)
{
    // An interruption meanwhile, with nothing open, ends the program at once.
    markfileread(true);
    std::FILE* file = openregularfile(path, problem);
    if (file == nullptr) {
        // The flag is cleared on this early return too, or it would stay set after an open that
        // failed.
        markfileread(false);
        return false;
    }
    // Cleared so that strerror below can only report an error set by these reads.
    errno = 0;
    contents.clear();
    char buffer[4096];
    bool failed = false;
    for (;;) {
        const size_t count = std::fread(buffer, 1, sizeof buffer, file);
        contents.append(buffer, count);
        // Checked after each append, so a file of exactly limit bytes is read whole, while
        // contents can briefly hold up to limit + 4096 bytes before the check fails.
        if (contents.size() > limit) {
            problem = "oltre " + std::to_string(limit) + " byte";
            failed = true;
            break;
        }
        // A short read means end of file or an error, and ferror tells them apart; a file whose
        // size is a multiple of 4096 ends on a zero-byte read.
        if (count < sizeof buffer) {
            failed = std::ferror(file) != 0;
            problem = failed ? (errno != 0 ? std::strerror(errno) : "errore di lettura") : "";
            break;
        }
    }
    (void)std::fclose(file);
    markfileread(false);
    return !failed;
}

bool samefile(const std::string& first, const std::string& second)
{
    // By UTF-8 names on every platform; an error (one is not there) is "not the same".
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::u8path(first),
                                       std::filesystem::u8path(second), error);
}
