// What check takes from the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "requests/module.hpp"

// The longest --site, in characters.
constexpr size_t sitecharacters = 80;

struct CheckOptions {
    // The equipment checked.
    int16_t equipment = moduleequipment;
    // The inputs in the order to be checked; inputsgiven: by --inputs, which
    // an I/O list's order does not replace.
    std::vector<int8_t> inputs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    bool inputsgiven = false;
    int32_t intervalms = 10;
    // How long to wait for each input; 0: until the operator moves on.
    int32_t timeoutseconds = 0;
    // The reports' files, the CSV, the page to print and the workbook; none
    // when empty.
    std::string reportpath;
    std::string pagepath;
    std::string workbookpath;
    // The plant, cabinet or job: one line for the reports' heads.
    std::string site;
    // A previous report whose faults and untested inputs are checked again.
    std::string retestpath;
    // The plant's I/O list; none when empty.
    std::string iolistfile;
    // An existing report may be replaced.
    bool force = false;
};
