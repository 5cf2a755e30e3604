#include "notresident.hpp"

#include <string>

namespace {

std::string bindreason(const BindReport& report)
{
    const std::string& library = report.library;
    switch (report.problem) {
    case LibraryProblem::none:
        return "";
    case LibraryProblem::notfound:
        return library + " non trovata; cercata " + report.detail;
    case LibraryProblem::otherarchitecture:
        return report.detail + " e' costruita per " + report.architecture +
               (report.matchingbuild.empty()
                    ? ": usare un rioconsole costruito per la stessa architettura"
                    : ": usare rioconsole-" RIOCONSOLE_VERSION "-" + report.matchingbuild);
    case LibraryProblem::dependencymissing:
        return library + " trovata in " + report.detail +
               ", ma manca una libreria da cui dipende (cercata nella sua cartella, poi nelle "
               "cartelle di sistema e di PATH)";
    case LibraryProblem::notloaded:
        return library + " non caricata: " + report.detail;
    case LibraryProblem::missingfunction:
        return "alla libreria " + library + " manca la funzione " + report.detail;
    }
    return "";
}

} // namespace

void writebindreason(std::ostream& err, const BindReport& report)
{
    const std::string reason = bindreason(report);
    if (!reason.empty()) {
        err << "rioconsole: " << reason << "\n";
        err.flush();
    }
}

void writeinitbusreason(std::ostream& err, int16_t status)
{
    err << "rioconsole: initbus ha risposto con lo status " << status << "\n";
    err.flush();
}
