#include <streambuf>

#include "session/standardoutput.hpp"

#include "platform/textoutput.hpp"

namespace {

class StandardOutput : public std::streambuf {
  protected:
    std::streamsize xsputn(const char* text, std::streamsize length) override
    {
        return static_cast<std::streamsize>(writestandardoutput(text, static_cast<size_t>(length)));
    }

    int_type overflow(int_type character) override
    {
        if (traits_type::eq_int_type(character, traits_type::eof())) {
            return traits_type::not_eof(character);
        }
        const char byte = traits_type::to_char_type(character);
        return writestandardoutput(&byte, 1) == 1 ? character : traits_type::eof();
    }
};

} // namespace

std::ostream& standardoutput()
{
    static StandardOutput buffer;
    static std::ostream stream(&buffer);
    return stream;
}
