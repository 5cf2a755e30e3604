/*
 * Tests that readpreviousreport reads back exactly what checkreport writes, including quoted
 * fields, doubled quotes, a negative UTC offset, untimed rows and a re-test's report. It also
 * tests that a malformed file is refused with a message that names the file and the line, and that
 * a refused reading has no rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/checkreport.hpp"
#include "check/previousreport.hpp"

namespace {

const char header[] =
    "ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms\n";

TEST(PreviousReport, ReadsWhatTheCheckWritesAsItWasWritten)
{
    const std::string report =
        std::string(header) +
        "12;1;4;PS104;\"Pressostato aria; linea 2\";ok;;2;2026-12-16T08:15:02.431+01:00;180\n"
        "3;0;3;\"=A1+QE01\"\"B\";Finecorsa già;scambiato;4 -K3;2;"
        "2026-12-16T08:15:09.002-03:30;0\n"
        "4;0;4;-K3;;non provato;status 2;0;;\n";
    // The first row's description holds a semicolon inside quotes. The second row's tag holds a
    // doubled quote inside quotes, which reads as a single quote.
    const PreviousReading reading = readpreviousreport(report, "prima.csv");
    ASSERT_TRUE(reading.accepted) << reading.refusal;
    const std::vector<ReportRow>& rows = reading.report.rows;
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[1].tag, "=A1+QE01\"B");
    EXPECT_EQ(rows[1].description, "Finecorsa già");
    EXPECT_EQ(rows[1].verdict, Verdict::scambiato);
    EXPECT_EQ(rows[1].detail, "4 -K3");
    // An offset of -03:30 gives -(3*3600 + 30*60) = -12600 seconds, so half-hour offsets keep both
    // their sign and their minutes.
    EXPECT_EQ(rows[1].start.utcoffset, -(3 * 3600 + 30 * 60));
    // The third row has empty inizio and durata_ms, so it reads as untimed.
    EXPECT_FALSE(rows[2].timed);
    // The names are listed in the file's row order (12, 3, 4), not in number order.
    EXPECT_EQ(reading.report.names.order, (std::vector<int8_t>{12, 3, 4}));
    EXPECT_EQ(reading.report.names.inputs[4].tag, "-K3");
    // Writing the rows back unmarked must give the same text byte for byte, so the reader drops
    // nothing that the writer puts out.
    EXPECT_EQ(checkreport(rows, false), report);
    // A re-test's report reads too, and writes back as one.
    std::vector<ReportRow> retested = rows;
    retested[2].retested = true;
    retested[2].previous = Verdict::bloccato;
    // Passing true writes the re-test form. Read back and written without it, that form must equal
    // the first report.
    const std::string again = checkreport(retested, true);
    const PreviousReading second = readpreviousreport(again, "dopo.csv");
    ASSERT_TRUE(second.accepted) << second.refusal;
    EXPECT_EQ(checkreport(second.report.rows, false), report);
}

TEST(PreviousReport, RefusesAnythingElseWithTheLine)
{
    struct Case {
        std::string file;
        const char* refusal;
    };
    // A valid row for input 3, which is byte 0 and bit 3 (input = byte*8 + bit, so 12 is byte 1,
    // bit 4). The cases change one field at a time.
    const std::string row = "3;0;3;;;ok;;2;;\n";
    // Each refusal is matched only as a prefix, so a case can pin just the start of a longer
    // message.
    const Case cases[] = {
        {"", "riga 1: non e' un rapporto della verifica: intestazione attesa ingresso;byte;bit;"
             "sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms"},
        {"ingresso;sigla;descrizione\n3;A;B\n", "riga 1: non e' un rapporto della verifica"},
        {std::string("\xEF\xBB\xBF") + header + row, "riga 1: non e' un rapporto della verifica"},
        {std::string(header), "riga 2: nessun ingresso nel rapporto"},
        {header + row + row, "riga 3: ingresso 3 ripetuto"},
        {header + std::string("16;2;0;;;ok;;2;;\n"), "riga 2: ingresso '16' fuori da 0-15"},
        {header + std::string("3;0;4;;;ok;;2;;\n"),
         "riga 2: byte e bit non sono quelli dell'ingresso 3"},
        {header + std::string("3;0;3;;;buono;;2;;\n"), "riga 2: esito sconosciuto 'buono'"},
        {header + std::string("3;0;3;;;in attesa;;2;;\n"), "riga 2: esito sconosciuto"},
        {header + std::string("3;0;3;;;ok;;-1;;\n"), "riga 2: fronti '-1' non validi"},
        {header + std::string("3;0;3;;;ok;;2;2026-02-30T08:00:00.000+01:00;5\n"),
         "riga 2: inizio '2026-02-30T08:00:00.000+...' o durata '5' non validi"},
        {header + std::string("3;0;3;;;ok;;2;;5\n"), "riga 2: inizio '' o durata '5' non validi"},
        {header + std::string("3;0;3;;;ok;;2\n"), "riga 2: 8 campi, non 10"},
        {header + std::string("3;0;3;ABCDEFGHIJKLMNOPQ;;ok;;2;;\n"),
         "riga 2: sigla non valida: 'ABCDEFGHIJKLMNOPQ'"},
        {header + std::string("3;0;3;\"A\x01\";;ok;;2;;\n"), "riga 2: sigla non valida: 'A?'"},
        {header + std::string("3;0;3;\"open;;ok;;2;;\n"), "riga 2: virgolette aperte e mai chiuse"},
        {header + std::string("3;0;3;;;ok;;2;;\xFF\n"),
         "riga 1: non e' un rapporto della verifica: "
         "testo non valido in UTF-8"},
        {std::string("ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms;"
                     "esito_precedente\n3;0;3;;;ok;;2;;;forse\n"),
         "riga 2: esito sconosciuto 'forse'"},
    };
    // Every refusal starts with the program name and then the file's name, and a refused reading
    // carries no rows.
    for (const Case& c : cases) {
        const PreviousReading reading = readpreviousreport(c.file, "prima.csv");
        EXPECT_FALSE(reading.accepted) << c.file;
        EXPECT_EQ(reading.refusal.rfind(std::string("rioconsole: prima.csv, ") + c.refusal, 0), 0U)
            << reading.refusal;
        EXPECT_TRUE(reading.report.rows.empty());
    }
}

} // namespace
