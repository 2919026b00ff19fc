#!/usr/bin/env python3
"""The CC DISCONNECT and STATUS octets of MSC_Value_Checks_Test.ttcn as
tshark's DTAP dissector reads them: the cause value and location (and the call
state) each row's check relies on, so that the rows say what an independent
decoder says of those octets."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import tshark_frames  # noqa: E402

ttcn = open(sys.argv[1]).read()
# Per row: the cause value and location tshark must decode ('' where it reads none), and of a
# STATUS the call state.
EXPECT = {
    'f_disc_cases': {
        'disconnect 102 with timer diagnostic': ('102', '2'),
        # the value octet is 0x33 without its extension bit: tshark takes the octet
        # after it, the diagnostic's '1', as the value (#49); neither reading is 102
        'disconnect 102 value overwritten by the diagnostic': ('49', '0'),
        'disconnect 16 where 102 is due': ('16', '2'),
        'disconnect 102 in a reserved location': ('102', '6'),
        'disconnect 102 of the Q.931 coding': ('102', '2'),
        # tshark knows no octet 3a and takes the octet after octet 3 as the value, as the
        # check reads it where the value octet is missing
        'disconnect 102 without octet 3\'s extension bit': ('102', '0'),
        # tshark calls the frame malformed
        'disconnect with octet 3 alone': ('', '0'),
    },
    'f_status_cases': {
        'a real MSC\'s: #30 without octet 3\'s extension bit, call state null': ('30', '0', '0'),
        '#30 without octet 3\'s extension bit, active': ('30', '0', '10'),
        'well formed, active': ('30', '0', '10'),
        'well formed, call state null': ('30', '0', '0'),
        'another cause, active': ('31', '0', '10'),
    },
}
dlt = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""']
failed = 0
for func, expect in EXPECT.items():
    cases = tshark_frames.octet_rows(ttcn, func)
    if sorted(name for name, _ in cases) != sorted(expect):
        sys.exit('rows of %s %s, expected %s' % (func, sorted(n for n, _ in cases), sorted(expect)))
    fields = ['gsm_a.dtap.cause', 'gsm_a.dtap.location', 'gsm_a.dtap.call_state']
    rows = tshark_frames.fields([msg for _, msg in cases], ['-l', '147'], dlt, fields)
    for (name, msg), row in zip(cases, rows):
        want = expect[name]
        got = tuple(str(int(row[f].split(',')[0], 0)) if row[f] else '' for f in fields)[:len(want)]
        if got != want:
            failed += 1
            print('FAIL %s (%s): tshark reads cause, location, call state %s, expected %s' %
                  (name, msg.hex(), got, want))
        else:
            print('ok   %s' % name)
sys.exit(1 if failed else 0)
