// Text from outside the program (tags, descriptions, file names) on an HTML
// page: it can never become markup.
#pragma once

#include <string>

// Text as HTML character data or an attribute value: & < > " ' as
// references; bytes that are not well-formed UTF-8 become U+FFFD, control
// characters other than tab and line end become U+FFFD.
std::string htmlescaped(const std::string& text);
