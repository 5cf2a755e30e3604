// Writes each fuzz input as the text cells of a workbook (split at NUL
// bytes into cells, at 0xFF bytes into rows) and reads the file back as a
// spreadsheet would: the zip's directory and local headers agree and each
// member is stored whole with its CRC; every cell of the sheet is text
// whose XML, unescaped as the format says, is the text written, with only
// bytes that were not well-formed UTF-8 replaced; nothing in it is markup.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/storedzip.hpp"
#include "check/workbook.hpp"
#include "inputs/utf8.hpp"

namespace {

// Prints what went wrong and aborts, so the fuzzer keeps the input that led here as a finding.
[[noreturn]] void fail(const char* what)
{
    (void)std::fprintf(stderr, "workbook_fuzzer: %s\n", what);
    std::abort();
}

// Reads a little-endian unsigned integer of width bytes at at, last byte first, so the bytes 50 4B
// 05 06 give 0x06054B50; any read past the end fails.
uint32_t read(const std::string& bytes, size_t at, int width)
{
    if (at + static_cast<size_t>(width) > bytes.size()) {
        fail("a header past the end of the archive");
    }
    uint32_t value = 0;
    for (int index = width - 1; index >= 0; --index) {
        value = value << 8U | static_cast<uint8_t>(bytes[at + static_cast<size_t>(index)]);
    }
    return value;
}

// The stored member called name, checked against its local header and CRC.
std::string member(const std::string& zip, const std::string& name)
{
    // The end-of-central-directory record is taken to be the last 22 bytes, which holds only for
    // an archive without a trailing comment.
    const size_t end = zip.size() - 22;
    if (zip.size() < 22 || read(zip, end, 4) != 0x06054B50U) {
        fail("no end of the central directory");
    }
    // Offset 16 of that record is where the central directory starts, and offset 10 is its number
    // of entries.
    size_t entry = read(zip, end + 16, 4);
    for (uint32_t count = read(zip, end + 10, 2); count > 0; --count) {
        if (read(zip, entry, 4) != 0x02014B50U) {
            fail("a central directory entry without its signature");
        }
        // Each central entry has the method at 10, CRC at 16, compressed size at 20, uncompressed
        // size at 24, name length at 28 and local header offset at 42; a stored member has method
        // 0 and both sizes equal.
        const uint32_t size = read(zip, entry + 20, 4);
        const size_t namelength = read(zip, entry + 28, 2);
        const size_t local = read(zip, entry + 42, 4);
        if (read(zip, entry + 10, 2) != 0 || read(zip, entry + 24, 4) != size ||
            read(zip, local, 4) != 0x04034B50U ||
            read(zip, local + 14, 4) != read(zip, entry + 16, 4)) {
            fail("a member not stored, or whose headers disagree");
        }
        // The length test keeps a longer name that only starts with name from matching.
        if (zip.compare(entry + 46, namelength, name) == 0 && namelength == name.size()) {
            // The data follows the 30-byte local header and that header's own name and extra
            // field, whose lengths sit at 26 and 28.
            const size_t data = local + 30 + read(zip, local + 26, 2) + read(zip, local + 28, 2);
            std::string contents = zip.substr(data, size);
            if (contents.size() != size || zipcrc32(contents) != read(zip, entry + 16, 4)) {
                fail("a member cut short or with another CRC");
            }
            return contents;
        }
        // The next entry follows 46 fixed bytes, the name, the extra field (length at 30) and the
        // comment (length at 32).
        entry += 46 + namelength + read(zip, entry + 30, 2) + read(zip, entry + 32, 2);
    }
    fail("a member missing");
}

// Returns -1 for anything that is not a hex digit, which turns down the escape.
int hexdigit(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return digit >= 'a' && digit <= 'f' ? digit - 'a' + 10 : -1;
}

// Needs at most three bytes because the code comes from four hex digits and stays at or below
// 0xFFFF; 0xE9, for example, gives C3 A9.
void appendutf8(std::string& text, uint32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0U | code >> 6U);
        text += static_cast<char>(0x80U | (code & 0x3FU));
    } else {
        text += static_cast<char>(0xE0U | code >> 12U);
        text += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        text += static_cast<char>(0x80U | (code & 0x3FU));
    }
}

// The text of one element's content as XML and then the format read it.
std::string unescaped(const std::string& xml)
{
    std::string text;
    for (size_t at = 0; at < xml.size();) {
        if (xml[at] == '<' || xml[at] == '>' || xml[at] == '\r') {
            fail("markup or a carriage return in a cell's text");
        }
        if (xml[at] == '&') {
            // Without a semicolon the rest of the text becomes the name, which matches none of the
            // three and fails.
            const size_t semicolon = xml.find(';', at);
            const std::string name = xml.substr(at, semicolon - at + 1);
            text += name == "&amp;" ? "&" : name == "&lt;" ? "<" : name == "&gt;" ? ">" : "";
            if (name != "&amp;" && name != "&lt;" && name != "&gt;") {
                fail("an unknown reference in a cell's text");
            }
            at = semicolon + 1;
            continue;
        }
        uint32_t code = 0;
        // An escape is _x, then four hex digits, then _, seven characters in all; _x000D_ gives a
        // carriage return. A malformed one is copied one character at a time.
        bool escape = xml.compare(at, 2, "_x") == 0 && at + 7 <= xml.size() && xml[at + 6] == '_';
        for (size_t digit = 2; escape && digit < 6; ++digit) {
            const int value = hexdigit(xml[at + digit]);
            escape = value >= 0;
            code = code << 4U | static_cast<uint32_t>(value < 0 ? 0 : value);
        }
        if (escape) {
            appendutf8(text, code);
            at += 7;
        } else {
            text += xml[at++];
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Sheet sheet{"Ingressi", {{}}, true};
    std::vector<std::string> written;
    std::string cell;
    // Runs to size inclusive so the last cell is flushed. With "a\0b\xFFc" the rows are [a, b] and
    // [c], and written holds a, b, c.
    for (size_t at = 0; at <= bytes.size(); ++at) {
        if (at == bytes.size() || bytes[at] == '\0' || bytes[at] == '\xFF') {
            sheet.rows.back().push_back(textcell(cell));
            written.push_back(cell);
            cell.clear();
            if (at < bytes.size() && bytes[at] == '\xFF') {
                sheet.rows.emplace_back();
            }
        } else {
            cell += bytes[at];
        }
    }
    const std::string xml = member(workbookfile({sheet}), "xl/worksheets/sheet1.xml");
    size_t cells = 0;
    const std::string open = "<t xml:space=\"preserve\">";
    // Each match is one cell's text. Written cells that were empty produce no element, so they are
    // skipped to pair each element with its written text.
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        const size_t close = xml.find("</t>", at);
        while (cells < written.size() && written[cells].empty()) {
            ++cells; // an empty text is no cell
        }
        if (close == std::string::npos || cells == written.size()) {
            fail("more cells than were written");
        }
        // Bytes that were not well-formed UTF-8 are expected to come back replaced, so the
        // comparison is with the well-formed form.
        if (unescaped(xml.substr(at, close - at)) != wellformedutf8(written[cells])) {
            fail("a cell's text that reads back otherwise");
        }
        ++cells;
        at = close;
    }
    // Empty cells after the last element still count as matched.
    while (cells < written.size() && written[cells].empty()) {
        ++cells;
    }
    if (cells != written.size()) {
        fail("fewer cells than were written");
    }
    return 0;
}
