#!/usr/bin/env python3
"""The capture around a test case (tools/suiterun/capture.py) on the loopback, as the
executor's BeginTestCase and EndTestCase commands run it: the datagrams a test case sends
just before its end are in its capture (dumpcap is handed the kernel's ring a block at a
time and drops at its stop what it was not handed yet), the end lets the executor go on
while the capture takes them, and the next test case's capture holds nothing of the last
one's, nor the last one anything of the next one's.

  capture_test.py <source dir> <scratch dir>"""
import os
import shutil
import socket
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import capture  # noqa: E402

scratch = sys.argv[2]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sink.bind(('127.0.0.1', 0))
port = sink.getsockname()[1]
settings = {'logs': scratch, 'work': scratch, 'interfaces': ['lo'], 'filter': 'udp port %d' % port}
why = capture.probe(['lo'])
if why:
    sys.exit('cannot capture here: %s' % why)


def send(text, n=5):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        for k in range(n):
            s.sendto(('%s %d' % (text, k)).encode(), ('127.0.0.1', port))


def payloads(name):
    out = subprocess.run(['tshark', '-n', '-r', os.path.join(scratch, name + '.pcapng'), '-T', 'fields',
                          '-e', 'data.data'], capture_output=True, text=True, check=True).stdout
    return [bytes.fromhex(line.strip()).decode() for line in out.splitlines() if line.strip()]


def left_to_a_stopper():
    """Whether the end handed the capture's stop to a process of its own: the one the
    next begin and the part's end wait for."""
    try:
        with open(os.path.join(scratch, 'dumpcap.stopping')) as f:
            return int(f.read()) != os.getpid()
    except (OSError, ValueError):
        return False


# Three test cases one after another, each sending its datagrams right before its end.
for tc in ('M.TC_one', 'M.TC_two', 'M.TC_three'):
    capture.begin(settings, tc)
    send(tc)
    capture.end(settings, tc, detach=True)
    if tc == 'M.TC_one':
        # The executor goes on while the capture takes its last messages.
        check(left_to_a_stopper(), 'a test case\'s end returns, its capture\'s stop left to a process of its own')
capture.end(settings, None)
capture.settled(settings)
for tc in ('M.TC_one', 'M.TC_two', 'M.TC_three'):
    got = payloads(tc)
    check(got == ['%s %d' % (tc, k) for k in range(5)],
          '%s: its capture holds the 5 datagrams sent right before its end, and nothing of the '
          'other test cases (got %s)' % (tc, got))
check(not os.path.exists(os.path.join(scratch, 'dumpcap.pid'))
      and not os.path.exists(os.path.join(scratch, 'dumpcap.stopping')),
      'after the part\'s end no capture is left running or stopping')
sys.exit(1 if failures else 0)
