// Reads each fuzz input as an I/O list file and checks what comes back: a
// refusal is one line naming the file and a line of it; an accepted list
// has each input 0-15 at most once, tags and descriptions within their
// limits, well-formed UTF-8 without control characters, and reads the same
// once written out again as a file.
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

std::string quotedfield(const std::string& text)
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

void checklist(const IoList& list)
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
    std::string file = "input,tag,description\r\n";
    for (const int8_t input : list.order) {
        file += std::to_string(input) + "," + quotedfield(list.inputs[input].tag) + "," +
                quotedfield(list.inputs[input].description) + "\r\n";
    }
    // Without the equipment column, the list holds for any equipment.
    const IoListReading again = readiolist(file, name, 7);
    if (!again.accepted || !samelist(list, again.list)) {
        fail("an accepted list that reads otherwise once written out again");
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
        checklist(reading.list);
    } else {
        checkrefusal(reading.refusal, bytes);
        if (!reading.list.order.empty()) {
            fail("a refused list with inputs");
        }
    }
    return 0;
}
