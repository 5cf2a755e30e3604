// The CSV files that the program writes: the same separator and line end
// in every one.
#pragma once

#include <string>
#include <vector>

// ';', as a spreadsheet with Italian settings expects (',' is its decimal comma).
constexpr char csvseparator[] = ";";
constexpr char csvlineend[] = "\n";

// A field as it is, or quoted as spreadsheets read it when it holds the
// separator, a quote or a line end: "Pressostato aria; linea 2".
std::string csvfield(const std::string& text);

// The fields joined by the separator, with the line end.
std::string csvline(const std::vector<std::string>& fields);
