"""Runs a fuzzer for a bounded time, starting from its seeds (for the dialogue,
made from the dialogue table), and keeps its corpus between runs in the work
folder."""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "dialogue"))

from cases import CASES  # noqa: E402


def failure_bits(sequence):
    """The fuzzer's control byte for a status sequence: bit i for call i failing."""
    statuses = [int(s, 0) for s in sequence.split(",")] if sequence else [0]
    statuses += [statuses[-1]] * 8
    return sum(1 << call for call in range(8) if statuses[call] != 0)


def seed(case):
    env = case.env
    control0 = (1 if int(env.get("RIOSIM_INITBUS_STATUS", "0")) != 0 else 0) \
        | (2 if int(env.get("RIOSIM_EXITBUS_STATUS", "0")) != 0 else 0)
    control = bytes([control0, failure_bits(env.get("RIOSIM_READ_STATUS", "")),
                     failure_bits(env.get("RIOSIM_WRITE_STATUS", ""))])
    return control + case.stdin


# I/O list files: each separator, quotes, line ends, encodings, and a refusal.
IOLIST_SEEDS = [
    b"ingresso;sigla;descrizione\n0;FC101;Finecorsa porta aperta\n"
    b"3;PS104;\"Pressostato aria; linea 2\"\n",
    b"\xef\xbb\xbfInput,Tag,Description\r\n15,FC115,\"Door \"\"A\"\", left\r\nside\"\r\n\r\n",
    b"sep=,\r\ningresso,sigla,descrizione\r\n2,UR\xc0,Umidit\xe0 \x80\r\n,,\r\n",
    b"descrizione;sigla;ingresso\n;;\nRel\xc3\xa8;QF201;12\n16;A;b\n",
    b"ingresso;sigla;descrizione\n" + b"".join(
        b"%d;T%d;descrizione %d\n" % (n, n, n) for n in range(15, -1, -1)),
    b"morsetto;ingresso;sigla;descrizione;cavo;;\r\nX1:1;0.0;FC101;Finecorsa;W1;;\r\n"
    b"X1:16;1.7;;Riserva;;;\r\n;;;;;;\r\n",
]


REPORT_HEADER = b"ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms"
PREVIOUS_SEEDS = [
    REPORT_HEADER + b"\n12;1;4;PS104;\"Pressostato aria; linea 2\";ok;;2;"
                    b"2026-12-16T08:15:02.431+01:00;180\n"
                    b"3;0;3;=A1+QE01;Finecorsa;scambiato;4 -K3;2;2026-12-16T08:15:09+01:00;0\n"
                    b"4;0;4;-K3;;non provato;status 2;0;;\n",
    REPORT_HEADER + b";esito_precedente\n0;0;0;;;ok;;2;;;nessuna risposta\n"
                    b"15;1;7;;;insieme;14+15;2;2024-02-29T23:59:59.999-03:30;12;\n",
]


# Logs of watch, after the byte that picks a window: each form, several runs,
# failures, CR LF, a row that is cut, a clock set back, another equipment.
OLD = b"ora;byte0;byte1;ingressi;saliti;scesi;status\n"
NEW = b"ora;equipment;riga;byte0;byte1;ingressi;saliti;scesi;status\n"
TIMELINE_SEEDS = [
    b"\x00" + OLD + b"2026-03-09T10:15:02.118+01:00;0x5A;0xC3;11000011 01011010;;;0\n"
    b"2026-03-09T10:15:03.502+01:00;0x5B;0xC3;11000011 01011011;0;;0\n"
    b"2026-03-09T10:15:06.001+01:00;;;;;;2\n"
    b"2026-03-09T10:15:07.404+01:00;0x1B;0x43;01000011 00011011;;6 15;0\n"
    b"2026-03-09T11:00:00.000+01:00;0x00;0x00;00000000 00000000;;;0\n",
    b"\x37" + OLD.replace(b"\n", b"\r\n") +
    b"2026-03-09T10:15:02.118+01:00;0x01;0x00;00000000 00000001;;;0\r\n"
    b"2026-03-09T10:15:02.118+01:00;0x00;0x00;00000000 00000000;;0;0\r\n"
    b"2026-03-09T10:15:01.000+01:00;0x01;0x00;00000000 00000001;0;;0\r\n"
    b"2026-03-09T10:15:09.000+01:00;0x01;0x0",
    b"\xf3" + NEW + b"2026-03-09T10:15:02.118+01:00;20;inizio;0x5A;0xC3;01011010 11000011;;;0\n"
    b"2026-03-09T10:15:02.200+01:00;20;errore;;;;;;3\n"
    b"2026-03-09T10:15:02.300+01:00;20;ripresa;0x5A;0xC3;01011010 11000011;;;0\n"
    b"2026-03-09T10:15:04.000+01:00;20;fine;0x5B;0xC3;01011011 11000011;0;;0\n"
    b"2026-03-09T10:16:00.000Z;21;inizio;0x5A;0xC3;01011010 11000011;;;0\n",
]


def write_seeds(folder, kind):
    os.makedirs(folder, exist_ok=True)
    if kind == "none":
        return
    if kind == "timeline":
        for index, contents in enumerate(TIMELINE_SEEDS):
            with open(os.path.join(folder, "log%02d" % index), "wb") as file:
                file.write(contents)
        return
    if kind in ("iolist", "previousreport"):
        for index, contents in enumerate(IOLIST_SEEDS if kind == "iolist" else PREVIOUS_SEEDS):
            with open(os.path.join(folder, "list%02d" % index), "wb") as file:
                file.write(contents)
        return
    for index, case in enumerate(CASES):
        if case.library == "sim":
            with open(os.path.join(folder, "case%03d" % index), "wb") as file:
                file.write(seed(case))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--fuzzer", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--seeds", choices=["dialogue", "iolist", "previousreport", "timeline", "none"], default="dialogue",
                        help="the dialogue table's cases, I/O lists, previous reports, "
                        "or none as seeds")
    parser.add_argument("--dict", help="a libFuzzer dictionary")
    args = parser.parse_args()

    seeds = os.path.join(args.workdir, "seeds")
    corpus = os.path.join(args.workdir, "corpus")
    findings = os.path.join(args.workdir, "findings")
    write_seeds(seeds, args.seeds)
    os.makedirs(corpus, exist_ok=True)
    os.makedirs(findings, exist_ok=True)
    command = [args.fuzzer, corpus, seeds, "-max_total_time=%d" % args.seconds,
               "-timeout=5", "-rss_limit_mb=2048", "-max_len=4096", "-print_final_stats=1",
               "-artifact_prefix=" + findings + os.sep]
    if args.dict:
        command.append("-dict=" + args.dict)
    if args.jobs > 1:
        command += ["-fork=%d" % args.jobs]
    result = subprocess.run(command)
    if result.returncode != 0:
        print("finding in %s" % findings)
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
