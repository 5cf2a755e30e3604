/*
 * Checks, repairs, decodes and counts UTF-8 text, and converts Windows-1252 text to it. A single
 * validator, sequencelength, decides at each position how many bytes a well-formed sequence takes,
 * or 0. firstbadutf8, wellformedutf8, utf8at, hasmultibyteutf8 and utf8prefix all walk the text
 * through it, so they agree on what is well formed. appendutf8 encodes one code point and is used
 * only by the Windows-1252 conversion. The other functions classify a code point or trim bytes
 * from a string's ends.
 */
#include "utf8.hpp"

#include <algorithm>
#include <cstdint>

namespace {

// The length of the well-formed sequence at position, or 0.
size_t sequencelength(const std::string& text, size_t position)
{
    // Reading past the end yields 0, which is no continuation byte, so a truncated sequence is
    // rejected instead of read out of range: "\xC3" alone gives byte(1) = 0 and length 0.
    const auto byte = [&](size_t offset) {
        return position + offset < text.size() ? static_cast<unsigned char>(text[position + offset])
                                               : static_cast<unsigned char>(0);
    };
    const unsigned char lead = byte(0);
    const auto continuation = [&](size_t offset) { return (byte(offset) & 0xC0U) == 0x80U; };
    if (lead < 0x80U) {
        return 1;
    }
    // Leads C0 and C1 could only encode values below U+0080, so two-byte leads start at C2, and
    // 0x80 to 0xC1 fall through to 0.
    if (lead >= 0xC2U && lead <= 0xDFU) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0U && lead <= 0xEFU) {
        // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
        const unsigned char second = byte(1);
        // For example, E0 9F BF would decode to U+07FF, which fits in two bytes, and ED A0 80
        // would be U+D800; both give 0.
        const bool allowed =
            (lead != 0xE0U || second >= 0xA0U) && (lead != 0xEDU || second < 0xA0U);
        return allowed && continuation(1) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0U && lead <= 0xF4U) {
        // No overlong forms (F0 80..8F) and nothing above U+10FFFF (F4 90..).
        const unsigned char second = byte(1);
        // F4 90 80 80 would be U+110000; leads F5 to FF reach the final return 0.
        const bool allowed =
            (lead != 0xF0U || second >= 0x90U) && (lead != 0xF4U || second < 0x90U);
        return allowed && continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// Takes the branch by magnitude and does not check for surrogates; here it only gets bytes and
// table values below U+10000. Example: U+20AC gives E2, 0x80|((0x20AC>>6)&0x3F) = 82, 0x80|0x2C =
// AC.
void appendutf8(std::string& text, char32_t character)
{
    const auto add = [&](uint32_t value) { text += static_cast<char>(value); };
    const auto code = static_cast<uint32_t>(character);
    if (code < 0x80U) {
        add(code);
    } else if (code < 0x800U) {
        add(0xC0U | (code >> 6U));
        add(0x80U | (code & 0x3FU));
    } else if (code < 0x10000U) {
        add(0xE0U | (code >> 12U));
        add(0x80U | ((code >> 6U) & 0x3FU));
        add(0x80U | (code & 0x3FU));
    } else {
        add(0xF0U | (code >> 18U));
        add(0x80U | ((code >> 12U) & 0x3FU));
        add(0x80U | ((code >> 6U) & 0x3FU));
        add(0x80U | (code & 0x3FU));
    }
}

// Windows-1252's bytes 0x80 to 0x9F; the rest are the code points of the same value.
const char16_t windows1252high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

size_t firstbadutf8(const std::string& text)
{
    // Advances by whole sequences, so a returned position always starts the offending sequence;
    // empty text gives npos.
    for (size_t position = 0; position < text.size();) {
        const size_t length = sequencelength(text, position);
        if (length == 0) {
            return position;
        }
        position += length;
    }
    return std::string::npos;
}

size_t utf8characters(const std::string& text)
{
    // Every byte but the continuation bytes begins a character.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        // Counts lead bytes, which equals the code points only on well-formed text: "é" (C3 A9)
        // counts 1.
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    }));
}

std::string wellformedutf8(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const size_t length = sequencelength(text, position);
        if (length == 0) {
            // Only one byte is replaced before the scan resumes, so the truncated "\xE2\x82" gives
            // two U+FFFD: E2 fails on its missing third byte, then 82 is no lead.
            result += "\xEF\xBF\xBD";
            ++position;
        } else {
            result.append(text, position, length);
            position += length;
        }
    }
    return result;
}

std::string utf8fromwindows1252(const std::string& text)
{
    std::string result;
    // The reservation is an estimate: bytes from 0xA0 take two bytes and table entries up to
    // three, and the string grows past it if needed.
    result.reserve(text.size() + text.size() / 2);
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x80U && code <= 0x9FU) {
            appendutf8(result, windows1252high[code - 0x80U]);
        } else {
            // Bytes below 0x80 and from 0xA0 are the code point of the same value: 0xE9 becomes
            // U+00E9, C3 A9.
            appendutf8(result, code);
        }
    }
    return result;
}

char32_t utf8at(const std::string& text, size_t& position)
{
    // Callers keep position below the text's size, as utf8prefix does.
    const size_t length = sequencelength(text, position);
    if (length == 0) {
        // Stepping one byte on a bad sequence, like wellformedutf8, keeps every loop over utf8at
        // moving forward.
        ++position;
        return 0xFFFD;
    }
    const auto lead = static_cast<unsigned char>(text[position]);
    // Indexed by length, which is 1 to 4 here. Example C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) |
    // 0x29 = 0xE9.
    const unsigned leadbits[] = {0, 0x7FU, 0x1FU, 0x0FU, 0x07U};
    uint32_t code = lead & leadbits[length];
    for (size_t offset = 1; offset < length; ++offset) {
        code = (code << 6U) | (static_cast<unsigned char>(text[position + offset]) & 0x3FU);
    }
    position += length;
    return code;
}

bool hasmultibyteutf8(const std::string& text)
{
    for (size_t position = 0; position < text.size(); ++position) {
        // A continuation byte met on its own gives length 0, so only a real lead of a well-formed
        // sequence returns true.
        if (static_cast<unsigned char>(text[position]) >= 0x80U &&
            sequencelength(text, position) > 1) {
            return true;
        }
    }
    return false;
}

bool iscontrolcharacter(char32_t character)
{
    // The marks and embeddings, overrides and isolates of bidirectional
    // text: they reorder what is shown, so that a reader sees another text.
    const bool bidirectional = character == 0x200E || character == 0x200F ||
                               (character >= 0x202A && character <= 0x202E) ||
                               (character >= 0x2066 && character <= 0x2069);
    // Tab, line feed and carriage return are below 0x20 and count as controls too.
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) || bidirectional;
}

std::string utf8prefix(const std::string& text, size_t characters)
{
    size_t position = 0;
    // Stops at the text's end, so asking for more characters than there are returns the whole
    // text; a bad byte counts as one character.
    for (size_t count = 0; count < characters && position < text.size(); ++count) {
        (void)utf8at(text, position);
    }
    return text.substr(0, position);
}

std::string trimmed(const std::string& text, const char* blanks)
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    // find_last_not_of cannot be npos once first was found. Example: "  ab " with " " gives first
    // 2, last 3, length 2, "ab".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
