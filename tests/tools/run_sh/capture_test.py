#!/usr/bin/env python3
"""The capture around each test case (tools/suiterun/capture.py) on the loopback, as a part of a
run runs it: one dumpcap for the part, started before the executor, cut into the test cases'
captures at the "Test case ... started." lines of the main component's log, which the test
writes as the executor does (a line at a time, with its time stamp, before the test case sends
anything).  The datagrams a test case sends just before its end are in its capture (dumpcap is
handed the kernel's ring a block at a time and drops at its stop what it was not handed yet),
and so are those sent between its end and the next test case's start (its components' last
words); the next test case's capture holds nothing of the last one's, nor the last one anything
of the next one's, with no pause between them; the same dumpcap runs through all of them
(nothing stopped or started between test cases), a capture is closed once the next test case's
packets have come, and after the part's end nothing is left running.  A restart of the executor
(a log of its own) goes on in the same capture.  Where dumpcap cannot capture, the part says
why and no capture is written.

  capture_test.py <source dir> <scratch dir>"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import capture, chart  # noqa: E402

TOOL = os.path.join(sys.argv[1], 'tools', 'suite-tool')
scratch = sys.argv[2]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sink.bind(('127.0.0.1', 0))
port = sink.getsockname()[1]
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(('127.0.0.1', 0))
listener.listen(4)
tcp_port = listener.getsockname()[1]
why = capture.probe(['lo'])
if why:
    sys.exit('cannot capture here: %s' % why)


def part(name, interfaces):
    work = os.path.join(scratch, name)
    os.makedirs(work)
    # The Decode As of the part's chart (what the part's set-up writes before the capture starts).
    with open(os.path.join(work, 'roles.json'), 'w') as f:
        f.write('{"decode_as": []}')
    return {'logs': work, 'work': work, 'interfaces': interfaces,
            'filter': 'udp port %d or tcp port %d' % (port, tcp_port), 'module': 'M'}


def log(work, name, text):
    """A line of the main component's log, as it writes one (its own write, at once)."""
    now = time.time()
    stamp = time.strftime('%Y/%b/%d %H:%M:%S', time.localtime(now)) + '.%06d' % int((now % 1) * 1e6)
    with open(os.path.join(work, name), 'a') as f:
        f.write('%s TESTCASE %s\n' % (stamp, text))


def send(text, n=5):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        for k in range(n):
            s.sendto(('%s %d' % (text, k)).encode(), ('127.0.0.1', port))


def payloads(work, name, proto='udp'):
    out = subprocess.run(['tshark', '-n', '-r', os.path.join(work, name + '.pcapng'), '-Y', proto, '-T', 'fields',
                          '-e', 'data.data'], capture_output=True, text=True, check=True).stdout
    return [bytes.fromhex(line.strip()).decode() for line in out.splitlines() if line.strip()]


def dumpcaps(follower):
    """The dumpcap processes the follower runs."""
    try:
        with open('/proc/%d/task/%d/children' % (follower, follower)) as f:
            kids = [int(k) for k in f.read().split()]
    except OSError:
        return []
    out = []
    for k in kids:
        try:
            with open('/proc/%d/comm' % k) as f:
                if f.read().strip() == 'dumpcap':
                    out.append(k)
        except OSError:
            pass
    return out


def held(follower, path):
    """Whether the follower still holds the capture open."""
    try:
        fds = os.listdir('/proc/%d/fd' % follower)
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink('/proc/%d/fd/%s' % (follower, fd)) == path:
                return True
        except OSError:
            pass
    return False


# Three test cases one after another, as the executor runs them: each sends datagrams right
# after its start and right before its end, and the first two again between their end and the
# next one's start, which follows at once; the third runs in a start of the executor again,
# with a log of its own.  The first opens a TCP connection, whose last segment comes while the
# second runs, after the first one's capture was closed.
settings = part('part', ['lo'])
# The follower (a fork of this process) closes a capture once the next test case's packets have
# come from TAIL after its begin on, or at the latest SETTLE after that begin: given a SETTLE far
# beyond what the checks wait, a capture closed within their wait was closed by the packets,
# however loaded the machine.
settle, capture.SETTLE = capture.SETTLE, 120.0
capture.start(settings)
check(capture.running(settings) is None, 'the part\'s capture runs')
follower = capture._follower(settings)
seen = set()
tcs = ('TC_one', 'TC_two', 'TC_three')
for tc in tcs:
    mtc = 'M.host-mtc.log' if tc != 'TC_three' else 'restart-1-M.host-mtc.log'
    log(settings['work'], mtc, 'Test case %s started.' % tc)
    seen.update(dumpcaps(follower))
    send(tc + ' first')
    if tc == 'TC_one':
        conn = socket.create_connection(('127.0.0.1', tcp_port))
        peer, _ = listener.accept()
        conn.sendall(b'TC_one early')
    if tc == 'TC_two':
        time.sleep(capture.TAIL + 0.05)  # its last datagrams from TAIL after its begin on
    send(tc + ' last')
    log(settings['work'], mtc, 'Test case %s finished. Verdict: pass' % tc)
    if tc != tcs[-1]:
        send(tc + ' after')
    if tc == 'TC_two':
        # TC_one's capture closed once TC_two's packets came, before SETTLE: the follower holds
        # TC_two's capture (opened at TC_two's first packet, after TC_one's) and no longer TC_one's.
        one = os.path.join(settings['logs'], 'M.TC_one.pcapng')
        two = os.path.join(settings['logs'], 'M.TC_two.pcapng')
        deadline = time.monotonic() + 60.0
        while time.monotonic() < deadline and not (held(follower, two) and not held(follower, one)):
            time.sleep(0.02)
        check(held(follower, two) and not held(follower, one),
              'a capture is closed once the next test case\'s packets have come')
        conn.sendall(b'TC_one late')
        conn.close()
        peer.close()
check(len(seen) == 1, 'one dumpcap ran through the three test cases, none stopped or started between them '
      '(dumpcaps %s)' % sorted(seen))
capture.stop(settings)
capture.SETTLE = settle
for tc in tcs:
    got = payloads(settings['logs'], 'M.' + tc)
    want = ['%s %s %d' % (tc, what, k) for what in ('first', 'last') + (('after',) if tc != tcs[-1] else ())
            for k in range(5)]
    check(got == want, '%s: its capture holds the datagrams sent right after its start, right before its end '
          'and before the next one\'s start, and nothing of the other test cases (got %s)' % (tc, got))
got = [payloads(settings['logs'], 'M.' + tc, 'tcp.len > 0') for tc in tcs]
check(got == [['TC_one early', 'TC_one late'], [], []],
      'a TCP connection\'s segments are in the capture of the test case that opened it, also those that come '
      'after its capture was closed (got %s)' % got)
for tc in tcs:
    pcap = os.path.join(settings['logs'], 'M.%s.pcapng' % tc)
    kept = chart.rows_read_ahead(settings['work'], 'M.' + tc, pcap, [], wait=0)
    check(kept is not None and kept == chart.tshark_rows(pcap, []),
          'M.%s: its chart\'s rows read as its capture was written (and again after a late packet) are those of '
          'the capture as it is' % tc)
check(capture._follower(settings) is None and not dumpcaps(follower),
      'after the part\'s end no capture is left running')
with open(os.path.join(settings['work'], capture.MARKS)) as f:
    marks = [line.split()[:-1] for line in f]
check(marks == [m for tc in tcs for m in (['begin', 'M.' + tc], ['end', 'M.' + tc, 'pass'])],
      'each test case\'s start and end read from the main component\'s logs in order, the end with its '
      'verdict (%s)' % marks)

# A part whose dumpcap does not run from just before its last test case's last datagrams until
# past LINGER after that test case's end, as on a machine loaded enough: the stop waits for it
# to read them.
settings = part('starved', ['lo'])
capture.start(settings)
check(capture.running(settings) is None, 'the starved part\'s capture runs')
follower = capture._follower(settings)
log(settings['work'], 'M.host-mtc.log', 'Test case TC_one started.')
send('TC_one first')
time.sleep(0.5)
held_up = dumpcaps(follower)
for k in held_up:
    os.kill(k, signal.SIGSTOP)
send('TC_one last')
log(settings['work'], 'M.host-mtc.log', 'Test case TC_one finished. Verdict: pass')
capture.stop(settings, wait=False)
time.sleep(capture.LINGER + 1.0)
for k in held_up:
    os.kill(k, signal.SIGCONT)
capture.stopped(settings)
got = payloads(settings['logs'], 'M.TC_one')
check(len(held_up) == 1 and got == ['TC_one %s %d' % (what, k) for what in ('first', 'last') for k in range(5)],
      'a dumpcap that did not run from before the last datagrams until past LINGER after the end is read out '
      'before it is stopped: the last test case\'s capture holds them (dumpcaps %s, got %s)' % (held_up, got))

# A part whose dumpcap cannot capture: the reason, and no captures.
settings = part('nowhere', ['no-such-interface0'])
capture.start(settings)
why = capture.running(settings)
check(why is not None and 'no-such-interface0' in why, 'dumpcap that cannot capture is named with its reason '
      '(%s)' % why)
log(settings['work'], 'M.host-mtc.log', 'Test case TC_one started.')
check(not os.path.exists(os.path.join(settings['logs'], 'M.TC_one.pcapng')), 'without a capture none is written')
check(capture._follower(settings) is None, 'nothing is left running where the capture could not start')
sys.exit(1 if failures else 0)
