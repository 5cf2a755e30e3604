/*
 * Turns the program's arguments into a Command and runs it. parsecommand dispatches on the first
 * word to one parser per command. Each parser checks argument counts, repetitions and ranges, and
 * either sets kind or leaves a bad Command carrying a one-line problem. needsnobus and
 * answerwithoutbus handle help, version, bad lines and refused writes without the bus. runcommand
 * checks the binding, opens watch's log, opens the bus and dispatches; runread, runwrite and
 * runwatch all end through closingstatus, which flushes output and closes the bus.
 */
#include "commands.hpp"

#include <algorithm>
#include <chrono>

#include "checkcommand.hpp"
#include "eventlog.hpp"
#include "formatting.hpp"
#include "requests/busrequests.hpp"
#include "requests/requesttexts.hpp"
#include "session/exitstatus.hpp"
#include "session/interruption.hpp"
#include "session/notresident.hpp"
#include "session/textoutput.hpp"
#include "watchsink.hpp"

namespace {

// Written after the problem of every bad command line, so the user sees the full syntax.
const char usageline[] = "uso: rioconsole [read [BYTE] | write COUNT FIRST B0 B1 | watch "
                         "[--interval MS] [--count N] [--lines] [--log FILE] | check "
                         "[--inputs LIST] [--interval MS] [--timeout S] [--report FILE] | "
                         "--help | --version]\n";

// The text ends with a comma because answerwithoutbus appends interruptionstatushelp() and a
// closing ".\n" to complete the list of exit statuses.
const char helptext[] =
    "rioconsole: console del modulo SAIA RIO 16I DP (16 ingressi), equipment 20\n"
    "\n"
    "  rioconsole                         il menu\n"
    "  rioconsole read                    legge i due byte di ingresso, dal byte 0\n"
    "  rioconsole read BYTE               legge un byte all'indirizzo BYTE\n"
    "  rioconsole write COUNT FIRST B0 B1 scrive COUNT bit dal bit FIRST, valori\n"
    "                                     B0 e B1\n"
    "  rioconsole watch [--interval MS] [--count N] [--lines] [--log FILE]\n"
    "                                     legge i due byte ogni MS millisecondi\n"
    "                                     (100), N volte o fino a Ctrl-C; su una\n"
    "                                     console mostra un pannello dei 16\n"
    "                                     ingressi, altrimenti (o con --lines)\n"
    "                                     scrive una riga a ogni cambiamento;\n"
    "                                     --log aggiunge ogni evento in CSV a FILE\n"
    "  rioconsole check [--inputs LIST] [--interval MS] [--timeout S] [--report FILE]\n"
    "                                     verifica del cablaggio: gli ingressi di\n"
    "                                     LIST (0-15) uno alla volta, con un esito\n"
    "                                     per ognuno; Invio passa al successivo, r\n"
    "                                     ripete il precedente, q termina; FILE:\n"
    "                                     il rapporto CSV\n"
    "  rioconsole --help | -h             questo testo\n"
    "  rioconsole --version               la versione\n"
    "\n"
    "Stato d'uscita: 0 riuscito, 1 software di comunicazione non residente, 2 riga\n"
    "di comando errata o scrittura oltre i 16 bit, 3 il modulo ha risposto con uno\n"
    "status diverso da 0, 4 uscita, log o rapporto non scrivibile, 5 check con un\n"
    "guasto o ingressi non provati,\n";
// Upper bound of --interval for both watch and check, in milliseconds: one hour.
constexpr int64_t maxinterval = 3600000;
// The default interval for check, set in parsecheck; watch keeps Command's default of 100.
constexpr int32_t checkinterval = 10;
// Upper bound of --timeout in seconds: one day.
constexpr int64_t maxtimeout = 86400;
// Inputs are numbered 0 to inputcount - 1, which is the range takeinputrange accepts.
constexpr int32_t inputcount = 16;

// A decimal integer with an optional sign and nothing else, within min..max.
bool parseinteger(const std::string& text, int64_t min, int64_t max, int64_t& value)
{
    size_t index = 0;
    // Only the first character may be a sign; both '-' and '+' are skipped, but only '-' negates.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        index = 1;
    }
    // Empty text, or a lone sign with no digits, is not a number.
    if (index == text.size()) {
        return false;
    }
    int64_t magnitude = 0;
    for (; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (text[index] - '0');
        // Far beyond any limit, and far from overflowing.
        if (magnitude > INT64_C(1) << 40) {
            return false;
        }
    }
    // The range is tested only once every character has been read, so "-0" gives 0, "007" gives 7,
    // and " 7" fails on the space.
    value = negative ? -magnitude : magnitude;
    return value >= min && value <= max;
}

bool takeinteger(const std::string& text, const char* name, int64_t min, int64_t max,
                 int32_t& target, Command& command)
{
    // On failure target is left untouched and problem names the value, e.g. "abc" for MS gives
    // "valore non valido per MS: 'abc' (intero decimale da 0 a 3600000)".
    int64_t value = 0;
    if (!parseinteger(text, min, max, value)) {
        command.problem = std::string("valore non valido per ") + name + ": '" + text +
                          "' (intero decimale da " + std::to_string(min) + " a " +
                          std::to_string(max) + ")";
        return false;
    }
    // Every caller in this file passes bounds inside int32_t's range, so the value checked above
    // fits the cast.
    target = static_cast<int32_t>(value);
    return true;
}

Command bad(const std::string& problem)
{
    // kind keeps its default, bad, so the returned Command is always a bad one.
    Command command;
    command.problem = problem;
    return command;
}

Command parseread(const std::vector<std::string>& arguments)
{
    Command command;
    // arguments[0] is "read" itself, so a single argument means no BYTE was given.
    if (arguments.size() == 1) {
        command.kind = CommandKind::readboth;
        return command;
    }
    if (arguments.size() > 2) {
        return bad("argomento in piu' per read: '" + arguments[2] + "'");
    }
    // BYTE is any int32_t here and is passed to readsinglebyte as it is. On failure the Command is
    // still bad and now carries the problem.
    if (!takeinteger(arguments[1], "BYTE", INT32_MIN, INT32_MAX, command.address, command)) {
        return command;
    }
    command.kind = CommandKind::readone;
    return command;
}

Command parsewrite(const std::vector<std::string>& arguments)
{
    Command command;
    // Exactly four values must follow "write"; too few and too many get different messages.
    if (arguments.size() < 5) {
        return bad("write vuole COUNT FIRST B0 B1");
    }
    if (arguments.size() > 5) {
        return bad("argomento in piu' per write: '" + arguments[5] + "'");
    }
    int32_t bytes[2] = {0, 0};
    // The chain stops at the first value that fails, so the problem always names that one. COUNT
    // and FIRST are limited only later, by requestfitsmodule in needsnobus.
    if (!takeinteger(arguments[1], "COUNT", INT32_MIN, INT32_MAX, command.bitcount, command) ||
        !takeinteger(arguments[2], "FIRST", INT32_MIN, INT32_MAX, command.firstbit, command) ||
        !takeinteger(arguments[3], "B0", -128, 255, bytes[0], command) ||
        !takeinteger(arguments[4], "B1", -128, 255, bytes[1], command)) {
        return command;
    }
    for (int index = 0; index < 2; ++index) {
        // The low 8 bits: 200 and -56 are the same byte.
        const auto low = static_cast<uint8_t>(static_cast<uint32_t>(bytes[index]) & 0xFFU);
        // Example: 200 has low byte 0xC8, which is not below 0x80, so it is stored as 200 - 256 =
        // -56. The value 100 stays 100.
        command.bytes[index] = static_cast<int8_t>(low < 0x80U ? low : low - 0x100);
    }
    command.kind = CommandKind::write;
    return command;
}

// Takes the value of one of watch's options that have one.
bool takewatchvalue(const std::string& option, const std::string& value, Command& command)
{
    // Any option other than --interval or --count is treated as --log, so only those three may be
    // passed here.
    if (option == "--interval") {
        return takeinteger(value, "MS", 0, maxinterval, command.intervalms, command);
    }
    if (option == "--count") {
        // --count starts at 1, so 0, which means until interrupted, is reached only by leaving
        // --count out.
        return takeinteger(value, "N", 1, INT32_MAX, command.reads, command);
    }
    if (value.empty()) {
        command.problem = "valore non valido per FILE: '' (il nome di un file)";
        return false;
    }
    command.logfile = value;
    return true;
}

Command parsewatch(const std::vector<std::string>& arguments)
{
    Command command;
    std::vector<std::string> given;
    // Index 0 is "watch", so options start at 1.
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& option = arguments[index];
        if (option != "--interval" && option != "--count" && option != "--lines" &&
            option != "--log") {
            return bad("opzione sconosciuta per watch: '" + option + "'");
        }
        // An option given twice is refused even when both values are valid.
        if (std::find(given.begin(), given.end(), option) != given.end()) {
            return bad("opzione ripetuta: '" + option + "'");
        }
        given.push_back(option);
        if (option == "--lines") {
            command.lines = true;
            continue;
        }
        if (index + 1 == arguments.size()) {
            return bad("manca il valore di " + option);
        }
        // The value is consumed here and never examined as an option, so "--log --lines" logs to a
        // file named "--lines".
        ++index;
        if (!takewatchvalue(option, arguments[index], command)) {
            return command;
        }
    }
    command.kind = CommandKind::watch;
    return command;
}

bool alldigits(const std::string& text)
{
    // Signs and empty text are both rejected, so a part left empty or holding a stray '-' around a
    // dash fails here.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// One element of an input list: "12", or "0-7" from its first input to its
// last, rising or falling.
bool takeinputrange(const std::string& element, const std::string& list, Command& command)
{
    // Only the first dash splits. "1-2-3" gives a last part of "2-3", which alldigits rejects;
    // without a dash, substr takes the whole element.
    const size_t dash = element.find('-');
    const std::string first = element.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : element.substr(dash + 1);
    // Catches empty parts from ",,", a trailing comma, "-3" or "3-".
    if (!alldigits(first) || !alldigits(last)) {
        command.problem = "lista di ingressi non valida per --inputs: '" + list +
                          "' (numeri da 0 a 15 e intervalli, come 0-7,12,15)";
        return false;
    }
    int64_t from = 0;
    int64_t to = 0;
    // The digits are valid, but the value may still lie outside 0..15, as in "16" or a long string
    // that parseinteger rejects above 2^40.
    if (!parseinteger(first, 0, inputcount - 1, from) ||
        !parseinteger(last, 0, inputcount - 1, to)) {
        command.problem = "ingresso fuori da 0-15 in --inputs: '" + element + "'";
        return false;
    }
    // A falling range is walked downward: "7-5" adds 7, 6 and 5 in that order.
    const int64_t step = from <= to ? 1 : -1;
    for (int64_t input = from;; input += step) {
        // Repeats are checked against every input taken so far, including earlier elements, so
        // "0-3,2" fails at 2. Inputs already appended stay in the list.
        if (std::find(command.inputs.begin(), command.inputs.end(), input) !=
            command.inputs.end()) {
            command.problem = "ingresso ripetuto in --inputs: " + std::to_string(input);
            return false;
        }
        // The cast is within range because both ends were limited to 0..15.
        command.inputs.push_back(static_cast<int8_t>(input));
        // The step always moves toward to, so the loop reaches it and returns.
        if (input == to) {
            return true;
        }
    }
}

// "0-7,12,15": inputs and ranges of inputs, in the order to be checked.
bool takeinputlist(const std::string& list, Command& command)
{
    // Dropping the default 0..15 that parsecheck filled in makes the list replace those inputs
    // rather than add to them.
    command.inputs.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        // When no comma is left, comma is npos and substr takes the rest of the list. An empty
        // list gives one empty element, which fails.
        if (!takeinputrange(list.substr(start, comma - start), list, command)) {
            return false;
        }
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

bool takecheckoption(const std::string& option, const std::string& value, Command& command)
{
    if (option == "--inputs") {
        return takeinputlist(value, command);
    }
    if (option == "--interval") {
        return takeinteger(value, "MS", 0, maxinterval, command.intervalms, command);
    }
    if (option == "--timeout") {
        // --timeout starts at 1; 0, meaning wait until the operator moves on, comes only from
        // leaving the option out.
        return takeinteger(value, "S", 1, maxtimeout, command.timeoutseconds, command);
    }
    // Any option other than the three above is treated as --report.
    if (value.empty()) {
        command.problem = "manca il nome del file di --report";
        return false;
    }
    command.reportpath = value;
    return true;
}

Command parsecheck(const std::vector<std::string>& arguments)
{
    const char* const options[] = {"--inputs", "--interval", "--timeout", "--report"};
    // given[i] records whether options[i] has been seen; the two arrays share one order.
    bool given[4] = {false, false, false, false};
    Command command;
    command.intervalms = checkinterval;
    // By default every input is checked, from 0 to 15.
    for (int8_t input = 0; input < inputcount; ++input) {
        command.inputs.push_back(input);
    }
    // Options always come as option/value pairs, so the index steps by 2 and "--lines"-style flags
    // do not exist for check.
    for (size_t index = 1; index < arguments.size(); index += 2) {
        const std::string& option = arguments[index];
        size_t known = 0;
        while (known < 4 && option != options[known]) {
            ++known;
        }
        if (known == 4) {
            return bad("opzione sconosciuta per check: '" + option + "'");
        }
        if (given[known]) {
            return bad("opzione ripetuta: '" + option + "'");
        }
        if (index + 1 == arguments.size()) {
            return bad("manca il valore di " + option);
        }
        if (!takecheckoption(option, arguments[index + 1], command)) {
            // bad builds a new Command, so the partly filled inputs and other fields are dropped
            // and only the problem survives.
            return bad(command.problem);
        }
        given[known] = true;
    }
    command.kind = CommandKind::check;
    return command;
}

int notresident(CommandStreams& streams)
{
    // runcommand writes the specific reason after this message.
    writenonresident(streams.err, StandardStream::error, streams.errisconsole);
    streams.err << "\n";
    return exitnotresident;
}

// The exit status of a command whose bus is closed now.
int closingstatus(CommandStreams& streams, int status)
{
    // Output is flushed before the bus is closed, and the stream's state goes to endingstatus
    // along with the status.
    streams.out.flush();
    closebus();
    return endingstatus(streams.out, status);
}

int runread(const Command& command, CommandStreams& streams)
{
    const Reply reply =
        command.kind == CommandKind::readone ? readsinglebyte(command.address) : readbothbytes();
    // A reply whose outcome is not done writes nothing and passes exitsuccess to closingstatus.
    if (reply.outcome != Outcome::done) {
        return closingstatus(streams, exitsuccess);
    }
    if (reply.status != 0) {
        streams.err << problemwithstatus(reply.status) << "\n";
        // A non-zero module status is exit status 3 in the help text.
        return closingstatus(streams, exitbusfailure);
    }
    if (command.kind == CommandKind::readone) {
        streams.out << byteline(command.address, reply.bytes[0]) << "\n";
    } else {
        // Both bytes are printed with their addresses 0 and 1.
        streams.out << byteline(0, reply.bytes[0]) << "\n" << byteline(1, reply.bytes[1]) << "\n";
    }
    return closingstatus(streams, exitsuccess);
}

int runwrite(const Command& command, CommandStreams& streams)
{
    const Reply reply =
        writepackedbits(command.bitcount, command.firstbit, command.bytes[0], command.bytes[1]);
    // Only a completed request with a non-zero status counts as a failure here.
    if (reply.outcome == Outcome::done && reply.status != 0) {
        streams.err << problemwithstatus(reply.status) << "\n";
        return closingstatus(streams, exitbusfailure);
    }
    return closingstatus(streams, exitsuccess);
}

// Steady inputs write nothing, so a reader that has gone is looked for: at
// most every 100 ms, which costs nothing beside the reads.
bool outputgone(std::chrono::steady_clock::time_point& lastlook)
{
    const auto now = std::chrono::steady_clock::now();
    // lastlook moves only when a look is actually made, so looks stay at least 100 ms apart
    // however fast the reads are.
    if (now - lastlook < std::chrono::milliseconds(100)) {
        return false;
    }
    lastlook = now;
    return outputclosed();
}

int runwatch(const Command& command, CommandStreams& streams, EventLog& log)
{
    using clock = std::chrono::steady_clock;
    const clock::duration interval = std::chrono::milliseconds(command.intervalms);
    const clock::time_point start = clock::now();
    // The number of interval steps since start; read k aims at start + slot * interval.
    int64_t slot = 0;
    WatchSink sink = startwatch(streams.out, log, command.lines);
    // Only the status of the last read decides between exitsuccess and exitbusfailure.
    bool lastgood = false;
    clock::time_point lastlook = start;
    // reads == 0 makes the loop run until something inside breaks it.
    for (int64_t read = 0; command.reads == 0 || read < command.reads; ++read) {
        // With a zero interval, reads follow each other with no waiting.
        if (read > 0 && interval > clock::duration::zero()) {
            ++slot;
            // Reads stay on the grid start + k * interval; a read that fell
            // more than a whole interval behind skips the slots it missed.
            const clock::duration late = clock::now() - (start + slot * interval);
            if (late > interval) {
                // Example: with a 100 ms interval and slot 5, a read at start + 750 is 250 ms
                // late, so slot becomes 5 + 2 = 7. That read aims at start + 700, and later ones
                // at start + 800 onward.
                slot += late / interval;
            }
            // A false return from waituntil ends the loop before another read.
            if (!waituntil(start + slot * interval)) {
                break;
            }
        }
        const Reply reply = readbothbytes();
        if (reply.outcome != Outcome::done) {
            break;
        }
        const bool reported = reportread(sink, reply);
        lastgood = reply.status == 0;
        if (outputgone(lastlook)) {
            // Marking the stream bad stops the loop below and makes closingstatus see a failed
            // output.
            streams.out.setstate(std::ios::badbit);
        }
        if (!reported || !streams.out) {
            break;
        }
    }
    // Every way out of the loop leaves the console as it was found.
    if (!endwatch(sink)) {
        streams.err << logwriteproblem(log) << "\n";
        return closingstatus(streams, exitoutputfailed);
    }
    // A log failure reported by endwatch takes precedence over the last read's status.
    return closingstatus(streams, lastgood ? exitsuccess : exitbusfailure);
}

} // namespace

Command parsecommand(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        return bad("nessun comando");
    }
    const std::string& name = arguments[0];
    // Help and version accept nothing after them.
    if (name == "--help" || name == "-h" || name == "--version") {
        if (arguments.size() > 1) {
            return bad("argomento in piu' per " + name + ": '" + arguments[1] + "'");
        }
        Command command;
        command.kind = name == "--version" ? CommandKind::version : CommandKind::help;
        return command;
    }
    if (name == "read") {
        return parseread(arguments);
    }
    if (name == "write") {
        return parsewrite(arguments);
    }
    if (name == "watch") {
        return parsewatch(arguments);
    }
    if (name == "check") {
        return parsecheck(arguments);
    }
    // A leading dash gets the "unknown option" message instead of the "unknown command" one.
    if (!name.empty() && name[0] == '-') {
        return bad("opzione sconosciuta: '" + name + "'");
    }
    return bad("comando sconosciuto: '" + name + "'");
}

bool needsnobus(const Command& command)
{
    switch (command.kind) {
    case CommandKind::bad:
    case CommandKind::help:
    case CommandKind::version:
        return true;
    case CommandKind::write:
        // A refused write opens no bus.
        return !requestfitsmodule(command.bitcount, command.firstbit);
    case CommandKind::readboth:
    case CommandKind::readone:
    case CommandKind::watch:
    case CommandKind::check:
        return false;
    }
    // Reached only by a kind outside the enum's listed values, which is treated as needing no bus.
    return true;
}

int answerwithoutbus(const Command& command, CommandStreams& streams)
{
    switch (command.kind) {
    case CommandKind::help:
        streams.out << helptext << interruptionstatushelp() << ".\n";
        break;
    case CommandKind::version:
        streams.out << "rioconsole " RIOCONSOLE_VERSION "\n";
        break;
    case CommandKind::write:
        streams.err << refusaltext << "\n";
        return exitbadrequest;
    default:
        // Covers bad commands and any kind not handled above; the problem is followed by the usage
        // line.
        streams.err << "rioconsole: " << command.problem << "\n" << usageline;
        return exitbadrequest;
    }
    streams.out.flush();
    // Help and version fail with exitoutputfailed when standard output could not take the text.
    return streams.out ? exitsuccess : exitoutputfailed;
}

int runcommand(const Command& command, CommandStreams& streams, const FieldbusLibrary& library,
               const BindReport& report)
{
    // Nothing else is attempted without the library: the non-resident message comes first, then
    // the reason from the bind report.
    if (!isbound(library)) {
        const int status = notresident(streams);
        writebindreason(streams.err, streams.errisconsole, report);
        return status;
    }
    // An interruption already pending returns its status before any log or bus is opened.
    if (sessioninterrupted()) {
        return interruptionstatus();
    }
    // A log that cannot be opened stops watch before the bus is opened.
    EventLog log;
    if (!command.logfile.empty() && !openeventlog(log, command.logfile)) {
        streams.err << logopenproblem(log) << "\n";
        return exitoutputfailed;
    }
    int16_t initstatus = 0;
    if (!openbus(library, initstatus)) {
        (void)closeeventlog(log);
        const int status = notresident(streams);
        writeinitbusreason(streams.err, initstatus);
        return status;
    }
    switch (command.kind) {
    case CommandKind::readboth:
    case CommandKind::readone:
        return runread(command, streams);
    case CommandKind::write:
        return runwrite(command, streams);
    case CommandKind::watch:
        return runwatch(command, streams, log);
    case CommandKind::check:
        return runcheck(command, streams);
    // Kinds that need no bus should not reach here; if one does, the open bus is still closed and
    // exitbadrequest returned.
    default:
        return closingstatus(streams, exitbadrequest);
    }
}
