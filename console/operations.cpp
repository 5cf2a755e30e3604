/*
 * Carries out menu entries 0, 1 and 2 through the shared bus request block. Each entry fills bus
 * fields from entered numbers or fixed values, passes the fields' addresses to readpackibyte or
 * writepackqbyte, and then checks bus::status. Entry 0 collects a count, a first bit and two byte
 * values, and calls the library only when the request fits the module's 16 bits.
 */
#include "console.hpp"
#include "fieldbus/busblock.hpp"
#include "numberentry.hpp"

#include <string>

namespace {

// The bits that the module has: a request must stay inside them.
constexpr int32_t modulebits = 16;

bool requestfitsmodule(int16_t bitcount, int32_t firstbit)
{
    // Examples: 4 bits from bit 12 ends at 16 and fits; 4 bits from bit 13 ends at 17 and is
    // refused; 0 bits from bit 15 is allowed.
    return bitcount >= 0 && bitcount <= modulebits && firstbit >= 0 && firstbit < modulebits &&
           firstbit + bitcount <= modulebits;
}

void writevalueline(Console& console, int32_t bytenumber, int8_t value)
{
    // The cast prints the int8_t as a number rather than a character.
    console.out << "\n  Valore del byte numero " << bytenumber << " = "
                << " " << static_cast<int>(value) << "\n";
}

void callreadpackibyte(Console& console)
{
    // Pending prompts reach the console before the library call.
    console.out.flush();
    console.library.readpackibyte(&bus::channel, &bus::equipment, &bus::count, &bus::address,
                                  bus::buffer, &bus::status);
}

} // namespace

bool writepackedbits(Console& console)
{
    console.out << "\n  LETTURA di n bit (max 16) dal modulo di INGRESSO SAIA RIO 16I DP con "
                   "Indirizzo Profibus 20";
    // Both numbers are read before any check; if the input ends, false is returned and nothing is
    // written.
    if (!asknumber(console, "\n  Quanti bit vuoi leggere (max 16) ? ----->", bus::count) ||
        !asknumber(console, "\n  A partire da quale bit (da 0 a 15) ? ----->", bus::address)) {
        return false;
    }
    for (int16_t index = 0; index < 2; ++index) {
        const std::string prompt =
            "\nValore del byte numero " + std::to_string(index) + " (-128 +127) = ";
        int16_t value = 0;
        if (!asknumber(console, prompt.c_str(), value)) {
            return false;
        }
        // Each entry is narrowed by low8 into one buffer byte; the prompt's range is not checked.
        bus::buffer[index] = low8(static_cast<uint16_t>(value));
    }

    // The check follows all entries, so a refused request still reads them; it returns true so the
    // pause follows.
    if (!requestfitsmodule(bus::count, bus::address)) {
        console.out << "\n richiesta oltre i 16 bit del modulo dell'equipment numero "
                    << bus::equipment << ": nessun bit scritto \n";
        return true;
    }
    console.out.flush();
    console.library.writepackqbyte(&bus::channel, &bus::equipment, &bus::count, &bus::address,
                                   bus::buffer, &bus::status);
    if (bus::status != 0) {
        writeproblemline(console);
    }
    return true;
}

bool readonebyte(Console& console)
{
    console.out << "\n  LETTURA di un solo byte dal SAIA RIO 16I DP";
    // Count and equipment are fixed here, replacing whatever an earlier entry left in the shared
    // block.
    bus::count = 1;
    bus::equipment = bus::moduleequipment;
    console.out << "\n  Il numero di byte che leggo e' = " << bus::count << " "
                << "\n  Il numero di equipment da dove leggo e' = " << bus::equipment << " ";
    // The range that the prompt names is the module's; any address is passed on
    // and the library answers for it.
    if (!asknumber(console, "\n  Inserisci il valore dell'address byte (0-1) ", bus::address)) {
        return false;
    }
    callreadpackibyte(console);
    // On a failed read only the problem line is written, with no value line.
    if (bus::status != 0) {
        writeproblemline(console);
        return true;
    }
    writevalueline(console, bus::address, bus::buffer[0]);
    return true;
}

bool readtwobytes(Console& console)
{
    console.out << "\n  LETTURA di due byte contemporaneamente dal SAIA RIO 16I DP";
    // Address 0 and count 2 read both input bytes in one call.
    bus::address = 0;
    bus::count = 2;
    bus::equipment = bus::moduleequipment;
    console.out << "\n  Il numero di equipment da dove leggo e' = " << bus::equipment << " ";
    callreadpackibyte(console);
    if (bus::status != 0) {
        writeproblemline(console);
        return true;
    }
    for (int16_t index = 0; index < 2; ++index) {
        writevalueline(console, index, bus::buffer[index]);
    }
    return true;
}
