#!/usr/bin/env python3
"""Time tshark dissecting the benchmark's frames (each in SCCP UDT in M3UA
DATA) from a pcap, and print its rate beside the codec's and the ratio.
  bssap_tshark_bench.py <BSSAP_Types_Test.ttcn> <rounds> <codec result line>"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import bssap_tshark_check as check  # noqa: E402

rows = check.read_rows(sys.argv[1])
rounds = int(sys.argv[2])
codec_rate = float(re.search(r'([0-9.eE+]+) per second', sys.argv[3]).group(1))
main_path = [frame for _, frame in rows][:40]
# tshark is slower by orders of magnitude; a bounded number of frames keeps
# the run short while still averaging over the whole mix.
copies = max(1, min(rounds, 20000 // len(main_path)))
with tempfile.TemporaryDirectory() as tmp:
    pcap = os.path.join(tmp, 'in.pcap')
    check.write_pcap(main_path * copies, pcap, tmp)
    start = time.monotonic()
    subprocess.run(['tshark', '-n', '-r', pcap, '-V'], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    elapsed = time.monotonic() - start
frames = len(main_path) * copies
tshark_rate = frames / elapsed
print('tshark bench: %d frames dissected in %.3f s: %.0f per second' % (frames, elapsed, tshark_rate))
print('ratio codec/tshark: %.1f' % (codec_rate / tshark_rate))
