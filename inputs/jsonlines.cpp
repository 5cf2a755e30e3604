/*
 * Writes JSON Lines by hand. jsontext makes string literals, jsonnumbers makes integer arrays, and
 * jsonline joins name and value pairs, whose values are already JSON, into one object that ends in
 * a line feed. jsonbytes and jsoninputs make fields from the bytes of one read, with jsoninputs
 * finding each input's bit through inputbyte and inputbitinbyte. jsoninputlist lists the inputs
 * set in a mask.
 */
#include "inputs/jsonlines.hpp"

#include <cstdio>

#include "inputs/inputbits.hpp"
#include "inputs/utf8.hpp"

std::string jsontext(const std::string& text)
{
    // After this every byte is ASCII or part of a valid UTF-8 sequence; bytes from 0x80 up pass
    // unescaped, and JSON accepts them as they are.
    const std::string wellformed = wellformedutf8(text);
    std::string json = "\"";
    for (const char character : wellformed) {
        const auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            json += '\\';
            json += character;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            (void)std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
            json += escape;
        } else {
            json += character;
        }
    }
    return json + "\"";
}

std::string jsonnumbers(const std::vector<int32_t>& numbers)
{
    std::string json = "[";
    for (size_t index = 0; index < numbers.size(); ++index) {
        json += (index == 0 ? "" : ",") + std::to_string(numbers[index]);
    }
    return json + "]";
}

std::string jsonline(const std::vector<JsonField>& fields)
{
    std::string json = "{";
    for (size_t index = 0; index < fields.size(); ++index) {
        // Each value goes in as given, so its text must already be valid JSON.
        json += (index == 0 ? "" : ",") + jsontext(fields[index].name) + ":" + fields[index].value;
    }
    return json + "}\n";
}

JsonField jsonbytes(const JsonBytes& read)
{
    // Widened to int32_t so that each byte prints as a number rather than as a character.
    std::vector<int32_t> numbers(read.bytes.begin(), read.bytes.end());
    return {"byte", jsonnumbers(numbers)};
}

JsonField jsoninputs(const JsonBytes& read)
{
    std::string json = "[";
    for (int32_t input = 0; input < inputcount; ++input) {
        // No sum with address, which may be any 32-bit value.
        const int64_t index = int64_t{inputbyte(input)} - read.address;
        std::string value = "null";
        if (index >= 0 && index < static_cast<int64_t>(read.bytes.size())) {
            const uint8_t byte = read.bytes[static_cast<size_t>(index)];
            value = ((byte >> static_cast<unsigned>(inputbitinbyte(input))) & 1U) != 0 ? "1" : "0";
        }
        json += (input == 0 ? "" : ",") + value;
    }
    return {"ingressi", json + "]"};
}

JsonField jsoninputlist(const char* name, uint16_t mask)
{
    std::vector<int32_t> inputs;
    for (int32_t input = 0; input < inputcount; ++input) {
        // Inputs are visited from 0 up, so the list comes out in rising order.
        if ((mask & inputbit(input)) != 0) {
            inputs.push_back(input);
        }
    }
    return {name, jsonnumbers(inputs)};
}
