#!/usr/bin/env python3
"""Feed the UPLINK-UNITDATA octets of MSC_Tests_SGs_NAS_Test.ttcn to tshark over SCTP (port
29118, payload protocol identifier 0) and compare the field values that tshark reads from
their NAS containers with what the SGs test cases mean to send."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..'))
import tshark_frames  # noqa: E402

FIELDS = ['sgsap.msg_type', 'e212.imsi', 'gsm_sms.tp-mti', 'gsm_sms.tp-mr', 'gsm_sms.tp-da',
          'gsm_sms.tp-pid', 'gsm_sms.tp-dcs', 'gsm_sms.tp.user_data_length', 'gsm_sms.sms_text',
          'gsm_a.rp.msg_type', 'gsm_a.dtap.sres', 'gsm_a.dtap.xres']
EXPECT = {
    'MO SMS-SUBMIT of the SGs tests': {
        'gsm_sms.tp-mti': '1', 'gsm_sms.tp-mr': '35', 'gsm_sms.tp-da': '12345',
        'gsm_sms.tp-pid': '0', 'gsm_sms.tp-dcs': '0', 'gsm_sms.tp.user_data_length': '9',
        'gsm_sms.sms_text': 'Hello SMS', 'gsm_a.rp.msg_type': '0x00'},
    'UMTS AUTHENTICATION RESPONSE over SGs': {
        'gsm_a.dtap.sres': '01020304', 'gsm_a.dtap.xres': '05060708'},
}
BASE = {f: '' for f in FIELDS}
BASE.update({'sgsap.msg_type': '0x08', 'e212.imsi': '262420000000001'})

rows = tshark_frames.octet_rows(open(sys.argv[1]).read(), 'f_rows()')
if sorted(name for name, _ in rows) != sorted(EXPECT):
    sys.exit('rows %s, expected %s' % ([name for name, _ in rows], sorted(EXPECT)))
got = tshark_frames.fields([msg for _, msg in rows], ['-S', '29118,29118,0'], [], FIELDS)
frames = tshark_frames.dissect([msg for _, msg in rows], ['-S', '29118,29118,0'])
failed = 0
for (name, msg), values, frame in zip(rows, got, frames):
    want = dict(BASE, **EXPECT[name])
    errs = tshark_frames.frame_errors(frame, ['SGsAP-UPLINK-UNITDATA'])
    errs += ['%s %r, expected %r' % (f, values.get(f), want[f]) for f in FIELDS if values.get(f) != want[f]]
    failed += tshark_frames.report('%s (%s)' % (name, msg.hex()), errs, frame)
sys.exit(1 if failed else 0)
