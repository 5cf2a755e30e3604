/*
 * Splits CSV text into records of fields, each field and record tagged with the line it started
 * on. A Scan carries the text, the position, the current line number and the separator. readrecord
 * calls readfield once per field, and readfield hands quoted fields to readquoted; skiplineend
 * moves past LF or CR LF and counts the line. Quoted fields may span lines. On failure a Problem
 * gets the line and a message, and the scan stays where it stopped.
 */
#include "csvfields.hpp"

#include <utility>

namespace csv {

namespace {

char here(const Scan& scan, size_t offset = 0)
{
    // Gives '\0' past the end, so looking one byte ahead from the last byte finds neither a quote
    // nor an LF.
    return scan.position + offset < scan.text.size() ? scan.text[scan.position + offset] : '\0';
}

bool readquoted(Scan& scan, Field& field, Problem& problem)
{
    ++scan.position;
    for (;;) {
        if (atend(scan)) {
            // An unclosed quote is reported at the line where its field began, not at the end of
            // the text.
            problem = {field.line, "virgolette aperte e mai chiuse"};
            return false;
        }
        if (here(scan) == '"') {
            // Two quotes in a row are one literal quote; a single quote closes the field.
            if (here(scan, 1) != '"') {
                ++scan.position;
                break;
            }
            field.text += '"';
            scan.position += 2;
        } else if (atlineend(scan)) {
            // A line break inside a spreadsheet cell: the text is shown on one line.
            skiplineend(scan);
            field.text += ' ';
        } else {
            field.text += here(scan);
            ++scan.position;
        }
    }
    // Only a separator, a line end or the end of the text may follow the closing quote, so "ab"c
    // is refused.
    if (!atend(scan) && here(scan) != scan.separator && !atlineend(scan)) {
        problem = {scan.line, "testo dopo le virgolette di chiusura"};
        return false;
    }
    return true;
}

bool readfield(Scan& scan, Field& field, Problem& problem)
{
    field.line = scan.line;
    if (here(scan) == '"' && !atend(scan)) {
        return readquoted(scan, field, problem);
    }
    // A quote that does not open the field is plain text: a"b stays a"b.
    while (!atend(scan) && here(scan) != scan.separator && !atlineend(scan)) {
        field.text += here(scan);
        ++scan.position;
    }
    return true;
}

} // namespace

bool atend(const Scan& scan)
{
    return scan.position >= scan.text.size();
}

bool atlineend(const Scan& scan)
{
    return !atend(scan) && (here(scan) == '\n' || (here(scan) == '\r' && here(scan, 1) == '\n'));
}

void skiplineend(Scan& scan)
{
    // Expects atlineend to be true, so a '\r' here is always followed by '\n'.
    scan.position += here(scan) == '\r' ? 2 : 1;
    ++scan.line;
}

bool readrecord(Scan& scan, Record& record, Problem& problem)
{
    record = Record{};
    record.line = scan.line;
    for (;;) {
        Field field;
        if (!readfield(scan, field, problem)) {
            return false;
        }
        record.fields.push_back(std::move(field));
        // A text ending in a separator still gives a last empty field, so "a;" has two fields.
        if (atend(scan)) {
            return true;
        }
        // A field stops only at a separator, a line end or the end, so anything other than a
        // separator here is a line end.
        if (here(scan) != scan.separator) {
            skiplineend(scan);
            return true;
        }
        ++scan.position;
    }
}

} // namespace csv
