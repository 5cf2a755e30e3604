/*
 * Runs the operator dialogue: it checks that the library is bound and the bus opens, then loops
 * drawing the menu, reading a choice and running it. Every read goes through askentry, which
 * checks sessionover before and after flushing the prompt, so an interruption or a failed output
 * stops the dialogue without reading further. The choice is kept at file scope: runconsole resets
 * and fills it, and runchoice reads it. Every way out of the menu loop flushes output and closes
 * the bus before the ending status is returned.
 */
#include "menu/menu.hpp"
#include "menu/numberentry.hpp"
#include "platform/exitstatus.hpp"
#include "platform/interruption.hpp"
#include "requests/busrequests.hpp"
#include "requests/requesttexts.hpp"
#include "session/ending.hpp"
#include "session/notresident.hpp"

namespace {

// Filled through the 16-bit asknumber, so an entry of 65539 keeps its low bits and becomes 3,
// which ends the loop.
int16_t choice = 0;

// Reads one number, writing the prompt again after each rejected entry.
bool askentry(Console& console, std::string_view prompt, uint32_t& value)
{
    for (;;) {
        if (sessionover(console)) {
            return false;
        }
        writetext(console, prompt);
        flushout(console);
        if (sessionover(console)) {
            return false;
        }
        // readnumber leaves a non-number in the input; without discardline the same characters
        // would be rejected again on every prompt.
        const Entry entry = readnumber(console.in);
        switch (entry.kind) {
        case EntryKind::number:
            value = entry.value;
            return true;
        case EntryKind::endofinput:
            return false;
        case EntryKind::notanumber:
            discardline(console.in);
            break;
        }
    }
}

// Holds the screen until the operator enters 0.
bool waitcontinue(Console& console)
{
    int32_t entry = 0;
    do {
        // Any number other than 0 repeats the prompt; askentry handles text that is not a number.
        if (!asknumber(console, "\n  Inserisci 0 per continuare ----->", entry)) {
            return false;
        }
    } while (entry != 0);
    return true;
}

void writemenu(Console& console)
{
    writetext(console, "\n\n\n\n MENU "
                       "\n\n\n OPERAZIONI SU I/O SAIA \n"
                       "\n0 - LETTURA di n bit (max 16) dal modulo di INGRESSO SAIA RIO 16I DP con "
                       "Indirizzo Profibus 20"
                       "\n1 - LETTURA di un solo byte dagli INGRESSO SAIA RIO 16I DP con Indirizzo "
                       "Profibus 20"
                       "\n2 - LETTURA di due byte dagli INGRESSO SAIA RIO 16I DP con Indirizzo "
                       "Profibus 20"
                       "\n3 - Fine ");
}

// Runs the chosen menu entry and the pause after it; any other choice runs
// nothing. False when the input ended or the session is over on the way.
bool runchoice(Console& console)
{
    if (sessionover(console)) {
        return false;
    }
    switch (choice) {
    case 0:
        // The && skips the pause when the operation did not complete, and its false then ends the
        // menu loop.
        return entrypackedwrite(console) && waitcontinue(console);
    case 1:
        return entrysingleread(console) && waitcontinue(console);
    case 2:
        return entrydoubleread(console) && waitcontinue(console);
    default:
        // Negative choices redraw the menu; 3 and above end the loop in runconsole.
        return true;
    }
}

// On a terminal the non-resident message has no line end, and the reason
// on standard error would go on from it.
bool reasonneedsnewline(const Console& console)
{
    return console.outisconsole && console.errisconsole;
}

} // namespace

bool asknumber(Console& console, std::string_view prompt, int16_t& value)
{
    uint32_t entry = 0;
    if (!askentry(console, prompt, entry)) {
        return false;
    }
    // Keeps the low 16 bits as a signed value: 40000 (0x9C40) becomes -25536.
    value = low16(entry);
    return true;
}

bool asknumber(Console& console, std::string_view prompt, int32_t& value)
{
    uint32_t entry = 0;
    if (!askentry(console, prompt, entry)) {
        return false;
    }
    // "-1" arrives from readnumber as 0xFFFFFFFF and becomes -1 here.
    value = low32(entry);
    return true;
}

void writeproblemline(Console& console)
{
    writetext(console, "\n ");
    writetext(console, problemtext(moduleequipment));
    writetext(console, " \n");
}

int runconsole(Console& console)
{
    choice = 0;
    // Nothing has been opened yet, so this path returns without closebus.
    if (!isbound(console.library)) {
        writenonresident(console.out, StandardStream::output, console.outisconsole);
        writebindreason(console.err, console.errisconsole, console.bindreport,
                        reasonneedsnewline(console));
        return exitnotresident;
    }
    // Text written so far reaches the screen before openbus calls into the library.
    flushout(console);
    if (sessionover(console)) {
        return endingstatus(console.out, exitsuccess);
    }
    int16_t initstatus = 0;
    // openbus sets initstatus, which is passed to writeinitbusreason when the opening fails.
    const Opening opening = openbus(console.library, initstatus);
    if (opening == Opening::interrupted) {
        return endingstatus(console.out, exitsuccess);
    }
    if (opening == Opening::failed) {
        writenonresident(console.out, StandardStream::output, console.outisconsole);
        writeinitbusreason(console.err, initstatus, reasonneedsnewline(console));
        return exitnotresident;
    }

    while (!sessionover(console)) {
        writemenu(console);
        if (!asknumber(console, "\n  Inserisci la tua scelta ----->", choice) ||
            !runchoice(console) || choice >= 3) {
            break;
        }
    }

    flushout(console);
    // Closing after the flush, so the last texts are out before the library is called.
    closebus();
    return endingstatus(console.out, exitsuccess);
}
