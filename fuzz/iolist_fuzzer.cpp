// Reads each fuzz input as an I/O list file and checks what comes back: a
// refusal is one line naming the file and a line of it; an accepted list
// has each input 0-15 at most once, tags and descriptions within their
// limits, well-formed UTF-8 without control characters, and reads the same
// once written out again as a file: with its inputs as numbers or as
// byte.bit, and with columns not read (holding any text) and empty ones.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/refusal.hpp"
#include "inputs/iolist.hpp"
#include "inputs/utf8.hpp"

namespace {

const char name[] = "elenco.csv";

[[noreturn]] void fail(const char* what)
{
    (void)std::fprintf(stderr, "iolist_fuzzer: %s\n", what);
    std::abort();
}

void checktext(const std::string& text, size_t limit)
{
    if (firstbadutf8(text) != std::string::npos) {
        fail("a tag or description that is not well-formed UTF-8");
    }
    if (utf8characters(text) > limit) {
        fail("a tag or description over its length");
    }
    for (size_t position = 0; position < text.size();) {
        if (iscontrolcharacter(utf8at(text, position))) {
            fail("a control character in a tag or description");
        }
    }
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) {
        fail("blanks around a tag or description");
    }
}

void checkrefusal(const std::string& refusal, const std::string& bytes)
{
    if (const char* fault = refusalfault(refusal, name, bytes)) {
        fail(fault);
    }
}

std::string csvquoted(const std::string& text)
{
    std::string field = "\"";
    for (const char byte : text) {
        field += byte == '"' ? "\"\"" : std::string(1, byte);
    }
    return field + "\"";
}

bool samelist(const IoList& one, const IoList& other)
{
    for (int input = 0; input < 16; ++input) {
        const IoEntry& a = one.inputs[input];
        const IoEntry& b = other.inputs[input];
        if (a.listed != b.listed || a.tag != b.tag || a.description != b.description) {
            return false;
        }
    }
    return one.order == other.order;
}

// The list as a file: inputs as numbers or byte.bit; with unknown columns
// that hold pieces of filler, and the empty columns a spreadsheet adds, when
// filler is given.
std::string writtenout(const IoList& list, bool bytebit, const std::string& filler)
{
    const bool extra = !filler.empty();
    std::string file =
        extra ? "morsetto,input,Note,tag,,description,,note\r\n" : "input,tag,description\r\n";
    // The file's text is one encoding, in its columns not read as well.
    const std::string text = wellformedutf8(filler);
    size_t piece = 0;
    const auto fill = [&]() {
        const std::string field = utf8prefix(text.substr(piece), 9);
        piece = piece < text.size() ? piece + 1 : 0;
        while (piece < text.size() && (text[piece] & 0xC0) == 0x80) {
            ++piece;
        }
        return csvquoted(field);
    };
    for (const int8_t input : list.order) {
        const std::string number = bytebit
                                       ? std::to_string(input / 8) + "." + std::to_string(input % 8)
                                       : std::to_string(input);
        const std::string& tag = list.inputs[input].tag;
        const std::string& description = list.inputs[input].description;
        file += extra ? fill() + "," + number + "," + fill() + "," + csvquoted(tag) + ",," +
                            csvquoted(description) + ",\"\"," + fill() + "\r\n"
                      : number + "," + csvquoted(tag) + "," + csvquoted(description) + "\r\n";
    }
    return file;
}

void checklist(const IoList& list, const std::string& bytes)
{
    bool seen[16] = {};
    for (const int8_t input : list.order) {
        if (input < 0 || input > 15 || seen[input]) {
            fail("an input outside 0-15 or twice in the list's order");
        }
        seen[input] = true;
    }
    if (list.order.empty()) {
        fail("an accepted list without inputs");
    }
    for (int input = 0; input < 16; ++input) {
        const IoEntry& entry = list.inputs[input];
        if (entry.listed != seen[input]) {
            fail("a listed input not in the order, or the other way round");
        }
        if (!entry.listed && !(entry.tag.empty() && entry.description.empty())) {
            fail("a spare input with a tag or description");
        }
        checktext(entry.tag, tagcharacters);
        checktext(entry.description, descriptioncharacters);
    }
    // Without the equipment column, the list holds for any equipment.
    const IoListReading again = readiolist(writtenout(list, false, ""), name, 7);
    if (!again.accepted || !samelist(list, again.list) || !again.list.notice.empty()) {
        fail("an accepted list that reads otherwise once written out again");
    }
    if (!samelist(list, readiolist(writtenout(list, true, ""), name, 7).list)) {
        fail("an input written as byte.bit that names another input than its number");
    }
    const IoListReading extra = readiolist(writtenout(list, true, bytes), name, 7);
    if (!samelist(list, extra.list)) {
        fail("a column not read, or an empty one, that changes what is read");
    }
    if (extra.list.notice !=
        std::string("rioconsole: ") + name + ", riga 1: colonne ignorate 'morsetto', 'Note'") {
        fail("the columns not read are not named once");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // AddressSanitizer sees any read outside the copy's buffer.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const IoListReading reading = readiolist(bytes, name, 20);
    if (reading.accepted) {
        if (!reading.refusal.empty()) {
            fail("an accepted list with a refusal");
        }
        checklist(reading.list, bytes);
    } else {
        checkrefusal(reading.refusal, bytes);
        if (!reading.list.order.empty()) {
            fail("a refused list with inputs");
        }
    }
    return 0;
}
