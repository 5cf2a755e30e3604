// JSON Lines for scripts: one object per line, with named fields, that
// jq and any JSON reader take line by line. Plain values in, the line out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A field: its name and its value, already JSON.
struct JsonField {
    std::string name;
    std::string value;
};

// A JSON string: well-formed UTF-8 (each other byte becomes U+FFFD), with
// quotes, backslashes and control characters escaped, so that no line end
// is ever inside it.
std::string jsontext(const std::string& text);

std::string jsonnumbers(const std::vector<int32_t>& numbers);

// The object of the fields, in their order, with its line end.
std::string jsonline(const std::vector<JsonField>& fields);

// The bytes that one read got: count bytes from byte address on (none
// when the read failed).
struct JsonBytes {
    int32_t address = 0;
    std::vector<uint8_t> bytes;
};

// "byte": the bytes read, as numbers from 0 to 255.
JsonField jsonbytes(const JsonBytes& read);

// "ingressi": the 16 inputs, indexed by input number, 1 or 0 where a byte
// read holds the input, null where none does.
JsonField jsoninputs(const JsonBytes& read);

// The inputs of mask in rising order, as a list.
JsonField jsoninputlist(const char* name, uint16_t mask);
