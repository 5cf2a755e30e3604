/*
 * Builds the Italian messages for a failed or refused request to an equipment.
 */
#include "requests/requesttexts.hpp"

#include "requests/module.hpp"

std::string problemtext(int16_t equipment)
{
    return "problemi relativi all'equipment numero " + std::to_string(equipment);
}

std::string refusaltext(int16_t equipment)
{
    // The bit count comes from inputcount, so the message follows the module's size.
    return "richiesta oltre i " + std::to_string(inputcount) +
           " bit del modulo dell'equipment numero " + std::to_string(equipment) +
           ": nessun bit scritto";
}
