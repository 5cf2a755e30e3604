// The values typed on the command line: integers, file names, lists of
// inputs, reports; each taker writes the problem when a value is not valid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/checkoptions.hpp"
#include "commandline/optionrules.hpp"

// A decimal integer with an optional sign and nothing else, within min..max.
bool parseinteger(const std::string& text, int64_t min, int64_t max, int64_t& value);

// "valore non valido per NAME: 'TEXT' (intero decimale da MIN a MAX)"
std::string badinteger(const char* name, const std::string& text, int64_t min, int64_t max);

// An option's integer, within its entry's range.
bool takeinteger(const OptionEntry& entry, const std::string& text, int32_t& target,
                 std::string& problem);

// An option's file name: any text but an empty one.
bool takefile(const OptionEntry& entry, const std::string& text, std::string& target,
              std::string& problem);

// A value given by position, named name, within min..max.
bool takepositional(const std::string& text, const char* name, int64_t min, int64_t max,
                    int32_t& target, std::string& problem);

// An equipment number, within its entry's range.
bool takeequipment(const OptionEntry& entry, const std::string& text, int16_t& target,
                   std::string& problem);

// "3-40,126": equipment and ranges of equipment, in their order.
bool takeequipmentlist(const OptionEntry& entry, const std::string& list,
                       std::vector<int16_t>& equipments, std::string& problem);

// "0-7,12,15": inputs and ranges of inputs, in the order to be checked.
bool takeinputlist(const OptionEntry& entry, const std::string& list, CheckOptions& options,
                   std::string& problem);

// A report's kind is in its name: the page to print, the workbook, or the
// CSV; one of each.
bool takereport(const OptionEntry& entry, const std::string& value, CheckOptions& options,
                std::string& problem);

// One line of text for the reports' heads: well-formed UTF-8 without
// control characters, at most sitecharacters long.
bool takesite(const OptionEntry& entry, const std::string& value, CheckOptions& options,
              std::string& problem);
