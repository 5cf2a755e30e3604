// Text formatted in a fixed buffer, without the streams' work for each
// character: what the dialogue writes between two flush points, or a prompt.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Room for several times the most that the dialogue writes between two
// flush points (the menu and its prompt).
constexpr size_t textcapacity = 1024;

struct Text {
    char bytes[textcapacity];
    size_t length = 0;
};

// Each appends when there is room and is false, leaving text as it was,
// when there is not. They are here, so that the copy of a literal, or a
// number's digits, is inlined where it is written.
inline bool append(Text& text, std::string_view part)
{
    if (part.size() > textcapacity - text.length) {
        return false;
    }
    std::memcpy(text.bytes + text.length, part.data(), part.size());
    text.length += part.size();
    return true;
}

// The number in decimal, with a minus sign when it is negative.
inline bool appendnumber(Text& text, int32_t number)
{
    char* const end = text.bytes + textcapacity;
    const std::to_chars_result written = std::to_chars(text.bytes + text.length, end, number);
    if (written.ec != std::errc()) {
        return false;
    }
    text.length = static_cast<size_t>(written.ptr - text.bytes);
    return true;
}

std::string_view textof(const Text& text);
