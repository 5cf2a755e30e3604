/*
 * Turns a BindReport into one reason line for each LibraryProblem and writes it, or an initbus
 * status, on standard error. bindreason alone builds the words, with small helpers that name an
 * architecture, join the searched folders and name the program to use instead; writebindreason
 * writes nothing when the reason is empty.
 */
#include "session/notresident.hpp"

#include "platform/textoutput.hpp"

namespace {

// Architecture::unknown, and any value outside the enumeration, fall through the switch to the
// unknown-architecture text.
std::string architecturename(Architecture architecture)
{
    switch (architecture) {
    case Architecture::x86:
        return "x86 a 32 bit";
    case Architecture::x8664:
        return "x86-64 a 64 bit";
    case Architecture::arm32:
        return "ARM a 32 bit";
    case Architecture::arm64:
        return "ARM64";
    case Architecture::class32:
        return "32 bit";
    case Architecture::class64:
        return "64 bit";
    case Architecture::unknown:
        break;
    }
    return "un'architettura sconosciuta";
}

// Joins the folders with "; " and puts no separator before the first: {"/a", "/b"} gives "/a; /b".
// An empty vector gives the no-folder text, so a reason never ends in an empty list.
std::string folderlist(const std::vector<std::string>& folders)
{
    std::string list;
    for (const std::string& folder : folders) {
        list += (list.empty() ? "" : "; ") + folder;
    }
    return list.empty() ? "nessuna cartella" : list;
}

// Without a known matching build, the program is named only by its architecture; otherwise the
// name is built from RIOCONSOLE_VERSION and the build, joined by hyphens.
std::string matchingprogram(const BindReport& report)
{
    if (report.matchingbuild.empty()) {
        return "un rioconsole costruito per la stessa architettura";
    }
    return "rioconsole-" RIOCONSOLE_VERSION "-" + report.matchingbuild;
}

} // namespace

std::string bindreason(const BindReport& report)
{
    const std::string& library = report.library;
    switch (report.problem) {
    // An empty reason, which writebindreason takes as nothing to write.
    case LibraryProblem::none:
        return "";
    case LibraryProblem::notfoundbyloader:
        return library +
               " non trovata; cercata dal caricatore dinamico nella cache di ldconfig e in: " +
               folderlist(report.folders) + " (" + report.systemerror +
               "); installare il software di comunicazione applicom, o mettere " + library +
               " in una di quelle cartelle; per provare senza hardware: rioconsole-sim";
    case LibraryProblem::notfoundinfolders:
        return library +
               " non trovata; cercata nella cartella del programma, nella cartella di sistema, "
               "nella cartella di Windows e nelle cartelle assolute di PATH: " +
               folderlist(report.folders) +
               "; installare il software di comunicazione applicom, o mettere " + library +
               " accanto al programma" +
               (report.programfolder.empty() ? "" : ", in " + report.programfolder);
    // Names the file that was found rather than the library, then its architecture, then the
    // program built for that architecture.
    case LibraryProblem::otherarchitecture:
        return report.file + " e' costruita per " + architecturename(report.architecture) +
               ": usare " + matchingprogram(report);
    case LibraryProblem::dependencymissing:
        return library + " trovata in " + report.folder +
               ", ma manca una libreria da cui dipende (cercata nella sua cartella, poi nelle "
               "cartelle di sistema e di PATH)";
    case LibraryProblem::notloaded:
        return library + " non caricata: " + report.file + " (errore " + report.systemerror + ")";
    case LibraryProblem::missingfunction:
        return "alla libreria " + library + " manca la funzione " + report.function;
    }
    // Reached only for a problem value outside the enumeration, which is treated like none.
    return "";
}

void writenonresident(std::ostream& out, StandardStream stream, bool outisconsole)
{
    writewithregisteredsign(out, stream, outisconsole, " non-resident applicom",
                            " communication software ");
}

void writebindreason(std::ostream& err, bool errisconsole, const BindReport& report,
                     bool newlinefirst)
{
    // The reason is built first, so an empty one writes no line at all, not even the leading line
    // end.
    const std::string reason = bindreason(report);
    if (!reason.empty()) {
        writetextline(err, StandardStream::error, errisconsole,
                      (newlinefirst ? "\n" : "") + std::string("rioconsole: ") + reason);
    }
}

// Writes straight on err and flushes it, without writetextline, so unlike writebindreason it takes
// no console flag.
void writeinitbusreason(std::ostream& err, int16_t status, bool newlinefirst)
{
    err << (newlinefirst ? "\n" : "") << "rioconsole: initbus ha risposto con lo status " << status
        << "\n";
    err.flush();
}
