// The fields of an I/O list's rows that are numbers, and how a refusal
// quotes a field.
#pragma once

#include <cstdint>
#include <string>

#include "csvfields.hpp"

// How a row writes its input: its number 0-15, or byte.bit 0.0-1.7.
enum class InputForm : int8_t { number, bytebit };

// The field's text as a refusal quotes it, on one line, cut when long.
std::string quotedfield(const std::string& text);

// The input of a field (without blanks around it) and the form it is written in.
bool readinput(const std::string& text, int32_t line, int8_t& input, InputForm& form,
               csv::Problem& problem);

// An equipment number 0 to 126, decimal.
bool readequipment(const std::string& text, int32_t line, int16_t& equipment,
                   csv::Problem& problem);
