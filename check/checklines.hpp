// The lines of the wiring check that name inputs, the summary and the
// counts: with the tag and the description of the I/O list after each
// input's number, when there is one. No bus, console or clock here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/checkstate.hpp"
#include "inputs/iolist.hpp"

// The inputs of the rest state, byte 0 then byte 1, bit 7 first in each.
std::string restbits(uint16_t rest);

// "3 PS104", or "3" for an input that the list does not name.
std::string inputname(const IoList& names, int32_t input);

// The inputs of mask in rising order, named, joined by separator: "3 PS104+4".
std::string namedinputs(const IoList& names, uint16_t mask, const char* separator);

// The inputs on in rest, named, those outside the check marked:
// "9 FC110, 12 (fuori verifica)", or "nessuno".
std::string onatrest(const IoList& names, const std::vector<InputResult>& results, uint16_t rest);

// "ingresso 3 (byte 0, bit 3) PS104 Pressostato aria; linea 2: azionare e rilasciare"
std::string askline(const IoList& names, int8_t input);

// "ingresso 3 PS104: tornato a riposo"
std::string backline(const IoList& names, int32_t input);

// "ingresso 5: cambiato a parte, 1500 ms dopo il primo: non giudicato in questo turno"
std::string apartline(const IoList& names, int32_t input, int64_t after);

// "letture sospese 4012 ms": no read for that long.
std::string gapline(int64_t gap);

// "ingresso 3 PS104: scambiato (4 FC105)"
std::string resultline(const IoList& names, const InputResult& result);

// "l'equipment numero 20 risponde di nuovo"
std::string recoveryline(int16_t equipment);

// The verdict as the lines and the report name it: "ok", "nessuna risposta".
const char* verdictname(Verdict verdict);

// How many results each verdict has, in the summary's order.
std::vector<std::pair<Verdict, int32_t>> verdictcounts(const std::vector<InputResult>& results);

// The summary: a blank line, its title, a line per result, the counts and
// the lines to sign.
void summarylines(const CheckState& state, std::vector<std::string>& lines);
