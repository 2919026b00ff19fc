#!/usr/bin/env python3
"""Runs the octets of the SMPP test tables (the codec table of SMPP_Types_Test,
the send templates of SMPP_Templates_Test) through tshark's smpp dissector:
each PDU must be dissected as its command with its length, and with no
malformed-packet or expert warning."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


# The tables: the test source, the function that returns the rows, and what
# follows that function.
TABLES = [
    ("SMPP_Types_Test.ttcn", "function f_codec_cases()", "function f_with_len"),
    ("SMPP_Templates_Test.ttcn", "function f_cases()", "testcase "),
]


def vectors(source, start, end):
    """The expected octets of each row of a table, read from the test source;
    a named octetstring constant of the module stands for its octets."""
    src = open(os.path.join(HERE, source)).read()
    consts = {}
    for name, value in re.findall(r"const octetstring (\w+) :=(.*?);", src, re.S):
        consts[name] = "".join(re.findall(r"'([0-9A-Fa-f]*)'O", value))
    body = src[src.index(start):src.index(end, src.index(start))]
    rows = re.split(r'\n    \{ "', body)[1:]
    for row in rows:
        name = row.split('"', 1)[0]
        # the expected octets are the lines of the row that begin with a literal
        lines = [l for l in row.split("\n") if l.lstrip().startswith("'")]
        parts = re.findall(r"'([0-9A-Fa-f]*)'O|\b(c_\w+)\b", "\n".join(lines))
        yield source + ": " + name, "".join(lit or consts[ref] for lit, ref in parts)


def dissect(octets):
    with tempfile.TemporaryDirectory() as tmp:
        txt = os.path.join(tmp, "pdu.txt")
        pcap = os.path.join(tmp, "pdu.pcap")
        with open(txt, "w") as f:
            f.write("0000 " + " ".join(octets[i:i + 2] for i in range(0, len(octets), 2)) + "\n")
        subprocess.run(["text2pcap", "-q", "-T", "40000,2775", txt, pcap], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out = subprocess.run(
            ["tshark", "-r", pcap, "-d", "tcp.port==2775,smpp", "-T", "fields",
             "-e", "smpp.command_id", "-e", "smpp.command_length", "-e", "_ws.malformed",
             "-e", "_ws.expert.severity", "-e", "_ws.expert.message"],
            check=True, capture_output=True, text=True).stdout
        return out.strip()


def main():
    failed = 0
    n = 0
    for name, octets in (v for t in TABLES for v in vectors(*t)):
        n += 1
        fields = dissect(octets).split("\t")
        cmd_id = fields[0] if fields else ""
        want = "0x" + octets[8:16].lower()
        problems = [f for f in fields[2:] if f]
        if cmd_id.lower() != want or int(fields[1] or -1) != len(octets) // 2 or problems:
            print("FAIL %s: tshark gave %s" % (name, fields))
            failed += 1
        else:
            print("ok   %s" % name)
    if n == 0:
        print("FAIL no vectors found")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
