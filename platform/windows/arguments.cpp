/*
 * Gives the program's arguments as UTF-8 on Windows, parsed from the wide command line instead of
 * argv, so characters outside the ANSI code page are kept.
 */
#include <windows.h>

#include <shellapi.h>

#include "platform/arguments.hpp"

namespace {

std::string utf8of(const wchar_t* text)
{
    // With length -1 the count includes the terminating null, so the string is sized with it and
    // then cut back by one.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::string();
    }
    std::string converted(static_cast<size_t>(size), '\0');
    (void)WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.resize(static_cast<size_t>(size - 1));
    return converted;
}

} // namespace

std::vector<std::string> programarguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        // If parsing fails, falls back to argv, skipping the program name.
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int index = 1; index < count; ++index) {
        arguments.push_back(utf8of(wide[index]));
    }
    (void)LocalFree(wide);
    return arguments;
}
