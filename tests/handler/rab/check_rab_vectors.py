#!/usr/bin/env python3
"""The RAB ASSIGNMENT REQUEST octets of RAB_Setup_Check_Test.ttcn as tshark's
RANAP dissector reads them: no malformed frame, and the RAB parameters and
user plane each row's check relies on, so that the rows say what an
independent decoder says of those octets."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
import tshark_frames  # noqa: E402

ttcn = open(sys.argv[1]).read()
cases = tshark_frames.octet_rows(ttcn, 'f_rab_cases')
FIELDS = ['ranap.trafficClass', 'ranap.sourceStatisticsDescriptor', 'ranap.userPlaneMode',
          'ranap.rAB_Parameters_element', 'ranap.userPlaneInformation_element', 'ranap.bindingID']
AMR = ('0', '0', '1', 'present', 'present', '1f400000')
# Per row: traffic class (0 conversational, 1 streaming, 3 background), source statistics
# descriptor (0 speech, 1 unknown), user plane mode (0 transparent, 1 support mode), whether
# the RAB parameters and the user plane information are there, the binding id.
EXPECT = {
    'AMR 12.2 speech RAB in support mode': AMR,
    'speech RAB without RAB parameters': ('', '', '1', '', 'present', '1f400000'),
    'data RAB without RAB parameters': ('', '', '1', '', 'present', '1f400000'),
    'speech RAB without user plane information': ('0', '0', '', 'present', '', '1f400000'),
    'speech RAB of the background class': ('3',) + AMR[1:],
    'speech RAB of the streaming class': ('1',) + AMR[1:],
    'speech RAB with source statistics descriptor unknown': ('0', '1') + AMR[2:],
    'speech RAB in transparent mode': ('0', '0', '0') + AMR[3:],
    'data RAB in transparent mode': ('0', '0', '0') + AMR[3:],
}
if sorted(name for name, _ in cases) != sorted(EXPECT):
    sys.exit('rows %s, expected %s' % (sorted(n for n, _ in cases), sorted(EXPECT)))
dlt = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","ranap","0","","0",""']
rows = tshark_frames.fields([msg for _, msg in cases], ['-l', '147'], dlt, FIELDS)
failed = 0
for (name, msg), row in zip(cases, rows):
    got = tuple('present' if f.endswith('_element') and row[f] else row[f] for f in FIELDS)
    if row['_ws.malformed'] or row['_ws.expert.severity'] or got != EXPECT[name]:
        failed += 1
        print('FAIL %s (%s): tshark reads %s%s, expected %s' %
              (name, msg.hex(), got, ' (malformed)' if row['_ws.malformed'] else '', EXPECT[name]))
    else:
        print('ok   %s' % name)
sys.exit(1 if failed else 0)
