#!/usr/bin/env python3
"""The CC DISCONNECT octets of MSC_Value_Checks_Test.ttcn as tshark's DTAP
dissector reads them: the cause value and location each row's check relies
on, so that the rows say what an independent decoder says of those octets."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import tshark_frames  # noqa: E402

ttcn = open(sys.argv[1]).read()
cases = tshark_frames.octet_rows(ttcn, 'f_disc_cases')
# Per row: the cause value and location tshark must decode.
EXPECT = {
    'disconnect 102 with timer diagnostic': ('102', '2'),
    # the value octet is 0x33 without its extension bit: tshark takes the octet
    # after it, the diagnostic's '1', as the value (#49); neither reading is 102
    'disconnect 102 value overwritten by the diagnostic': ('49', '0'),
    'disconnect 16 where 102 is due': ('16', '2'),
    'disconnect 102 in a reserved location': ('102', '6'),
    'disconnect 102 of the Q.931 coding': ('102', '2'),
}
if sorted(name for name, _ in cases) != sorted(EXPECT):
    sys.exit('rows %s, expected %s' % (sorted(n for n, _ in cases), sorted(EXPECT)))
dlt = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""']
rows = tshark_frames.fields([msg for _, msg in cases], ['-l', '147'], dlt,
                            ['gsm_a.dtap.cause', 'gsm_a.dtap.location'])
failed = 0
for (name, msg), row in zip(cases, rows):
    value, loc = EXPECT[name]
    got = tuple(str(int(v, 0)) if v else '' for v in
                (row['gsm_a.dtap.cause'].split(',')[0], row['gsm_a.dtap.location']))
    if got != (value, loc):
        failed += 1
        print('FAIL %s (%s): tshark reads cause %s location %s, expected %s %s' %
              (name, msg.hex(), got[0], got[1], value, loc))
    else:
        print('ok   %s' % name)
sys.exit(1 if failed else 0)
