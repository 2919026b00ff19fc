#!/usr/bin/env python3
"""Runs the octets of the SMPP test tables (the codec table of SMPP_Types_Test,
the send templates of SMPP_Templates_Test) through tshark's smpp dissector:
each PDU must be dissected as the command, status, sequence number and key
body fields that the row's value gives (written out below, not read from the
octets), with its length, and with no malformed-packet or expert warning."""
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


# Per row: the fields tshark must show, as the row's value in the test gives
# them (command ids after SMPP 3.4 section 5.1.2.1, status codes 5.1.3).
EXPECT = {
    "SMPP_Types_Test.ttcn: enquire_link": {"command_id": "0x00000015", "sequence_number": "1"},
    "SMPP_Types_Test.ttcn: deliver_sm_resp with empty message_id": {
        "command_id": "0x80000005", "command_status": "0x00000000", "sequence_number": "7"},
    "SMPP_Types_Test.ttcn: generic_nack with status": {
        "command_id": "0x80000000", "command_status": "0x00000003", "sequence_number": "3"},
    "SMPP_Types_Test.ttcn: bind_transceiver": {
        "command_id": "0x00000009", "sequence_number": "2", "system_id": "sys", "password": "pw",
        "interface_version": "52", "addr_ton": "0x01", "addr_npi": "0x01"},
    "SMPP_Types_Test.ttcn: bind_transceiver_resp with sc_interface_version": {
        "command_id": "0x80000009", "sequence_number": "2", "system_id": "SMSC",
        "opt_param_tag": "0x0210", "opt_param_len": "1"},
    "SMPP_Types_Test.ttcn: submit_sm with TLVs": {
        "command_id": "0x00000004", "sequence_number": "5", "source_addr": "123",
        "destination_addr": "456", "source_addr_ton": "0x01", "dest_addr_npi": "0x01",
        "sm_length": "2", "message": "ab:cd", "user_message_reference": "0x0102",
        "receipted_message_id": "abc"},
    "SMPP_Types_Test.ttcn: submit_multi with SME and list destinations": {
        "command_id": "0x00000021", "sequence_number": "9", "source_addr": "1",
        "dest_addr_ton": "0x02", "destination_addr": "22", "dl_name": "dl",
        "priority_flag": "0x01", "data_coding": "0x08", "sm_length": "1", "message": "41"},
    "SMPP_Types_Test.ttcn: submit_multi_resp with one failed destination": {
        "command_id": "0x80000021", "sequence_number": "9", "message_id": "m1",
        "destination_addr": "22", "error_status_code": "0x0000000b"},
    "SMPP_Types_Test.ttcn: cancel_sm": {
        "command_id": "0x00000008", "sequence_number": "4", "message_id": "m1",
        "source_addr": "1", "destination_addr": "2"},
    "SMPP_Types_Test.ttcn: alert_notification": {
        "command_id": "0x00000102", "sequence_number": "6", "source_addr": "1", "esme_addr": "2",
        "ms_availability_status": "0"},
    "SMPP_Templates_Test.ttcn: bind_transmitter": {
        "command_id": "0x00000002", "sequence_number": "0", "system_id": "esme1",
        "password": "pw12", "system_type": "MSC_Tests", "interface_version": "52"},
    "SMPP_Templates_Test.ttcn: bind_receiver": {
        "command_id": "0x00000001", "system_id": "esme1", "password": "pw12",
        "system_type": "MSC_Tests"},
    "SMPP_Templates_Test.ttcn: bind_transceiver": {
        "command_id": "0x00000009", "system_id": "esme1", "password": "pw12",
        "system_type": "MSC_Tests"},
    "SMPP_Templates_Test.ttcn: bind_transmitter_resp": {
        "command_id": "0x80000002", "command_status": "0x00000000", "system_id": "SMSC"},
    "SMPP_Templates_Test.ttcn: bind_receiver_resp": {
        "command_id": "0x80000001", "command_status": "0x0000000d"},
    "SMPP_Templates_Test.ttcn: bind_transceiver_resp": {
        "command_id": "0x80000009", "command_status": "0x00000000", "system_id": "SMSC"},
    "SMPP_Templates_Test.ttcn: enquire_link": {"command_id": "0x00000015", "sequence_number": "0"},
    "SMPP_Templates_Test.ttcn: enquire_link_resp": {
        "command_id": "0x80000015", "command_status": "0x00000000"},
    "SMPP_Templates_Test.ttcn: deliver_sm_resp": {
        "command_id": "0x80000005", "command_status": "0x0000000b", "sequence_number": "7"},
    "SMPP_Templates_Test.ttcn: submit_sm": {
        "command_id": "0x00000004", "source_addr": "4910", "destination_addr": "4920",
        "sm_length": "4", "message": "70:69:6e:67"},
    "SMPP_Templates_Test.ttcn: unbind": {"command_id": "0x00000006", "sequence_number": "0"},
}


def dissect(octets):
    with tempfile.TemporaryDirectory() as tmp:
        txt = os.path.join(tmp, "pdu.txt")
        pcap = os.path.join(tmp, "pdu.pcap")
        with open(txt, "w") as f:
            f.write("0000 " + " ".join(octets[i:i + 2] for i in range(0, len(octets), 2)) + "\n")
        subprocess.run(["text2pcap", "-q", "-T", "40000,2775", txt, pcap], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pdml = subprocess.run(["tshark", "-r", pcap, "-d", "tcp.port==2775,smpp", "-T", "pdml"],
                              check=True, capture_output=True, text=True).stdout
    shown = {}
    for name, value in re.findall(r'<field name="([a-z_.]+)"[^>]*?show="([^"]*)"', pdml):
        if name.startswith("smpp."):
            shown.setdefault(name[5:], []).append(value)
    problems = [n for n in ("_ws.malformed", "_ws.expert") if '<field name="%s' % n in pdml
                or '<proto name="%s' % n in pdml]
    return shown, problems


def main():
    failed = 0
    n = 0
    for name, octets in (v for t in TABLES for v in vectors(*t)):
        n += 1
        shown, problems = dissect(octets)
        errs = ["%s" % p for p in problems]
        want = EXPECT.get(name)
        if want is None:
            errs.append("no expected fields written for this row")
        else:
            for field, value in want.items():
                if value not in shown.get(field, []):
                    errs.append("%s %s, expected %s" % (field, shown.get(field), value))
        if shown.get("command_length") != [str(len(octets) // 2)]:
            errs.append("command_length %s for %d octets" % (shown.get("command_length"), len(octets) // 2))
        if errs:
            print("FAIL %s: %s" % (name, "; ".join(errs)))
            failed += 1
        else:
            print("ok   %s" % name)
    if n == 0:
        print("FAIL no vectors found")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
