#!/usr/bin/env python3
"""Feed the RTP and RTCP vectors of RTP_Types_Test.ttcn to tshark over UDP (RTP
on port 5004, RTCP on 5005) and require the expected header fields and no
malformed-packet or expert error."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../..'))
import tshark_frames  # noqa: E402

ttcn = open(sys.argv[1]).read()
vectors = {}
for name, expr in re.findall(r"const octetstring (c_\w+) :=(.*?);\n", ttcn, re.S):
    vectors[name] = bytes.fromhex(''.join(re.findall(r"'([0-9A-Fa-f]*)'O", expr)))

EXPECT = {
    'c_rtp_pcma': ('rtp', ['Payload type: ITU-T G.711 PCMA (8)', 'Sequence number: 1', 'Timestamp: 160',
                           'Synchronization Source identifier: 0xdeadbeef']),
    'c_rtp_amr_csrc': ('rtp', ['Marker: True', 'Payload type: DynamicRTP-Type-112 (112)',
                               'Contributing source identifiers count: 1', 'CSRC item 0: 0x1020304']),
    'c_rtcp_sr': ('rtcp', ['Packet type: Sender Report (200)', "Sender's packet count: 10",
                           "Sender's octet count: 1600"]),
    'c_rtcp_rr': ('rtcp', ['Packet type: Receiver Report (201)', 'Fraction lost: 16 / 256',
                           'Identifier: 0x0a0b0c0d']),
    'c_rtcp_bye': ('rtcp', ['Packet type: Goodbye (203)', 'abc']),
}
if sorted(EXPECT) != sorted(vectors):
    sys.exit('vectors %s, expectations %s' % (sorted(vectors), sorted(EXPECT)))

failed = 0
for proto, port in (('rtp', 5004), ('rtcp', 5005)):
    names = [n for n in sorted(EXPECT) if EXPECT[n][0] == proto]
    frames = tshark_frames.dissect([vectors[n] for n in names], ['-u', '%d,%d' % (port, port)],
                                   ['-d', 'udp.port==%d,%s' % (port, proto)])
    for name, frame in zip(names, frames):
        failed += tshark_frames.report(name, tshark_frames.frame_errors(frame, EXPECT[name][1]), frame)
sys.exit(1 if failed else 0)
