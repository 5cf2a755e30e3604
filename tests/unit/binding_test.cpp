/*
 * Tests how the applicom library is bound: the static assertions check that the bound function
 * types cannot be called directly, one test checks the export names tried for a function, and one
 * table test pairs each LibraryProblem with the Italian message that bindreason gives for it.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "fieldbus/applicom.hpp"
#include "fieldbus/buscall.hpp"
#include "session/notresident.hpp"

namespace {

// A bound function is called through the call routine alone: a direct call,
// which would corrupt the stack with a stdcall library on 32-bit Windows,
// does not compile.
static_assert(!std::is_invocable_v<StatusFunction, int16_t*>);
// The parameter list matches that of readpackibyte (channel, equipment, count, address, buffer,
// status), so a direct call of a request function must fail to compile as well.
static_assert(!std::is_invocable_v<RequestFunction, int16_t*, int16_t*, int16_t*, int32_t*, int8_t*,
                                   int16_t*>);

// The plain name is expected first and the underscored name second.
TEST(ExportNames, PlainThenWithTheCUnderscore)
{
    EXPECT_EQ(exportnames("initbus", 4), (std::vector<std::string>{"initbus", "_initbus"}));
}

// Builds a report with only the problem and the Windows library name set; each case below then
// sets just the fields its message reads.
BindReport reportof(LibraryProblem problem)
{
    BindReport report;
    report.problem = problem;
    report.library = "APPLICOM.dll";
    return report;
}

TEST(BindReason, SaysWhyForEachProblem)
{
    // The Linux loader case: the folders are joined by "; " and the system's error text follows
    // them in parentheses.
    BindReport inloader = reportof(LibraryProblem::notfoundbyloader);
    inloader.library = "libapplicom.so";
    inloader.systemerror = "libapplicom.so: cannot open shared object file";
    inloader.folders = {"/opt/applicom/lib", "/usr/lib"};
    BindReport infolders = reportof(LibraryProblem::notfoundinfolders);
    // A folder with a non-ASCII letter must reach the message unchanged, both in the list and in
    // the closing "in C:\Società".
    infolders.folders = {"C:\\Società", "C:\\Windows\\system32", "C:\\Windows"};
    infolders.programfolder = "C:\\Società";
    // With no folders and no program folder, the message says "nessuna cartella" and ends without
    // naming a folder to put the library in.
    BindReport nofolders = reportof(LibraryProblem::notfoundinfolders);
    BindReport other = reportof(LibraryProblem::otherarchitecture);
    other.file = "C:\\Windows\\SysWOW64\\APPLICOM.dll";
    other.architecture = Architecture::x86;
    // With a matching build named, the advice names the program's own version with that suffix;
    // the ARM64 case has none and gets generic advice instead.
    other.matchingbuild = "win32";
    BindReport arm = reportof(LibraryProblem::otherarchitecture);
    arm.file = "C:\\a\\APPLICOM.dll";
    arm.architecture = Architecture::arm64;
    BindReport dependency = reportof(LibraryProblem::dependencymissing);
    dependency.file = "C:\\Program Files\\applicom\\APPLICOM.dll";
    dependency.folder = "C:\\Program Files\\applicom";
    BindReport notloaded = reportof(LibraryProblem::notloaded);
    notloaded.file = "C:\\a\\APPLICOM.dll";
    // The system error is shown as "(errore 5)" after the file's path.
    notloaded.systemerror = "5";
    BindReport function = reportof(LibraryProblem::missingfunction);
    function.function = "writepackqbyte";

    const struct {
        BindReport report;
        std::string expected;
    } rows[] = {
        {reportof(LibraryProblem::none), ""},
        {inloader, "libapplicom.so non trovata; cercata dal caricatore dinamico nella cache di "
                   "ldconfig e in: /opt/applicom/lib; /usr/lib (libapplicom.so: cannot open shared "
                   "object file); installare il software di comunicazione applicom, o mettere "
                   "libapplicom.so in una di quelle cartelle; per provare senza hardware: "
                   "rioconsole-sim"},
        {infolders, "APPLICOM.dll non trovata; cercata nella cartella del programma, nella "
                    "cartella di sistema, nella cartella di Windows e nelle cartelle assolute di "
                    "PATH: C:\\Società; C:\\Windows\\system32; C:\\Windows; installare il "
                    "software di comunicazione applicom, o mettere APPLICOM.dll accanto al "
                    "programma, in C:\\Società"},
        {nofolders, "APPLICOM.dll non trovata; cercata nella cartella del programma, nella "
                    "cartella di sistema, nella cartella di Windows e nelle cartelle assolute di "
                    "PATH: nessuna cartella; installare il software di comunicazione applicom, o "
                    "mettere APPLICOM.dll accanto al programma"},
        {other, "C:\\Windows\\SysWOW64\\APPLICOM.dll e' costruita per x86 a 32 bit: usare "
                "rioconsole-" +
                    std::string(RIOCONSOLE_VERSION) + "-win32"},
        {arm, "C:\\a\\APPLICOM.dll e' costruita per ARM64: usare un rioconsole costruito per la "
              "stessa architettura"},
        {dependency, "APPLICOM.dll trovata in C:\\Program Files\\applicom, ma manca una libreria "
                     "da cui dipende (cercata nella sua cartella, poi nelle cartelle di sistema e "
                     "di PATH)"},
        {notloaded, "APPLICOM.dll non caricata: C:\\a\\APPLICOM.dll (errore 5)"},
        {function, "alla libreria APPLICOM.dll manca la funzione writepackqbyte"},
    };
    // The first row checks that a report with no problem gives an empty reason.
    for (const auto& row : rows) {
        EXPECT_EQ(bindreason(row.report), row.expected);
    }
}

} // namespace
