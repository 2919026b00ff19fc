#!/usr/bin/env python3
"""Reads the digit rows of a test module (the f_rows function: each row named
"<tshark field> <digits>", its last field the octets) with tshark, wrapped as
the interface carries them, and requires for every row that the field's last
occurrence shows exactly those digits, without a malformed-packet or expert
error.  Usage: digits_tshark_check.py <gsup|dtap|bssap|sgsap|ss> <module.ttcn>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tshark_frames  # noqa: E402

DTAP = (['-l', '147'], ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""'])
WRAP = {
    # IPA stream 0xEE, extension 0x05, on the GSUP port.
    'gsup': (lambda m: (len(m) + 1).to_bytes(2, 'big') + b'\xee\x05' + m,
             ['-T', '4222,4222'],
             ['-d', 'tcp.port==4222,gsm_ipa', '-o', 'tcp.analyze_sequence_numbers:FALSE']),
    'dtap': (lambda m: m,) + DTAP,
    'bssap': (lambda m: m, ['-l', '147'],
              ['-o', 'uat:user_dlts:"User 0 (DLT=147)","bssap","0","","0",""']),
    'sgsap': (lambda m: m, ['-S', '29118,29118,0'], []),
    # An SS facility inside a REGISTER of TS 24.080 (SS version indicator 0).
    'ss': (lambda m: b'\x0b\x3b\x1c' + bytes([len(m)]) + m + b'\x7f\x01\x00',) + DTAP,
}

kind, path = sys.argv[1], sys.argv[2]
wrap, t2p, tshark_args = WRAP[kind]
rows = tshark_frames.octet_rows(open(path).read(), 'f_rows')
if len(rows) < 4:
    sys.exit('found only %d rows in %s' % (len(rows), path))
fields = sorted({name.split(' ')[0] for name, _ in rows})
got = tshark_frames.fields([wrap(m) for _, m in rows], t2p, tshark_args, fields)
failed = 0
for (name, msg), values in zip(rows, got):
    field, digits = name.split(' ')
    errs = []
    if values['_ws.malformed'] or values['_ws.expert.severity']:
        errs.append('malformed or expert: %r %r' % (values['_ws.malformed'], values['_ws.expert.severity']))
    shown = values[field].split(',')[-1]
    if shown != digits:
        errs.append('%s shows %r' % (field, values[field]))
    failed += tshark_frames.report('%s (%s)' % (name, msg.hex()), errs, '')
sys.exit(1 if failed else 0)
