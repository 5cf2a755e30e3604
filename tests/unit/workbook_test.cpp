/*
 * Checks the stored ZIP writer and the workbook built on it by reading the produced bytes back
 * directly. Little-endian helpers pull fields out of the ZIP headers, so the test can walk from
 * the end-of-central-directory record to each central entry and its local header. Other tests
 * cover text escaping, date serial numbers and the XML of sheets, which is found by searching the
 * uncompressed archive for each member's name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check/storedzip.hpp"
#include "check/workbook.hpp"

namespace {

// Assembles four bytes, least significant first, as ZIP stores its fields: bytes 50 4B 05 06 give
// 0x06054B50. The caller keeps at + 3 inside the string.
uint32_t read32(const std::string& bytes, size_t at)
{
    return uint32_t{static_cast<uint8_t>(bytes[at])} |
           uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8U |
           uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 16U |
           uint32_t{static_cast<uint8_t>(bytes[at + 3])} << 24U;
}

// The same for a two-byte field, widened to 32 bits so it compares with unsigned constants.
uint32_t read16(const std::string& bytes, size_t at)
{
    return uint32_t{static_cast<uint8_t>(bytes[at])} | uint32_t{static_cast<uint8_t>(bytes[at + 1])}
                                                           << 8U;
}

TEST(StoredZip, CrcIsTheFormats)
{
    EXPECT_EQ(zipcrc32(""), 0x00000000U);
    // The standard CRC-32 check value for the nine digits; no data gives zero.
    EXPECT_EQ(zipcrc32("123456789"), 0xCBF43926U);
    EXPECT_EQ(zipcrc32("The quick brown fox jumps over the lazy dog"), 0x414FA339U);
}

TEST(StoredZip, HasEachMemberAsItIsAndADirectoryThatFindsIt)
{
    const std::vector<ZipMember> members = {
        {"a.txt", "alpha"}, {"xl/b.xml", ""}, {"c", std::string(70000, 'x')}};
    const std::string zip = storedzip(members);
    // The end of the central directory: its entries, size and start.
    const size_t end = zip.size() - 22;
    ASSERT_EQ(read32(zip, end), 0x06054B50U);
    EXPECT_EQ(read16(zip, end + 8), 3U);
    EXPECT_EQ(read16(zip, end + 10), 3U);
    size_t entry = read32(zip, end + 16);
    EXPECT_EQ(entry + read32(zip, end + 12), end);
    for (const ZipMember& member : members) {
        ASSERT_EQ(read32(zip, entry), 0x02014B50U) << member.name;
        // Method 0 is stored, so the compressed and uncompressed sizes both equal the contents.
        EXPECT_EQ(read16(zip, entry + 10), 0U) << "stored";
        EXPECT_EQ(read32(zip, entry + 16), zipcrc32(member.contents));
        EXPECT_EQ(read32(zip, entry + 20), member.contents.size());
        EXPECT_EQ(read32(zip, entry + 24), member.contents.size());
        const size_t namelength = read16(zip, entry + 28);
        EXPECT_EQ(zip.substr(entry + 46, namelength), member.name);
        const size_t local = read32(zip, entry + 42);
        ASSERT_EQ(read32(zip, local), 0x04034B50U);
        EXPECT_EQ(read32(zip, local + 14), zipcrc32(member.contents));
        // The data follows the 30-byte local header, its name and its extra field.
        const size_t data = local + 30 + read16(zip, local + 26) + read16(zip, local + 28);
        EXPECT_EQ(zip.substr(data, member.contents.size()), member.contents);
        // The walk expects each central entry to be 46 bytes plus its name, with no extra field or
        // comment.
        entry += 46 + namelength;
    }
    // The same bytes whenever it is written.
    EXPECT_EQ(storedzip(members), zip);
}

TEST(Workbook, TextIsEscapedSoThatItReadsBackAsItIs)
{
    struct Case {
        std::string text;
        const char* xml;
    };
    // Formula-like text stays literal and markup is escaped. Tab and newline pass through, while
    // CR, NUL and other control characters become _xHHHH_ escapes. A literal _x with four hex
    // digits gets its underscore escaped as _x005F_ so it does not read back as an escape, and
    // other forms are left alone. A noncharacter becomes an escape, and a byte that is not valid
    // UTF-8 is replaced.
    const Case cases[] = {
        {"=A1+QE01-B00", "=A1+QE01-B00"},
        {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
        {"già €", "già €"},
        {"a\tb\nc", "a\tb\nc"},
        {std::string("a\rb\x01") + "c" + std::string(1, '\0'), "a_x000D_b_x0001_c_x0000_"},
        {"_x0041_ _x41_ _x004G_", "_x005F_x0041_ _x41_ _x004G_"},
        {"\xEF\xBF\xBE", "_xFFFE_"},
        {"a\xFF", "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xmltext(c.text), c.xml) << c.text;
    }
}

TEST(Workbook, DaysAreTheSpreadsheetsSerialNumbers)
{
    // 1899-12-31 is day 1, and 1900-03-01 is 61 because the spreadsheet counts a 29 February 1900;
    // the time of day is a fraction of 86400000 ms.
    EXPECT_DOUBLE_EQ(spreadsheetday(1899, 12, 31, 0, 0, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(spreadsheetday(1900, 3, 1, 0, 0, 0, 0), 61.0);
    EXPECT_DOUBLE_EQ(spreadsheetday(1970, 1, 1, 0, 0, 0, 0), 25569.0);
    EXPECT_DOUBLE_EQ(spreadsheetday(2000, 2, 29, 12, 0, 0, 0), 36585.5);
    EXPECT_DOUBLE_EQ(spreadsheetday(2026, 12, 16, 8, 15, 2, 431),
                     46372.0 + (((8 * 60 + 15) * 60 + 2) * 1000 + 431) / 86400000.0);
}

std::string member(const std::string& zip, const std::string& name)
{
    // Members are stored, so a local header's name is followed directly by the member's XML; the
    // text taken runs towards the next PK signature.
    const size_t at = zip.find(name + "<?xml");
    return at == std::string::npos ? "" : zip.substr(at + name.size(), zip.find("PK", at) - at);
}

TEST(Workbook, CellsHaveTheirKindsAndTheHeaderIsBoldAndFrozen)
{
    // The third field freezes this sheet's header row; the first sheet, built with false, has no
    // pane.
    Sheet sheet{"Ingressi", {}, true};
    sheet.rows = {{textcell("ingresso"), textcell("sigla"), textcell("inizio")},
                  {numbercell(3), textcell("=A1+QE01-B00"), datetimecell(46372.25)},
                  {numbercell(12.5), Cell{}, textcell("-K3")}};
    const std::string zip =
        workbookfile({Sheet{"Intestazione", {{textcell("Esito")}}, false}, sheet});
    const std::string xml = member(zip, "xl/worksheets/sheet2.xml");
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                       "state=\"frozen\"/>"),
              std::string::npos);
    // Header cells are inline strings in style 1; numbers have no type, date-times use style 2,
    // and text starting with '=' stays an inline string.
    EXPECT_NE(xml.find("<c r=\"A1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">"
                       "ingresso</t></is></c>"),
              std::string::npos);
    EXPECT_NE(xml.find("<c r=\"A2\"><v>3</v></c>"), std::string::npos);
    EXPECT_NE(xml.find("<c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">=A1+QE01-B00"
                       "</t></is></c>"),
              std::string::npos);
    EXPECT_NE(xml.find("<c r=\"C2\" s=\"2\"><v>46372.25</v></c>"), std::string::npos);
    // The empty cell B3 is not written at all.
    EXPECT_NE(xml.find("<c r=\"A3\"><v>12.5</v></c><c r=\"C3\""), std::string::npos);
    // No formula anywhere; each column as wide as its longest cell and a margin.
    EXPECT_EQ(xml.find("<f>"), std::string::npos);
    // Each width is two more than the longest text: 'ingresso', 8 characters, gives 10, and the
    // 12-character text gives 14. Column 3 is wider than its texts.
    EXPECT_NE(xml.find("<col min=\"1\" max=\"1\" width=\"10\" customWidth=\"1\"/>"
                       "<col min=\"2\" max=\"2\" width=\"14\" customWidth=\"1\"/>"
                       "<col min=\"3\" max=\"3\" width=\"25\" customWidth=\"1\"/>"),
              std::string::npos);
    const std::string first = member(zip, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(first.find("<pane"), std::string::npos);
    // Sheets keep their order, with ids and relationship ids numbered from 1.
    const std::string workbook = member(zip, "xl/workbook.xml");
    EXPECT_NE(workbook.find("<sheet name=\"Intestazione\" sheetId=\"1\" r:id=\"rId1\"/>"
                            "<sheet name=\"Ingressi\" sheetId=\"2\" r:id=\"rId2\"/>"),
              std::string::npos);
}

} // namespace
