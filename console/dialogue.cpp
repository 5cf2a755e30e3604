/*
 * Runs the console menu dialogue. runconsole resets the shared bus block, then requires the
 * library to be bound and initbus to answer 0. It then loops: show the menu, read the choice into
 * the file-level choice, and run it through runchoice. The loop ends when the choice is 3 or more
 * or the input ends, and exitbus is called afterwards. askentry reads every number as an unsigned
 * entry, and the asknumber overloads narrow it with low16 or low32.
 */
#include "console.hpp"
#include "fieldbus/busblock.hpp"
#include "numberentry.hpp"
#include "textoutput.hpp"

namespace {

// Shared by runconsole and runchoice; reset at the start of each runconsole.
int16_t choice = 0;

// Reads one number, writing the prompt again after each rejected entry.
bool askentry(Console& console, const char* prompt, uint32_t& value)
{
    for (;;) {
        console.out << prompt;
        console.out.flush();
        const Entry entry = readnumber(console.in);
        switch (entry.kind) {
        case EntryKind::number:
            value = entry.value;
            return true;
        case EntryKind::endofinput:
            return false;
        case EntryKind::notanumber:
            // The rest of a rejected line is discarded, so the next read starts on new input after
            // the prompt is written again.
            discardline(console.in);
            break;
        }
    }
}

// Holds the screen until the operator enters 0.
bool waitcontinue(Console& console)
{
    int32_t entry = 0;
    // Any non-zero number writes the prompt again.
    do {
        if (!asknumber(console, "\n  Inserisci 0 per continuare ----->", entry)) {
            return false;
        }
    } while (entry != 0);
    return true;
}

void writemenu(Console& console)
{
    console.out << "\n\n\n\n MENU "
                << "\n\n\n OPERAZIONI SU I/O SAIA \n"
                << "\n0 - LETTURA di n bit (max 16) dal modulo di INGRESSO SAIA RIO 16I DP con "
                   "Indirizzo Profibus 20"
                << "\n1 - LETTURA di un solo byte dagli INGRESSO SAIA RIO 16I DP con Indirizzo "
                   "Profibus 20"
                << "\n2 - LETTURA di due byte dagli INGRESSO SAIA RIO 16I DP con Indirizzo "
                   "Profibus 20"
                << "\n3 - Fine ";
}

// Runs the chosen menu entry and the pause after it; any other choice runs
// nothing. False when the input ended on the way.
bool runchoice(Console& console)
{
    switch (choice) {
    case 0:
        return writepackedbits(console) && waitcontinue(console);
    case 1:
        return readonebyte(console) && waitcontinue(console);
    case 2:
        return readtwobytes(console) && waitcontinue(console);
    // Negative choices and choices of 3 or more run nothing; a negative one keeps the loop going
    // (choice < 3), so -1 shows the menu again.
    default:
        return true;
    }
}

} // namespace

bool asknumber(Console& console, const char* prompt, int16_t& value)
{
    uint32_t entry = 0;
    if (!askentry(console, prompt, entry)) {
        return false;
    }
    value = low16(entry);
    return true;
}

bool asknumber(Console& console, const char* prompt, int32_t& value)
{
    uint32_t entry = 0;
    if (!askentry(console, prompt, entry)) {
        return false;
    }
    value = low32(entry);
    return true;
}

void writeproblemline(Console& console)
{
    console.out << "\n problemi relativi all'equipment numero " << bus::equipment << " \n";
}

int runconsole(Console& console)
{
    bus::setstartvalues();
    choice = 0;

    bool resident = isbound(console.library);
    if (resident) {
        // Pending text reaches the console before the library runs.
        console.out.flush();
        console.library.initbus(&bus::status);
        resident = bus::status == 0;
    }
    if (!resident) {
        // Returns without exitbus, since the bus was never opened.
        writenonresident(console.out, console.outisconsole);
        return 1;
    }

    do {
        writemenu(console);
        // A choice that cannot be read, or an input that ends during an entry, ends the loop, but
        // exitbus below still runs.
        if (!asknumber(console, "\n  Inserisci la tua scelta ----->", choice) ||
            !runchoice(console)) {
            break;
        }
    } while (choice < 3);

    console.out.flush();
    // Its status is not checked; the dialogue returns 0 however the loop ended.
    console.library.exitbus(&bus::status);
    return 0;
}
