// Reads each fuzz input as the tags and a description of an I/O list and
// checks the panel drawn with them: each tag's cell within its columns, and
// no row of the panel reaching the last column, as a terminal counts them
// (wide characters two, combining ones none); each cut of the text within
// the columns asked and a start or an end of the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "inputs/textcolumns.hpp"
#include "inputs/utf8.hpp"
#include "watch/panel.hpp"

namespace {

[[noreturn]] void fail(const char* what)
{
    (void)std::fprintf(stderr, "panel_fuzzer: %s\n", what);
    std::abort();
}

// Text as an I/O list holds it: well formed, without control characters.
std::string listtext(const std::string& bytes, size_t characters)
{
    const std::string wellformed = wellformedutf8(bytes);
    std::string text;
    for (size_t position = 0; position < wellformed.size();) {
        const size_t start = position;
        if (!iscontrolcharacter(utf8at(wellformed, position))) {
            text += wellformed.substr(start, position - start);
        }
    }
    return utf8prefix(text, characters);
}

// The rows that a terminal shows: the text without the control sequences.
std::vector<std::string> visiblerows(const std::string& frame)
{
    std::vector<std::string> rows(1);
    for (size_t index = 0; index < frame.size(); ++index) {
        if (frame[index] == '\x1b' && index + 1 < frame.size() && frame[index + 1] == '[') {
            index += 2;
            while (index < frame.size() && (frame[index] < 0x40 || frame[index] > 0x7E)) {
                ++index;
            }
        } else if (frame[index] == '\n') {
            rows.emplace_back();
        } else if (frame[index] != '\r') {
            rows.back() += frame[index];
        }
    }
    rows.pop_back();
    return rows;
}

void checkcuts(const std::string& text)
{
    for (size_t columns = 0; columns <= 10; ++columns) {
        const std::string prefix = columnprefix(text, columns);
        const std::string suffix = columnsuffix(text, columns);
        if (textcolumns(prefix) > columns || textcolumns(suffix) > columns) {
            fail("a cut beyond its columns");
        }
        if (text.compare(0, prefix.size(), prefix) != 0 ||
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
            fail("a cut that is not a start or an end of the text");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end = bytes.find('\n'); end != std::string::npos && parts.size() < 16;
         end = bytes.find('\n', start)) {
        parts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    IoList list;
    for (size_t input = 0; input < parts.size(); ++input) {
        list.inputs[input].tag = listtext(parts[input], 16);
        list.inputs[input].listed = true;
        list.order.push_back(static_cast<int8_t>(input));
        checkcuts(list.inputs[input].tag);
    }
    list.inputs[0].description = listtext(bytes.substr(start), 80);
    PanelState state;
    usetags(state, list);
    for (const std::string& cell : state.celltags) {
        if (textcolumns(cell) > 7) {
            fail("a tag wider than its cell");
        }
    }
    // Input 0 alone changes: the last change has its tag and description.
    const uint8_t before[2] = {0x00, 0x00};
    const uint8_t after[2] = {0x01, 0x00};
    countread(state, 0, before, "10:15:02.118");
    countread(state, 0, after, "10:15:03.118");
    const std::vector<std::string> rows = visiblerows(drawpanel(state, true, true));
    if (rows.size() != static_cast<size_t>(panelheight(state))) {
        fail("a panel of another height");
    }
    for (const std::string& row : rows) {
        if (textcolumns(row) >= static_cast<size_t>(panelcolumns)) {
            fail("a row that reaches the last column");
        }
    }
    return 0;
}
