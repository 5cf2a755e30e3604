/*
 * Turns the check's report rows into the text of the CSV report. It writes a header line from
 * reportcolumns, then one line per row, each made by csvline. A re-test adds the previous result
 * as a last column to the header and to every row.
 */
#include "check/checkreport.hpp"

#include "inputs/csv.hpp"
#include "inputs/inputbits.hpp"

const char* const reportcolumns[10] = {"ingresso", "byte",      "bit",    "sigla",  "descrizione",
                                       "esito",    "dettaglio", "fronti", "inizio", "durata_ms"};
const char retestcolumn[] = "esito_precedente";

std::string checkreport(const std::vector<ReportRow>& rows, bool retest)
{
    std::vector<std::string> header(std::begin(reportcolumns), std::end(reportcolumns));
    if (retest) {
        header.emplace_back(retestcolumn);
    }
    std::string report = csvline(header);
    for (const ReportRow& row : rows) {
        // Fields follow reportcolumns' order; byte and bit come from the input number. An untimed
        // row leaves inizio and durata_ms empty rather than writing zero.
        std::vector<std::string> fields = {std::to_string(row.input),
                                           std::to_string(inputbyte(row.input)),
                                           std::to_string(inputbitinbyte(row.input)),
                                           row.tag,
                                           row.description,
                                           verdictname(row.verdict),
                                           row.detail,
                                           std::to_string(row.edges),
                                           row.timed ? isotextof(row.start, true) : "",
                                           row.timed ? std::to_string(row.durationms) : ""};
        if (retest) {
            // Every line keeps the header's field count: a row not checked again gets an empty
            // field, not a missing one.
            fields.emplace_back(row.retested ? verdictname(row.previous) : "");
        }
        report += csvline(fields);
    }
    return report;
}
