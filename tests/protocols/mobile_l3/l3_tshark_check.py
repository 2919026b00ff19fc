#!/usr/bin/env python3
"""Feed the layer-3 vectors of L3_Templates_Test.ttcn to tshark's DTAP
dissector (through a user DLT) and require for every one the expected message,
the expected values of its key fields, and no malformed-packet or expert error.
The SMS rows go on into tshark's RP and TPDU dissectors."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..'))
import tshark_frames  # noqa: E402

ttcn = open(sys.argv[1]).read()


def rows(func):
    return [(func[2:4] + ':' + name, octets) for name, octets in tshark_frames.octet_rows(ttcn, func)]


# Per row: text that must stand in tshark's dissection, and field=value pairs.
EXPECT = {
    'LU request IMSI attach': ['Location Updating Request', 'IMSI attach', 'IMSI: 262420000000001',
                               'LAC 39321', 'MCC 262', 'MNC 02'],
    'identity response IMEI': ['Identity Response', 'BCD Digits: 490154203237518'],
    'identity response IMEISV': ['Identity Response', 'BCD Digits: 4901542032375117'],
    'TMSI reallocation complete': ['TMSI Reallocation Complete'],
    'IMSI detach TMSI': ['IMSI Detach Indication', 'TMSI/P-TMSI/M-TMSI/5G-TMSI: 16909060 (0x01020304)'],
    'authentication response 2G': ['Authentication Response', 'SRES value: a1b2c3d4'],
    'authentication response 3G': ['Authentication Response', 'XRES value: 55667788'],
    'CM service request MO call IMSI': ['CM Service Request', 'Mobile originating call establishment',
                                        'IMSI: 262420000000001'],
    'CM service request SMS TMSI': ['CM Service Request', 'Short message service'],
    'CM re-establishment request even IMSI': ['CM Re-establishment Request', 'IMSI: 26242000000002'],
    'paging response TMSI': ['Paging Response', 'TMSI/P-TMSI/M-TMSI/5G-TMSI: 16909060 (0x01020304)'],
    'CC setup speech': ['Setup', 'Information transfer capability: Speech', 'Called Party BCD Number: 12345',
                        'GSM full rate speech version 3'],
    'CC setup data': ['Setup', '3.1 kHz audio, ex PLMN', 'User rate: 9.6 kbit/s', 'Called Party BCD Number: 1234'],
    'CC emergency setup': ['Emergency Setup'],
    'CC call confirmed': ['Call Confirmed'],
    'CC alerting': ['Alerting'],
    'CC connect': ['Connect'],
    'CC connect acknowledge': ['Connect Acknowledge'],
    'CC disconnect normal clearing': ['Disconnect', 'Cause: (16) Normal call clearing'],
    'CC release': ['Release', 'Cause: (16) Normal call clearing'],
    'CC release complete': ['Release Complete'],
    'CC start DTMF': ['Start DTMF', "Keypad information: '2'"],
    'SMS CP-DATA RP-DATA SMS-SUBMIT': ['CP-DATA', 'RP-DATA (MS to Network)', 'SMS-SUBMIT',
                                       'TP-Destination-Address - (12345)', 'Called Party BCD Number: 1234',
                                       'TP-User-Data-Length: (5)'],
    'SMS CP-ACK': ['CP-ACK'],
    'mo:SMS RP-ACK': ['RP-ACK (MS to Network)'],
    'mt:SMS RP-ACK': ['RP-ACK (Network to MS)'],
    'mt:SMS RP-ERROR': ['RP-ERROR (Network to MS)', 'Cause: Congestion (42)'],
    'mt:SS REGISTER': ['Register', 'processUnstructuredSS-Request'],
    'mt:SS RELEASE COMPLETE': ['Release Complete'],
    'SMS RP-SMMA': ['RP-SMMA'],
    'SMS RP-ERROR': ['RP-ERROR (MS to Network)', 'Protocol error, unspecified'],
    'SS REGISTER USSD': ['Register', 'processUnstructuredSS-Request'],
    'SS FACILITY': ['Facility', 'processUnstructuredSS-Request'],
    'SS RELEASE COMPLETE': ['Release Complete'],
    'LU accept with TMSI': ['Location Updating Accept', 'TMSI/P-TMSI/M-TMSI/5G-TMSI: 16909060 (0x01020304)'],
    'LU reject roaming not allowed': ['Location Updating Reject', 'Roaming not allowed in this location area'],
    'authentication request 2G': ['Authentication Request', 'RAND value: 000102030405060708090a0b0c0d0e0f'],
    'authentication request 3G': ['Authentication Request', 'AUTN value: f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff'],
    'identity request IMEI': ['Identity Request', 'Type of identity: IMEI'],
    'TMSI reallocation command': ['TMSI Reallocation Command', 'TMSI/P-TMSI/M-TMSI/5G-TMSI: 16909060 (0x01020304)'],
    'CM service accept': ['CM Service Accept'],
    'CM service reject': ['CM Service Reject', 'Network failure'],
    'MM information with name and time': ['MM Information', 'Network Name - Full Name', 'Time Zone and Time'],
    'CC setup with calling number': ['Setup', 'Calling Party BCD Number: 123456'],
    'CC setup with odd called number': ['Setup', 'Called Party BCD Number: 12345'],
    'CC call proceeding': ['Call Proceeding'],
    'CC alerting with progress': ['Alerting', 'Progress Indicator'],
    'CC progress': ['Progress', 'Progress Indicator', 'In-band information or appropriate pattern now available'],
    'CC disconnect': ['Disconnect', 'Cause: (16) Normal call clearing'],
    'CC release complete invalid transaction identifier': ['Release Complete',
                                                           'Cause: (81) Invalid transaction identifier value'],
    'CC status active': ['Status', 'Cause: (30) Response to STATUS ENQUIRY', 'Call state: U10/N10 - active (10)'],
    'CC start DTMF acknowledge': ['Start DTMF Acknowledge', "Keypad information: '5'"],
    'CC stop DTMF acknowledge': ['Stop DTMF Acknowledge'],
    'CC disconnect recovery on timer expiry': ['Disconnect', 'Cause: (102) Recovery on timer expiry'],
    'CC release recovery on timer expiry': ['Release', 'Cause: (102) Recovery on timer expiry'],
    'CC setup calling presentation restricted': ['Setup', 'Presentation restricted'],
    'SMS CP-DATA RP-DATA SMS-DELIVER': ['RP-DATA (Network to MS)', 'SMS-DELIVER', 'TP-Originating-Address - (12345)',
                                        'TP-MMS: No more messages are waiting'],
    'RR handover command': ['Handover Command'],
}

cases = rows('f_mo_rows') + rows('f_mt_rows')
if len(cases) < 40:
    sys.exit('found only %d rows in %s' % (len(cases), sys.argv[1]))

dlt = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""']
failed = 0
frames = tshark_frames.dissect([msg for _, msg in cases], ['-l', '147'], dlt)


def message_names(frame):
    """The message types tshark names in a frame, whole ("Connect" is not
    "Connect Acknowledge")."""
    return set(re.findall(r'Message Type:? (.+?)(?: \(0x[0-9a-f]+\))?$', frame, re.M))


ALL_NAMES = set().union(*(message_names(f) for f in frames))


def shows(frame, want):
    """A message name must be one of the frame's message types; any other text
    must stand whole, not as the start of a longer number or word."""
    if want in ALL_NAMES:
        return want in message_names(frame)
    return re.search(r'(?<![0-9A-Za-z])' + re.escape(want) + r'(?![0-9A-Za-z])', frame) is not None


for (name, msg), frame in zip(cases, frames):
    errs = []
    if 'Malformed' in frame or 'Expert Info (Error' in frame or 'Expert Info (Warn' in frame:
        errs.append('malformed or expert error')
    for want in EXPECT.get(name, EXPECT.get(name[3:], [None])):
        if want is None:
            errs.append('no expectation written')
        elif not shows(frame, want):
            errs.append('missing "%s" (message types: %s)' % (want, ', '.join(sorted(message_names(frame)))))
    if errs:
        failed += 1
        print('FAIL %s (%s): %s' % (name, msg.hex(), '; '.join(errs)))
        if '-v' in sys.argv:
            print(frame)
    else:
        print('ok   %s' % name)
sys.exit(1 if failed else 0)
