#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <unistd.h>

#include "platform/textoutput.hpp"

namespace {

bool localeisutf8()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        utf8 = codeset != nullptr &&
               (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }
    // Nothing else in the program depends on the locale: leave it as it was.
    (void)std::setlocale(LC_CTYPE, previous.c_str());
    return utf8;
}

} // namespace

bool isconsole(StandardStream stream)
{
    return isatty(stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void writewithregisteredsign(std::ostream& out, StandardStream /*stream*/, bool outisconsole,
                             const std::string& before, const std::string& after)
{
    const char* registeredsign = outisconsole && localeisutf8() ? "\xC2\xAE" : "\xAE";
    // One piece, which a stream without a buffer writes at once.
    out << before + registeredsign + after;
    out.flush();
}

void writetextline(std::ostream& out, StandardStream /*stream*/, bool /*outisconsole*/,
                   const std::string& text)
{
    // File names are bytes here: written as the system gave them.
    out << text << "\n";
    out.flush();
}
