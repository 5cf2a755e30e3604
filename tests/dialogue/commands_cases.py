"""The command table: arguments, simulator settings, and what a whole run
must give: standard output and standard error (patterns that must match
all of it, line ends as on Linux), the call log and the exit status; for
watch with a log, what the log holds after the run (a pattern), and before
it when it is there already. {folder} in an argument or a setting is the
run's scratch folder."""

import re
from collections import namedtuple

from texts import EXIT, INIT, read_call, write_call

# library: "sim", "missing" or "incomplete", as in the dialogue table.
# events: a pattern for the whole of {folder}/events.csv after the run, or None;
# events_before: what that file holds before the run, or None for no file.
Command = namedtuple("Command", "name args out err log status env library events events_before",
                     defaults=({}, "sim", None, None))

T = r"\d\d:\d\d:\d\d\.\d\d\d "  # the time stamp of a watch line
LOCAL = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}"  # the local time of a log line
ISO = LOCAL + r"[+-]\d\d:\d\d"  # and its offset from UTC
HEADER = re.escape("ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status\n")
EARLIER_HEADER = "ora;byte0;byte1;ingressi;saliti;scesi;status\n"
LOG = ["--log", "{folder}/events.csv"]
NOT_RESIDENT = " non-resident applicom\xae communication software \n"
USAGE = r"rioconsole: [^\n]+\nuso: rioconsole \[read [^\n]+\n"


def problem(status, equipment=20):
    return re.escape("problemi relativi all'equipment numero %d (status %d)" % (equipment, status))


def lines(*texts):
    return "".join(text + "\n" for text in texts)


def events(*fields, at=ISO, end="\n"):
    """Log lines: each the fields after the time, the time matched by at."""
    return "".join(at + re.escape(";" + line + end) for line in fields)


def bad(name, *args):
    """A bad command line: a reason and the usage line, no library call."""
    return Command(name, list(args), "", USAGE, [], 2)


# The first read of a run of one, and its end.
FIRST_AND_END = ("20;inizio;0x5A;0xC3;01011010 11000011;;;0", "20;fine;0x5A;0xC3;01011010 11000011;;;0")

SEQUENCE = "0x5A,0xC3;0x5B,0xC3;0x1B,0xC3;0x1B,0x43"

COMMANDS = [
    # read
    Command("read both bytes", ["read"],
            lines("byte 0 = 90 0x5A 01011010", "byte 1 = -61 0xC3 11000011"), "",
            [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT], 0),
    Command("read byte 1", ["read", "1"], lines("byte 1 = -56 0xC8 11001000"), "",
            [INIT, read_call(1, 1, (0xC8, 0)), EXIT], 0, {"RIOSIM_INPUTS": "0x00,0xC8"}),
    Command("read byte 0 with a plus sign", ["read", "+0"], lines("byte 0 = 127 0x7F 01111111"),
            "", [INIT, read_call(1, 0, (0x7F, 0)), EXIT], 0, {"RIOSIM_INPUTS": "127,0"}),
    Command("read 5: the module's status 3", ["read", "5"], "", lines(problem(3)),
            [INIT, read_call(1, 5, (0, 0), 3), EXIT], 3),
    Command("read at the lowest address", ["read", "-2147483648"], "", lines(problem(3)),
            [INIT, read_call(1, -2147483648, (0, 0), 3), EXIT], 3),
    Command("read fails", ["read"], "", lines(problem(-9)),
            [INIT, read_call(2, 0, (0, 0), -9), EXIT], 3, {"RIOSIM_READ_STATUS": "-9"}),
    Command("a failed exitbus is said; the status stays", ["read", "0"],
            lines("byte 0 = 90 0x5A 01011010"),
            lines(re.escape("rioconsole: exitbus ha risposto con lo status 5")),
            [INIT, read_call(1, 0, (0x5A, 0)), "exitbus status=5"], 0,
            {"RIOSIM_EXITBUS_STATUS": "5"}),
    Command("inputs from a file", ["read"],
            lines("byte 0 = 1 0x01 00000001", "byte 1 = -2 0xFE 11111110"), "",
            [INIT, read_call(2, 0, (0x01, 0xFE)), EXIT], 0,
            {"RIOSIM_INPUTS_FILE": "{folder}/inputs", "RIOSIM_INPUTS": "0,0"}),
    Command("an inputs file that cannot be read", ["read"], "", lines(problem(4)),
            [INIT, read_call(2, 0, (0, 0), 4), EXIT], 3,
            {"RIOSIM_INPUTS_FILE": "{folder}/no-such-file"}),

    # a bus of several modules
    Command("a bus without a module at 20", ["read"], "", lines(problem(2)),
            [INIT, read_call(2, 0, (0, 0), 2), EXIT], 3, {"RIOSIM_EQUIPMENT": "21"}),
    Command("the module at 20 among others, with inputs of its own", ["read"],
            lines("byte 0 = 1 0x01 00000001", "byte 1 = 2 0x02 00000010"), "",
            [INIT, read_call(2, 0, (0x01, 0x02)), EXIT], 0,
            {"RIOSIM_EQUIPMENT": "3-5,20,126", "RIOSIM_INPUTS_20": "0x01,0x02",
             "RIOSIM_INPUTS": "0xFF,0xFF", "RIOSIM_READ_STATUS_21": "9"}),
    Command("a module's own failing status", ["read", "1"], "", lines(problem(9)),
            [INIT, read_call(1, 1, (0, 0), 9), EXIT], 3,
            {"RIOSIM_EQUIPMENT": "20,21", "RIOSIM_READ_STATUS_20": "9"}),
    Command("no write where there is no module", ["write", "1", "0", "1", "0"], "",
            lines(problem(2)), [INIT, write_call(1, 0, (0x01, 0x00), None, 2), EXIT], 3,
            {"RIOSIM_EQUIPMENT": "126"}),

    # --equipment: each request at the equipment asked, which every line names
    Command("read --equipment", ["read", "--equipment", "21"],
            lines("byte 0 = 1 0x01 00000001", "byte 1 = 2 0x02 00000010"), "",
            [INIT, read_call(2, 0, (0x01, 0x02), equipment=21), EXIT], 0,
            {"RIOSIM_EQUIPMENT": "20,21", "RIOSIM_INPUTS_21": "0x01,0x02"}),
    Command("read BYTE --equipment where there is none", ["read", "1", "--equipment", "126"], "",
            lines(problem(2, 126)), [INIT, read_call(1, 1, (0, 0), 2, equipment=126), EXIT], 3),
    Command("write --equipment", ["write", "--equipment", "0", "3", "2", "5", "-1"], "", "",
            [INIT, write_call(3, 2, (0x05, 0xFF), 0x0014, equipment=0), EXIT], 0,
            {"RIOSIM_EQUIPMENT": "0"}),
    Command("write --equipment refused: the equipment asked is named", ["write", "--equipment",
                                                                          "7", "8", "10", "1", "2"],
            "", lines(re.escape("richiesta oltre i 16 bit del modulo dell'equipment numero 7: "
                                "nessun bit scritto")), [], 2),
    Command("watch --equipment: the lines and the log name it",
            ["watch", "--equipment", "21", "--interval", "0", "--count", "3"] + LOG,
            T + "00000001 00000000\n" + T + problem(9, 21) + "\n", "",
            [INIT, read_call(2, 0, (0x01, 0), equipment=21), read_call(2, 0, (0x01, 0), 9, 21),
             read_call(2, 0, (0x01, 0), 9, 21), EXIT], 3,
            {"RIOSIM_EQUIPMENT": "21", "RIOSIM_INPUTS": "0x01,0", "RIOSIM_READ_STATUS_21": "0,9"},
            events=HEADER + events("21;inizio;0x01;0x00;00000001 00000000;;;0", "21;errore;;;;;;9",
                                   "21;fine;;;;;;9")),
    bad("read --equipment beyond 126", "read", "--equipment", "127"),
    bad("scan with an equipment twice", "scan", "--equipment", "3-5,4"),

    # write
    Command("write 3 bits from bit 2", ["write", "3", "2", "5", "-1"], "", "",
            [INIT, write_call(3, 2, (0x05, 0xFF), 0x0014), EXIT], 0),
    Command("write 16 bits, values at their limits", ["write", "16", "0", "255", "-128"], "", "",
            [INIT, write_call(16, 0, (0xFF, 0x80), 0x80FF), EXIT], 0),
    Command("write 0 bits", ["write", "0", "15", "1", "1"], "", "",
            [INIT, write_call(0, 15, (1, 1), 0x0000), EXIT], 0),
    Command("write fails", ["write", "1", "0", "1", "0"], "", lines(problem(6)),
            [INIT, write_call(1, 0, (1, 0), 0x0000, 6), EXIT], 3, {"RIOSIM_WRITE_STATUS": "6"}),
    Command("write of 17 bits is refused", ["write", "17", "0", "0", "0"], "",
            lines("richiesta oltre i 16 bit del modulo dell'equipment numero 20: nessun bit "
                  "scritto"), [], 2),
    Command("write of 8 bits from bit 10 is refused", ["write", "8", "10", "1", "2"], "",
            r"richiesta oltre i 16 bit[^\n]+\n", [], 2),
    Command("write count 65539 is refused, not cut to 3", ["write", "65539", "0", "0", "0"], "",
            r"richiesta oltre i 16 bit[^\n]+\n", [], 2),
    Command("write from bit -1 is refused", ["write", "1", "-1", "0", "0"], "",
            r"richiesta oltre i 16 bit[^\n]+\n", [], 2),

    # watch
    Command("watch: changes, failures and recovery",
            ["watch", "--interval", "0", "--count", "8"],
            T + "01011010 11000011\n" + T + "01011011 11000011 \\+0\n" + T + problem(9) + "\n"
            + T + problem(7) + "\n" + T + "00011011 11000011 -6\n" + T
            + "00011011 01000011 -15\n", "",
            [INIT, read_call(2, 0, (0x5A, 0xC3)), read_call(2, 0, (0x5B, 0xC3)),
             read_call(2, 0, (0x5B, 0xC3), 9), read_call(2, 0, (0x5B, 0xC3), 9),
             read_call(2, 0, (0x5B, 0xC3), 7), read_call(2, 0, (0x1B, 0xC3)),
             read_call(2, 0, (0x1B, 0x43)), read_call(2, 0, (0x1B, 0x43)), EXIT], 0,
            {"RIOSIM_INPUTS": SEQUENCE, "RIOSIM_READ_STATUS": "0,0,9,9,7,0"}),
    Command("watch: a good read after failures writes its line, no change listed",
            ["watch", "--count", "3", "--interval", "0"],
            T + "01011010 11000011\n" + T + problem(5) + "\n" + T + "01011010 11000011\n", "",
            [INIT, read_call(2, 0, (0x5A, 0xC3)), read_call(2, 0, (0x5A, 0xC3), 5),
             read_call(2, 0, (0x5A, 0xC3)), EXIT], 0, {"RIOSIM_READ_STATUS": "0,5,0"}),
    Command("watch: the last read failed", ["watch", "--interval", "0", "--count", "2"],
            T + "01011010 11000011\n" + T + problem(4) + "\n", "",
            [INIT, read_call(2, 0, (0x5A, 0xC3)), read_call(2, 0, (0x5A, 0xC3), 4), EXIT], 3,
            {"RIOSIM_READ_STATUS": "0,4"}),
    Command("watch: every read fails", ["watch", "--interval", "0", "--count", "3"],
            T + problem(-1) + "\n", "", [INIT] + [read_call(2, 0, (0, 0), -1)] * 3 + [EXIT], 3,
            {"RIOSIM_READ_STATUS": "-1"}),
    Command("watch: unchanged inputs write one line", ["watch", "--interval", "1", "--count", "4"],
            T + "01011010 11000011\n", "", [INIT] + [read_call(2, 0, (0x5A, 0xC3))] * 4 + [EXIT],
            0),

    # the simulated module's repeat counts
    Command("inputs held for a number of reads",
            ["watch", "--interval", "0", "--count", "7"],
            T + "00000000 00000000\n" + T + "00001000 00000000 \\+3\n" + T
            + "00000000 00000000 -3\n", "",
            [INIT] + [read_call(2, 0, (0, 0))] * 2 + [read_call(2, 0, (0x08, 0))] * 3
            + [read_call(2, 0, (0, 0))] * 2 + [EXIT], 0,
            {"RIOSIM_INPUTS": "0x00,0x00*2;0x08,0x00 * 3;0x00,0x00"}),
    Command("statuses held for a number of calls; a forced status takes no inputs",
            ["watch", "--interval", "0", "--count", "6"],
            T + "00000000 00000000\n" + T + problem(3) + "\n" + T + "00000000 00000000\n" + T
            + "00000001 00000000 \\+0\n", "",
            [INIT, read_call(2, 0, (0, 0))] + [read_call(2, 0, (0, 0), 3)] * 2
            + [read_call(2, 0, (0, 0)), read_call(2, 0, (0x01, 0)), read_call(2, 0, (0x01, 0)),
               EXIT], 0,
            {"RIOSIM_INPUTS": "0,0*2;1,0", "RIOSIM_READ_STATUS": "0*1,3*2,0"}),
    Command("a repeat count of 0 is ignored", ["read"],
            lines("byte 0 = 90 0x5A 01011010", "byte 1 = -61 0xC3 11000011"),
            lines(re.escape("libapplicom (simulated): ignoring RIOSIM_INPUTS=0,0*0;1,1")),
            [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT], 0, {"RIOSIM_INPUTS": "0,0*0;1,1"}),
    Command("a status with a repeat count but no number is ignored", ["read"],
            lines("byte 0 = 90 0x5A 01011010", "byte 1 = -61 0xC3 11000011"),
            lines(re.escape("libapplicom (simulated): ignoring RIOSIM_READ_STATUS=3*,0")),
            [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT], 0, {"RIOSIM_READ_STATUS": "3*,0"}),

    # watch with a log: the same lines, and a CSV of the same events
    Command("watch --log: changes, failures and recovery",
            ["watch", "--interval", "0", "--count", "8"] + LOG,
            T + "01011010 11000011\n" + T + "01011011 11000011 \\+0\n" + T + problem(9) + "\n"
            + T + problem(7) + "\n" + T + "00011011 11000011 -6\n" + T
            + "00011011 01000011 -15\n", "",
            [INIT, read_call(2, 0, (0x5A, 0xC3)), read_call(2, 0, (0x5B, 0xC3)),
             read_call(2, 0, (0x5B, 0xC3), 9), read_call(2, 0, (0x5B, 0xC3), 9),
             read_call(2, 0, (0x5B, 0xC3), 7), read_call(2, 0, (0x1B, 0xC3)),
             read_call(2, 0, (0x1B, 0x43)), read_call(2, 0, (0x1B, 0x43)), EXIT], 0,
            {"RIOSIM_INPUTS": SEQUENCE, "RIOSIM_READ_STATUS": "0,0,9,9,7,0"},
            events=HEADER + events("20;inizio;0x5A;0xC3;01011010 11000011;;;0",
                                   "20;cambio;0x5B;0xC3;01011011 11000011;0;;0",
                                   "20;errore;;;;;;9", "20;errore;;;;;;7",
                                   "20;ripresa;0x1B;0xC3;00011011 11000011;;6;0",
                                   "20;cambio;0x1B;0x43;00011011 01000011;;15;0",
                                   "20;fine;0x1B;0x43;00011011 01000011;;;0")),
    Command("watch --log: the good read after a failure lists the changes since the last good one",
            ["watch", "--interval", "0", "--count", "3", "--lines"] + LOG,
            T + "00000000 00000000\n" + T + problem(-4) + "\n" + T
            + "10000001 00000001 \\+0 \\+7 \\+8\n", "",
            [INIT, read_call(2, 0, (0, 0)), read_call(2, 0, (0, 0), -4),
             read_call(2, 0, (0x81, 0x01)), EXIT], 0,
            {"RIOSIM_INPUTS": "0,0;0x81,1", "RIOSIM_READ_STATUS": "0,-4,0"},
            events=HEADER + events("20;inizio;0x00;0x00;00000000 00000000;;;0",
                                   "20;errore;;;;;;-4",
                                   "20;ripresa;0x81;0x01;10000001 00000001;0 7 8;;0",
                                   "20;fine;0x81;0x01;10000001 00000001;;;0")),
    Command("watch --log appends to a log, without a second header",
            ["watch", "--count", "1"] + LOG, T + "01011010 11000011\n", "",
            [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT], 0,
            events=HEADER + "an earlier line\n" + events(*FIRST_AND_END),
            events_before="ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status\nan earlier line\n"),
    Command("watch --log: an empty log gets the header", ["watch", "--count", "1"] + LOG,
            T + "01011010 11000011\n", "", [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT], 0,
            events=HEADER + events(*FIRST_AND_END), events_before=""),
    Command("watch --log: local time east of UTC", ["watch", "--count", "1"] + LOG,
            T + "01011010 11000011\n", "", [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT], 0,
            {"TZ": "ABC-2"},
            events=HEADER + events(*FIRST_AND_END, at=LOCAL + r"\+02:00")),
    Command("watch --log: local time west of UTC, with minutes", ["watch", "--count", "1"] + LOG,
            T + "01011010 11000011\n", "", [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT], 0,
            {"TZ": "ABC+3:30"},
            events=HEADER + events(*FIRST_AND_END, at=LOCAL + "-03:30")),
    Command("watch --log: a last line without its line end gets one before the first row",
            ["watch", "--count", "1"] + LOG, T + "01011010 11000011\n", "",
            [INIT, read_call(2, 0, (0x5A, 0xC3)), EXIT], 0,
            events=HEADER + "0;0;0;ok\n" + events(*FIRST_AND_END),
            events_before="ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status\n0;0;0;ok"),
    Command("watch --log: a CRLF log gets CRLF rows",
            ["watch", "--count", "2", "--interval", "0"] + LOG,
            T + "01011010 11000011\n" + T + "01011011 11000011 \\+0\n", "",
            [INIT, read_call(2, 0, (0x5A, 0xC3)), read_call(2, 0, (0x5B, 0xC3)), EXIT], 0,
            {"RIOSIM_INPUTS": SEQUENCE},
            events=re.escape("ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status\r\nearlier\r\n")
            + events("20;inizio;0x5A;0xC3;01011010 11000011;;;0",
                     "20;cambio;0x5B;0xC3;01011011 11000011;0;;0",
                     "20;fine;0x5B;0xC3;01011011 11000011;;;0", end="\r\n"),
            events_before="ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status\r\nearlier\r\n"),
    Command("watch --log: a file with another header is left alone, no bus opened",
            ["watch", "--count", "1"] + LOG, "",
            r"rioconsole: impossibile aprire il log '[^\n]+events\.csv': "
            + re.escape("la prima riga non e' l'intestazione del log "
                        "(ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status)") + "\n", [], 4,
            events=re.escape("time;value\n1;2\n"), events_before="time;value\n1;2\n"),
    Command("watch --log: a log of the earlier form is left alone, no bus opened",
            ["watch", "--count", "1"] + LOG, "",
            r"rioconsole: impossibile aprire il log '[^\n]+events\.csv': "
            + re.escape("il log e' nella forma di una versione precedente, senza equipment e tipo"
                        " di riga (ora;byte0;byte1;ingressi;saliti;scesi;status): usare un file nuovo") + "\n", [], 4,
            events=re.escape(EARLIER_HEADER + "x\n"), events_before=EARLIER_HEADER + "x\n"),
    Command("watch --log in a folder that does not exist: no bus opened",
            ["watch", "--log", "{folder}/missing/events.csv"], "",
            r"rioconsole: impossibile aprire il log '[^\n]+missing.events\.csv': [^\n]+\n", [], 4),
    Command("watch --log when not resident: the log has its header only",
            ["watch", "--count", "1"] + LOG, "",
            re.escape(NOT_RESIDENT) + r"rioconsole: [^\n]+status 7\n", ["initbus status=7"], 1,
            {"RIOSIM_INITBUS_STATUS": "7"}, events=HEADER),

    # not resident: nothing on standard output
    Command("not resident", ["read"], "",
            re.escape(NOT_RESIDENT) + "rioconsole: initbus ha risposto con lo status 7\n",
            ["initbus status=7"], 1, {"RIOSIM_INITBUS_STATUS": "7"}),
    Command("watch not resident", ["watch", "--count", "1"], "",
            re.escape(NOT_RESIDENT) + r"rioconsole: [^\n]+status -2\n", ["initbus status=-2"], 1,
            {"RIOSIM_INITBUS_STATUS": "-2"}),
    Command("library missing", ["write", "1", "0", "1", "0"], "",
            re.escape(NOT_RESIDENT) + r"rioconsole: \S+ non trovata; cercata [^\n]+\n", [], 1,
            library="missing"),
    Command("library lacks a function", ["read"], "",
            re.escape(NOT_RESIDENT) + r"rioconsole: [^\n]+manca la funzione writepackqbyte\n", [],
            1, library="incomplete"),

    # answers without the bus
    Command("help", ["--help"],
            r"rioconsole: [^\n]+\n(.*\n)*  rioconsole watch(.*\n)*  rioconsole check(.*\n)*", "", [],
            0),
    Command("short help", ["-h"], r"rioconsole: [^\n]+\n(.*\n)*", "", [], 0),
    Command("version", ["--version"], r"rioconsole \d+\.\d+\.\d+\n", "", [], 0),
    bad("unknown command", "reed"),
    bad("unknown option", "--verbose"),
    bad("empty command", ""),
    bad("read with two addresses", "read", "1", "2"),
    bad("read address not decimal", "read", "0x1"),
    bad("read address beyond 32 bits", "read", "2147483648"),
    bad("write with three values", "write", "3", "2", "5"),
    bad("write with five values", "write", "3", "2", "5", "-1", "0"),
    bad("write value above 255", "write", "3", "2", "256", "0"),
    bad("write value below -128", "write", "3", "2", "0", "-129"),
    bad("watch interval negative", "watch", "--interval", "-1"),
    bad("watch interval above an hour", "watch", "--interval", "3600001"),
    bad("watch count 0", "watch", "--count", "0"),
    bad("watch option without its value", "watch", "--count"),
    bad("watch unknown option", "watch", "--every", "5"),
    bad("watch log without its file", "watch", "--log"),
    bad("watch log with an empty name", "watch", "--log", ""),
    bad("watch lines twice", "watch", "--lines", "--count", "1", "--lines"),
    bad("version with an argument", "--version", "1"),
    bad("check with an input twice", "check", "--inputs", "0-3,2"),
    bad("check with an input above 15", "check", "--inputs", "0,16"),
    bad("check with a list that is not one", "check", "--inputs", "1,,2"),
    bad("check timeout 0", "check", "--timeout", "0"),
    bad("check with an empty report name", "check", "--report", ""),
]
