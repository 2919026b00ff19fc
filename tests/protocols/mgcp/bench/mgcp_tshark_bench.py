#!/usr/bin/env python3
"""Time tshark dissecting the benchmark's MGCP texts (over UDP, SDP bodies
included) and the session descriptions (each as the body of an MGCP answer, the
way tshark reaches its SDP dissector), and print its rates beside ours.
  mgcp_tshark_bench.py <tests/protocols/mgcp> <rounds> <MGCP result line> <SDP result line>"""
import os
import re
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..'))
sys.path.insert(0, os.path.join(here, '../../..'))
import mgcp_tshark_check as check  # noqa: E402
import tshark_frames  # noqa: E402

folder, rounds = sys.argv[1], int(sys.argv[2])
rate = {k: float(re.search(r'([0-9.eE+]+) per second', line).group(1))
        for k, line in (('mgcp', sys.argv[3]), ('sdp', sys.argv[4]))}


def sdp_texts():
    ttcn = open(os.path.join(folder, '../sdp/SDP_Types_Test.ttcn')).read()
    body = ttcn[ttcn.index('const RoundTrips c_round_trips'):]
    body = body[:body.index('\n};\n')] + '\n'
    return [check.ttcn_string(expr, {}) for _, expr in re.findall(r'\{ "([^"]+)",(.*?)\}(?:,\n|\n)', body, re.S)]


def tshark_rate(texts):
    # tshark is slower by orders of magnitude; a bounded number of frames keeps the
    # run short while still averaging over the whole mix.
    copies = max(1, min(rounds, 20000 // len(texts)))
    msgs = [t.encode('latin-1') for t in texts] * copies
    with tempfile.TemporaryDirectory() as tmp:
        pcap = os.path.join(tmp, 'in.pcap')
        tshark_frames.write_pcap(msgs, ['-u', '2727,2427'], pcap, tmp)
        start = time.monotonic()
        subprocess.run(['tshark', '-n', '-r', pcap, '-V'], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        elapsed = time.monotonic() - start
    return len(msgs), elapsed


mgcp_texts = [text for _, _, text in check.read_rows([os.path.join(folder, 'MGCP_Types_Test.ttcn')])]
n, t = tshark_rate(mgcp_texts)
print('tshark MGCP bench: %d messages dissected in %.3f s: %.0f per second' % (n, t, n / t))
print('ratio codec/tshark: %.1f' % (rate['mgcp'] / (n / t)))
n, t = tshark_rate(['200 1 OK\r\nI: 1\r\n\r\n' + s for s in sdp_texts()])
print('tshark SDP bench: %d descriptions dissected in %.3f s: %.0f per second' % (n, t, n / t))
print('ratio parser/tshark: %.1f' % (rate['sdp'] / (n / t)))
