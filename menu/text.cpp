#include "menu/text.hpp"

#include <charconv>

bool appendnumber(Text& text, int32_t number)
{
    char* const end = text.bytes + textcapacity;
    const std::to_chars_result written = std::to_chars(text.bytes + text.length, end, number);
    if (written.ec != std::errc()) {
        return false;
    }
    text.length = static_cast<size_t>(written.ptr - text.bytes);
    return true;
}

std::string_view textof(const Text& text)
{
    return {text.bytes, text.length};
}
