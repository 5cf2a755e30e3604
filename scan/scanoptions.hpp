// What scan takes from the command line.
#pragma once

#include <cstdint>
#include <vector>

#include "requests/module.hpp"

struct ScanOptions {
    // The equipment to ask, in their order: 0 to 126 unless given.
    std::vector<int16_t> equipments = everyequipment();
    // JSON Lines in place of the lines and the grid.
    bool json = false;

    static std::vector<int16_t> everyequipment()
    {
        std::vector<int16_t> all;
        for (int16_t equipment = 0; equipment <= lastequipment; ++equipment) {
            all.push_back(equipment);
        }
        return all;
    }
};
