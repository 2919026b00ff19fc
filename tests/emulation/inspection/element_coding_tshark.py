#!/usr/bin/env python3
"""The octets of Element_Coding_Test.ttcn as tshark's dissectors read them (DTAP, SGsAP over
SCTP, GSUP in IPA over TCP, BSSMAP behind its BSSAP header): a row the walk finds well formed dissects without a malformed
packet or an expert note, warning or error, and a row with a coding fault is one tshark
calls malformed or notes, except the rows listed in READS_ON, where tshark's dissector reads on
past the fault without a word (the walk is stricter there, as the message definitions are)."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
import tshark_frames  # noqa: E402

READS_ON = {
    # tshark's GSUP dissector knows no mandatory elements
    'GSUP PROC SS REQUEST without its Session State',
    # tshark's BSSMAP dissector does not miss these mandatory elements when the message ends
    'CLEAR COMMAND without its Cause',
    'COMMON ID without its IMSI',
    'PAGING without its Cell Identifier List',
    # nor tshark's SGsAP dissector the Erroneous message of an SGsAP-STATUS
    'SGsAP-STATUS without its Erroneous message',
}
# Rows whose structure is right but whose value tshark reads on into and notes (an APDU's
# octets as a positioning protocol message): only a malformed packet counts for them.
VALUE_NOTED = {
    'CONNECTION ORIENTED INFORMATION with its APDU',
    'CONNECTION ORIENTED INFORMATION with an APDU\'s first segment',
    # tshark 4.0's HANDOVER REQUEST ends at the Codec List's release: the later elements (the
    # Speech Codec, CSFB Indication, the PLMN ids) are "extraneous data" to it
    'HANDOVER REQUEST with the Speech Codec the MSC chose',
}
NOTE = 4194304  # expert severity "note" (tshark's "Extraneous Data"); "warning" 6291456, "error" 8388608

ttcn = open(sys.argv[1]).read()


def faulty_rows(func):
    body = ttcn[ttcn.index('function ' + func):]
    body = body[:body.index('\n}\n')]
    return {name: val != '' for name, val in re.findall(r'r\[lengthof\(r\)\] := \{ "([^"]+)",\s*"([^"]*)"', body)}


def ipa_gsup(msg):
    return (len(msg) + 1).to_bytes(2, 'big') + b'\xee\x05' + msg


WAYS = [
    ('f_dtap_cases', lambda m: m, ['-l', '147'],
     ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""']),
    ('f_sgsap_cases', lambda m: m, ['-S', '29118,29118,0'], []),
    ('f_bssmap_cases', lambda m: bytes([0, len(m)]) + m, ['-l', '147'],
     ['-o', 'uat:user_dlts:"User 0 (DLT=147)","bssap","0","","0",""']),
    ('f_gsup_cases', ipa_gsup, ['-T', '4222,4222'], ['-d', 'tcp.port==4222,gsm_ipa']),
]
failed = 0
for func, wrap, text2pcap_args, tshark_args in WAYS:
    cases = tshark_frames.octet_rows(ttcn, func)
    faulty = faulty_rows(func)
    if sorted(faulty) != sorted(name for name, _ in cases):
        sys.exit('rows of %s: names and octets do not pair' % func)
    rows = tshark_frames.fields([wrap(msg) for _, msg in cases], text2pcap_args, tshark_args,
                                ['_ws.expert.message'])
    for (name, msg), row in zip(cases, rows):
        severities = [int(v) for v in row['_ws.expert.severity'].split(',') if v]
        flagged = bool(row['_ws.malformed']) or (name not in VALUE_NOTED and any(v >= NOTE for v in severities))
        want = faulty[name] and name not in READS_ON
        if flagged != want:
            failed += 1
            print('FAIL %s (%s): tshark %s, expected %s' % (
                name, msg.hex(), 'flags it: ' + row['_ws.expert.message'] if flagged else 'reads it whole',
                'a fault' if want else 'a well-formed message'))
        else:
            print('ok   %s%s' % (name, (': ' + row['_ws.expert.message']) if flagged else ''))
sys.exit(1 if failed else 0)
