/*
 * Keeps the simulated field as plain state, driven by keys and millisecond moments. presskey
 * advances to the key's moment first; advance ends what is due and starts a queued press;
 * nextchange tells the caller when to advance again; and filetext turns the held and pressed bits
 * into the inputs file's text. An input's until is the end of its press while its pressed bit is
 * set, the end of its pause otherwise, and 0 when it is idle.
 */
#include "simmodule/field/field.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <numeric>

namespace field {

const char losttext[] = "bus lost\n";

namespace {

// input must be 0 to 15: input 3 gives 0x0008.
uint16_t bit(int32_t input)
{
    return static_cast<uint16_t>(1U << static_cast<uint32_t>(input));
}

void startpress(Field& field, int32_t input, int64_t now)
{
    field.pressed = static_cast<uint16_t>(field.pressed | bit(input));
    field.until[input] = now + pressms;
}

void press(Field& field, int32_t input, int64_t now)
{
    if ((field.held & bit(input)) != 0) {
        return;
    }
    // A press starts only when the input is off and its pause is over. Otherwise it waits in the
    // queue, and a fifth waiting press is dropped.
    if ((field.pressed & bit(input)) == 0 && field.until[input] <= now) {
        startpress(field, input, now);
    } else if (field.queued[input] < maxqueued) {
        ++field.queued[input];
    }
}

void togglehold(Field& field, int32_t input)
{
    field.held = static_cast<uint16_t>(field.held ^ bit(input));
    // A held input drops its presses: releasing it leaves it off.
    field.pressed = static_cast<uint16_t>(field.pressed & ~bit(input));
    field.queued[input] = 0;
    field.until[input] = 0;
}

// 'o' clears presses, holds, queues and a pending 'h', but a lost bus stays lost until lostuntil.
void alloff(Field& field)
{
    const bool lost = field.lost;
    const int64_t lostuntil = field.lostuntil;
    field = Field{};
    field.lost = lost;
    field.lostuntil = lostuntil;
}

} // namespace

int32_t inputofkey(char key)
{
    if (key >= '0' && key <= '9') {
        return key - '0';
    }
    if (key >= 'a' && key <= 'f') {
        return key - 'a' + 10;
    }
    if (key >= 'A' && key <= 'F') {
        return key - 'A' + 10;
    }
    return -1;
}

void presskey(Field& field, char key, int64_t now)
{
    advance(field, now);
    const int32_t input = inputofkey(key);
    // The hold mode is read and cleared first, so it applies only to the very next key, and 'h'
    // twice cancels it.
    const bool holding = field.holding;
    field.holding = false;
    if (input >= 0) {
        if (holding) {
            togglehold(field, input);
        } else {
            press(field, input, now);
        }
    } else if (key == 'h') {
        field.holding = !holding;
    } else if (key == 'l') {
        field.lost = true;
        field.lostuntil = now + lostms;
    } else if (key == 'o') {
        alloff(field);
    } else if (key == 'q') {
        field.ended = true;
    }
}

void advance(Field& field, int64_t now)
{
    // One step per input and call, timed from now: each state reaches the
    // file and stays there for its whole time, even when the call is late.
    for (int32_t input = 0; input < 16; ++input) {
        if (field.until[input] == 0 || field.until[input] > now) {
            continue;
        }
        if ((field.pressed & bit(input)) != 0) {
            field.pressed = static_cast<uint16_t>(field.pressed & ~bit(input));
            // Example: a press at 1000 ends at 1200. With one press queued, the pause runs to
            // 1400, and the next press then ends 200 ms after the advance that starts it.
            field.until[input] = field.queued[input] > 0 ? now + pausems : 0;
        } else {
            // Reached only at the end of a pause, and a pause is set only while queued is above 0.
            --field.queued[input];
            startpress(field, input, now);
        }
    }
    if (field.lost && field.lostuntil <= now) {
        field.lost = false;
    }
}

int64_t nextchange(const Field& field)
{
    const int64_t first = field.lost ? field.lostuntil : never;
    // 0: the input is not being pressed.
    return std::accumulate(
        std::begin(field.until), std::end(field.until), first,
        [](int64_t next, int64_t until) { return until != 0 ? std::min(next, until) : next; });
}

uint16_t inputs(const Field& field)
{
    return static_cast<uint16_t>(field.held | field.pressed);
}

std::string filetext(const Field& field)
{
    if (field.lost) {
        return losttext;
    }
    // Low byte first: input 11 on gives "0x00,0x08\n".
    const uint16_t now = inputs(field);
    char text[16];
    (void)std::snprintf(text, sizeof text, "0x%02X,0x%02X\n", static_cast<unsigned>(now & 0xFFU),
                        static_cast<unsigned>(now >> 8U));
    return text;
}

} // namespace field
