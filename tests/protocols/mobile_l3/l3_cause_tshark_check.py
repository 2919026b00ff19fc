#!/usr/bin/env python3
"""The cause rows of L3_Templates_Test.ttcn (f_cause_rows) as tshark's DTAP dissector reads
them: the message type, and of each cause element the value, location and coding standard
tshark decodes, against what the row says the suite's codec reads (its fields).

tshark (4.0) knows no octet 3a: it always takes the octet after octet 3 for the value.
Where octet 3's extension bit was left at 0 and the value octet is missing, that is the
value the suite reads too (f_Cause_V_value); where a well-formed octet 3a stands before the
value octet, tshark reads the octet 3a as the value and the value octet as a diagnostic.
A cause of octet 3 alone makes tshark call the frame malformed, as it is.

  l3_cause_tshark_check.py <L3_Templates_Test.ttcn>"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..'))
import tshark_frames  # noqa: E402

ttcn = open(sys.argv[1]).read()
cases = tshark_frames.octet_rows(ttcn, 'f_cause_rows')
# What the suite's codec reads of each row: location, coding standard, octet 3a, value octet
# (-1: none) and the value read, the row's fields before its octets.
ROW = re.compile(r'\{ "([^"]+)", (?:NW_MS|MS_NW), (?:true|false), (-?\d+), (-?\d+), (-?\d+), (-?\d+), (-?\d+),')
ours = {m.group(1): tuple(int(v) for v in m.groups()[1:]) for m in ROW.finditer(ttcn)}

CC, SS = 'gsm_a.dtap.msg_cc_type', 'gsm_a.dtap.msg_ss_type'
# Per row: the message type field and its value; where tshark's reading differs from the
# suite's, how.
EXPECT = {
    'STATUS, octet 3a for the value (a real MSC\'s #30)': (CC, 0x3d, ''),
    'STATUS well formed': (CC, 0x3d, ''),
    'STATUS of the Q.931 coding with octet 3a and the value': (CC, 0x3d, 'octet 3a as the value'),
    'DISCONNECT, octet 3a for the value': (CC, 0x25, ''),
    'RELEASE, octet 3a for the value': (CC, 0x2d, ''),
    'RELEASE, its second cause with octet 3a for the value': (CC, 0x2d, 'two causes'),
    'RELEASE COMPLETE, octet 3a for the value': (CC, 0x2a, ''),
    'RELEASE COMPLETE, a cause of octet 3 alone': (CC, 0x2a, 'malformed'),
    'START DTMF REJECT, octet 3a for the value': (CC, 0x37, ''),
    'HOLD REJECT, octet 3a for the value': (CC, 0x1a, ''),
    'RETRIEVE REJECT, octet 3a for the value': (CC, 0x1e, ''),
    'SS RELEASE COMPLETE, octet 3a for the value': (SS, 0x2a, ''),
    'mo:CALL CONFIRMED, octet 3a for the value': (CC, 0x08, ''),
    'mo:DISCONNECT, octet 3a for the value': (CC, 0x25, ''),
    'mo:RELEASE, octet 3a for the value': (CC, 0x2d, ''),
    'mo:RELEASE COMPLETE, octet 3a for the value': (CC, 0x2a, ''),
    'mo:STATUS, octet 3a for the value': (CC, 0x3d, ''),
    'mo:SS RELEASE COMPLETE, octet 3a for the value': (SS, 0x2a, ''),
}
if sorted(name for name, _ in cases) != sorted(EXPECT) or sorted(ours) != sorted(EXPECT):
    sys.exit('rows %s (fields read of %s), expected %s' % (sorted(n for n, _ in cases), sorted(ours),
                                                         sorted(EXPECT)))
dlt = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""']
rows = tshark_frames.fields([msg for _, msg in cases], ['-l', '147'], dlt,
                            [CC, SS, 'gsm_a.dtap.cause', 'gsm_a.dtap.location', 'gsm_a.dtap.coding_standard'])


def numbers(text):
    return [int(v, 0) for v in text.split(',') if v]


failed = 0
for (name, msg), row in zip(cases, rows):
    field, msg_type, differs = EXPECT[name]
    location, coding, octet3a, _, reading = ours[name]
    values = [reading] if reading >= 0 else []
    if differs == 'octet 3a as the value':
        values = [octet3a]
    elif differs == 'two causes':
        values = [16] + values  # the first cause, well formed: #16
    expected = ([msg_type], values, {location}, [coding], differs == 'malformed')
    # A STATUS's call state has a coding standard of its own after the cause's.
    got = (numbers(row[field]), numbers(row['gsm_a.dtap.cause']), set(numbers(row['gsm_a.dtap.location'])),
           numbers(row['gsm_a.dtap.coding_standard'])[:1], bool(row['_ws.malformed']))
    if got != expected:
        failed += 1
        print('FAIL %s (%s): tshark reads type, causes, locations, coding, malformed %s, expected %s'
              % (name, msg.hex(), got, expected))
    else:
        print('ok   %s' % name)
sys.exit(1 if failed else 0)
