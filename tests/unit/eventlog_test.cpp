#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "watch/eventlog.hpp"

namespace {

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
    event.haveprevious = true;
    event.previous[0] = before0;
    event.previous[1] = before1;
    return event;
}

WatchEvent failed(int16_t status)
{
    WatchEvent event;
    event.status = status;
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
    EXPECT_EQ(eventlogline(time, GetParam().event), time + GetParam().line) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventLogLines,
    testing::Values(LogLine{"the first read lists no change", good(0x5A, 0xC3),
                            ";0x5A;0xC3;11000011 01011010;;;0\n"},
                    LogLine{"inputs that rose", changed(0x00, 0x00, 0x81, 0x01),
                            ";0x81;0x01;00000001 10000001;0 7 8;;0\n"},
                    LogLine{"inputs that fell", changed(0x5B, 0xC3, 0x1B, 0x43),
                            ";0x1B;0x43;01000011 00011011;;6 15;0\n"},
                    LogLine{"both ways", changed(0x5A, 0x43, 0x1B, 0xC3),
                            ";0x1B;0xC3;11000011 00011011;0 15;6;0\n"},
                    LogLine{
                        "all sixteen", changed(0x00, 0x00, 0xFF, 0xFF),
                        ";0xFF;0xFF;11111111 11111111;0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15;;0\n"},
                    LogLine{"a good read after failures, unchanged",
                            changed(0x5A, 0xC3, 0x5A, 0xC3), ";0x5A;0xC3;11000011 01011010;;;0\n"},
                    LogLine{"a failed read has only its status", failed(9), ";;;;;;9\n"},
                    LogLine{"a negative status", failed(-32768), ";;;;;;-32768\n"}));

TEST(EventLog, HeaderNamesTheFields)
{
    EXPECT_EQ(eventlogheader(), "ora;byte0;byte1;ingressi;saliti;scesi;status\n");
    const std::string line = eventlogline("t", good(1, 2));
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 6);
}

} // namespace
