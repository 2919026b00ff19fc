#!/usr/bin/env python3
"""Time tshark dissecting the benchmark's RANAP frames from a pcap, and print
its rate beside the codec's and the ratio.
  ranap_tshark_bench.py <benchmark log folder> <rounds> <codec result line>"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import ranap_tshark_check as check  # noqa: E402

frames = [octets for _, octets in check.frames(sys.argv[1])]
if not frames:
    sys.exit('no frames in the benchmark logs of %s' % sys.argv[1])
rounds = int(sys.argv[2])
codec_rate = float(re.search(r'([0-9.eE+]+) per second', sys.argv[3]).group(1))
# tshark is slower by orders of magnitude; a bounded number of frames keeps
# the run short while still averaging over the whole mix.
copies = max(1, min(rounds, 20000 // len(frames)))
with tempfile.TemporaryDirectory() as tmp:
    pcap = check.write_pcap(frames * copies, tmp)
    start = time.monotonic()
    subprocess.run(['tshark', '-n', '-r', pcap, '-o', check.USER_DLT, '-V'], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    elapsed = time.monotonic() - start
total = len(frames) * copies
tshark_rate = total / elapsed
print('tshark bench: %d frames dissected in %.3f s: %.0f per second' % (total, elapsed, tshark_rate))
print('ratio codec/tshark: %.1f' % (codec_rate / tshark_rate))
