#!/usr/bin/env python3
"""Feed the MGCP texts of MGCP_Types_Test.ttcn and MGCP_Templates_Test.ttcn to tshark over UDP (call agent port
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


def read_rows(paths):
    """(name, COMMAND or RESPONSE, text) of every row of the given test modules."""
    cases = []
    for path in paths:
        ttcn = open(path).read()
        consts = {}
        for name, expr in re.findall(r'const charstring (c_\w+) :=(.*?);\n', ttcn, re.S):
            consts[name] = ttcn_string(expr, consts)
        if 'const MgcpRows c_rows' in ttcn:
            body = ttcn[ttcn.index('const MgcpRows c_rows'):]
            body = body[:body.index('\n};\n')] + '\n'
            cases += [(name, kind, ttcn_string(expr, consts)) for name, kind, expr in
                      re.findall(r'\{ "([^"]+)", (COMMAND|RESPONSE),(.*?)\}(?:,\n|\n)', body, re.S)]
        for name, rest in re.findall(r'r\[lengthof\(r\)\] := \{ "([^"]+)",(.*?)\};\n', ttcn, re.S):
            lines = rest.split('\n')
            expr = '\n'.join(ln for i, ln in enumerate(lines) if i > 0 and ln.strip().startswith(('"', 'c_')))
            text = ttcn_string(expr, consts)
            cases.append((name, 'RESPONSE' if text[:1].isdigit() else 'COMMAND', text))
    return cases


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
    # MGCP_Templates_Test
    'CRCX answer with SDP': ['(200)', 'ConnectionIdentifier (I): 0000BEEF', 'Owner Address: 127.0.0.1',
                             'Connection Address: 127.0.0.2', 'Media Port: 16002', 'MIME Type: AMR',
                             'Media Attribute (a): fmtp:112 octet-align=1', 'MIME Type: GSM',
                             'Media Attribute (a): ptime:20'],
    'CRCX answer with channel id': ['(200)', 'ConnectionIdentifier (I): 1A', 'X-KERMUX: 7'],
    'MDCX answer': ['(200)', 'ConnectionIdentifier (I): 00000001', 'Media Port: 16002'],
    'DLCX answer': ['(250)', 'Response String: OK'],
    'error answer': ['(510)', 'Response String: FAIL'],
    'CRCX of the call agent': ['CRCX (CreateConnection)', 'Endpoint: rtpbridge/*@mgw', 'ConnectionMode (M): recvonly',
                               'CallId (C): 0000002A', 'Packetization period (p): 20', 'Codecs (a): AMR'],
    'CRCX with channel id -1': ['CRCX (CreateConnection)', 'ConnectionMode (M): sendrecv', 'X-KERMUX: *'],
    'MDCX with SDP': ['MDCX (ModifyConnection)', 'ConnectionIdentifier (I): 0000BEEF', 'Media Port: 16002'],
    'DLCX of a call': ['DLCX (DeleteConnection)', 'CallId (C): 2A'],
    'DLCX of a connection': ['DLCX (DeleteConnection)', 'CallId (C): 2A', 'ConnectionIdentifier (I): 0000BEEF'],
    'AUEP': ['AUEP (AuditEndpoint)', 'Endpoint: *@mgw'],
}

def main():
    cases = read_rows(sys.argv[1:])
    if len(cases) < 20:
        sys.exit('found only %d rows' % len(cases))
    failed = 0
    frames = tshark_frames.dissect([text.encode() for _, _, text in cases], ['-u', '2727,2427'])
    for (name, kind, text), frame in zip(cases, frames):
        errs = []
        if 'Media Gateway Control Protocol' not in frame:
            errs.append('not dissected as MGCP')
        first = text.split('\r\n')[0].split(' ')
        if kind == 'COMMAND' and 'Transaction ID: ' + first[1] not in frame:
            errs.append('transaction id not read')
        if kind == 'RESPONSE' and 'Transaction ID: ' + first[1] not in frame:
            errs.append('transaction id not read')
        if ('\r\n\r\nv=0' in text) != ('Session Description Protocol' in frame):
            errs.append('SDP body not dissected as such')
        if name not in EXPECT:
            errs.append('no expectation written')
        errs += tshark_frames.frame_errors(frame, EXPECT.get(name, []))
        failed += tshark_frames.report(name, errs, frame)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
