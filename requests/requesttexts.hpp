// The texts of a request that failed or was refused, which the menu dialogue
// and the commands frame each in their own way.
#pragma once

// A read or a write that the library answered with a status other than 0.
constexpr char problemtext[] = "problemi relativi all'equipment numero 20";
// A write that does not fit the module's 16 bits, and is not sent.
constexpr char refusaltext[] =
    "richiesta oltre i 16 bit del modulo dell'equipment numero 20: nessun bit scritto";
