/*
 * Checks readiolist, which turns CSV text listing the 16 inputs into a tag and description for
 * each input of one equipment number, plus separate UTF-8 helpers. Accepted files are compared
 * entry by entry and in file order, and every input a file leaves out must come back as an
 * unlisted spare with empty texts. Refused files must give one exact message naming the file and
 * line, and must leave the list empty. Further tests cover the notice naming columns not read and
 * lists without an equipment column.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inputs/iolist.hpp"
#include "inputs/utf8.hpp"

namespace {

// One expected entry; a null description skips the description check for that entry.
struct Listed {
    int8_t input;
    const char* tag;
    const char* description;
};

// One accepted file: a name used in failure messages, the file text, and the entries it must
// yield.
struct Accepted {
    const char* name;
    std::string file;
    // In the file's order; every other input is a spare.
    std::vector<Listed> listed;
};

// The three required columns, separated by semicolons, on which most cases build.
const std::string header = "ingresso;sigla;descrizione\n";

// Concatenates text the given number of times; zero or a negative count gives an empty string.
std::string repeated(const std::string& text, int times)
{
    std::string result;
    for (int time = 0; time < times; ++time) {
        result += text;
    }
    return result;
}

// 40 letters of one byte and 40 of two: 80 characters, 120 bytes.
const std::string eighty = std::string(40, 'x') + repeated("\xC3\xA0", 40);

TEST(IoList, AcceptedFiles)
{
    const Accepted cases[] = {
        {"semicolons, a quoted separator",
         "ingresso;sigla;descrizione\n0;FC101;Finecorsa porta aperta\n"
         "3;PS104;\"Pressostato aria; linea 2\"\n",
         {{0, "FC101", "Finecorsa porta aperta"}, {3, "PS104", "Pressostato aria; linea 2"}}},
        {"commas, English header in capitals, CRLF",
         "INPUT,Tag,Description\r\n15,FC115,\"Door, left\"\r\n7,PS107,Pressure\r\n",
         {{15, "FC115", "Door, left"}, {7, "PS107", "Pressure"}}},
        {"the header's own order, Italian and English mixed",
         "Descrizione;TAG;Ingresso\nRelè termico pompa;QF201;12\n",
         {{12, "QF201", "Relè termico pompa"}}},
        {"doubled quotes, a quoted line end of each kind, a quoted empty field",
         header + "1;\"FC\"\"1\";\"riga uno\r\nriga due\nriga tre\"\n2;\"\";\"\"\n",
         {{1, "FC\"1", "riga uno riga due riga tre"}, {2, "", ""}}},
        {"byte-order mark, UTF-8 letters counted as characters",
         "\xEF\xBB\xBF" + header + "4;ÀÈÌÒÙàèìòùéç€ß;" + eighty + "\n",
         {{4, "ÀÈÌÒÙàèìòùéç€ß", eighty.c_str()}}},
        {"Windows-1252, as a plain CSV export on an Italian Windows",
         header + "5;UR\xC0;Umidit\xE0 \x80 \x96 \x93ok\x94 perch\xE9\n",
         {{5, "URÀ", "Umidità € – “ok” perché"}}},
        {"limits: 16 and 80 characters, blanks around fields dropped",
         header + "  9 ; " + std::string(16, 'T') + " ;  " + std::string(80, 'd') + "  \n",
         {{9, "TTTTTTTTTTTTTTTT", nullptr}}},
        {"blank lines, rows of empty fields, no last line end",
         header + "\n;;\n 6;A6;sei\n ; ; \n8;A8;otto",
         {{6, "A6", "sei"}, {8, "A8", "otto"}}},
        {"a blank last line, with CRLF",
         "ingresso;sigla;descrizione\r\n10;B10;dieci\r\n\r\n",
         {{10, "B10", "dieci"}}},
        {"signs and leading zeros",
         header + "+3;A;\n-0;B;\n011;C;\n",
         {{3, "A", ""}, {0, "B", ""}, {11, "C", ""}}},
        {"a first line sep=, from a spreadsheet",
         "sep=,\r\ningresso,sigla,descrizione\r\n2,X;2,\"a;b\"\r\n",
         {{2, "X;2", "a;b"}}},
        {"every input, last to first",
         [] {
             // Rows run from input 15 down to 0, so order must follow the file, not the input
             // numbers.
             std::string file = header;
             for (int input = 15; input >= 0; --input) {
                 file += std::to_string(input) + ";T" + std::to_string(input) + ";\n";
             }
             return file;
         }(),
         {{15, "T15", ""},
          {14, "T14", ""},
          {13, "T13", ""},
          {12, "T12", ""},
          {11, "T11", ""},
          {10, "T10", ""},
          {9, "T9", ""},
          {8, "T8", ""},
          {7, "T7", ""},
          {6, "T6", ""},
          {5, "T5", ""},
          {4, "T4", ""},
          {3, "T3", ""},
          {2, "T2", ""},
          {1, "T1", ""},
          {0, "T0", ""}}},
        {"the rows of equipment 20 from a list of several modules",
         "equipment;ingresso;sigla;descrizione\n21;0;Q21;a\n20;3;A3;b\n 020 ;0;A0;c\n21;3;Q3;d\n",
         {{3, "A3", "b"}, {0, "A0", "c"}}},
        {"equipment among the English names",
         "Input,Tag,Description,Equipment\n5,B5,x,20\n",
         {{5, "B5", "x"}}},
        {"a plant's export: columns not read, anywhere, whatever their fields hold",
         "morsetto;ingresso;sigla;Note;descrizione;cavo\n"
         "X1:3;4;A4;\"a;b\";quattro;W12\nX1:4;5;A5;fine\x1B;cinque;\n",
         {{4, "A4", "quattro"}, {5, "A5", "cinque"}}},
        {"empty header cells with empty fields: a spreadsheet's trailing ;;",
         "ingresso;;sigla;descrizione;;\r\n2;;A2;due;;\r\n3; ;A3;tre;;\r\n;;;;;\r\n",
         {{2, "A2", "due"}, {3, "A3", "tre"}}},
        {"inputs as byte.bit",
         header + "0.0;A;\n0.7;B;\n1.0;C;\n 1.7 ;D;\n01.03;E;\n",
         {{0, "A", ""}, {7, "B", ""}, {8, "C", ""}, {15, "D", ""}, {11, "E", ""}}},
    };
    // Every case is read for equipment 20. This matters only where there is an equipment column:
    // rows of 21 are dropped, and " 020 " still matches after its blanks and leading zero.
    for (const Accepted& c : cases) {
        const IoListReading reading = readiolist(c.file, "elenco.csv", 20);
        ASSERT_TRUE(reading.accepted) << c.name << ": " << reading.refusal;
        std::vector<int8_t> order;
        // Marks the inputs the case names, so the loop below can treat all the others as spares.
        bool listed[16] = {};
        for (const Listed& entry : c.listed) {
            order.push_back(entry.input);
            listed[entry.input] = true;
            // inputs is indexed by input number, whatever order the rows came in.
            const IoEntry& got = reading.list.inputs[entry.input];
            EXPECT_TRUE(got.listed) << c.name;
            EXPECT_EQ(got.tag, entry.tag) << c.name;
            if (entry.description != nullptr) {
                EXPECT_EQ(got.description, entry.description) << c.name;
            }
        }
        // order must hold the listed inputs exactly in file order, so a reordered or skipped row
        // fails here.
        EXPECT_EQ(reading.list.order, order) << c.name;
        for (int input = 0; input < 16; ++input) {
            if (!listed[input]) {
                const IoEntry& spare = reading.list.inputs[input];
                EXPECT_FALSE(spare.listed) << c.name << ", input " << input;
                // Adding the two strings checks with one comparison that tag and description are
                // both empty.
                EXPECT_EQ(spare.tag + spare.description, "") << c.name << ", input " << input;
            }
        }
    }
}

TEST(IoList, DescriptionOfEightyCharactersIsKeptWhole)
{
    // 79 one-byte letters and one two-byte letter make 80 characters in 81 bytes. The limit counts
    // characters, so the text must be kept whole and not cut inside the last letter.
    const std::string description = std::string(79, 'd') + "\xC3\xA0";
    const IoListReading reading = readiolist(header + "0;T;" + description + "\n", "e.csv", 20);
    ASSERT_TRUE(reading.accepted) << reading.refusal;
    EXPECT_EQ(reading.list.inputs[0].description, description);
}

// One refused file: a name for failure messages, the file text, and the expected end of the
// refusal.
struct Refused {
    const char* name;
    std::string file;
    // After "rioconsole: elenco.csv, riga ".
    const char* refusal;
};

// Covers each reason a file is refused, with the exact message and the line it names.
TEST(IoList, RefusedFilesNameTheLine)
{
    const Refused cases[] = {
        {"an empty file", "", "1: file vuoto: manca l'intestazione ingresso;sigla;descrizione"},
        {"a byte-order mark alone", "\xEF\xBB\xBF",
         "1: file vuoto: manca l'intestazione ingresso;sigla;descrizione"},
        {"no header", "0;FC101;Finecorsa\n1;FC102;Finecorsa\n",
         "1: manca l'intestazione ingresso;sigla;descrizione"},
        {"a blank first line", "\ningresso;sigla;descrizione\n0;A;\n",
         "1: manca l'intestazione ingresso;sigla;descrizione"},
        {"a column's name with a control character is another column",
         "ingresso;sigla;descrizione\rx\n", "1: manca la colonna descrizione"},
        {"text under an empty header cell", "ingresso;sigla;descrizione;;\n0;A;b;;\n1;B;c;x;\n",
         "3: testo 'x' nel campo 4, che non ha intestazione"},
        {"a row without the fields of the empty header cells",
         "ingresso;sigla;descrizione;;\n0;A;b\n", "2: 3 campi, l'intestazione ne ha 5"},
        {"byte 2", header + "2.0;A;\n", "2: ingresso 2.0 fuori da 0.0-1.7"},
        {"bit 8", header + "1.8;A;\n", "2: ingresso 1.8 fuori da 0.0-1.7"},
        {"bit 10", header + "0.10;A;\n", "2: ingresso 0.10 fuori da 0.0-1.7"},
        {"a byte.bit cut short", header + "0.;A;\n", "2: ingresso '0.' non e' un numero"},
        {"a bit alone", header + ".3;A;\n", "2: ingresso '.3' non e' un numero"},
        {"two dots", header + "0.3.1;A;\n", "2: ingresso '0.3.1' non e' un numero"},
        {"a sign on a byte.bit", header + "+0.3;A;\n", "2: ingresso '+0.3' non e' un numero"},
        {"a decimal comma", header + "0,3;A;\n", "2: ingresso '0,3' non e' un numero"},
        {"a number after byte.bit rows, as a spreadsheet writes 1.0",
         header + "0.0;A;\n0.1;B;\n1;C;\n",
         "4: ingresso '1' scritto come numero, la riga 2 come byte.bit"},
        {"a byte.bit after number rows", header + "3;A;\n\n0.4;B;\n",
         "4: ingresso '0.4' scritto come byte.bit, la riga 2 come numero"},
        {"one input in both forms", header + "8;A;\n1.0;B;\n",
         "3: ingresso '1.0' scritto come byte.bit, la riga 2 come numero"},
        {"a missing column", "ingresso,tag\n0,A\n", "1: manca la colonna descrizione"},
        {"a column twice", "ingresso;sigla;tag;descrizione\n", "1: colonna sigla ripetuta"},
        {"only a header", header, "2: nessun ingresso nell'elenco"},
        {"an input twice", header + "3;A;\n4;B;\n\n3;C;\n", "5: ingresso 3 gia' alla riga 2"},
        {"input 16", header + "0;A;\n1;B;\n16;C;\n", "4: ingresso 16 fuori da 0-15"},
        {"input 17 after a quoted line end", header + "0;A;\"due\nrighe\"\n17;C;\n",
         "4: ingresso 17 fuori da 0-15"},
        {"input -1", header + "-1;A;\n", "2: ingresso -1 fuori da 0-15"},
        {"a number too large for any integer", header + "99999999999999999999;A;\n",
         "2: ingresso 99999999999999999999 fuori da 0-15"},
        {"text for the input", header + "tre;A;\n", "2: ingresso 'tre' non e' un numero"},
        {"a decimal number", header + "3.0;A;\n", "2: ingresso 3.0 fuori da 0.0-1.7"},
        {"an input twice as byte.bit", header + "1.2;A;\n1.2;B;\n",
         "3: ingresso 10 gia' alla riga 2"},
        {"a sign alone", header + "-;A;\n", "2: ingresso '-' non e' un numero"},
        {"long text for the input is cut", header + std::string(30, 'x') + ";A;\n",
         "2: ingresso 'xxxxxxxxxxxxxxxxxxxxxxxx...' non e' un numero"},
        {"no input number", header + ";A;descrizione\n", "2: manca il numero dell'ingresso"},
        {"a tag of 17 characters", header + "0;" + std::string(15, 'T') + "\xC3\xA0\xC3\xA0;\n",
         "2: sigla di 17 caratteri, al massimo 16"},
        {"a description of 81 characters", header + "0;A;" + std::string(81, 'd') + "\n",
         "2: descrizione di 81 caratteri, al massimo 80"},
        {"a tab in a tag", header + "0;FC\t101;\n",
         "2: carattere di controllo 0x09 nella colonna sigla"},
        {"a NUL in a description", header + "0;A;fine" + std::string(1, '\0') + "corsa\n",
         "2: carattere di controllo 0x00 nella colonna descrizione"},
        {"a CR alone", header + "0;A;fine\rcorsa\n",
         "2: carattere di controllo 0x0D nella colonna descrizione"},
        {"a byte Windows-1252 leaves undefined", header + "0;A;\x81\n",
         "2: carattere di controllo 0x81 nella colonna descrizione"},
        {"a control character in an extra field", header + "0;A;b;\x1B\n",
         "2: carattere di controllo 0x1B nel campo 4"},
        {"a right-to-left override in a tag",
         header + "0;FC\xE2\x80\xAE"
                  "101;\n",
         "2: carattere di controllo 0x202E nella colonna sigla"},
        {"a left-to-right mark in a description", header + "0;A;fine\xE2\x80\x8E\n",
         "2: carattere di controllo 0x200E nella colonna descrizione"},
        {"a first strong isolate in a description", header + "0;A;\xE2\x81\xA8x\n",
         "2: carattere di controllo 0x2068 nella colonna descrizione"},
        {"UTF-8 with one byte that is not, on line 3", header + "0;A;citt\xC3\xA0\n1;B;\xE0\n",
         "3: testo non valido in UTF-8"},
        {"an unterminated quote", header + "0;A;b\n1;B;\"Pressostato\n2;C;c\n",
         "3: virgolette aperte e mai chiuse"},
        {"text after a closing quote", header + "0;\"A\"B;c\n",
         "2: testo dopo le virgolette di chiusura"},
        {"too many fields", header + "0;A;b\n1;B;Pressostato aria; linea 2\n",
         "3: 4 campi, l'intestazione ne ha 3"},
        {"too few fields", header + "0;A\n", "2: 2 campi, l'intestazione ne ha 3"},
        {"one field", header + "0\n", "2: 1 campo, l'intestazione ne ha 3"},
        {"the other separator in the rows", header + "0,A,b\n",
         "2: 1 campo, l'intestazione ne ha 3"},
        {"UTF-16, from a spreadsheet's Unicode text", std::string("\xFF\xFEi\0n\0", 6),
         "1: file in UTF-16: salvarlo come CSV UTF-8 o come CSV"},
        {"an input twice within one equipment",
         "equipment;ingresso;sigla;descrizione\n21;4;A;\n20;4;B;\n21;4;C;\n",
         "4: ingresso 4 dell'equipment 21 gia' alla riga 2"},
        {"an equipment beyond 126", "equipment;ingresso;sigla;descrizione\n127;4;A;\n",
         "2: equipment 127 fuori da 0-126"},
        {"an equipment that is not a number", "equipment;ingresso;sigla;descrizione\n-1;4;A;\n",
         "2: equipment '-1' non e' un numero"},
        {"a row without its equipment", "equipment;ingresso;sigla;descrizione\n20;4;A;\n;5;B;\n",
         "3: manca il numero dell'equipment"},
        {"no row of the equipment read", "equipment;ingresso;sigla;descrizione\n21;4;A;\n",
         "3: nessun ingresso dell'equipment 20 nell'elenco"},
        {"equipment twice", "equipment;ingresso;sigla;descrizione;Equipment\n",
         "1: colonna equipment ripetuta"},
        {"a byte-order mark and then not UTF-8", "\xEF\xBB\xBF" + header + "0;A;\n1;B;perch\xE9\n",
         "3: testo non valido in UTF-8"},
    };
    // A byte.bit input is reported as its number, so a repeated 1.2 is input 10. A file must keep
    // one form throughout, and 3.0 is read as byte.bit and refused as byte 3.
    for (const Refused& c : cases) {
        const IoListReading reading = readiolist(c.file, "elenco.csv", 20);
        // Unlike the accepted Windows-1252 file, a file with a byte-order mark, or with
        // well-formed UTF-8 on an earlier line, is refused at a byte that is not UTF-8. Control
        // characters are named by code point, the bidirectional marks included, and an undefined
        // Windows-1252 byte by its value.
        EXPECT_FALSE(reading.accepted) << c.name;
        EXPECT_EQ(reading.refusal, std::string("rioconsole: elenco.csv, riga ") + c.refusal)
            << c.name;
        // The list must stay empty even when rows before the bad line were good.
        EXPECT_TRUE(reading.list.order.empty()) << c.name;
    }
}

// The columns not read are named once, in the header's order; empty header
// cells are not named.
TEST(IoList, ColumnsNotReadAreNamedOnce)
{
    // Ignored columns are quoted in header order. A name repeated in another case, as note and
    // Note, is given once in its first spelling. A control character shows as '?', and a name over
    // 24 characters is cut with "...". One column reads "colonna ignorata", several "colonne
    // ignorate".
    const struct {
        std::string file;
        const char* notice;
    } cases[] = {
        {header + "0;A;\n", ""},
        {"ingresso;sigla;descrizione;;\n0;A;;;\n", ""},
        {"ingresso;sigla;descrizione;morsetto\n0;A;b;X1:3\n",
         "rioconsole: elenco.csv, riga 1: colonna ignorata 'morsetto'"},
        {"Cavo;ingresso;sigla;;descrizione;morsetto;note;Note;cavo\n1;0;A;;b;2;3;4;5\n",
         "rioconsole: elenco.csv, riga 1: colonne ignorate 'Cavo', 'morsetto', 'note'"},
        {"ingresso;sigla;descrizione;morsetto\rx;" + std::string(30, 'n') + "\n0;A;b;;\n",
         "rioconsole: elenco.csv, riga 1: colonne ignorate 'morsetto?x', "
         "'nnnnnnnnnnnnnnnnnnnnnnnn...'"},
    };
    for (const auto& c : cases) {
        const IoListReading reading = readiolist(c.file, "elenco.csv", 20);
        ASSERT_TRUE(reading.accepted) << c.file << ": " << reading.refusal;
        EXPECT_EQ(reading.list.notice, c.notice) << c.file;
    }
    // This header has four columns but the row only three fields, so the file is refused and its
    // list carries no notice.
    EXPECT_EQ(
        readiolist("ingresso;sigla;descrizione;morsetto\n0;A;\n", "elenco.csv", 20).list.notice,
        "");
}

// A list without the equipment column holds for whichever equipment is read.
TEST(IoList, WithoutEquipmentHoldsForAny)
{
    // Without an equipment column every row applies, so the same file gives input 7 its tag for 0,
    // 20 and 126, the ends of the range included.
    for (const int16_t equipment : {0, 20, 126}) {
        const IoListReading reading = readiolist(header + "7;A7;\n", "elenco.csv", equipment);
        ASSERT_TRUE(reading.accepted) << reading.refusal;
        EXPECT_EQ(reading.list.inputs[7].tag, "A7");
    }
    const std::string several = "equipment;ingresso;sigla;descrizione\n21;7;B7;\n126;7;C7;\n";
    // With the column, only rows of the requested equipment are read, so one file yields different
    // tags for 126 and 21.
    EXPECT_EQ(readiolist(several, "e.csv", 126).list.inputs[7].tag, "C7");
    EXPECT_EQ(readiolist(several, "e.csv", 21).list.inputs[7].tag, "B7");
}

TEST(IoList, RefusalNamesTheFileAsGiven)
{
    // The name goes into the message exactly as passed, backslashes and non-ASCII letters
    // included.
    EXPECT_EQ(readiolist("", "C:\\Impianto\\Società\\elenco I-O.csv", 20).refusal,
              "rioconsole: C:\\Impianto\\Società\\elenco I-O.csv, riga 1: file vuoto: manca "
              "l'intestazione ingresso;sigla;descrizione");
}

TEST(Utf8, WellFormedSequencesOnly)
{
    struct Case {
        std::string text;
        size_t firstbad;
    };
    // firstbadutf8 returns the byte offset where the first ill-formed sequence starts, or npos.
    // The offset points at the lead byte, not at the byte that breaks it, as the overlong cases at
    // 1 and 2 show.
    const Case cases[] = {
        {"abc", std::string::npos},
        {"\xC3\xA0\xE2\x82\xAC\xF0\x9F\x98\x80", std::string::npos},
        {"a\xC3", 1},            // cut short
        {"a\xC0\xAF", 1},        // overlong
        {"ab\xE0\x80\xAF", 2},   // overlong
        {"\xED\xA0\x80", 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0}, // above U+10FFFF
        {"\xF0\x8F\xBF\xBF", 0}, // overlong
        {"x\x80", 1},            // a continuation alone
        {"\xF5\x80\x80\x80", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstbadutf8(c.text), c.firstbad) << c.text;
    }
    // Each ill-formed piece becomes U+FFFD (EF BF BD): the cut-short C3 before z and the stray FF
    // each become one, and the letters around them stay.
    EXPECT_EQ(wellformedutf8("a\xC3z\xFF"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
    // The count is in characters: three two-byte letters are six bytes. A text shorter than the
    // count is returned whole.
    EXPECT_EQ(utf8prefix("àèìòù", 3), "àèì");
    EXPECT_EQ(utf8prefix("ab", 3), "ab");
}

} // namespace
