#!/usr/bin/env python3
"""Wrap each c_fac_ facility vector of SS_Facility_Test.ttcn in a GSM 04.80
message (the mobile's invokes in REGISTER, the network's USSD request in
FACILITY, the rest in RELEASE COMPLETE as the network ends a transaction) and require from tshark's DTAP dissector the
operation or error and the USSD text, with no malformed-packet or expert
error."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..'))
import tshark_frames  # noqa: E402

ttcn = open(sys.argv[1]).read()
vectors = {m.group(1): bytes.fromhex(m.group(2)) for m in
           re.finditer(r"const octetstring c_fac_(\w+) := '([0-9A-Fa-f]*)'O;", ttcn)}

EXPECT = {
    'ussd_invoke': ['Register', 'invoke (1)', 'processUnstructuredSS-Request (59)', 'USSD String: *#100#'],
    'ussd_result': ['Release Complete', 'returnResultLast (2)', 'processUnstructuredSS-Request (59)',
                    'USSD String: Lorem Ipsum'],
    'error_unexpected_data': ['returnError (3)', 'unexpectedDataValue (36)'],
    'error_ussd_busy': ['returnError (3)', 'invokeID: 7', 'ussd-Busy (72)'],
    'ussd_notify_digits': ['Register', 'unstructuredSS-Notify (61)', 'invokeID: 5', 'USSD String: 1234567'],
    'result_empty': ['returnResultLast (2)', 'invokeID: 1'],
    'reject_no_id': ['reject (4)', 'not-derivable', 'invokeProblem: mistypedParameter (2)'],
    'ussd_request_linked': ['unstructuredSS-Request (60)', 'invokeID: 2', 'linkedID: 1',
                            'USSD String: *#100#'],
    'interrogate_ss': ['Register', 'interrogateSS (14)', 'ss-Code: cfu - call forwarding unconditional (33)'],
}


def wrap(name, fac):
    # TI 0, PD 0x0B non-call-related SS.  REGISTER (0x3B) and RELEASE COMPLETE
    # (0x2A) carry the Facility IE as a TLV (IEI 0x1C); in FACILITY (0x3A) it
    # is mandatory and an LV (3GPP TS 24.080 clause 2.3).
    if name in ('ussd_invoke', 'interrogate_ss', 'ussd_notify_digits'):
        return b'\x0b\x3b\x1c' + bytes([len(fac)]) + fac
    if name == 'ussd_request_linked':
        return b'\x8b\x3a' + bytes([len(fac)]) + fac
    return b'\x8b\x2a\x1c' + bytes([len(fac)]) + fac


missing = set(EXPECT) - set(vectors)
if missing:
    sys.exit('vectors not found: %s' % ', '.join(sorted(missing)))
names = sorted(EXPECT)
dlt = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""']
frames = tshark_frames.dissect([wrap(n, vectors[n]) for n in names], ['-l', '147'], dlt)
failed = 0
for name, frame in zip(names, frames):
    errs = []
    if 'Malformed' in frame or 'Expert Info (Error' in frame or 'Expert Info (Warn' in frame:
        errs.append('malformed or expert error')
    errs += ['missing "%s"' % w for w in EXPECT[name] if w not in frame]
    if errs:
        failed += 1
        print('FAIL %s (%s): %s' % (name, vectors[name].hex(), '; '.join(errs)))
        if '-v' in sys.argv:
            print(frame)
    else:
        print('ok   %s' % name)
sys.exit(1 if failed else 0)
