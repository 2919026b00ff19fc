#!/usr/bin/env python3
"""Feed the SMS-SUBMIT TPDUs of L3_Templates_Test.ttcn (f_submit_rows) to
tshark's SMS dissector, each carried in the RP-DATA of a CP-DATA from the MS
(the direction in which TP-MTI 01 reads as SMS-SUBMIT), and compare the field
values tshark reads with the values each row was built from."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..'))
import tshark_frames  # noqa: E402

FIELDS = ['tp-mti', 'tp-rd', 'tp-vpf', 'tp-srr', 'tp-udhi', 'tp-rp', 'tp-mr', 'tp-da',
          'dis_field_addr.num_type', 'dis_field_addr.num_plan', 'tp-pid', 'tp-dcs',
          'vp.validity_period', 'tp.user_data_length', 'sms_text', 'sms_body']

# Per row: the field values that differ from BASE, and texts of the verbose
# dissection (the absolute validity period has no field of its own).
BASE = {'tp-mti': '1', 'tp-rd': '0', 'tp-vpf': '0', 'tp-srr': '0', 'tp-udhi': '0', 'tp-rp': '0',
        'tp-da': '12345', 'dis_field_addr.num_type': '1', 'dis_field_addr.num_plan': '1',
        'tp-pid': '0', 'vp.validity_period': '', 'sms_text': '', 'sms_body': ''}
EXPECT = {
    '7-bit without validity period': (
        {'tp-mr': '42', 'tp-dcs': '0', 'tp.user_data_length': '10', 'sms_text': 'hellohello'}, []),
    '8-bit without validity period, ten-digit unknown-type address': (
        {'tp-mr': '43', 'tp-da': '0123456789', 'dis_field_addr.num_type': '0', 'tp-dcs': '4',
         'tp.user_data_length': '4', 'sms_body': 'deadbeef'}, []),
    '7-bit with relative validity period': (
        {'tp-mr': '44', 'tp-vpf': '2', 'tp-dcs': '0', 'vp.validity_period': '167',
         'tp.user_data_length': '5', 'sms_text': 'hello'}, ['TP-Validity-Period: 24 hours 0 minutes']),
    '8-bit with absolute validity period': (
        {'tp-mr': '45', 'tp-vpf': '3', 'tp-dcs': '4', 'tp.user_data_length': '2', 'sms_body': 'cafe'},
        ['TP-Validity-Period: absolute', 'Year: 21', 'Month: 3', 'Day: 12', 'Hour: 11', 'Minutes: 8',
         'Seconds: 44', 'Timezone: GMT + 0 hours 0 minutes']),
    '8-bit, duplicates rejected, status report, 5 minutes': (
        {'tp-mr': '46', 'tp-rd': '1', 'tp-srr': '1', 'tp-vpf': '2', 'tp-dcs': '4', 'vp.validity_period': '0',
         'tp.user_data_length': '1', 'sms_body': '00'}, ['TP-Validity-Period: 5 minutes']),
}


def in_rp_data(tpdu):
    """CP-DATA (transaction 0, from the originating side) holding RP-DATA from
    the MS: reference 1, no originator, SMSC 1234 (international, E.164)."""
    rp = bytes([0x00, 0x01, 0x00, 0x03, 0x91, 0x21, 0x43, len(tpdu)]) + tpdu
    return bytes([0x09, 0x01, len(rp)]) + rp


rows = tshark_frames.octet_rows(open(sys.argv[1]).read(), 'f_submit_rows')
if len(rows) != len(EXPECT):
    sys.exit('found %d rows, expected %d' % (len(rows), len(EXPECT)))
msgs = [in_rp_data(tpdu) for _, tpdu in rows]
dlt = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""']
frames = tshark_frames.dissect(msgs, ['-l', '147'], dlt)
with tempfile.TemporaryDirectory() as tmp:
    pcap = os.path.join(tmp, 'in.pcap')
    tshark_frames.write_pcap(msgs, ['-l', '147'], pcap, tmp)
    args = ['tshark', '-n', '-r', pcap, '-T', 'fields', '-E', 'separator=|'] + dlt
    for f in FIELDS:
        args += ['-e', 'gsm_sms.' + f]
    lines = subprocess.run(args, capture_output=True, text=True, check=True).stdout.splitlines()
if len(lines) != len(rows):
    sys.exit('tshark gave %d field lines for %d frames' % (len(lines), len(rows)))

failed = 0
for (name, tpdu), frame, line in zip(rows, frames, lines):
    if name not in EXPECT:
        failed += tshark_frames.report(name, ['no expectation written'], frame)
        continue
    values, texts = EXPECT[name]
    want = dict(BASE, **values)
    got = dict(zip(FIELDS, line.split('|')))
    errs = tshark_frames.frame_errors(frame, ['SMS-SUBMIT'] + texts)
    errs += ['%s %r, expected %r' % (f, got.get(f), want[f]) for f in FIELDS if got.get(f) != want[f]]
    failed += tshark_frames.report('%s (%s)' % (name, tpdu.hex()), errs, frame)
sys.exit(1 if failed else 0)
