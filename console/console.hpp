// The operator's console as the dialogue sees it: the streams it talks
// through and the bound fieldbus library.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "fieldbus/applicom.hpp"

struct Console {
    std::istream& in;
    std::ostream& out;
    const FieldbusLibrary& library;
    // True when out is an interactive console, which may show the start-up
    // message's registered sign in its own character set.
    bool outisconsole;
};

// Runs the whole dialogue: start-up check, menu loop, closing. Returns the
// exit status: 0 after "Fine" or at the end of input, 1 when the
// communication software is not resident.
int runconsole(Console& console);

// Writes prompt and reads one number into value, writing the prompt again
// after an entry that is not a number. False at the end of input.
bool asknumber(Console& console, const char* prompt, int16_t& value);
bool asknumber(Console& console, const char* prompt, int32_t& value);

// Writes "\n problemi relativi all'equipment numero %hd \n".
void writeproblemline(Console& console);

// Operations of the menu entries. Each returns false when the input ended
// before it was complete; it then makes no library call.
bool writepackedbits(Console& console);
bool readonebyte(Console& console);
bool readtwobytes(Console& console);
