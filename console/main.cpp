#include <iostream>

#include "console.hpp"
#include "fieldbus/applicom.hpp"
#include "textoutput.hpp"

int main()
{
    FieldbusLibrary library;
    // When the library cannot be bound, the dialogue reports the
    // communication software as not resident.
    bindfieldbuslibrary(library);
    Console console{std::cin, std::cout, library, standardoutputisconsole()};
    return runconsole(console);
}
