#include "platform/devicenames.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

bool separator(char character)
{
    return character == '\\' || character == '/';
}

std::string uppercase(std::string text)
{
    for (char& character : text) {
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return text;
}

// The last part of a path, without a drive's "X:" before it.
std::string lastpart(const std::string& path)
{
    size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    for (size_t position = start; position < path.size(); ++position) {
        if (separator(path[position])) {
            start = position + 1;
        }
    }
    return path.substr(start);
}

// A name as Windows tells a device by: up to its first '.' or ':', without
// the blanks at its end.
std::string stem(const std::string& part)
{
    std::string name = part.substr(0, part.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return uppercase(name);
}

bool reservedname(const std::string& name)
{
    static const char* const plain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::any_of(std::begin(plain), std::end(plain),
                    [&name](const char* reserved) { return name == reserved; })) {
        return true;
    }
    if (name.size() < 4 || (name.compare(0, 3, "COM") != 0 && name.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    const std::string digit = name.substr(3);
    // ¹, ² and ³ in UTF-8.
    return (digit.size() == 1 && std::isdigit(static_cast<unsigned char>(digit[0])) != 0) ||
           digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// The \\?\ paths of a drive's or a share's files: \\?\X:\ and \\?\UNC\.
bool filenamespace(const std::string& rest)
{
    const bool drive = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) != 0 &&
                       rest[1] == ':' && separator(rest[2]);
    const bool share =
        rest.size() >= 4 && uppercase(rest.substr(0, 3)) == "UNC" && separator(rest[3]);
    return drive || share;
}

} // namespace

bool windowsdevicename(const std::string& path)
{
    if (path.size() >= 4 && separator(path[0]) && separator(path[1]) && separator(path[3])) {
        if (path[2] == '.') {
            return true;
        }
        if (path[2] == '?' && !filenamespace(path.substr(4))) {
            return true;
        }
    }
    if (path.size() >= 4 && path[0] == '\\' && path[1] == '?' && path[2] == '?' &&
        path[3] == '\\') {
        return true;
    }
    return reservedname(stem(lastpart(path)));
}
