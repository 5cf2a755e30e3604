#include "watch/eventlog.hpp"

#include <cerrno>
#include <cstring>

#include "inputs/csv.hpp"
#include "inputs/formats.hpp"
#include "platform/wholefile.hpp"

namespace {

std::string reason(int error)
{
    return error != 0 ? std::strerror(error) : "errore di scrittura";
}

std::string notalogproblem()
{
    std::string header = eventlogheader();
    header.pop_back();
    return "la prima riga non e' l'intestazione del log (" + header + ")";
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
    // Two groups of eight, input 15 first: a spreadsheet keeps them as text,
    // with every zero.
    return csvline({time, hexbyte(event.bytes[0]), hexbyte(event.bytes[1]),
                    bitsof(event.bytes[1]) + " " + bitsof(event.bytes[0]),
                    changes ? inputsthatwent(event.previous, event.bytes, true) : "",
                    changes ? inputsthatwent(event.previous, event.bytes, false) : "", "0"});
}

namespace {

// Writes text whole at the end of the log, or takes back what part of it
// was written, so that no half line is left.
bool appendtext(EventLog& log, const std::string& text)
{
    errno = 0;
    const size_t written = std::fwrite(text.data(), 1, text.size(), log.file);
    if (written == text.size()) {
        log.size += written;
        return true;
    }
    log.problem = reason(errno);
    std::clearerr(log.file);
    (void)truncatefile(log.file, static_cast<int64_t>(log.size));
    return false;
}

// The first line of what the file holds, read from its start, and whether it
// ends with CR LF; false when it has no line of the log's header.
bool hasheader(std::FILE* file, bool& crlf)
{
    std::string header = eventlogheader();
    header.pop_back();
    char first[256] = {};
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fgets(first, sizeof first, file) == nullptr) {
        return false;
    }
    std::string line = first;
    // A byte order mark, as a spreadsheet may leave when it saves as UTF-8.
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        line.erase(0, 3);
    }
    crlf = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line == header;
}

// Whether the file's last byte is a line end.
bool endsline(std::FILE* file)
{
    return std::fseek(file, -1, SEEK_END) == 0 && std::fgetc(file) == '\n';
}

} // namespace

bool openeventlog(EventLog& log, const std::string& path)
{
    log.path = path;
    errno = 0;
    // Binary: the same bytes on every platform. Read to see what is there;
    // written, always at the end.
    log.file = openfile(path, "a+b");
    if (log.file == nullptr) {
        log.problem = reason(errno);
        return false;
    }
    // Unbuffered: a line that fails is known at once, and nothing of it is left to write later.
    (void)std::setvbuf(log.file, nullptr, _IONBF, 0);
    const int64_t size =
        std::fseek(log.file, 0, SEEK_END) == 0 ? static_cast<int64_t>(std::ftell(log.file)) : -1;
    bool crlf = false;
    bool ready = false;
    if (size == 0) {
        ready = appendtext(log, eventlogheader());
    } else if (size > 0 && hasheader(log.file, crlf)) {
        log.size = static_cast<uintmax_t>(size);
        log.lineend = crlf ? "\r\n" : "\n";
        ready = endsline(log.file) || appendtext(log, log.lineend);
    } else {
        log.problem = size < 0 ? reason(errno) : notalogproblem();
    }
    if (!ready) {
        (void)std::fclose(log.file);
        log.file = nullptr;
    }
    return ready;
}

bool appendevent(EventLog& log, const std::string& line)
{
    // The file's own line ends.
    if (log.lineend == "\n" || line.empty() || line.back() != '\n') {
        return appendtext(log, line);
    }
    return appendtext(log, line.substr(0, line.size() - 1) + log.lineend);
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
