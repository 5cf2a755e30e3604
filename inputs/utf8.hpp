// UTF-8 text as the program keeps it: checked, counted in characters, made
// from Windows-1252.
#pragma once

#include <cstddef>
#include <string>

// The position of the first byte that does not begin a well-formed UTF-8
// sequence (overlong forms, surrogates and code points above U+10FFFF are
// not), or std::string::npos when the whole text is well formed.
size_t firstbadutf8(const std::string& text);

// The characters (code points) of well-formed UTF-8 text.
size_t utf8characters(const std::string& text);

// The text with each byte that is not part of a well-formed sequence
// replaced by U+FFFD.
std::string wellformedutf8(const std::string& text);

// Windows-1252 text in UTF-8. The five bytes that Windows-1252 leaves
// undefined become the C1 control characters of the same value, as
// Windows itself converts them.
std::string utf8fromwindows1252(const std::string& text);

// The code point of the well-formed sequence at position, and the position
// after it.
char32_t utf8at(const std::string& text, size_t& position);

// Whether the text holds a well-formed UTF-8 sequence of two bytes or more:
// a text with one, and a byte that is not UTF-8, is in no one encoding.
bool hasmultibyteutf8(const std::string& text);

// Control characters: C0, DEL and C1, and the controls of bidirectional
// text (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
bool iscontrolcharacter(char32_t character);

// At most the first characters of well-formed UTF-8 text.
std::string utf8prefix(const std::string& text, size_t characters);

// The text without the characters of blanks at either end.
std::string trimmed(const std::string& text, const char* blanks);
