// UTF-8 text measured as a terminal shows it: in columns, where an East
// Asian wide or fullwidth character takes two and a combining mark or a
// format character none.
#pragma once

#include <cstddef>
#include <string>

// The columns of one character: 0, 1 or 2.
size_t charactercolumns(char32_t character);

// The columns of well-formed UTF-8 text.
size_t textcolumns(const std::string& text);

// The longest start of the text within columns, with the characters of no
// column that follow it (a mark stays with its letter).
std::string columnprefix(const std::string& text, size_t columns);

// The longest end of the text within columns that does not begin with a
// character of no column.
std::string columnsuffix(const std::string& text, size_t columns);
