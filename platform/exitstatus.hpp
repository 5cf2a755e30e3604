// The program's exit statuses, in one place.
#pragma once

constexpr int exitsuccess = 0;
// The communication software is not resident: the library cannot be used or initbus failed.
constexpr int exitnotresident = 1;
// A bad command line, or a write outside the module's 16 bits.
constexpr int exitbadrequest = 2;
// The library answered a read or a write with a status other than 0.
constexpr int exitbusfailure = 3;
// Standard output could not be written (a closed pipe, a full disk), or a
// file that was asked for.
constexpr int exitoutputfailed = 4;
// The wiring check found a fault, or left inputs unchecked.
constexpr int exitcheckfailed = 5;
// Ended by a signal (POSIX): 128 plus the signal's number, as a shell reports it.
constexpr int exitsignalbase = 128;
// Ended by Ctrl-C, Ctrl-Break or the closing of the console (Windows):
// STATUS_CONTROL_C_EXIT, what Windows reports for a program ended by Ctrl-C.
constexpr unsigned exitcontrolc = 0xC000013AU;
