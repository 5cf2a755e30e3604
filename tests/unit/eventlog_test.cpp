/*
 * Tests how the reads of a watch run become log rows. nextevent folds each read's status and two
 * input bytes into a WatchState and reports whether the read yields a row and of what kind.
 * endevent gives the closing row. eventlogline and eventjson then render a WatchEvent either as a
 * semicolon-separated line under eventlogheader or as a JSON line with the same field names. The
 * helpers build events directly, so the line formats are checked apart from the state machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "watch/eventlog.hpp"
#include "watch/watchevents.hpp"

namespace {

// Leaves status and kind at WatchEvent's defaults. The expected lines show these as status 0 and
// an inizio row.
WatchEvent good(uint8_t byte0, uint8_t byte1)
{
    WatchEvent event;
    event.bytes[0] = byte0;
    event.bytes[1] = byte1;
    return event;
}

WatchEvent changed(uint8_t before0, uint8_t before1, uint8_t byte0, uint8_t byte1)
{
    WatchEvent event = good(byte0, byte1);
    // With previous set, the line lists the inputs that rose and fell between previous and bytes.
    event.haveprevious = true;
    event.previous[0] = before0;
    event.previous[1] = before1;
    return event;
}

// A failed read's line carries only its status; the byte, input, rose and fell fields stay empty.
WatchEvent failed(int16_t status)
{
    WatchEvent event;
    event.status = status;
    return event;
}

WatchEvent kind(WatchEvent event, EventKind of)
{
    event.kind = of;
    return event;
}

struct LogLine {
    const char* name;
    WatchEvent event;
    const char* line;
};

class EventLogLines : public testing::TestWithParam<LogLine> {};

TEST_P(EventLogLines, HaveTheHeadersFields)
{
    const std::string time = "2026-03-09T07:05:03.042+01:00";
    // The time is written through as given, as the first field. Input n is bit n mod 8 of byte n /
    // 8. Worked case: going from 0x00,0x00 to 0x81,0x01 sets bits 0 and 7 of byte 0 and bit 0 of
    // byte 1, so the line lists the risen inputs as 0 7 8.
    EXPECT_EQ(eventlogline(time, 20, GetParam().event), time + GetParam().line) << GetParam().name;
}

// The inputs' digits: byte 0 then byte 1, each from bit 7 down.
INSTANTIATE_TEST_SUITE_P(
    Events, EventLogLines,
    testing::Values(
        LogLine{"the first read lists no change", good(0x5A, 0xC3),
                ";20;inizio;0x5A;0xC3;01011010 11000011;;;0\n"},
        LogLine{"inputs that rose", kind(changed(0x00, 0x00, 0x81, 0x01), EventKind::change),
                ";20;cambio;0x81;0x01;10000001 00000001;0 7 8;;0\n"},
        LogLine{"inputs that fell", kind(changed(0x5B, 0xC3, 0x1B, 0x43), EventKind::change),
                ";20;cambio;0x1B;0x43;00011011 01000011;;6 15;0\n"},
        LogLine{"both ways", kind(changed(0x5A, 0x43, 0x1B, 0xC3), EventKind::change),
                ";20;cambio;0x1B;0xC3;00011011 11000011;0 15;6;0\n"},
        LogLine{
            "all sixteen", kind(changed(0x00, 0x00, 0xFF, 0xFF), EventKind::change),
            ";20;cambio;0xFF;0xFF;11111111 11111111;0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15;;0\n"},
        LogLine{"a good read after failures, unchanged",
                kind(changed(0x5A, 0xC3, 0x5A, 0xC3), EventKind::recovery),
                ";20;ripresa;0x5A;0xC3;01011010 11000011;;;0\n"},
        LogLine{"a failed read has only its status", kind(failed(9), EventKind::failure),
                ";20;errore;;;;;;9\n"},
        LogLine{"a negative status", kind(failed(-32768), EventKind::failure),
                ";20;errore;;;;;;-32768\n"},
        LogLine{"the end, with the last read", kind(good(0x01, 0x80), EventKind::end),
                ";20;fine;0x01;0x80;00000001 10000000;;;0\n"}));

TEST(EventLog, HeaderNamesTheFields)
{
    EXPECT_EQ(eventlogheader(), "ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status\n");
    const std::string line = eventlogline("t", 126, good(1, 2));
    // Nine fields give eight separators whatever the event, and the equipment number is written in
    // decimal as given.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 8);
    EXPECT_EQ(line.substr(0, 6), "t;126;");
}

// The same events as JSON Lines, fields named as the log's columns.
TEST(EventLog, EventsAsJsonLines)
{
    const std::string time = "2026-03-09T07:05:03.042+01:00";
    // Worked case: 0x1B is 27 and 0xC3 is 195. ingressi lists input 0 first, so 0x1B = 00011011
    // gives 1,1,0,1,1,0,0,0, the reverse of the log's ingressi column, which shows bit 7 first.
    EXPECT_EQ(
        eventjson(time, 21, kind(changed(0x5A, 0x43, 0x1B, 0xC3), EventKind::change)),
        "{\"ora\":\"" + time +
            "\",\"equipment\":21,\"riga\":\"cambio\",\"status\":0,\"byte\":[27,195],"
            "\"ingressi\":[1,1,0,1,1,0,0,0,1,1,0,0,0,0,1,1],\"saliti\":[0,15],\"scesi\":[6]}\n");
    // A failed read still has sixteen ingressi entries, all null, while byte, saliti and scesi are
    // empty arrays.
    EXPECT_EQ(eventjson(time, 20, kind(failed(9), EventKind::failure)),
              "{\"ora\":\"" + time +
                  "\",\"equipment\":20,\"riga\":\"errore\",\"status\":9,\"byte\":[],"
                  "\"ingressi\":[null,null,null,null,null,null,null,null,null,null,null,null,null,"
                  "null,null,null],\"saliti\":[],\"scesi\":[]}\n");
}

// Each read of a run, and the kind of row it gives when it gives one.
TEST(EventLog, RowsSayWhereRunsBeginAndEnd)
{
    struct Read {
        int16_t status;
        uint8_t bytes[2];
        bool shown;
        EventKind kind;
    };
    // Trace: a failing first read starts the run, and the same status 5 again shows nothing. A new
    // status 7 is a new failure. The first good read after it is a recovery. An unchanged good
    // read shows nothing, and 1,3 after 1,2 is a change.
    const Read reads[] = {
        {5, {0, 0}, true, EventKind::start},   {5, {0, 0}, false, EventKind::failure},
        {7, {0, 0}, true, EventKind::failure}, {0, {1, 2}, true, EventKind::recovery},
        {0, {1, 2}, false, EventKind::change}, {0, {1, 3}, true, EventKind::change},
    };
    WatchState state;
    WatchEvent event;
    // Before any read there is nothing to end.
    EXPECT_FALSE(endevent(state, event)) << "a run without reads has no end row";
    for (const Read& read : reads) {
        EXPECT_EQ(nextevent(state, read.status, read.bytes, event), read.shown);
        if (read.shown) {
            EXPECT_EQ(event.kind, read.kind);
        }
    }
    ASSERT_TRUE(endevent(state, event));
    // The end row repeats the bytes of the latest read, with empty rose and fell lists.
    EXPECT_EQ(eventlogline("t", 20, event), "t;20;fine;0x01;0x03;00000001 00000011;;;0\n");
    const uint8_t none[2] = {0, 0};
    (void)nextevent(state, 9, none, event);
    // After a failed read, the end row follows that latest read: status 9 and no bytes.
    ASSERT_TRUE(endevent(state, event));
    EXPECT_EQ(eventlogline("t", 20, event), "t;20;fine;;;;;;9\n");

    // A fresh state whose first read succeeds also opens with a start row.
    WatchState goodstart;
    const uint8_t bytes[2] = {0x5A, 0xC3};
    ASSERT_TRUE(nextevent(goodstart, 0, bytes, event));
    EXPECT_EQ(event.kind, EventKind::start);
}

} // namespace
