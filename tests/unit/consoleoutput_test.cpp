/*
 * Tests the Console's buffered output. Text and numbers written with writetext and writenumber
 * must reach the output stream only at flushout, in order, and with one sync per flush, even when
 * they run past textcapacity. A PieceRecorder streambuf sits behind the Console's ostream and
 * records each piece it is handed. It can refuse bytes or fail its sync, so the failure cases can
 * check three things: a failed flush sets badbit, sessionover turns true, and later writes reach
 * nothing. The Text buffer's append and appendnumber are also tested directly, for leaving a full
 * text untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "menu/menu.hpp"

namespace {

// Keeps each piece that the stream is handed, as it was handed; takes
// only the first acceptbytes bytes, and answers each flush with syncstatus.
class PieceRecorder : public std::streambuf {
  public:
    std::vector<std::string> pieces;
    int syncs = 0;
    size_t acceptbytes = SIZE_MAX;
    int syncstatus = 0;

    std::string all() const
    {
        std::string text;
        for (const std::string& piece : pieces) {
            text += piece;
        }
        return text;
    }

  protected:
    std::streamsize xsputn(const char* text, std::streamsize length) override
    {
        // The write is clamped to the bytes still accepted, and those bytes are used up. With
        // acceptbytes 10, a 30-byte write records 10 bytes and returns 10, and every later write
        // returns 0. A short count from sputn is what makes std::ostream set badbit.
        const size_t taken = std::min(static_cast<size_t>(length), acceptbytes);
        acceptbytes -= taken;
        // A refused write still records an empty piece, so the piece count in FailedOutput counts
        // attempts, not only bytes.
        pieces.emplace_back(text, taken);
        return static_cast<std::streamsize>(taken);
    }
    int_type overflow(int_type character) override
    {
        // A single put character goes through xsputn so that it also counts against acceptbytes.
        // Returning eof on refusal tells the stream that the put failed.
        const char byte = traits_type::to_char_type(character);
        return xsputn(&byte, 1) == 1 ? character : traits_type::eof();
    }
    int sync() override
    {
        // Counted so that a test can require exactly one sync per flushout.
        ++syncs;
        return syncstatus;
    }
};

struct ConsoleUnderTest {
    std::istringstream in;
    PieceRecorder sink;
    std::ostream out{&sink};
    std::ostringstream err;
    FieldbusLibrary library{};
    BindReport report;
    // The Console takes in, out, err, library and report by reference. They are declared above it
    // because members are constructed in declaration order, and out must already point at sink.
    Console console{in, out, err, library, report, false, false};
};

// A piece of text, or a number when text is null.
struct Piece {
    // Used only when text is null.
    const char* text;
    int32_t number;
};

struct OutputCase {
    std::vector<Piece> pieces;
    std::string expected;
};

class FlushPoint : public testing::TestWithParam<OutputCase> {};

TEST_P(FlushPoint, HandsOverOnePieceThere)
{
    ConsoleUnderTest under;
    for (const Piece& piece : GetParam().pieces) {
        if (piece.text != nullptr) {
            writetext(under.console, piece.text);
        } else {
            writenumber(under.console, piece.number);
        }
    }
    // Nothing may reach the sink before flushout, so every writetext and writenumber must stay in
    // the Console's own buffer.
    EXPECT_TRUE(under.sink.pieces.empty()) << "written before the flush point";
    flushout(under.console);
    const std::string& expected = GetParam().expected;
    // An empty expectation means no piece at all. A flush with nothing pending must not even call
    // xsputn with length 0, because that would record an empty piece.
    const std::vector<std::string> onepiece =
        expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected};
    EXPECT_EQ(under.sink.pieces, onepiece);
    // Even the case with nothing to write expects one sync.
    EXPECT_EQ(under.sink.syncs, 1);
    EXPECT_TRUE(under.out.good());
}

// The second case covers both ends of int32_t. Its minimum has more digits than its maximum and no
// positive counterpart to negate from. The third case shows that empty texts add nothing around
// the text between them.
INSTANTIATE_TEST_SUITE_P(
    Texts, FlushPoint,
    testing::Values(
        OutputCase{{{"\n  Valore del byte numero ", 0},
                    {nullptr, 1},
                    {" =  ", 0},
                    {nullptr, -61},
                    {"\n", 0}},
                   "\n  Valore del byte numero 1 =  -61\n"},
        OutputCase{{{nullptr, INT32_MIN}, {" ", 0}, {nullptr, INT32_MAX}, {" ", 0}, {nullptr, 0}},
                   "-2147483648 2147483647 0"},
        OutputCase{{{"", 0}, {"\xAE", 0}, {"", 0}}, "\xAE"},
        // A flush point with nothing new, such as the one before a library
        // call that follows a prompt, writes nothing.
        OutputCase{{}, ""}));

TEST(ConsoleOutput, TextBeyondTheBufferKeepsItsOrder)
{
    ConsoleUnderTest under;
    // first leaves 3 bytes free. Text holds up to textcapacity bytes (see LeavesAFullTextAsItWas),
    // so the 5 bytes of -1234 do not fit, and second, at twice textcapacity, can never fit. The
    // Console must spill to the stream and still keep the order.
    const std::string first(textcapacity - 3, 'a');
    const std::string second(2 * textcapacity, 'b');
    writetext(under.console, first);
    writenumber(under.console, -1234);
    writetext(under.console, second);
    writetext(under.console, "c");
    flushout(under.console);
    // Only the joined text is checked, so how many pieces the spill takes is left open.
    EXPECT_EQ(under.sink.all(), first + "-1234" + second + "c");
    EXPECT_TRUE(under.out.good());
}

struct FailureCase {
    size_t acceptbytes;
    int syncstatus;
};

class FailedOutput : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedOutput, EndsTheSessionAndWritesNoMore)
{
    ConsoleUnderTest under;
    under.sink.acceptbytes = GetParam().acceptbytes;
    under.sink.syncstatus = GetParam().syncstatus;
    writetext(under.console, "\n  Inserisci la tua scelta ----->");
    flushout(under.console);
    // A short write and a sync that returns -1 both leave the stream bad.
    EXPECT_TRUE(under.out.bad());
    EXPECT_TRUE(sessionover(under.console));

    // This counts the pieces so far, refused empty ones included. Once the session is over,
    // neither writetext nor flushout may hand the sink anything, not even an empty piece.
    const size_t pieces = under.sink.pieces.size();
    writetext(under.console, "\n  Inserisci 0 per continuare ----->");
    flushout(under.console);
    EXPECT_EQ(under.sink.pieces.size(), pieces);
}

// Three ways to fail: no byte accepted, only the first 10 bytes of the prompt accepted, or every
// byte accepted but a sync that returns -1.
INSTANTIATE_TEST_SUITE_P(Streams, FailedOutput,
                         testing::Values(FailureCase{0, 0}, FailureCase{10, 0},
                                         FailureCase{SIZE_MAX, -1}));

TEST(Text, LeavesAFullTextAsItWas)
{
    Text text;
    // textcapacity - 2 bytes leave room for exactly two more. So "abc" and the three characters of
    // -10 are refused whole, the length stays put, and 42 fills the text to textcapacity.
    ASSERT_TRUE(append(text, std::string(textcapacity - 2, 'x')));
    EXPECT_FALSE(append(text, "abc"));
    EXPECT_FALSE(appendnumber(text, -10));
    EXPECT_EQ(text.length, textcapacity - 2);
    EXPECT_TRUE(appendnumber(text, 42));
    EXPECT_EQ(textof(text).substr(textcapacity - 4), "xx42");
    // Once the text is full, even one byte is refused. An empty append still succeeds because it
    // adds nothing.
    EXPECT_FALSE(append(text, "y"));
    EXPECT_TRUE(append(text, ""));
}

} // namespace
