"""The dialogue table: standard input, simulator settings, and the exact
standard output, call log and exit status expected of a whole run."""

from collections import namedtuple

from texts import (CHOICE_PROMPT, EXIT, INIT, NOT_RESIDENT, PAUSE, PROBLEM, REFUSED,
                   double_read, menu, packed_write, read_call, single_read, value_prompt,
                   write_call, BIT_COUNT_PROMPT, FIRST_BIT_PROMPT, ADDRESS_PROMPT,
                   SINGLE_HEADING, WRITE_HEADING)

# library: "sim" (the simulated module), "missing" (none to be found) or
# "incomplete" (a libapplicom without writepackqbyte).
# err: a pattern that standard error must match from its start; standard
# error must be empty when it is None.
Case = namedtuple("Case", "name stdin out log status env library err",
                  defaults=(0, {}, "sim", None))

DEFAULT_INPUTS = (90, -61)  # 0x5A, 0xC3
M = menu()

CASES = [
    # Start-up
    Case("not resident", b"1\n1\n0\n3\n", NOT_RESIDENT, ["initbus status=7"], 1,
         {"RIOSIM_INITBUS_STATUS": "7"},
         err=rb"rioconsole: initbus ha risposto con lo status 7\r?\n$"),
    Case("negative initbus status", b"3\n", NOT_RESIDENT, ["initbus status=-1"], 1,
         {"RIOSIM_INITBUS_STATUS": "-1"}, err=rb"rioconsole: .* lo status -1\r?\n$"),
    Case("library missing", b"3\n", NOT_RESIDENT, [], 1, library="missing",
         err=rb"rioconsole: (libapplicom\.so|APPLICOM\.dll) non trovata; cercata [^\n]+\n$"),
    Case("library lacks a function", b"3\n", NOT_RESIDENT, [], 1, library="incomplete",
         err=rb"rioconsole: alla libreria \S+ manca la funzione writepackqbyte\r?\n$"),

    # Menu choices
    Case("choice 3 ends", b"3\n", M, [INIT, EXIT]),
    Case("choice 9 ends", b"9\n", M, [INIT, EXIT]),
    Case("negative choice shows the menu again", b"-1\n-32768\n3\n", M * 3, [INIT, EXIT]),
    Case("choice 65539 is 3", b"65539\n", M, [INIT, EXIT]),
    Case("choice 2^32+3 is 3", b"4294967299\n", M, [INIT, EXIT]),
    Case("choice 32768 is negative", b"32768\n3\n", M * 2, [INIT, EXIT]),
    Case("choice with plus sign", b"+2\n0\n3\n", M + double_read(DEFAULT_INPUTS) + PAUSE + M,
         [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT]),
    Case("a failed exitbus is said; the status stays", b"3\n", M, [INIT, "exitbus status=5"], 0,
         {"RIOSIM_EXITBUS_STATUS": "5"},
         err=rb"rioconsole: exitbus ha risposto con lo status 5\r?\n\Z"),

    # Pause
    Case("pause 7 then 0", b"2\n7\n0\n3\n", M + double_read(DEFAULT_INPUTS) + PAUSE * 2 + M,
         [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT]),
    Case("pause 65536 is not 0", b"2\n65536\n-0\n3\n",
         M + double_read(DEFAULT_INPUTS) + PAUSE * 2 + M,
         [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT]),
    Case("pause 2^32 is 0", b"2\n4294967296\n3\n", M + double_read(DEFAULT_INPUTS) + PAUSE + M,
         [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT]),
    Case("numbers on one line answer prompts in turn", b"2 0 1\t1\r\n0 3",
         M + double_read(DEFAULT_INPUTS) + PAUSE + M + single_read(1, -61) + PAUSE + M,
         [INIT, read_call(2, 0, (0x5A, 0xC3)), read_call(1, 1, (0xC3, 0xC3)), EXIT]),

    # Input byte reads
    Case("single read of byte 1", b"1\n1\n0\n3\n", M + single_read(1, -56) + PAUSE + M,
         [INIT, read_call(1, 1, (0xC8, 0x00)), EXIT], 0, {"RIOSIM_INPUTS": "0x00,0xC8"}),
    Case("single read of byte 0", b"1\n0\n0\n3\n", M + single_read(0, 127) + PAUSE + M,
         [INIT, read_call(1, 0, (0x7F, 0x00)), EXIT], 0, {"RIOSIM_INPUTS": "127,128"}),
    Case("single read outside the module", b"1\n5\n0\n3\n", M + single_read(5) + PAUSE + M,
         [INIT, read_call(1, 5, (0, 0), 3), EXIT]),
    Case("single read with negative address", b"1\n-1\n0\n3\n", M + single_read(-1) + PAUSE + M,
         [INIT, read_call(1, -1, (0, 0), 3), EXIT]),
    Case("single read at the largest address", b"1\n2147483647\n0\n3\n",
         M + single_read(2147483647) + PAUSE + M, [INIT, read_call(1, 2147483647, (0, 0), 3), EXIT]),
    Case("single read address wraps at 32 bits", b"1\n4294967297\n0\n3\n",
         M + single_read(1, -61) + PAUSE + M, [INIT, read_call(1, 1, (0xC3, 0)), EXIT]),
    Case("double read extremes", b"2\n0\n3\n", M + double_read((-1, -128)) + PAUSE + M,
         [INIT, read_call(2, 0, (0xFF, 0x80)), EXIT], 0, {"RIOSIM_INPUTS": "255,0x80"}),
    Case("input settings with leading zeros are decimal", b"2\n0\n3\n",
         M + double_read((10, 8)) + PAUSE + M, [INIT, read_call(2, 0, (10, 8)), EXIT], 0,
         {"RIOSIM_INPUTS": "010,08"}),
    Case("double read failure", b"2\n0\n3\n", M + double_read() + PAUSE + M,
         [INIT, read_call(2, 0, (0, 0), 9), EXIT], 0, {"RIOSIM_READ_STATUS": "9"}),
    Case("read fails then succeeds", b"1\n0\n0\n1\n0\n0\n3\n",
         M + single_read(0) + PAUSE + M + single_read(0, 90) + PAUSE + M,
         [INIT, read_call(1, 0, (0, 0), -2), read_call(1, 0, (0x5A, 0)), EXIT], 0,
         {"RIOSIM_READ_STATUS": "-2,0"}),
    Case("double read after single read at address 1", b"1\n1\n0\n2\n0\n3\n",
         M + single_read(1, -61) + PAUSE + M + double_read(DEFAULT_INPUTS) + PAUSE + M,
         [INIT, read_call(1, 1, (0xC3, 0)), read_call(2, 0, (0x5A, 0xC3)), EXIT]),

    # Entries that are not numbers
    Case("letters at the menu", b"abc 2\n3\n", M + CHOICE_PROMPT, [INIT, EXIT]),
    Case("lone and double signs", b"-\n+ 2\n--5\n3\n", M + CHOICE_PROMPT * 3, [INIT, EXIT]),
    Case("hexadecimal is 0 then rejected letters", b"0x1A\n1\n2\n3\n4\n0\n3\n",
         M + WRITE_HEADING + BIT_COUNT_PROMPT * 2 + FIRST_BIT_PROMPT + value_prompt(0)
         + value_prompt(1) + PAUSE + M, [INIT, write_call(1, 2, (3, 4), 0x0004), EXIT]),
    Case("number followed by letters", b"1x\n1\n0\n3\n",
         M + SINGLE_HEADING + ADDRESS_PROMPT * 2 + b"\n  Valore del byte numero 1 =  -61\n"
         + PAUSE + M, [INIT, read_call(1, 1, (0xC3, 0)), EXIT]),
    Case("letters in the pause", b"2\nzz\n0\n3\n", M + double_read(DEFAULT_INPUTS) + PAUSE * 2 + M,
         [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT]),
    Case("rejected entry without a line end", b"xyz", M + CHOICE_PROMPT, [INIT, EXIT]),

    # End of input
    Case("end of input at once", b"", M, [INIT, EXIT]),
    Case("end of input after blanks", b" \n\t\n", M, [INIT, EXIT]),
    Case("end of input at the address", b"1\n", M + SINGLE_HEADING + ADDRESS_PROMPT, [INIT, EXIT]),
    Case("end of input in the pause", b"2\n7\n", M + double_read(DEFAULT_INPUTS) + PAUSE * 2,
         [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT]),
    Case("end of input at the bit count", b"0", M + WRITE_HEADING + BIT_COUNT_PROMPT,
         [INIT, EXIT]),
    Case("end of input at the first bit", b"0\n3\n",
         M + WRITE_HEADING + BIT_COUNT_PROMPT + FIRST_BIT_PROMPT, [INIT, EXIT]),
    Case("end of input at the second value", b"0\n3\n2\n5\n",
         M + WRITE_HEADING + BIT_COUNT_PROMPT + FIRST_BIT_PROMPT + value_prompt(0)
         + value_prompt(1), [INIT, EXIT]),

    # Packed bit write
    Case("write 3 bits from bit 2", b"0\n3\n2\n5\n-1\n0\n3\n", M + packed_write() + PAUSE + M,
         [INIT, write_call(3, 2, (0x05, 0xFF), 0x0014), EXIT]),
    Case("write 0 bits", b"0\n0\n0\n1\n2\n0\n3\n", M + packed_write() + PAUSE + M,
         [INIT, write_call(0, 0, (0x01, 0x02), 0x0000), EXIT]),
    Case("write values keep their low 8 bits", b"0\n16\n0\n200\n300\n0\n3\n",
         M + packed_write() + PAUSE + M, [INIT, write_call(16, 0, (0xC8, 0x2C), 0x2CC8), EXIT]),
    Case("write value wraps at 32 bits", b"0\n8\n8\n-129\n4294967295\n0\n3\n",
         M + packed_write() + PAUSE + M, [INIT, write_call(8, 8, (0x7F, 0xFF), 0x7F00), EXIT]),
    Case("write bit count keeps its low 16 bits", b"0\n65539\n13\n7\n0\n0\n3\n",
         M + packed_write() + PAUSE + M, [INIT, write_call(3, 13, (0x07, 0x00), 0xE000), EXIT]),
    Case("writes build up the output image", b"0 8 0 -1 0 0 0 4 2 10 0 0 3",
         M + packed_write() + PAUSE + M + packed_write() + PAUSE + M,
         [INIT, write_call(8, 0, (0xFF, 0), 0x00FF), write_call(4, 2, (10, 0), 0x00EB), EXIT]),
    Case("write failure", b"0\n1\n0\n1\n0\n0\n3\n", M + packed_write(PROBLEM) + PAUSE + M,
         [INIT, write_call(1, 0, (1, 0), 0x0000, 6), EXIT], 0, {"RIOSIM_WRITE_STATUS": "6"}),
    Case("choice 65536 runs the write", b"65536\n1\n15\n1\n0\n0\n3\n",
         M + packed_write() + PAUSE + M, [INIT, write_call(1, 15, (1, 0), 0x8000), EXIT]),
    Case("write 16 bits from bit 0 fits", b"0 16 0 1 128 0 3", M + packed_write() + PAUSE + M,
         [INIT, write_call(16, 0, (1, 0x80), 0x8001), EXIT]),
    Case("write refuses 17 bits", b"0 17 0 1 2 0 3", M + packed_write(REFUSED) + PAUSE + M,
         [INIT, EXIT]),
    Case("write refuses a negative count", b"0 -1 0 1 2 0 3", M + packed_write(REFUSED) + PAUSE + M,
         [INIT, EXIT]),
    Case("write refuses first bit 16", b"0 0 16 1 2 0 3", M + packed_write(REFUSED) + PAUSE + M,
         [INIT, EXIT]),
    Case("write refuses first bit -1", b"0 1 -1 1 2 0 3", M + packed_write(REFUSED) + PAUSE + M,
         [INIT, EXIT]),
    Case("write refuses 8 bits from bit 10", b"0 8 10 1 2 0 2 0 3",
         M + packed_write(REFUSED) + PAUSE + M + double_read(DEFAULT_INPUTS) + PAUSE + M,
         [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT]),
    Case("write refuses a first bit past 32 bits", b"0 1 2147483648 1 2 0 3",
         M + packed_write(REFUSED) + PAUSE + M, [INIT, EXIT]),
    Case("read after a write uses its own count and address", b"0 4 12 15 0 0 1 0 0 3",
         M + packed_write() + PAUSE + M + single_read(0, 90) + PAUSE + M,
         [INIT, write_call(4, 12, (15, 0), 0xF000), read_call(1, 0, (0x5A, 0)), EXIT]),
]
