// The statuses that the simulated library returns of its own accord, and
// what each means. A real library's statuses are its own: the program names
// these beside a status as the simulated module's, never as the module's.
#pragma once

#include <cstdint>

namespace simstatus {

constexpr int16_t ok = 0;
constexpr int16_t notopen = 1;     // called before initbus or after exitbus
constexpr int16_t noequipment = 2; // no module at that equipment number
constexpr int16_t outside = 3;     // request outside the module's bytes or bits
constexpr int16_t inputsfile = 4;  // the inputs file cannot be read or parsed

// What a status other than 0 means for the simulated module; null for one it never returns.
inline const char* meaning(int16_t status)
{
    switch (status) {
    case notopen:
        return "bus non aperto (chiamata prima di initbus o dopo exitbus)";
    case noequipment:
        return "nessun modulo a quell'equipment";
    case outside:
        return "richiesta fuori dai byte o dai bit del modulo";
    case inputsfile:
        return "il file degli ingressi non si legge o non ha due byte";
    default:
        return nullptr;
    }
}

} // namespace simstatus
