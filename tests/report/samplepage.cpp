// Writes a check's printable page to standard output, or with "workbook" as
// the second argument its workbook: "sample" is a check of 16 inputs with
// every result, a hostile description among them; "longest" has every tag,
// description and the site at their longest, and every input "insieme"
// with all 16; "retest" is the longest as a re-test; "incomplete" is a
// check of 4 inputs of 16, cut short.
#include <cstdio>
#include <cstring>
#include <string>

#include "check/checklines.hpp"
#include "check/checkoptions.hpp"
#include "check/checksheets.hpp"
#include "check/htmlreport.hpp"
#include "check/reportrows.hpp"
#include "inputs/iolist.hpp"

namespace {

struct Sample {
    int8_t input;
    const char* tag;
    const char* description;
    Verdict verdict;
    const char* detail;
    int32_t edges;
};

const Sample samples[] = {
    {0, "FC101", "Finecorsa porta aperta", Verdict::ok, "", 2},
    {1, "FC102", "Finecorsa porta chiusa", Verdict::ok, "", 2},
    {2, "PS103", "Pressostato aria; linea 1", Verdict::scambiato, "3 PS104", 2},
    {3, "PS104", "Pressostato aria; linea 2", Verdict::scambiato, "2 PS103", 2},
    {4, "LS105", "Livello serbatoio acqua: massimo", Verdict::insieme, "4 LS105+5 LS106", 2},
    {5, "LS106", "Livello serbatoio acqua: minimo", Verdict::ok, "", 2},
    {6, "SQ107", "Selettore manuale/automatico", Verdict::rimbalzi, "6", 6},
    {7, "FC108", "<script>alert(1)</script> & co", Verdict::nessunarisposta, "", 0},
    {8, "QF201", "Relè termico pompa P1", Verdict::ok, "", 2},
    {9, "EM202", "Pulsante di emergenza quadro (NC)", Verdict::invertito, "", 2},
    {10, "QF203", "Relè termico pompa P2", Verdict::ok, "", 2},
    {11, "KM204", "Ritorno contattore KM4", Verdict::bloccato, "11 KM204", 1},
    {12, "SP205", "Sensore di prossimità nastro, uscita", Verdict::ok, "", 2},
    {13, "SP206", "Sensore di prossimità nastro, entrata", Verdict::ok, "", 2},
    {14, "TT207", "Termostato quadro elettrico", Verdict::nonprovato, "status 2", 0},
    {15, "RIS208", "Riserva", Verdict::nonprovato, "", 0},
};

// A tag of 16 characters in the manner of IEC 81346, with '+' and '-' in it.
std::string longtag(int input)
{
    char tag[32];
    (void)std::snprintf(tag, sizeof tag, "=A1+QE01-B%02d-X%d", input, input % 10);
    std::string text = tag;
    text.resize(tagcharacters, '0');
    return text;
}

CheckPage pagehead(bool longest)
{
    CheckPage page;
    page.site = "Impianto di depurazione Nord, quadro QE1, commessa 2026-118";
    if (longest) {
        page.site = "Consorzio Fiume Nord, depuratore di Valle, quadro QE01 di campo, "
                    "commessa 2026-118";
        page.site.resize(sitecharacters, 'W');
    }
    page.computer = "PC-CANTIERE-07";
    page.version = RIOCONSOLE_VERSION;
    page.started = LocalMoment{2026, 12, 16, 8, 14, 40, 0, 3600};
    page.ended = LocalMoment{2026, 12, 16, 8, 31, 2, 0, 3600};
    page.haveiolist = true;
    page.iolistname = longest ? "C:\\Commesse\\2026-118 Impianto di depurazione Nord\\Quadro "
                                "QE1\\elenco I-O quadro QE1 revisione 7.csv"
                              : "C:\\Commesse\\2026-118\\elenco I-O quadro QE1.csv";
    page.iolistsize = 1423;
    page.iolistmodified = LocalMoment{2026, 12, 15, 17, 2, 11, 0, 3600};
    page.iolistdigest = "3f9a0c4be21d7718";
    page.rest = "00000000 00000010";
    page.onatrest = "9";
    page.failedreads = 3;
    page.failstatuses = {2, 9};
    return page;
}

struct Built {
    CheckPage page;
    std::vector<ReportRow> rows;
};

Built build(const std::string& kind)
{
    const bool longest = kind == "longest" || kind == "retest";
    IoList names;
    std::vector<ReportRow> rows;
    int32_t second = 0;
    for (const Sample& sample : samples) {
        if (kind == "incomplete" && sample.input > 3) {
            continue;
        }
        IoEntry& entry = names.inputs[static_cast<size_t>(sample.input)];
        entry.listed = true;
        entry.tag = longest ? longtag(sample.input) : sample.tag;
        entry.description = sample.description;
        if (longest) {
            entry.description = "Finecorsa di sicurezza portello di ispezione lato operatore, "
                                "nastro trasportatore";
            entry.description.resize(descriptioncharacters, '.');
        }
        names.order.push_back(sample.input);
    }
    for (const int8_t input : names.order) {
        const Sample& sample = samples[input];
        ReportRow row;
        row.input = input;
        row.tag = names.inputs[static_cast<size_t>(input)].tag;
        row.description = names.inputs[static_cast<size_t>(input)].description;
        row.verdict = sample.verdict;
        row.detail = sample.detail;
        row.edges = sample.edges;
        if (longest) {
            // An activation of all 16 inputs at once, at every input's turn.
            row.verdict = Verdict::insieme;
            row.detail = namedinputs(names, 0xFFFF, "+");
        }
        if (kind == "incomplete" && input >= 2) {
            row.verdict = Verdict::nonprovato;
            row.detail = "";
            row.edges = 0;
        }
        if (row.edges > 0) {
            second += 47;
            row.timed = true;
            row.start = LocalMoment{
                2026, 12, 16, 8, 15 + second / 60, second % 60, (second * 37) % 1000, 3600};
            row.durationms = 180 + 23 * input;
        }
        if (kind == "retest" && input % 2 == 0) {
            row.retested = true;
            row.previous = Verdict::nessunarisposta;
        }
        rows.push_back(row);
    }
    Built built{pagehead(longest), rows};
    built.page.retest = kind == "retest";
    built.page.previousname = "C:\\Commesse\\2026-118\\verifica QE1 del 16 dicembre.csv";
    built.page.previousdate = LocalMoment{2026, 12, 16, 8, 31, 2, 0, 3600};
    fillcheckpage(built.page, rows, names);
    return built;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "sample";
    const Built built = build(kind);
    const std::string out = argc > 2 && std::strcmp(argv[2], "workbook") == 0
                                ? checkworkbook(built.page, built.rows)
                                : checkpage(built.page);
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
