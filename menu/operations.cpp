/*
 * Carries out the three menu operations. Each one writes its heading, asks for the numbers it
 * needs, flushes through readyforcall, makes a single library request and reports the reply. False
 * means the input or the session ended; in the two reads it also means a reply whose outcome was
 * not done. A library status other than 0 writes the problem line and still returns true, so the
 * dialogue goes on with its pause.
 */
#include "menu/menu.hpp"
#include "menu/numberentry.hpp"
#include "requests/busrequests.hpp"
#include "requests/requesttexts.hpp"

namespace {

// The byte as the dialogue has always shown it: signed.
void writevalueline(Console& console, int32_t bytenumber, uint8_t byte)
{
    writetext(console, "\n  Valore del byte numero ");
    writenumber(console, bytenumber);
    writetext(console, " =  ");
    // Shown signed, so a byte of 200 appears as -56.
    writenumber(console, static_cast<int8_t>(byte));
    writetext(console, "\n");
}

void writeequipmentline(Console& console)
{
    writetext(console, "\n  Il numero di equipment da dove leggo e' = ");
    writenumber(console, moduleequipment);
    writetext(console, " ");
}

// The prompt carries the byte's index, so it is built in a Text and passed as a view; the parts
// total a few dozen bytes, far below the capacity, so the ignored results are always true.
Text valueprompt(int16_t index)
{
    Text prompt;
    (void)append(prompt, "\nValore del byte numero ");
    (void)appendnumber(prompt, index);
    (void)append(prompt, " (-128 +127) = ");
    return prompt;
}

// The texts before a library call reach the screen before it; false when
// the session is over and no call is to be made.
bool readyforcall(Console& console)
{
    // Flushing first lets a write failure found on the flush stop the call.
    flushout(console);
    return !sessionover(console);
}

} // namespace

bool entrypackedwrite(Console& console)
{
    writetext(console, "\n  LETTURA di n bit (max 16) dal modulo di INGRESSO SAIA RIO 16I DP con "
                       "Indirizzo Profibus 20");
    int16_t bitcount = 0;
    int32_t firstbit = 0;
    if (!asknumber(console, "\n  Quanti bit vuoi leggere (max 16) ? ----->", bitcount) ||
        !asknumber(console, "\n  A partire da quale bit (da 0 a 15) ? ----->", firstbit)) {
        return false;
    }
    int8_t values[2] = {0, 0};
    for (int16_t index = 0; index < 2; ++index) {
        const Text prompt = valueprompt(index);
        int16_t value = 0;
        if (!asknumber(console, textof(prompt), value)) {
            return false;
        }
        // The entry is read as 16 bits, then its low 8 are kept: 300 (0x12C) becomes 44, and -1
        // passes through 0xFFFF to -1.
        values[index] = low8(static_cast<uint16_t>(value));
    }

    if (!readyforcall(console)) {
        return false;
    }
    // bitcount and firstbit reach the library as entered, and the library answers for their range.
    const Reply reply = writepackedbits(moduleequipment, bitcount, firstbit, values[0], values[1]);
    switch (reply.outcome) {
    case Outcome::refused:
        writetext(console, "\n ");
        writetext(console, refusaltext(moduleequipment));
        writetext(console, " \n");
        // A refusal returns true, so the dialogue pauses and goes on.
        return true;
    case Outcome::interrupted:
        // An interrupted request returns false and ends the dialogue.
        return false;
    case Outcome::done:
        break;
    }
    if (reply.status != 0) {
        writeproblemline(console);
    }
    return true;
}

bool entrysingleread(Console& console)
{
    writetext(console, "\n  LETTURA di un solo byte dal SAIA RIO 16I DP"
                       "\n  Il numero di byte che leggo e' = 1 ");
    writeequipmentline(console);
    // The range that the prompt names is the module's; any address is passed on
    // and the library answers for it.
    int32_t address = 0;
    if (!asknumber(console, "\n  Inserisci il valore dell'address byte (0-1) ", address) ||
        !readyforcall(console)) {
        return false;
    }
    const Reply reply = readsinglebyte(moduleequipment, address);
    // Any outcome other than done ends the dialogue without output.
    if (reply.outcome != Outcome::done) {
        return false;
    }
    if (reply.status != 0) {
        writeproblemline(console);
        return true;
    }
    // The entered address is shown as the byte's number beside bytes[0].
    writevalueline(console, address, reply.bytes[0]);
    return true;
}

bool entrydoubleread(Console& console)
{
    writetext(console, "\n  LETTURA di due byte contemporaneamente dal SAIA RIO 16I DP");
    writeequipmentline(console);
    if (!readyforcall(console)) {
        return false;
    }
    const Reply reply = readbothbytes(moduleequipment);
    if (reply.outcome != Outcome::done) {
        return false;
    }
    if (reply.status != 0) {
        writeproblemline(console);
        return true;
    }
    // Both reply bytes are shown, numbered 0 and 1.
    for (int16_t index = 0; index < 2; ++index) {
        writevalueline(console, index, reply.bytes[index]);
    }
    return true;
}
