/*
 * Escapes text for HTML one UTF-8 character at a time. The five markup characters become
 * references. A character read as U+FFFD, and any control character other than tab and LF, becomes
 * the UTF-8 bytes of U+FFFD. Every other character is copied as its own bytes.
 */
#include "inputs/html.hpp"

#include "inputs/utf8.hpp"

std::string htmlescaped(const std::string& text)
{
    std::string html;
    html.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const size_t start = position;
        // utf8at moves position past the character, so start to position spans exactly its bytes.
        const char32_t character = utf8at(text, position);
        switch (character) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            if (character == 0xFFFD ||
                (iscontrolcharacter(character) && character != '\t' && character != '\n')) {
                html += "\xEF\xBF\xBD";
            } else {
                html.append(text, start, position - start);
            }
        }
    }
    return html;
}
