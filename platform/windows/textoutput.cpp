/*
 * Writes a line of text, or a message carrying the registered sign, to standard output or error:
 * on a console as wide characters through WriteConsoleW, otherwise through the stream. If the
 * console write fails, the same text goes through the stream instead.
 */
#include <windows.h>

#include "platform/textoutput.hpp"

namespace {

std::wstring widen(const std::string& utf8)
{
    // MultiByteToWideChar fails on a length of 0, so empty text returns early.
    if (utf8.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// Characters the ANSI code page lacks come out as its default character.
std::string inansi(const std::wstring& wide)
{
    if (wide.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), size,
                        nullptr, nullptr);
    return ansi;
}

HANDLE standardhandle(StandardStream stream)
{
    return GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

} // namespace

bool isconsole(StandardStream stream)
{
    DWORD mode = 0;
    return GetConsoleMode(standardhandle(stream), &mode) != 0;
}

void writewithregisteredsign(std::ostream& out, StandardStream stream, bool outisconsole,
                             const std::string& before, const std::string& after)
{
    if (outisconsole) {
        // Wide characters show the sign whatever the console's code page,
        // which is left unchanged for the programs that run after this one.
        const std::wstring message = widen(before) + L"\u00AE" + widen(after);
        // Text still buffered in out would otherwise appear after this direct console write.
        out.flush();
        DWORD written = 0;
        if (WriteConsoleW(standardhandle(stream), message.data(),
                          static_cast<DWORD>(message.size()), &written, nullptr) != 0) {
            return;
        }
    }
    // Here before and after go out as given, unconverted, unlike writetextline.
    out << before + "\xAE" + after;
    out.flush();
}

void writetextline(std::ostream& out, StandardStream stream, bool outisconsole,
                   const std::string& text)
{
    const std::wstring wide = widen(text);
    if (outisconsole) {
        // WriteConsoleW has no text mode translation, so the line end is written as CR LF.
        const std::wstring line = wide + L"\r\n";
        out.flush();
        DWORD written = 0;
        if (WriteConsoleW(standardhandle(stream), line.data(), static_cast<DWORD>(line.size()),
                          &written, nullptr) != 0) {
            return;
        }
    }
    out << inansi(wide) << "\n";
    out.flush();
}
