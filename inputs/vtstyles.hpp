// The styles of what the commands draw on a console: an answer is a bright
// block even without colour, a failure a bright red one.
#pragma once

constexpr char vtplain[] = "\x1b[0m";
constexpr char vtonstyle[] = "\x1b[1;7;32m";
constexpr char vtfailstyle[] = "\x1b[1;7;31m";
// Without colour: bold and reverse video keep the shape and brightness.
constexpr char vtnocolorstyle[] = "\x1b[1;7m";
constexpr char vthidecursor[] = "\x1b[?25l";
constexpr char vtshowcursor[] = "\x1b[?25h";
constexpr char vteraserest[] = "\x1b[K";
