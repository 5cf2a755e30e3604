// Writes a check's printable page to standard output: "sample" is a check of
// 16 inputs with every result, a hostile description among them; "longest"
// has every tag and description at its longest, and one activation of all 16
// inputs.
#include <cstdio>
#include <cstring>
#include <string>

#include "check/htmlreport.hpp"
#include "inputs/iolist.hpp"

namespace {

struct Sample {
    int8_t input;
    const char* tag;
    const char* description;
    const char* result;
    RowMark mark;
    const char* detail;
    const char* edges;
};

const Sample samples[] = {
    {0, "FC101", "Finecorsa porta aperta", "ok", RowMark::passed, "", "2"},
    {1, "FC102", "Finecorsa porta chiusa", "ok", RowMark::passed, "", "2"},
    {2, "PS103", "Pressostato aria; linea 1", "scambiato", RowMark::fault, "3", "0"},
    {3, "PS104", "Pressostato aria; linea 2", "scambiato", RowMark::fault, "2", "0"},
    {4, "LS105", "Livello serbatoio acqua: massimo", "insieme", RowMark::fault, "4+5", "2"},
    {5, "LS106", "Livello serbatoio acqua: minimo", "ok", RowMark::passed, "", "2"},
    {6, "SQ107", "Selettore manuale/automatico", "rimbalzi", RowMark::fault, "6", "6"},
    {7, "FC108", "<script>alert(1)</script> & co", "nessuna risposta", RowMark::fault, "", "0"},
    {8, "QF201", "Relè termico pompa P1", "ok", RowMark::passed, "", "2"},
    {9, "EM202", "Pulsante di emergenza quadro (NC)", "invertito", RowMark::passed, "", "2"},
    {10, "QF203", "Relè termico pompa P2", "ok", RowMark::passed, "", "2"},
    {11, "KM204", "Ritorno contattore KM4", "bloccato", RowMark::fault, "11", "1"},
    {12, "SP205", "Sensore di prossimità nastro, uscita", "ok", RowMark::passed, "", "2"},
    {13, "SP206", "Sensore di prossimità nastro, entrata", "ok", RowMark::passed, "", "2"},
    {14, "TT207", "Termostato quadro elettrico", "non provato", RowMark::untested, "", "0"},
    {15, "RIS208", "Riserva", "non provato", RowMark::untested, "", "0"},
};

const char* const results[] = {"ok",       "invertito", "insieme",          "scambiato",
                               "bloccato", "rimbalzi",  "nessuna risposta", "non provato"};

CheckPage pagehead()
{
    CheckPage page;
    page.computer = "PC-CANTIERE-07";
    page.version = RIOCONSOLE_VERSION;
    page.started = "2026-12-16T08:14:40+01:00";
    page.ended = "2026-12-16T08:31:02+01:00";
    page.haveiolist = true;
    page.iolistname = "C:\\Commesse\\2026-118\\elenco I-O quadro QE1.csv";
    page.iolistsize = "1423 byte";
    page.iolistmodified = "2026-12-15T17:02:11+01:00";
    page.rest = "00000000 00000010";
    page.onatrest = "9";
    page.failedreads = 3;
    page.failstatuses = {2, 9};
    return page;
}

void countresults(CheckPage& page)
{
    for (const char* result : results) {
        PageCount count{result, 0};
        for (const PageRow& row : page.rows) {
            count.count += row.result == result ? 1 : 0;
        }
        page.counts.push_back(count);
    }
}

CheckPage samplepage(bool longest)
{
    CheckPage page = pagehead();
    int32_t second = 0;
    for (const Sample& sample : samples) {
        PageRow row;
        row.input = sample.input;
        row.tag = longest ? "+QE1-K12.3:X1-14" : sample.tag;
        row.description = sample.description;
        if (longest) {
            row.description = "Finecorsa di sicurezza portello di ispezione lato operatore, "
                              "nastro trasportatore";
            row.description.resize(descriptioncharacters, '.');
        }
        // An activation of all 16 inputs at once.
        row.detail =
            longest && sample.input == 4 ? "0+1+2+3+4+5+6+7+8+9+10+11+12+13+14+15" : sample.detail;
        row.result = sample.result;
        row.mark = sample.mark;
        row.edges = sample.edges;
        if (sample.mark != RowMark::untested && std::strcmp(sample.edges, "0") != 0) {
            second += 47;
            char start[32];
            (void)std::snprintf(start, sizeof start, "08:%02d:%02d.%03d", 15 + second / 60,
                                second % 60, (second * 37) % 1000);
            row.start = start;
            row.duration = std::to_string(180 + 23 * sample.input);
        }
        page.rows.push_back(row);
    }
    countresults(page);
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    const bool longest = argc > 1 && std::strcmp(argv[1], "longest") == 0;
    const std::string html = checkpage(samplepage(longest));
    return std::fwrite(html.data(), 1, html.size(), stdout) == html.size() ? 0 : 1;
}
