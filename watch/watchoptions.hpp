// What watch takes from the command line.
#pragma once

#include <cstdint>
#include <string>

#include "requests/module.hpp"

struct WatchOptions {
    // The equipment read.
    int16_t equipment = moduleequipment;
    int32_t intervalms = 100;
    // 0: until it is interrupted.
    int32_t reads = 0;
    // Lines even on a console.
    bool lines = false;
    // JSON Lines in place of the lines and the panel.
    bool json = false;
    // The CSV log of its events; none when empty.
    std::string logfile;
    // The plant's I/O list, whose tags it shows; none when empty.
    std::string iolistfile;
};
