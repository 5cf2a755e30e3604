// The operator's console as the dialogue sees it: the streams it talks
// through and the bound fieldbus library.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>

#include "fieldbus/applicom.hpp"
#include "fieldbus/bindreport.hpp"
#include "menu/text.hpp"
#include "platform/interruption.hpp"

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
    // What the dialogue wrote since the last flush point.
    Text pending{};
};

// Runs the whole dialogue: start-up check, menu loop, closing. Returns the
// exit status: 0 after "Fine" or at the end of input, 1 when the
// communication software is not resident, 4 when standard output failed,
// that of the interruption when the session was interrupted.
int runconsole(Console& console);

// True when the session must end now: it was interrupted, or standard
// output can no longer be written. Here, as it is asked before and after
// every flush point.
inline bool sessionover(const Console& console)
{
    return sessioninterrupted() || !console.out;
}

// The dialogue's output: kept in pending until the next flush point (before
// each read of an entry and each library call, and at the end of the
// session), which hands it to out in one piece.
void writetext(Console& console, std::string_view text);
void writenumber(Console& console, int32_t number);
void flushout(Console& console);

// Text that does not fit beside what is pending; never one flush point's texts.
void writeoverflow(Console& console, std::string_view text);

// Here, so that the copy of a literal is inlined where it is written.
inline void writetext(Console& console, std::string_view text)
{
    if (!append(console.pending, text)) {
        writeoverflow(console, text);
    }
}

// Writes prompt and reads one number into value, writing the prompt again
// after an entry that is not a number. False at the end of input or when
// the session is over.
bool asknumber(Console& console, std::string_view prompt, int16_t& value);
bool asknumber(Console& console, std::string_view prompt, int32_t& value);

// Writes "\n problemi relativi all'equipment numero %hd \n".
void writeproblemline(Console& console);

// The operations of menu entries 0, 1 and 2. Each returns false when the
// input ended or the session is over before it was complete; it then makes
// no library call.
bool entrypackedwrite(Console& console);
bool entrysingleread(Console& console);
bool entrydoubleread(Console& console);
