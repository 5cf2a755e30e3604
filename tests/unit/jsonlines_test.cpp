/*
 * Checks the JSON helpers that write one object per line: escaping text, the byte and input arrays
 * of one read, and joining named fields. jsonline inserts each value exactly as given. Strings
 * must therefore already be JSON text from jsontext, while numbers and arrays pass through bare.
 */
#include <gtest/gtest.h>

#include "inputs/jsonlines.hpp"

namespace {

struct TextCase {
    const char* name;
    std::string text;
    std::string json;
};

class JsonText : public testing::TestWithParam<TextCase> {};

TEST_P(JsonText, IsOneStringOnOneLine)
{
    EXPECT_EQ(jsontext(GetParam().text), GetParam().json) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonText,
    testing::Values(TextCase{"plain", "2026-03-09T10:15:02.118+01:00",
                             "\"2026-03-09T10:15:02.118+01:00\""},
                    TextCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                    TextCase{"line ends and controls", "a\nb\r\x01\x1f\x7f",
                             "\"a\\u000ab\\u000d\\u0001\\u001f\\u007f\""},
                    TextCase{"UTF-8 kept", "perch\xc3\xa9", "\"perch\xc3\xa9\""},
                    TextCase{"a byte outside UTF-8", "a\xff", "\"a\xef\xbf\xbd\""},
                    TextCase{"empty", "", "\"\""}));

struct InputsCase {
    const char* name;
    // The number of the first byte read, then the bytes read.
    JsonBytes read;
    const char* bytes;
    const char* inputs;
};

class JsonInputs : public testing::TestWithParam<InputsCase> {};

// Index n of the list is input n, whichever byte was read.
TEST_P(JsonInputs, AreIndexedByInputNumber)
{
    EXPECT_EQ(jsonbytes(GetParam().read).value, GetParam().bytes) << GetParam().name;
    EXPECT_EQ(jsoninputs(GetParam().read).value, GetParam().inputs) << GetParam().name;
}

// Byte 1's 0xC3 is 11000011, so inputs 8-15 read 1,1,0,0,0,0,1,1 from bit 0 up, and inputs 0-7 are
// null because byte 0 was not read. A byte beyond input 15, the INT32_MIN address, or no bytes at
// all leave all sixteen null.
INSTANTIATE_TEST_SUITE_P(
    Reads, JsonInputs,
    testing::Values(
        InputsCase{"both bytes", {0, {0x01, 0x80}}, "[1,128]", "[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1]"},
        InputsCase{"byte 1 alone",
                   {1, {0xC3}},
                   "[195]",
                   "[null,null,null,null,null,null,null,null,1,1,0,0,0,0,1,1]"},
        InputsCase{"byte 0 alone",
                   {0, {0x5A}},
                   "[90]",
                   "[0,1,0,1,1,0,1,0,null,null,null,null,null,null,null,null]"},
        InputsCase{"a byte beyond the inputs",
                   {5, {0xFF}},
                   "[255]",
                   "[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,"
                   "null]"},
        InputsCase{"the lowest address",
                   {INT32_MIN, {0xFF}},
                   "[255]",
                   "[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,"
                   "null]"},
        InputsCase{"a failed read",
                   {0, {}},
                   "[]",
                   "[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,"
                   "null]"}));

TEST(JsonLine, NamesEachFieldInOrder)
{
    // 0x8001 sets inputs 0 and 15. The value "20" is inserted bare and comes out as a JSON number,
    // and every line ends with a newline, even an empty object.
    EXPECT_EQ(
        jsonline(
            {{"equipment", "20"}, jsoninputlist("saliti", 0x8001), {"riga", jsontext("fine")}}),
        "{\"equipment\":20,\"saliti\":[0,15],\"riga\":\"fine\"}\n");
    EXPECT_EQ(jsonline({}), "{}\n");
    EXPECT_EQ(jsoninputlist("scesi", 0).value, "[]");
}

} // namespace
