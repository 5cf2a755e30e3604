// The operator's console as the dialogue sees it: the streams it talks
// through and the bound fieldbus library.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "fieldbus/applicom.hpp"
#include "fieldbus/binding.hpp"

struct Console {
    std::istream& in;
    std::ostream& out;
    // Where the reason for a library that cannot be used goes.
    std::ostream& err;
    const FieldbusLibrary& library;
    const BindReport& bindreport;
    // True when out is an interactive console, which may show the start-up
    // message's registered sign in its own character set.
    bool outisconsole;
    // True when err is one, which shows file names in the reasons as they are.
    bool errisconsole;
};

// Runs the whole dialogue: start-up check, menu loop, closing. Returns the
// exit status: 0 after "Fine" or at the end of input, 1 when the
// communication software is not resident, 4 when standard output failed,
// that of the interruption when the session was interrupted.
int runconsole(Console& console);

// True when the session must end now: it was interrupted, or standard
// output can no longer be written.
bool sessionover(const Console& console);

// Writes prompt and reads one number into value, writing the prompt again
// after an entry that is not a number. False at the end of input or when
// the session is over.
bool asknumber(Console& console, const char* prompt, int16_t& value);
bool asknumber(Console& console, const char* prompt, int32_t& value);

// Writes "\n problemi relativi all'equipment numero %hd \n".
void writeproblemline(Console& console);

// The operations of menu entries 0, 1 and 2. Each returns false when the
// input ended or the session is over before it was complete; it then makes
// no library call.
bool entrypackedwrite(Console& console);
bool entrysingleread(Console& console);
bool entrydoubleread(Console& console);
