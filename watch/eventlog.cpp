#include "watch/eventlog.hpp"

#include <cerrno>
#include <cstring>

#include "inputs/csv.hpp"
#include "inputs/formats.hpp"

namespace {

std::string reason(int error)
{
    return error != 0 ? std::strerror(error) : "errore di scrittura";
}

} // namespace

std::string eventlogheader()
{
    return csvline({"ora", "byte0", "byte1", "ingressi", "saliti", "scesi", "status"});
}

std::string eventlogline(const std::string& time, const WatchEvent& event)
{
    if (event.status != 0) {
        return csvline({time, "", "", "", "", "", std::to_string(event.status)});
    }
    const bool changes = event.haveprevious;
    return csvline({time, hexbyte(event.bytes[0]), hexbyte(event.bytes[1]),
                    bitsof(event.bytes[1]) + bitsof(event.bytes[0]),
                    changes ? inputsthatwent(event.previous, event.bytes, true) : "",
                    changes ? inputsthatwent(event.previous, event.bytes, false) : "", "0"});
}

bool openeventlog(EventLog& log, const std::string& path)
{
    log.path = path;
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
        log.file = nullptr;
        return false;
    }
    return true;
}

bool appendevent(EventLog& log, const std::string& line)
{
    errno = 0;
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
