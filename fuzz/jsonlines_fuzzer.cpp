// Writes each fuzz input as JSON Lines (a text field of any bytes, the bytes
// of a read at any address, a list of inputs) and reads the line back with
// a strict JSON reader: one object, one line end at its end, the text as
// its well-formed UTF-8, the bytes and inputs as given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inputs/jsonlines.hpp"
#include "inputs/utf8.hpp"

namespace {

// Reports what broke on standard error and aborts, so the fuzzing engine records the input as a
// crash.
[[noreturn]] void fail(const char* what)
{
    (void)std::fprintf(stderr, "jsonlines_fuzzer: %s\n", what);
    std::abort();
}

// A strict reader of the JSON that the writer makes: objects, lists,
// strings, integers and null. Each value read is kept as its text, strings
// decoded.
struct Reader {
    // The reader keeps only a reference, so the line must outlive it; at is the index of the next
    // character to read.
    const std::string& text;
    size_t at = 0;
};

// Consumes one expected character and advances only on a match, so a failed take leaves the
// position where it was. No blanks are skipped anywhere, so any whitespace in the line fails the
// read.
bool take(Reader& reader, char character)
{
    if (reader.at < reader.text.size() && reader.text[reader.at] == character) {
        ++reader.at;
        return true;
    }
    return false;
}

// Encodes one code point of at most four hex digits as UTF-8 in one to three bytes. For example,
// 0xE9 gives 0xC3 (0xC0 | 3) and then 0xA9 (0x80 | 0x29).
void appendutf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6U));
        out += static_cast<char>(0x80 | (code & 0x3FU));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12U));
        out += static_cast<char>(0x80 | ((code >> 6U) & 0x3FU));
        out += static_cast<char>(0x80 | (code & 0x3FU));
    }
}

std::string readstring(Reader& reader)
{
    if (!take(reader, '"')) {
        fail("a string without its quote");
    }
    std::string value;
    for (;;) {
        if (reader.at >= reader.text.size()) {
            fail("a string without its end");
        }
        const char character = reader.text[reader.at++];
        if (character == '"') {
            break;
        }
        // Raw bytes below 0x20 must arrive escaped. Bytes from 0x80 up pass through unchanged, so
        // multi-byte UTF-8 text is kept as written.
        if (static_cast<unsigned char>(character) < 0x20) {
            fail("a control character inside a string");
        }
        if (character != '\\') {
            value += character;
            continue;
        }
        const char escape = reader.at < reader.text.size() ? reader.text[reader.at++] : '\0';
        if (escape == '"' || escape == '\\' || escape == '/') {
            value += escape;
        } else if (escape == 'u' && reader.at + 4 <= reader.text.size()) {
            appendutf8(value, static_cast<uint32_t>(std::strtoul(
                                  reader.text.substr(reader.at, 4).c_str(), nullptr, 16)));
            reader.at += 4;
        } else {
            fail("an escape that JSON does not have");
        }
    }
    return value;
}

std::string readvalue(Reader& reader);

std::vector<std::string> readlist(Reader& reader)
{
    std::vector<std::string> values;
    if (!take(reader, '[')) {
        fail("a list without its bracket");
    }
    // An empty list is allowed, but a comma must be followed by a value: in "[1,]" the closing
    // bracket reaches readvalue, which finds no digits and fails.
    if (take(reader, ']')) {
        return values;
    }
    do {
        values.push_back(readvalue(reader));
    } while (take(reader, ','));
    if (!take(reader, ']')) {
        fail("a list without its end");
    }
    return values;
}

// Returns strings decoded, null as "null", and lists and integers as their exact text. Callers can
// then compare a list with the writer's output character by character.
std::string readvalue(Reader& reader)
{
    const size_t start = reader.at;
    if (reader.at < reader.text.size() && reader.text[reader.at] == '"') {
        return readstring(reader);
    }
    if (reader.text.compare(reader.at, 4, "null") == 0) {
        reader.at += 4;
        return "null";
    }
    if (reader.at < reader.text.size() && reader.text[reader.at] == '[') {
        (void)readlist(reader);
        return reader.text.substr(start, reader.at - start);
    }
    (void)take(reader, '-');
    const size_t digits = reader.at;
    while (reader.at < reader.text.size() && reader.text[reader.at] >= '0' &&
           reader.text[reader.at] <= '9') {
        ++reader.at;
    }
    // Checks for at least one digit and no leading zero, so "-" and "012" fail while "0" and "-5"
    // pass. When no digit was read, the first test short-circuits before text[digits] is indexed.
    if (reader.at == digits || (reader.text[digits] == '0' && reader.at - digits > 1)) {
        fail("a value that is not JSON");
    }
    return reader.text.substr(start, reader.at - start);
}

struct Field {
    std::string name;
    std::string value;
};

std::vector<Field> readobject(const std::string& line)
{
    // The line must end in its only '\n'. A line end inside the object, or a second one, fails
    // here.
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) {
        fail("not one line with its line end");
    }
    Reader reader{line};
    // Fields are kept in their written order, and repeated names are kept as well; the caller
    // checks both.
    std::vector<Field> fields;
    if (!take(reader, '{')) {
        fail("not an object");
    }
    if (!take(reader, '}')) {
        do {
            Field field;
            field.name = readstring(reader);
            if (!take(reader, ':')) {
                fail("a field without its colon");
            }
            field.value = readvalue(reader);
            fields.push_back(field);
        } while (take(reader, ','));
        if (!take(reader, '}')) {
            fail("an object without its end");
        }
    }
    // The object must close just before the final '\n', with nothing between the two.
    if (reader.at != line.size() - 1) {
        fail("more after the object");
    }
    return fields;
}

std::string expectedinputs(const JsonBytes& read)
{
    std::string json = "[";
    for (int32_t input = 0; input < 16; ++input) {
        // Input n lies in byte n / 8, and subtracting the read's address indexes read.bytes. With
        // address 1 and one byte, inputs 0-7 give index -1 and read as null, while inputs 8-15
        // take the bits of bytes[0].
        const int64_t index = int64_t{input / 8} - read.address;
        const bool known = index >= 0 && index < static_cast<int64_t>(read.bytes.size());
        json += input == 0 ? "" : ",";
        json += !known                                                             ? "null"
                : (read.bytes[static_cast<size_t>(index)] >> (input % 8) & 1) != 0 ? "1"
                                                                                   : "0";
    }
    return json + "]";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Seven bytes are needed: the address bytes, the count at byte 4, and bytes 5 and 6.
    if (size < 7) {
        return 0;
    }
    JsonBytes read;
    std::memcpy(&read.address, data, sizeof read.address);
    // The read holds 0 to 2 bytes, taken from bytes 5 and 6. The mask reuses those same two bytes:
    // for example 0x05 and 0x80 give mask 0x8005, which is inputs 0, 2 and 15.
    const size_t count = data[4] % 3;
    read.bytes.assign(data + 5, data + 5 + count);
    const auto mask = static_cast<uint16_t>(data[5] | data[6] << 8U);
    const std::string text(reinterpret_cast<const char*>(data) + 7, size - 7);

    const std::string line = jsonline({{"ora", jsontext(text)},
                                       jsonbytes(read),
                                       jsoninputs(read),
                                       jsoninputlist("saliti", mask)});
    const std::vector<Field> fields = readobject(line);
    if (fields.size() != 4 || fields[0].name != "ora" || fields[1].name != "byte" ||
        fields[2].name != "ingressi" || fields[3].name != "saliti") {
        fail("fields other than those written");
    }
    // The text field must come back as the input's bytes made well-formed, with the writer's
    // escapes undone by readstring.
    if (fields[0].value != wellformedutf8(text)) {
        fail("a text that does not read back as its well-formed UTF-8");
    }
    std::vector<int32_t> bytes(read.bytes.begin(), read.bytes.end());
    if (fields[1].value != jsonnumbers(bytes)) {
        fail("bytes that do not read back");
    }
    if (fields[2].value != expectedinputs(read)) {
        fail("inputs that are not indexed by input number");
    }
    std::vector<int32_t> inputs;
    for (int32_t input = 0; input < 16; ++input) {
        if ((mask >> input & 1U) != 0) {
            inputs.push_back(input);
        }
    }
    if (fields[3].value != jsonnumbers(inputs)) {
        fail("a list of inputs that does not read back");
    }
    return 0;
}
