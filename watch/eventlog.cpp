#include "watch/eventlog.hpp"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "inputs/csv.hpp"
#include "inputs/formats.hpp"
#include "inputs/inputbits.hpp"
#include "inputs/jsonlines.hpp"
#include "platform/diskfile.hpp"
#include "platform/wholefile.hpp"

namespace {

std::string reason(int error)
{
    return error != 0 ? std::strerror(error) : "errore di scrittura";
}

// The header of the logs written before the equipment and the rows' kinds.
const char earlierheader[] = "ora;byte0;byte1;ingressi;saliti;scesi;status";

std::string headerline()
{
    std::string header = eventlogheader();
    header.pop_back();
    return header;
}

std::string notalogproblem()
{
    return "la prima riga non e' l'intestazione del log (" + headerline() + ")";
}

std::string earlierlogproblem()
{
    return "il log e' nella forma di una versione precedente, senza equipment e tipo di riga (" +
           std::string(earlierheader) + "): usare un file nuovo";
}

} // namespace

std::string eventlogheader()
{
    return csvline(
        std::vector<std::string>(std::begin(eventlogcolumns), std::end(eventlogcolumns)));
}

std::string eventlogline(const std::string& time, int16_t equipment, const WatchEvent& event)
{
    std::vector<std::string> fields(eventlogcolumncount);
    fields[timecolumn] = time;
    fields[equipmentcolumn] = std::to_string(equipment);
    fields[kindcolumn] = eventkindnames[static_cast<int>(event.kind)];
    fields[statuscolumn] = std::to_string(event.status);
    if (event.status == 0) {
        fields[byte0column] = hexbyte(event.bytes[0]);
        fields[byte1column] = hexbyte(event.bytes[1]);
        // Two groups of eight: a spreadsheet keeps them as text, with every zero.
        fields[inputscolumn] = inputdigits(event.bytes);
        if (event.haveprevious) {
            fields[rosecolumn] = inputsthatwent(event.previous, event.bytes, true);
            fields[fellcolumn] = inputsthatwent(event.previous, event.bytes, false);
        }
    }
    return csvline(fields);
}

std::string eventjson(const std::string& time, int16_t equipment, const WatchEvent& event)
{
    JsonBytes read;
    if (event.status == 0) {
        read.bytes.assign(event.bytes, event.bytes + 2);
    }
    const InputMask went =
        event.haveprevious && event.status == 0
            ? static_cast<InputMask>(inputmask(event.previous) ^ inputmask(event.bytes))
            : 0;
    return jsonline(
        {{eventlogcolumns[timecolumn], jsontext(time)},
         {eventlogcolumns[equipmentcolumn], std::to_string(equipment)},
         {eventlogcolumns[kindcolumn], jsontext(eventkindnames[static_cast<int>(event.kind)])},
         {eventlogcolumns[statuscolumn], std::to_string(event.status)},
         jsonbytes(read),
         jsoninputs(read),
         jsoninputlist(eventlogcolumns[rosecolumn],
                       static_cast<InputMask>(went & inputmask(event.bytes))),
         jsoninputlist(eventlogcolumns[fellcolumn],
                       static_cast<InputMask>(went & inputmask(event.previous)))});
}

namespace {

// The file's size as it stands; -1 when it cannot be had.
int64_t sizeasitstands(std::FILE* file)
{
    return std::fseek(file, 0, SEEK_END) == 0 ? static_cast<int64_t>(std::ftell(file)) : -1;
}

// Writes text whole at the end of the log, or takes back what part of it
// was written, so that no half line is left. The end is the file's as it
// stands just before the write, which another writer may have moved; the
// seek there also parts a read from the write, as C asks.
bool appendtext(EventLog& log, const std::string& text)
{
    errno = 0;
    const int64_t before = sizeasitstands(log.file);
    const size_t written = before >= 0 ? std::fwrite(text.data(), 1, text.size(), log.file) : 0;
    if (written == text.size()) {
        return true;
    }
    log.problem = reason(errno);
    std::clearerr(log.file);
    // Taken back only while the part is the file's end: never below what
    // another writer added.
    if (written > 0 && sizeasitstands(log.file) == before + static_cast<int64_t>(written)) {
        (void)truncatefile(log.file, before);
    }
    return false;
}

// The first line of what the file holds, without its line end and a byte
// order mark; crlf: whether it ends with CR LF.
std::string firstline(std::FILE* file, bool& crlf)
{
    char first[256] = {};
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fgets(first, sizeof first, file) == nullptr) {
        return "";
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
    return line;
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
    log.lineend = "\n";
    if (!diskfilename(path, log.problem)) {
        return false;
    }
    errno = 0;
    // Binary: the same bytes on every platform. Read to see what is there;
    // written, always at the end.
    log.file = openfile(path, "a+b");
    if (log.file == nullptr) {
        log.problem = reason(errno);
        return false;
    }
    if (!ondisk(log.file, log.problem)) {
        (void)std::fclose(log.file);
        log.file = nullptr;
        return false;
    }
    // Unbuffered: a line that fails is known at once, and nothing of it is left to write later.
    (void)std::setvbuf(log.file, nullptr, _IONBF, 0);
    const int64_t size = sizeasitstands(log.file);
    bool crlf = false;
    bool ready = false;
    const std::string first = size > 0 ? firstline(log.file, crlf) : "";
    if (size == 0) {
        ready = appendtext(log, eventlogheader());
    } else if (size > 0 && first == headerline()) {
        log.lineend = crlf ? "\r\n" : "\n";
        ready = endsline(log.file) || appendtext(log, log.lineend);
    } else if (size > 0 && first == earlierheader) {
        log.problem = earlierlogproblem();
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
    // A log renamed or removed is opened again at its name, with a header if new.
    if (!filestillnamed(log.file, log.path)) {
        (void)std::fclose(log.file);
        log.file = nullptr;
        log.notice = logmovednotice(log);
        if (!openeventlog(log, log.path)) {
            return false;
        }
    }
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

std::string logmovednotice(const EventLog& log)
{
    return "rioconsole: il log '" + log.path +
           "' e' stato spostato o rimosso: gli eventi seguenti vanno in un file nuovo con quel "
           "nome";
}

std::string logwriteproblem(const EventLog& log)
{
    return "rioconsole: impossibile scrivere il log '" + log.path + "': " + log.problem;
}
