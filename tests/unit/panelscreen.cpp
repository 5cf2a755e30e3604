/*
 * Helpers for the panel tests: stateafter feeds reads to countread in order to build a PanelState,
 * visiblerows reduces a drawn frame to the text rows a console shows, and screen lets an expected
 * screen be written as a brace list.
 */
#include "tests/unit/panelscreen.hpp"

#include <gtest/gtest.h>

PanelState stateafter(const std::vector<Read>& reads)
{
    PanelState state;
    for (const Read& read : reads) {
        const uint8_t bytes[2] = {read.byte0, read.byte1};
        countread(state, read.status, bytes, read.time);
    }
    return state;
}

std::vector<std::string> visiblerows(const std::string& frame)
{
    std::string text;
    for (size_t index = 0; index < frame.size(); ++index) {
        // A CSI sequence starts with ESC and '['. The inner loop skips parameter and intermediate
        // bytes and stops on the final byte in 0x40-0x7E, which the loop's increment then steps
        // over.
        if (frame[index] == '\x1b' && index + 1 < frame.size() && frame[index + 1] == '[') {
            index += 2;
            while (index < frame.size() && (frame[index] < 0x40 || frame[index] > 0x7E)) {
                ++index;
            }
            continue;
        }
        text += frame[index];
    }
    // A frame drawn in place starts with a carriage return, so it is dropped before the text is
    // split into rows.
    if (!text.empty() && text[0] == '\r') {
        text.erase(0, 1);
    }
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        rows.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(text.substr(start), "") << "text after the last row";
    return rows;
}

std::vector<std::string> screen(std::initializer_list<std::string> rows)
{
    return rows;
}
