// The CSV files that the program writes: the same separator and line end
// in every one.
#pragma once

#include <string>
#include <vector>

// ';', as a spreadsheet with Italian settings expects (',' is its decimal comma).
constexpr char csvseparator[] = ";";
constexpr char csvlineend[] = "\n";

// The fields joined by the separator, with the line end.
std::string csvline(const std::vector<std::string>& fields);
