/*
 * Loads the file at path, up to iolistbytes bytes, and passes the bytes to readiolist. Either
 * failure leaves a single line in problem. The list and bytesread are written only once the list
 * is accepted, so on failure the caller's values stay as they were.
 */
#include "inputs/iolist.hpp"
#include "platform/wholefile.hpp"

bool readiolistfile(const std::string& path, int16_t equipment, IoList& list, std::string& problem,
                    std::string* bytesread)
{
    std::string bytes;
    std::string reason;
    if (!readwholefile(path, iolistbytes, bytes, reason)) {
        problem = "rioconsole: impossibile leggere l'elenco I/O '" + path + "': " + reason;
        return false;
    }
    IoListReading reading = readiolist(bytes, path, equipment);
    if (!reading.accepted) {
        problem = reading.refusal;
        return false;
    }
    list = reading.list;
    if (bytesread != nullptr) {
        *bytesread = bytes;
    }
    return true;
}
