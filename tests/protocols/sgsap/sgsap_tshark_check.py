#!/usr/bin/env python3
"""Feed the SGsAP vectors of SGsAP_Templates_Test.ttcn to tshark over SCTP
(port 29118, payload protocol identifier 0) and require for every one the
expected message type and element values, and no malformed-packet or expert
error."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..'))
import tshark_frames  # noqa: E402

ttcn = open(sys.argv[1]).read()
cases = tshark_frames.octet_rows(ttcn, 'f_rows()')
if len(cases) < 30:
    sys.exit('found only %d rows' % len(cases))

IMSI = 'IMSI: 262420000000001'
LAI = 'LAC 0x0926'
EXPECT = {
    'LOCATION-UPDATE-REQUEST': ['SGsAP-LOCATION-UPDATE-REQUEST', IMSI, 'MME name: mme1.example', 'IMSI attach',
                                'MCC 901'],
    'LOCATION-UPDATE-REQUEST with TAI': ['SGsAP-LOCATION-UPDATE-REQUEST', 'Normal location update',
                                         'Tracking area identity', 'Tracking area code(TAC): 1'],
    'LOCATION-UPDATE-ACCEPT with TMSI': ['SGsAP-LOCATION-UPDATE-ACCEPT', IMSI, '(0x01020304)', 'LAC 2342'],
    'LOCATION-UPDATE-REJECT': ['SGsAP-LOCATION-UPDATE-REJECT', 'IMSI unknown in HLR'],
    'LOCATION-UPDATE-REJECT with LAI': ['SGsAP-LOCATION-UPDATE-REJECT', 'Roaming not allowed in this location area',
                                        'LAC 2342'],
    'TMSI-REALLOCATION-COMPLETE': ['SGsAP-TMSI-REALLOCATION-COMPLETE', IMSI],
    'PAGING-REQUEST': ['SGsAP-PAGING-REQUEST', 'VLR name: vlr1.example', 'CS call indicator'],
    'PAGING-REJECT': ['SGsAP-PAGING-REJECT', 'IMSI unknown'],
    'SERVICE-REQUEST': ['SGsAP-SERVICE-REQUEST', 'CS call indicator', 'EMM-IDLE'],
    'DOWNLINK-UNITDATA': ['SGsAP-DOWNLINK-UNITDATA', 'Location Updating Accept'],
    'UPLINK-UNITDATA': ['SGsAP-UPLINK-UNITDATA', 'Authentication Response', 'SRES value: a1b2c3d4'],
    'EPS-DETACH-INDICATION': ['SGsAP-EPS-DETACH-INDICATION', 'UE initiated'],
    'EPS-DETACH-ACK': ['SGsAP-EPS-DETACH-ACK', IMSI],
    'IMSI-DETACH-INDICATION': ['SGsAP-IMSI-DETACH-INDICATION', 'Explicit UE initiated IMSI detach from non-EPS services'],
    'IMSI-DETACH-ACK': ['SGsAP-IMSI-DETACH-ACK', IMSI],
    'RESET-INDICATION from the MME': ['SGsAP-RESET-INDICATION', 'MME name: mme1.example'],
    'RESET-INDICATION from the VLR': ['SGsAP-RESET-INDICATION', 'VLR name: vlr1.example'],
    'RESET-ACK from the MME': ['SGsAP-RESET-ACK', 'MME name: mme1.example'],
    'RESET-ACK from the VLR': ['SGsAP-RESET-ACK', 'VLR name: vlr1.example'],
    'ALERT-REQUEST': ['SGsAP-ALERT-REQUEST', IMSI],
    'ALERT-ACK': ['SGsAP-ALERT-ACK', IMSI],
    'ALERT-REJECT': ['SGsAP-ALERT-REJECT', 'IMSI detached for non-EPS services'],
    'UE-ACTIVITY-INDICATION': ['SGsAP-UE-ACTIVITY-INDICATION', IMSI],
    'UE-UNREACHABLE': ['SGsAP-UE-UNREACHABLE', 'UE unreachable'],
    'MM-INFORMATION-REQUEST': ['SGsAP-MM-INFORMATION-REQUEST', 'Time Zone and Time'],
    'RELEASE-REQUEST': ['SGsAP-RELEASE-REQUEST', IMSI],
    'RELEASE-REQUEST with cause': ['SGsAP-RELEASE-REQUEST', 'IMSI detached for EPS services'],
    'SERVICE-ABORT-REQUEST': ['SGsAP-SERVICE-ABORT-REQUEST', IMSI],
    'MO-CSFB-INDICATION': ['SGsAP-MO-CSFB-INDICATION', IMSI],
    'STATUS': ['SGsAP-STATUS', 'Message unknown', 'Erroneous message'],
    'STATUS without IMSI': ['SGsAP-STATUS', 'Missing mandatory information element'],
}

failed = 0
frames = tshark_frames.dissect([msg for _, msg in cases], ['-S', '29118,29118,0'])
for (name, msg), frame in zip(cases, frames):
    errs = []
    if 'SGs Application Part' not in frame:
        errs.append('not dissected as SGsAP')
    if 'Malformed' in frame or 'Expert Info (Error' in frame or 'Expert Info (Warn' in frame:
        errs.append('malformed or expert error')
    for want in EXPECT.get(name, [None]):
        if want is None:
            errs.append('no expectation written')
        elif want not in frame:
            errs.append('missing "%s"' % want)
    if errs:
        failed += 1
        print('FAIL %s (%s): %s' % (name, msg.hex(), '; '.join(errs)))
        if '-v' in sys.argv:
            print(frame[frame.find('SGs Application'):])
    else:
        print('ok   %s' % name)
sys.exit(1 if failed else 0)
