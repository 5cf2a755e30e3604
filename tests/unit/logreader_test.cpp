/*
 * Tests reading a watch log one line at a time. readlogline takes the header first and then each
 * row, all through one LogReader that carries the line count and whatever earlier lines set. It
 * returns whether a line was a header, a row or refused, and gives a message on refusal. The cases
 * check each row's kind and inputs in both header forms, each refusal's line and message,
 * parseisotime and isotextat on timestamps, and parsemoment on window bounds read against the
 * log's first row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timeline/logreader.hpp"
#include "timeline/moments.hpp"

namespace {

// The two accepted headers. The newer adds equipment and riga columns, and a refused header's
// message quotes the newer one.
const char oldheader[] = "ora;byte0;byte1;ingressi;saliti;scesi;status";
const char newheader[] = "ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status";

// 2026-03-09T10:15:02.118+01:00
constexpr int64_t t0 = 1773047702118;

struct Reading {
    std::vector<LineRead> reads;
    std::vector<LogRow> rows;
    std::string problem;
};

// Feeds the lines to one reader and keeps each row read. It stops at the first refusal, so problem
// keeps that line's message and no later line is read.
Reading readlines(const std::vector<std::string>& lines)
{
    Reading reading;
    LogReader reader;
    for (const std::string& line : lines) {
        LogRow row;
        const LineRead read = readlogline(reader, line, row, reading.problem);
        reading.reads.push_back(read);
        if (read == LineRead::row) {
            reading.rows.push_back(row);
        }
        if (read == LineRead::refused) {
            break;
        }
    }
    return reading;
}

struct KindCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<RowKind> kinds;
    std::vector<InputMask> inputs;
};

class LogKinds : public testing::TestWithParam<KindCase> {};

TEST_P(LogKinds, EachRowIsWhatWatchWrote)
{
    const KindCase& test = GetParam();
    const Reading reading = readlines(test.lines);
    // An empty problem also shows that readlines did not stop early and drop rows.
    ASSERT_EQ(reading.problem, "") << test.name;
    ASSERT_EQ(reading.rows.size(), test.kinds.size()) << test.name;
    for (size_t index = 0; index < reading.rows.size(); ++index) {
        EXPECT_EQ(reading.rows[index].kind, test.kinds[index]) << test.name << ", row " << index;
        // Inputs hold byte1 high and byte0 low, so bytes 0x5A and 0xC3 give 0xC35A. A failure row
        // gives 0.
        EXPECT_EQ(reading.rows[index].inputs, test.inputs[index]) << test.name << ", row " << index;
    }
}

// Times that end in their separator, to be put in front of the other fields. d serves two rows at
// the same moment.
const std::string a = "2026-03-09T10:15:02.118+01:00;";
const std::string b = "2026-03-09T10:15:03.502+01:00;";
const std::string c = "2026-03-09T10:15:06.001+01:00;";
const std::string d = "2026-03-09T10:15:07.404+01:00;";

// In the older form, these cases read each kind from the row and the rows before it. The first
// good row is first, a row with a rise in saliti is a change, and status 2 with empty fields is a
// failure. A good row after a failure is recovered when its inputs match the last good read or
// scesi lists the inputs that fell; otherwise it is first. Old ingressi text puts byte1's bits
// before byte0's, while the newer form reverses that and names each kind in riga. The last case
// puts a byte order mark before the header and uses lowercase hex.
INSTANTIATE_TEST_SUITE_P(
    Forms, LogKinds,
    testing::Values(
        KindCase{"1.1.0: a first read, a change, a failure, the good read after",
                 {oldheader, a + "0x5A;0xC3;11000011 01011010;;;0",
                  b + "0x5B;0xC3;11000011 01011011;0;;0", c + ";;;;;2",
                  d + "0x1B;0x43;01000011 00011011;;6 15;0"},
                 {RowKind::first, RowKind::change, RowKind::failure, RowKind::recovered},
                 {0xC35A, 0xC35B, 0, 0x431B}},
        KindCase{"1.1.0: after a failure, unchanged inputs are the same run; others a new one",
                 {oldheader, a + "0x01;0x00;00000000 00000001;;;0", b + ";;;;;2",
                  c + "0x01;0x00;00000000 00000001;;;0", d + ";;;;;2",
                  d + "0x02;0x00;00000000 00000010;;;0"},
                 {RowKind::first, RowKind::failure, RowKind::recovered, RowKind::failure,
                  RowKind::first},
                 {0x0001, 0, 0x0001, 0, 0x0002}},
        KindCase{"1.1.0: a good row without changes after a good row is a new run",
                 {oldheader, a + "0x01;0x00;00000000 00000001;;;0",
                  b + "0x01;0x00;00000000 00000001;;;0"},
                 {RowKind::first, RowKind::first},
                 {0x0001, 0x0001}},
        KindCase{
            "with the equipment: each row names its kind; ingressi byte 0 first",
            {newheader, a + "20;inizio;0x5A;0xC3;01011010 11000011;;;0",
             b + "20;cambio;0x5B;0xC3;01011011 11000011;0;;0", c + "20;errore;;;;;;2",
             d + "20;ripresa;0x5B;0xC3;01011011 11000011;;;0",
             d + "20;fine;0x5B;0xC3;01011011 11000011;;;0"},
            {RowKind::first, RowKind::change, RowKind::failure, RowKind::recovered, RowKind::end},
            {0xC35A, 0xC35B, 0, 0xC35B, 0xC35B}},
        KindCase{"a byte order mark before the header",
                 {std::string("\xEF\xBB\xBF") + oldheader, a + "0xff;0x80;10000000 11111111;;;0"},
                 {RowKind::first},
                 {0x80FF}}));

// line is the value reader.line must hold after the refusal: 1 for the header, 2 for the first
// row.
struct RefusalCase {
    const char* name;
    std::vector<std::string> lines;
    int32_t line;
    std::string problem;
};

class LogRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(LogRefusals, NameTheLineAndWhatIsWrong)
{
    const RefusalCase& test = GetParam();
    LogReader reader;
    std::string problem;
    // Starts as header, so a run in which no line is refused fails the check below.
    LineRead read = LineRead::header;
    for (const std::string& line : test.lines) {
        LogRow row;
        read = readlogline(reader, line, row, problem);
        if (read == LineRead::refused) {
            break;
        }
    }
    EXPECT_EQ(read, LineRead::refused) << test.name;
    EXPECT_EQ(reader.line, test.line) << test.name;
    EXPECT_EQ(problem, test.problem) << test.name;
}

// The header must match a form exactly, and one extra column is refused. A time needs its offset
// and a real day, so 29 February in a common year is refused. A row needs as many fields as the
// header, bytes are hex from 0x00 to 0xFF, and ingressi must match the bytes in the form's order.
// A status of 40000 is refused, riga must be a known kind, and equipment must be at most 126.
INSTANTIATE_TEST_SUITE_P(
    Rows, LogRefusals,
    testing::Values(
        RefusalCase{"another header",
                    {"ingresso;sigla;descrizione"},
                    1,
                    std::string("la prima riga non e' l'intestazione del log (") + newheader + ")"},
        RefusalCase{"a header with a column more",
                    {std::string(oldheader) + ";note"},
                    1,
                    std::string("la prima riga non e' l'intestazione del log (") + newheader + ")"},
        RefusalCase{"a time without its offset",
                    {oldheader, "2026-03-09T10:15:02.118;0x5A;0xC3;11000011 01011010;;;0"},
                    2,
                    "ora non valida: '2026-03-09T10:15:02.118'"},
        RefusalCase{"a day that the month has not",
                    {oldheader, "2026-02-29T10:15:02.118+01:00;;;;;;2"},
                    2,
                    "ora non valida: '2026-02-29T10:15:02.118+01:00'"},
        RefusalCase{"a field less",
                    {oldheader, a + "0x5A;0xC3;11000011 01011010;;0"},
                    2,
                    "6 campi, l'intestazione ne ha 7"},
        RefusalCase{"a byte that is not one",
                    {oldheader, a + "0x5A;0xG3;11000011 01011010;;;0"},
                    2,
                    "byte non valido: '0xG3' (0x00-0xFF)"},
        RefusalCase{"ingressi in the other form's order",
                    {oldheader, a + "0x5A;0xC3;01011010 11000011;;;0"},
                    2,
                    "ingressi '01011010 11000011' diversi dai byte 0x5A 0xC3"},
        RefusalCase{"a status beyond 16 bits",
                    {oldheader, a + ";;;;;40000"},
                    2,
                    "status non valido: '40000'"},
        RefusalCase{"a kind that no watch writes",
                    {newheader, a + "20;boh;0x5A;0xC3;01011010 11000011;;;0"},
                    2,
                    "riga di tipo sconosciuto: 'boh'"},
        RefusalCase{"an equipment beyond 126",
                    {newheader, a + "127;inizio;0x5A;0xC3;01011010 11000011;;;0"},
                    2,
                    "equipment non valido: '127'"}));

struct TimeCase {
    const char* text;
    bool valid;
    int64_t ms;
    int32_t offset;
};

class LogTimes : public testing::TestWithParam<TimeCase> {};

TEST_P(LogTimes, ReadAsMomentAndOffset)
{
    int64_t ms = 0;
    int32_t offset = 0;
    EXPECT_EQ(parseisotime(GetParam().text, true, ms, offset), GetParam().valid) << GetParam().text;
    if (GetParam().valid) {
        EXPECT_EQ(ms, GetParam().ms) << GetParam().text;
        EXPECT_EQ(offset, GetParam().offset) << GetParam().text;
        // Only the first 19 characters, up to the seconds, are compared, so the cases with Z or
        // without a fraction can also round-trip through isotextat.
        EXPECT_EQ(isotextat(ms, offset).substr(0, 19), std::string(GetParam().text).substr(0, 19));
    }
}

// The first three cases are one moment written at +01:00, Z and -04:30, the last being an offset
// of -16200 s. A missing fraction gives t0 - 118, and a fourth fractional digit is cut rather than
// rounded, so .1187 reads as 118 ms. A leap day and the last millisecond before the epoch (-1) are
// read. Hour 24, month 13, a bare dot, a trailing space and offset +24:00 are refused.
INSTANTIATE_TEST_SUITE_P(
    Times, LogTimes,
    testing::Values(TimeCase{"2026-03-09T10:15:02.118+01:00", true, t0, 3600},
                    TimeCase{"2026-03-09T09:15:02.118Z", true, t0, 0},
                    TimeCase{"2026-03-09T04:45:02.118-04:30", true, t0, -16200},
                    TimeCase{"2026-03-09T10:15:02+01:00", true, t0 - 118, 3600},
                    TimeCase{"2026-03-09T10:15:02.1187+01:00", true, t0, 3600},
                    TimeCase{"2024-02-29T00:00:00.000+00:00", true, 1709164800000, 0},
                    TimeCase{"1969-12-31T23:59:59.999+00:00", true, -1, 0},
                    TimeCase{"2026-03-09T24:00:00.000+01:00", false, 0, 0},
                    TimeCase{"2026-13-09T10:15:02.118+01:00", false, 0, 0},
                    TimeCase{"2026-03-09T10:15:02.+01:00", false, 0, 0},
                    TimeCase{"2026-03-09T10:15:02.118+01:00 ", false, 0, 0},
                    TimeCase{"2026-03-09T10:15:02.118+24:00", false, 0, 0}));

struct MomentCase {
    const char* text;
    bool valid;
    int64_t ms;
};

class WindowMoments : public testing::TestWithParam<MomentCase> {};

// The log's first row: 2026-03-09T00:30:00.000+01:00, its day the 9th in local time.
TEST_P(WindowMoments, AreOnTheLogsFirstDayAtItsOffset)
{
    // Subtracting 9 h 45 min 2.118 s (35102118 ms) from t0 puts the first row at 00:30:00.000 at
    // +01:00.
    const int64_t first = t0 - (9 * 3600 + 45 * 60 + 2) * INT64_C(1000) - 118;
    int64_t ms = 0;
    // 3600 is the log's offset in seconds; bare times are placed on the first row's local day at
    // that offset.
    EXPECT_EQ(parsemoment(GetParam().text, first, 3600, ms), GetParam().valid) << GetParam().text;
    if (GetParam().valid) {
        EXPECT_EQ(ms, GetParam().ms) << GetParam().text;
    }
}

// 10:15 leaves seconds and milliseconds at zero, 2118 ms before t0. 00:00:00 is the first row's
// local midnight, 10 h 15 min 2.118 s (36902118 ms) before t0. A full time without an offset is
// read at the log's offset and one ending in Z as UTC; both give t0. Second 60 and a word are
// refused.
INSTANTIATE_TEST_SUITE_P(Window, WindowMoments,
                         testing::Values(MomentCase{"10:15:02.118", true, t0},
                                         MomentCase{"10:15", true, t0 - 2118},
                                         MomentCase{"00:00:00", true, t0 - 36902118},
                                         MomentCase{"2026-03-09T10:15:02.118", true, t0},
                                         MomentCase{"2026-03-09T09:15:02.118Z", true, t0},
                                         MomentCase{"10:15:60", false, 0},
                                         MomentCase{"ieri", false, 0}));

} // namespace
