/*
 * Builds two std::ostream objects over writestandardoutput, each made on its first call and shared
 * after that. standardoutput passes every write through at once. commandoutput gathers writes in a
 * 4096-byte buffer and passes them on when the buffer fills or the stream is flushed. Both report
 * a short write to the stream as a failure.
 */
#include <streambuf>

#include "session/standardoutput.hpp"

#include "platform/outputwriter.hpp"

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
            // An end-of-file character asks only for a flush, which has nothing to do here, so it
            // succeeds.
            return traits_type::not_eof(character);
        }
        const char byte = traits_type::to_char_type(character);
        return writestandardoutput(&byte, 1) == 1 ? character : traits_type::eof();
    }
};

// Holds what is written until it is full or flushed.
class BufferedOutput : public std::streambuf {
  public:
    BufferedOutput()
    {
        setp(buffer, buffer + sizeof buffer);
    }

  protected:
    int_type overflow(int_type character) override
    {
        // When the buffer is full, it is handed over first, and the character then goes into the
        // emptied buffer.
        if (!handover()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(character);
            pbump(1);
        }
        return traits_type::not_eof(character);
    }

    int sync() override
    {
        return handover() ? 0 : -1;
    }

  private:
    // What could not be written is dropped: the stream has failed by then.
    bool handover()
    {
        const auto length = static_cast<size_t>(pptr() - pbase());
        // The pointers are reset before the write, so even a failed write leaves an empty buffer
        // for the next output.
        setp(buffer, buffer + sizeof buffer);
        return writestandardoutput(buffer, length) == length;
    }

    char buffer[4096] = {};
};

} // namespace

std::ostream& standardoutput()
{
    static StandardOutput buffer;
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& commandoutput()
{
    static BufferedOutput buffer;
    static std::ostream stream(&buffer);
    return stream;
}
