/*
 * Measures and cuts UTF-8 text by terminal columns. Each code point is looked up in two sorted
 * range tables: zerocolumns first, then twocolumns, and anything in neither takes one column.
 * utf8at decodes a character and moves position past it, which is what advances every loop here.
 * columnprefix and columnsuffix cut only where a character begins.
 */
#include "inputs/textcolumns.hpp"

#include <algorithm>
#include <vector>

#include "inputs/columntables.hpp"
#include "inputs/utf8.hpp"

namespace {

template <size_t count> bool within(const CodeRange (&table)[count], char32_t character)
{
    const CodeRange* const end = table + count;
    // lower_bound needs the table sorted and its ranges apart. It finds the first range whose last
    // is not below the character, and the character lies in that range when its first is not above
    // it.
    const CodeRange* const found =
        std::lower_bound(table, end, character,
                         [](const CodeRange& range, char32_t code) { return range.last < code; });
    return found != end && found->first <= character;
}

} // namespace

size_t charactercolumns(char32_t character)
{
    // The zero-column table is checked first, so a code point found in both counts as 0.
    if (within(zerocolumns, character)) {
        return 0;
    }
    return within(twocolumns, character) ? 2 : 1;
}

size_t textcolumns(const std::string& text)
{
    size_t columns = 0;
    for (size_t position = 0; position < text.size();) {
        columns += charactercolumns(utf8at(text, position));
    }
    return columns;
}

std::string columnprefix(const std::string& text, size_t columns)
{
    size_t used = 0;
    size_t position = 0;
    while (position < text.size()) {
        // utf8at works on a copy, so position moves only once the character fits. Characters of no
        // column after the last one that fits still fit, which keeps a mark with its letter. For
        // example, with 3 columns and "a", a wide character, then "b", the text is cut after the
        // wide character.
        size_t next = position;
        const size_t width = charactercolumns(utf8at(text, next));
        if (used + width > columns) {
            break;
        }
        used += width;
        position = next;
    }
    return text.substr(0, position);
}

std::string columnsuffix(const std::string& text, size_t columns)
{
    // Where each character starts, and its columns.
    std::vector<size_t> starts;
    std::vector<size_t> widths;
    for (size_t position = 0; position < text.size();) {
        starts.push_back(position);
        widths.push_back(charactercolumns(utf8at(text, position)));
    }
    size_t used = 0;
    size_t first = starts.size();
    size_t kept = starts.size();
    // Walks back from the end while the characters fit. kept moves only onto characters that take
    // a column, so "e" followed by a mark, at 0 columns, takes the mark, yet kept never moves and
    // the result is empty.
    while (first > 0 && used + widths[first - 1] <= columns) {
        --first;
        used += widths[first];
        kept = widths[first] == 0 ? kept : first;
    }
    return kept == starts.size() ? std::string{} : text.substr(starts[kept]);
}
