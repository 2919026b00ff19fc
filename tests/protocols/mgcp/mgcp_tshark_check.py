#!/usr/bin/env python3
"""Feed the MGCP texts of MGCP_Types_Test.ttcn to tshark over UDP (call agent port
2727 to gateway port 2427) and require for every one that the MGCP dissector reads the
expected verb or response code, transaction id and parameters, the SDP dissector the
body where there is one, and that nothing is malformed or an expert error."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..'))
import tshark_frames  # noqa: E402


def ttcn_string(expr, consts):
    """Joins a TTCN-3 charstring expression of literals and constants."""
    out = ''
    for lit, name in re.findall(r'"((?:[^"\\]|\\.)*)"|\b(c_\w+)\b', expr):
        if name:
            out += consts[name]
        else:
            out += lit.encode().decode('unicode_escape')
    return out


ttcn = open(sys.argv[1]).read()
consts = {}
for name, expr in re.findall(r'const charstring (c_\w+) :=(.*?);\n', ttcn, re.S):
    consts[name] = ttcn_string(expr, consts)
body = ttcn[ttcn.index('const MgcpRows c_rows'):]
body = body[:body.index('\n};\n')]
cases = [(name, kind, ttcn_string(expr, consts)) for name, kind, expr in
         re.findall(r'\{ "([^"]+)", (COMMAND|RESPONSE),(.*?)\}(?:,\n|\n)', body, re.S)]
if len(cases) < 10:
    sys.exit('found only %d rows' % len(cases))

EXPECT = {
    'AUEP on a wildcard endpoint (RFC 3435 E.1)': ['AUEP (AuditEndpoint)', 'Endpoint: *@rgw-2567.whatever.net'],
    'AUEP answer without parameters': ['(200)', 'Response String: OK'],
    'CRCX with call id, options and mode (RFC 3435 E.3)': [
        'CRCX (CreateConnection)', 'CallId (C): A3C47F21456789F0', 'Packetization period (p): 10',
        'Codecs (a): PCMU', 'ConnectionMode (M): recvonly'],
    'CRCX answer with connection id and SDP': [
        '(200)', 'ConnectionIdentifier (I): FDE234C8', 'Media Port: 3456', 'Connection Address: 128.96.41.1'],
    'MDCX with SDP of the far end': ['MDCX (ModifyConnection)', 'ConnectionMode (M): sendrecv', 'Media Port: 3456'],
    'DLCX of one connection': ['DLCX (DeleteConnection)', 'ConnectionIdentifier (I): FDE234C8'],
    'DLCX answer with connection statistics': ['(250)', 'Packets sent (PS): 1245', 'Jitter (JI): 27'],
    'RQNT with notified entity and events': [
        'RQNT (NotificationRequest)', 'NotifiedEntity (N): ca@ca1.whatever.net:5678',
        'RequestIdentifier (X): 0123456789AC', 'RequestedEvents (R): L/hd(N)', 'SignalRequests (S): L/rg'],
    'NTFY of an observed event': ['NTFY (Notify)', 'ObservedEvents (O): L/hd'],
    'RSIP with restart method': ['RSIP (RestartInProgress)', 'RestartMethod (RM): restart'],
    'wildcard CRCX as the MSC sends it, with SDP': [
        'CRCX (CreateConnection)', 'Endpoint: rtpbridge/*@mgw', 'Codecs (a): AMR', 'Media Port: 4002',
        'Media Format: DynamicRTP-Type-112', 'MIME Type: AMR', 'Media Attribute (a): ptime:20'],
    'CRCX answer naming the specific endpoint': ['(200)', 'SpecificEndpointID (Z): rtpbridge/1@mgw', 'MIME Type: GSM'],
    'error answer with a reason of several words': ['(510)', 'Response String: Unknown or unsupported command'],
    'error answer with a reason and a parameter': ['(400)', 'Response String: Transient error, try again',
                                                   'ConnectionIdentifier (I): 1'],
}

failed = 0
frames = tshark_frames.dissect([text.encode() for _, _, text in cases], ['-u', '2727,2427'])
for (name, kind, text), frame in zip(cases, frames):
    errs = []
    if 'Media Gateway Control Protocol' not in frame:
        errs.append('not dissected as MGCP')
    if 'Malformed' in frame or 'Expert Info (Error' in frame or 'Expert Info (Warn' in frame:
        errs.append('malformed or expert error')
    first = text.split('\r\n')[0].split(' ')
    if kind == 'COMMAND' and 'Transaction ID: ' + first[1] not in frame:
        errs.append('transaction id not read')
    if kind == 'RESPONSE' and 'Transaction ID: ' + first[1] not in frame:
        errs.append('transaction id not read')
    if ('\r\n\r\nv=0' in text) != ('Session Description Protocol' in frame):
        errs.append('SDP body not dissected as such')
    if name not in EXPECT:
        errs.append('no expectation written')
    for want in EXPECT.get(name, []):
        if want not in frame:
            errs.append('missing ' + repr(want))
    if errs:
        failed += 1
        print('FAIL %s: %s\n%s' % (name, '; '.join(errs), frame))
    else:
        print('ok   %s' % name)
sys.exit(1 if failed else 0)
