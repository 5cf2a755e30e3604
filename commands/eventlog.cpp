/*
 * Writes watch events to a semicolon-separated log file that is opened for appending, with each
 * line flushed as soon as it is written. openeventlog must come first: it records the path, writes
 * the header only into an empty file, and on failure leaves the reason in log.problem. appendevent
 * and closeeventlog also set problem from errno when they fail. logopenproblem and logwriteproblem
 * build their messages from path and problem. closeeventlog returns true for a log whose file is
 * null.
 */
#include "eventlog.hpp"

#include <cerrno>
#include <cstring>

namespace {

std::string hexbyte(uint8_t byte)
{
    // "0x" and two uppercase hex digits, for example 10 gives "0x0A"; eight characters leave room
    // for the five and the terminator.
    char text[8];
    (void)std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

// The inputs that went to 1 (rising) or to 0, in rising order, separated by a space.
std::string inputsthatwent(const uint8_t before[2], const uint8_t after[2], bool rising)
{
    std::string inputs;
    // Input N is bit N%8 of byte N/8, so input 9 is bit 1 of byte 1.
    for (int input = 0; input < 16; ++input) {
        const auto bit = static_cast<unsigned>(input % 8);
        const bool was = ((before[input / 8] >> bit) & 1U) != 0;
        const bool is = ((after[input / 8] >> bit) & 1U) != 0;
        // Example: before {0x01,0}, after {0x02,0}: input 1 rose and input 0 fell, so the rising
        // list is "1" and the falling list is "0".
        if (was != is && is == rising) {
            inputs += (inputs.empty() ? "" : " ") + std::to_string(input);
        }
    }
    return inputs;
}

std::string reason(int error)
{
    // When the failure left errno at 0, a fixed text stands in for the system's reason.
    return error != 0 ? std::strerror(error) : "errore di scrittura";
}

} // namespace

std::string eventlogheader()
{
    return "ora;byte0;byte1;ingressi;saliti;scesi;status\n";
}

std::string eventlogline(const std::string& time, const WatchEvent& event)
{
    if (event.status != 0) {
        // A failed read leaves the byte, input, risen and fallen fields empty and fills only the
        // status, keeping all seven columns.
        return time + ";;;;;;" + std::to_string(event.status) + "\n";
    }
    // The inputs column puts byte 1's bits before byte 0's, so input 15 comes first and input 0
    // last.
    std::string line = time + ";" + hexbyte(event.bytes[0]) + ";" + hexbyte(event.bytes[1]) + ";" +
                       bitsof(event.bytes[1]) + bitsof(event.bytes[0]) + ";";
    if (event.haveprevious) {
        line += inputsthatwent(event.previous, event.bytes, true) + ";" +
                inputsthatwent(event.previous, event.bytes, false) + ";";
    } else {
        // The first good read has nothing to compare with, so risen and fallen stay empty.
        line += ";;";
    }
    return line + "0\n";
}

bool openeventlog(EventLog& log, const std::string& path)
{
    log.path = path;
    // errno is cleared so that reason falls back to the fixed text if fopen fails without setting
    // it.
    errno = 0;
    // Binary: the same bytes on every platform.
    log.file = std::fopen(path.c_str(), "ab");
    if (log.file == nullptr) {
        log.problem = reason(errno);
        return false;
    }
    // Appending starts at the end: a file with something in it has its header.
    if (std::fseek(log.file, 0, SEEK_END) == 0 && std::ftell(log.file) == 0 &&
        !appendevent(log, eventlogheader())) {
        (void)std::fclose(log.file);
        // The file is nulled after closing, so a later closeeventlog returns true and keeps the
        // header's write problem.
        log.file = nullptr;
        return false;
    }
    return true;
}

bool appendevent(EventLog& log, const std::string& line)
{
    errno = 0;
    // Each line is flushed at once, so a write error shows here, on the event that caused it.
    if (std::fputs(line.c_str(), log.file) < 0 || std::fflush(log.file) != 0) {
        log.problem = reason(errno);
        return false;
    }
    return true;
}

bool closeeventlog(EventLog& log)
{
    if (log.file == nullptr) {
        return true;
    }
    errno = 0;
    const bool closed = std::fclose(log.file) == 0;
    log.file = nullptr;
    // A close failure does not replace an earlier write problem.
    if (!closed && log.problem.empty()) {
        log.problem = reason(errno);
    }
    return closed;
}

std::string logopenproblem(const EventLog& log)
{
    return "rioconsole: impossibile aprire il log '" + log.path + "': " + log.problem;
}

std::string logwriteproblem(const EventLog& log)
{
    return "rioconsole: impossibile scrivere il log '" + log.path + "': " + log.problem;
}
