/*
 * Builds what the printed page and the workbook show from the report rows. fillcheckpage turns
 * each ReportRow into a PageRow with the result's word and mark, a short detail and the times, and
 * gathers the tags of inputs that details name without a row, the outcome, the counts and the
 * legend. checkworkbook then lays the caller's head facts and those rows into two sheets,
 * Intestazione and Ingressi. The legend takes its order from verdictcounts, so it follows the
 * summary's order. On a re-test the previous result's column sits before esito, both in the header
 * and in each row.
 */
#include "check/checksheets.hpp"

#include <algorithm>
#include <iterator>

#include "check/checklines.hpp"
#include "check/workbook.hpp"
#include "requests/module.hpp"

namespace {

// The Ingressi sheet's header: the CSV's columns plus risposta_di, the inputs whose response the
// row's times measure.
const char* const rowcolumns[] = {"ingresso",    "byte",      "bit",        "sigla",
                                  "descrizione", "esito",     "dettaglio",  "fronti",
                                  "inizio",      "durata_ms", "risposta_di"};
const char previouscolumnname[] = "esito_precedente";
// Where the previous result's column goes on a re-test: before the result.
constexpr size_t previousplace = 5;

// The legend's text for each verdict; pending gets an empty text. The rimbalzi text quotes
// bouncems, so it follows any change to that constant.
std::string meaning(Verdict verdict)
{
    switch (verdict) {
    case Verdict::ok:
        return "ha risposto l'ingresso da solo, netto.";
    case Verdict::invertito:
        return "ha risposto da solo, netto, ed è attivo a riposo (contatto NC): non è un guasto.";
    case Verdict::insieme:
        return "sono usciti dal riposo più ingressi (un ponte): il dettaglio li elenca.";
    case Verdict::scambiato:
        return "ha risposto un altro ingresso e non questo (fili scambiati): il dettaglio lo dice; "
               "inizio e durata sono della sua risposta.";
    case Verdict::bloccato:
        return "ingressi ancora fuori dal riposo al passaggio oltre o allo scadere del timeout: "
               "il dettaglio li elenca.";
    case Verdict::rimbalzi:
        return "ha risposto da solo, con fronti a meno di " + std::to_string(bouncems) +
               " ms (contatto usurato): il dettaglio conta i fronti.";
    case Verdict::nessunarisposta:
        return "non ha cambiato stato prima di Invio o dello scadere del timeout (filo "
               "interrotto).";
    case Verdict::nonprovato:
        return "non verificato, non un guasto: la verifica è finita prima (q, Ctrl-C, fuori da "
               "--inputs), il bus non rispondeva (lo status nel dettaglio) o gli ingressi non "
               "erano fermi.";
    case Verdict::pending:
        break;
    }
    return "";
}

// The inputs whose response the row's times are: those its detail lists,
// or the input itself.
InputMask pressedinputs(const ReportRow& row, const IoList& names)
{
    InputMask inputs = 0;
    // detailinputs fills inputs and tells whether the detail names any. When it names none, the
    // row's own input stands for the response.
    return detailinputs(row, names, inputs) ? inputs : inputbit(row.input);
}

// The detail with inputs as numbers and ranges.
std::string shortdetail(const ReportRow& row, const IoList& names)
{
    InputMask inputs = 0;
    // A detail that parses as inputs is rewritten by inputranges, so its tags drop out; any other
    // detail keeps its text unchanged.
    return detailinputs(row, names, inputs) ? inputranges(inputs) : row.detail;
}

// Start, duration, pressed inputs and others are set only for timed rows; otherwise they keep the
// PageRow's defaults. previous stays empty for a row not checked again.
PageRow pagerow(const ReportRow& row, const IoList& names)
{
    PageRow page;
    page.input = row.input;
    page.tag = row.tag;
    page.description = row.description;
    page.result = verdictname(row.verdict);
    page.mark = verdictmark(row.verdict);
    page.detail = shortdetail(row, names);
    page.edges = std::to_string(row.edges);
    if (row.timed) {
        page.start = timeofdayof(row.start);
        page.duration = std::to_string(row.durationms);
        const InputMask pressed = pressedinputs(row, names);
        page.pressedinputs = inputranges(pressed);
        // For example, a timed row for input 3 whose detail names only input 4 gives pressed =
        // input 4's bit. Then pressed & bit 3 is 0, so others is true: the times belong to another
        // input's response.
        page.others = (pressed & inputbit(row.input)) == 0;
    }
    page.retested = row.retested;
    page.previous = row.retested ? verdictname(row.previous) : "";
    page.previousmark = verdictmark(row.previous);
    return page;
}

// The tags of the inputs that details name and that have no row.
std::vector<std::pair<int8_t, std::string>> detailtags(const std::vector<ReportRow>& rows,
                                                       const IoList& names)
{
    // named collects the inputs that any detail names, and ofrows the inputs that have a row. Only
    // tagged inputs in named but not in ofrows are listed. For example, with rows for inputs 0 to
    // 3 and a detail naming 3 and 9, only 9 is listed, provided it has a tag.
    InputMask named = 0;
    InputMask ofrows = 0;
    for (const ReportRow& row : rows) {
        InputMask inputs = 0;
        if (detailinputs(row, names, inputs)) {
            named = static_cast<InputMask>(named | inputs);
        }
        ofrows = static_cast<InputMask>(ofrows | inputbit(row.input));
    }
    std::vector<std::pair<int8_t, std::string>> tags;
    // names.inputs is indexed by input number without a check, so it must hold at least inputcount
    // entries.
    for (int32_t input = 0; input < inputcount; ++input) {
        const std::string& tag = names.inputs[static_cast<size_t>(input)].tag;
        if ((named & ~ofrows & inputbit(input)) != 0 && !tag.empty()) {
            tags.emplace_back(static_cast<int8_t>(input), tag);
        }
    }
    return tags;
}

Cell momentcell(const LocalMoment& moment)
{
    // Converts the local moment to a spreadsheet day number, keeping its milliseconds.
    return datetimecell(spreadsheetday(moment.year, moment.month, moment.day, moment.hour,
                                       moment.minute, moment.second, moment.millisecond));
}

// Label and value pairs in a fixed order. The re-test pair appears only on a re-test. The I/O
// list's four facts appear only when a list was loaded; otherwise a single nessuno row takes their
// place.
std::vector<std::vector<Cell>> headrows(const CheckPage& page)
{
    std::vector<std::vector<Cell>> rows = {
        {textcell("Impianto"), textcell(page.site)},
        {textcell("Modulo"), textcell(modulename)},
        {textcell("Equipment"), numbercell(page.equipment)},
        {textcell("Computer"), textcell(page.computer)},
        {textcell("Programma"), textcell("rioconsole " + page.version)},
        {textcell("Inizio"), momentcell(page.started)},
        {textcell("Fine"), momentcell(page.ended)},
        {textcell("Ora locale"), textcell(utcoffsettext(page.started.utcoffset))},
        {textcell("Esito"), textcell(page.outcome)},
        {textcell("Ingressi verificati"), textcell(page.checked)},
    };
    if (page.retest) {
        rows.push_back({textcell("Riverifica del rapporto"), textcell(page.previousname)});
        rows.push_back({textcell("Rapporto precedente del"), momentcell(page.previousdate)});
    }
    if (page.haveiolist) {
        rows.push_back({textcell("Elenco I/O"), textcell(page.iolistname)});
        rows.push_back({textcell("Dimensione (byte)"), numbercell(double(page.iolistsize))});
        rows.push_back({textcell("Modificato"), momentcell(page.iolistmodified)});
        rows.push_back({textcell("SHA-256"), textcell(page.iolistdigest)});
    } else {
        rows.push_back({textcell("Elenco I/O"), textcell("nessuno")});
    }
    std::string statuses;
    for (const int16_t status : page.failstatuses) {
        // Statuses are joined with ", ": {2, 5} gives "2, 5", and no failures give an empty cell.
        statuses += (statuses.empty() ? "" : ", ") + std::to_string(status);
    }
    rows.push_back({textcell("Letture fallite"), numbercell(double(page.failedreads))});
    rows.push_back({textcell("Status delle letture fallite"), textcell(statuses)});
    rows.push_back({textcell("Stato di riposo"), textcell(page.rest)});
    rows.push_back({textcell("Ingressi attivi a riposo"), textcell(page.onatrest)});
    for (const auto& [input, tag] : page.detailtags) {
        rows.push_back({textcell("Sigla dell'ingresso " + std::to_string(input)), textcell(tag)});
    }
    // An empty row separates the facts above from the legend table below.
    rows.push_back({});
    rows.push_back({textcell("Esito di un ingresso"), textcell("Significato")});
    for (const auto& [word, text] : page.legend) {
        rows.push_back({textcell(word), textcell(text)});
    }
    return rows;
}

std::vector<Cell> inputcells(const ReportRow& row, const PageRow& page, bool retest)
{
    // Cells follow rowcolumns' order. An untimed row gets empty cells for inizio, durata_ms and
    // risposta_di.
    std::vector<Cell> cells = {numbercell(row.input),
                               numbercell(inputbyte(row.input)),
                               numbercell(inputbitinbyte(row.input)),
                               textcell(row.tag),
                               textcell(row.description),
                               textcell(page.result),
                               textcell(page.detail),
                               numbercell(row.edges),
                               row.timed ? momentcell(row.start) : Cell{},
                               row.timed ? numbercell(double(row.durationms)) : Cell{},
                               row.timed ? textcell(page.pressedinputs) : Cell{}};
    if (retest) {
        // Inserting at previousplace shifts esito and every later cell right by one, in step with
        // the header that checkworkbook builds.
        cells.insert(cells.begin() + previousplace,
                     row.retested ? textcell(page.previous) : Cell{});
    }
    return cells;
}

} // namespace

std::vector<std::pair<std::string, std::string>> verdictlegend()
{
    std::vector<std::pair<std::string, std::string>> legend;
    // verdictcounts on an empty list is called only for its order of verdicts; its counts are
    // ignored.
    for (const auto& [verdict, count] : verdictcounts({})) {
        (void)count;
        legend.emplace_back(verdictname(verdict), meaning(verdict));
    }
    return legend;
}

void fillcheckpage(CheckPage& page, const std::vector<ReportRow>& rows, const IoList& names)
{
    // rows and counts are cleared before they are filled, so filling the same page again leaves no
    // duplicates. The results handed to verdictcounts carry only each row's verdict.
    page.rows.clear();
    std::vector<InputResult> results;
    for (const ReportRow& row : rows) {
        page.rows.push_back(pagerow(row, names));
        InputResult result;
        result.verdict = row.verdict;
        results.push_back(result);
    }
    page.detailtags = detailtags(rows, names);
    // Both the outcome text and the text of the inputs checked come from one checkoutcome over the
    // rows.
    const CheckOutcome outcome = checkoutcome(rows);
    page.outcome = outcometext(outcome);
    page.checked = checkedtext(outcome);
    page.counts.clear();
    for (const auto& [verdict, count] : verdictcounts(results)) {
        page.counts.push_back(PageCount{verdictname(verdict), count});
    }
    page.legend = verdictlegend();
}

std::string checkworkbook(const CheckPage& page, const std::vector<ReportRow>& rows)
{
    Sheet head{"Intestazione", headrows(page), false};
    Sheet inputs{"Ingressi", {}, true};
    std::vector<Cell> header;
    std::transform(std::begin(rowcolumns), std::end(rowcolumns), std::back_inserter(header),
                   [](const char* column) { return textcell(column); });
    if (page.retest) {
        // The same position as in inputcells, so every column keeps its header.
        header.insert(header.begin() + previousplace, textcell(previouscolumnname));
    }
    inputs.rows.push_back(header);
    // rows and page.rows are paired by index, and only the shorter length is written. For the
    // cells to match their rows, page must have been filled by fillcheckpage from these same rows.
    for (size_t index = 0; index < rows.size() && index < page.rows.size(); ++index) {
        inputs.rows.push_back(inputcells(rows[index], page.rows[index], page.retest));
    }
    return workbookfile({head, inputs});
}
