#!/usr/bin/env python3
"""The chart's rows of several test cases' captures read in one tshark pass (chart.Batch, as the
capture's follower reads the captures closed while a pass ran): each capture gets exactly the
rows that tshark gives it read alone, also where it bundles SCTP data chunks; a capture that grew
while the pass ran keeps nothing of it (its late packet has it read again); and a capture with
part of a TCP stream that another capture holds too is read alone (capture.Cutter): tshark
carries a TCP stream's reassembly from one pcapng section into the next, so read in one pass
the second capture's chart would show a message whose first segment is the first capture's.
The rows of a capture read as it is written (chart.Live, a test case that runs long): fed a piece
at a time, they are those tshark gives the closed capture alone; one that grows after its close
keeps none.  Captures that got packets after their close are read again together, in one pass.
At the part's end, which waits for them, the captures' readings run at the end's own
priority: those under way below it raised, or, where the system does not let a process raise a
priority back, read again at it with the captures that wait, in one pass.

  chart_batch_test.py <source dir> <scratch dir>"""
import json
import os
import shutil
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import capture, chart, chunks, reader  # noqa: E402

SRC, scratch = sys.argv[1:3]
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
RECORDINGS = os.path.join(SRC, 'tests', 'msc', 'traces', 'recordings', 'run-2026-12-31')


def wait(reading):
    deadline = time.monotonic() + 60
    while not reading() and time.monotonic() < deadline:
        time.sleep(0.02)


def kept(work, name, pcap):
    return chart.rows_read_ahead(work, name, pcap, [], wait=0)


# --- one pass over captures of a real MSC, two of them bundling data chunks ----------------
work = os.path.join(scratch, 'batch')
os.makedirs(work)
names = ['MSC_Tests.TC_lu_and_mo_call', 'MSC_Tests_Iu.TC_iu_lu_and_mo_call', 'MSC_Tests.TC_cr_before_reset']
pcaps = []
for n in names:
    pcaps.append(os.path.join(work, n + '.pcapng'))
    shutil.copy(os.path.join(RECORDINGS, n + '.pcapng'), pcaps[-1])
check(sum(chunks.rewrite(p, os.path.join(scratch, 'copy.pcapng')) is not None for p in pcaps) >= 2,
      'two of the captures bundle SCTP data chunks')
batch = chart.Batch(work, [])
batch.read(list(zip(names, pcaps)))
wait(batch.done)
for n, p in zip(names, pcaps):
    rows = kept(work, n, p)
    check(rows is not None and rows and rows == chart.tshark_rows(p, []),
          '%s: its rows read in one pass with the others are those tshark gives it alone' % n)

# A capture that grew while the pass ran: its rows are not kept, the others' are.
batch = chart.Batch(work, [])
batch.read(list(zip(names, pcaps)))
with open(pcaps[1], 'rb') as f:
    data = f.read()
with open(pcaps[1], 'ab') as f:
    f.write(chunks._pcapng(data)[2][-1][5])  # its last packet once more
wait(batch.done)
check(kept(work, names[1], pcaps[1]) is None, 'a capture that grew while the pass ran keeps no rows of it')
check(kept(work, names[0], pcaps[0]) == chart.tshark_rows(pcaps[0], []),
      'the other captures of that pass keep theirs')


# --- captures read as they are written ----------------------------------------------------
live_work = os.path.join(scratch, 'live')
os.makedirs(live_work)
for n, p in zip(names, pcaps):
    growing = os.path.join(live_work, n + '.pcapng')
    with open(p, 'rb') as f:
        data = f.read()
    live = chart.Live(live_work, n, growing, [])
    with open(growing, 'wb') as f:
        for k in range(0, len(data), 1000):
            f.write(data[k:k + 1000])
            f.flush()
            live.feed()
    live.close()
    wait(live.done)
    rows = kept(live_work, n, growing)
    check(rows is not None and rows and rows == chart.tshark_rows(p, []),
          '%s: its rows read as it was written are those tshark gives the closed capture alone' % n)
late = os.path.join(live_work, 'late.pcapng')
shutil.copy(pcaps[0], late)
live = chart.Live(live_work, 'late', late, [])
live.close()
with open(late, 'rb') as f:
    data = f.read()
with open(late, 'ab') as f:
    f.write(chunks._pcapng(data)[2][-1][5])  # its last packet once more
wait(live.done)
check(kept(live_work, 'late', late) is None, 'a capture read as it was written that grew after its close keeps no rows')


# --- the follower: a TCP stream across a cut ----------------------------------------------
def part_dirs(name):
    """A part's work and log directories under the scratch, its roles decoding nothing."""
    work, logs = os.path.join(scratch, name), os.path.join(scratch, name + '-logs')
    os.makedirs(work)
    os.makedirs(logs)
    with open(os.path.join(work, 'roles.json'), 'w') as f:
        json.dump({'decode_as': []}, f)
    return work, logs


def cutter(work, logs):
    """The part's capture cutter, its section and interface blocks written."""
    cut = capture.Cutter({'work': work, 'logs': logs, 'interfaces': ['lo']})
    cut.block(capture.SHB, chunks._section('<'), '<')
    cut.block(capture.IDB, chunks._interface('<', 1), '<')
    return cut


def ip4(src, dst, payload):
    return struct.pack('>BBHHHBBH4s4s', 0x45, 0, 20 + len(payload), 1, 0, 64, 6, 0, bytes(src), bytes(dst)) + payload


def segment(t, sport, dport, seq, flags, data=b''):
    tcp = struct.pack('>HHIIBBHHH', sport, dport, seq, 1, 5 << 4, flags, 65535, 0, 0) + data
    pkt = b'\0' * 12 + b'\x08\x00' + ip4([127, 0, 0, 1], [127, 0, 0, 2], tcp)
    ns = int(t * 1e9)
    return chunks._epb('<', 0, ns >> 32, ns & 0xFFFFFFFF, pkt)


SYN, PSH_ACK = 0x02, 0x18
REQ = b'GET /index.html HTTP/1.1\r\nHost: msc\r\n\r\n'
T = 1798800000.0
# TC_one and TC_two share a connection opened before the part's capture began (no SYN of it
# in any capture): a request whose first segment comes in TC_one and the rest in TC_two.
# TC_three and TC_four each open a connection of their own and send a whole request.
plan = [
    ('TC_one', [(5000, 1000, PSH_ACK, REQ), (5000, 1000 + len(REQ), PSH_ACK, REQ[:12])]),
    ('TC_two', [(5000, 1000 + len(REQ) + 12, PSH_ACK, REQ[12:]), (5000, 1000 + 2 * len(REQ), PSH_ACK, REQ)]),
    ('TC_three', [(5001, 0, SYN, b''), (5001, 1, PSH_ACK, REQ)]),
    ('TC_four', [(5002, 0, SYN, b''), (5002, 1, PSH_ACK, REQ), (5002, 1 + len(REQ), PSH_ACK, REQ)]),
]
work, logs = part_dirs('part')
cut = cutter(work, logs)
# TC_four runs long: its capture is read as it is written (from LIVE after its start).
capture.LIVE = 0.0
live_used = False
for k, (tc, segments) in enumerate(plan):
    begin = T + 10 * k
    cut.mark(('begin', 'M.' + tc, begin))
    for j, (port, seq, flags, data) in enumerate(segments):
        cut.block(capture.EPB, segment(begin + 1 + j, port, 80, seq, flags, data), '<')
        if tc == 'TC_four':
            cut.settle(begin + 1 + j + 0.1)
            live_used = live_used or bool(cut.live)
check(live_used, 'the capture of the test case that runs long read as it is written')
cut.close_all()
wait(cut.reading_done)
cut.discard()
files = {tc: os.path.join(logs, 'M.%s.pcapng' % tc) for tc, _ in plan}
alone = {tc: chart.tshark_rows(p, []) for tc, p in files.items()}
with open(os.path.join(scratch, 'one-two.pcapng'), 'wb') as f:
    for tc in ('TC_one', 'TC_two'):
        with open(files[tc], 'rb') as part:
            f.write(part.read())
across = chart.tshark_rows(os.path.join(scratch, 'one-two.pcapng'), [])
check([r['_ws.col.Protocol'] for r in alone['TC_two']] == ['TCP', 'HTTP'] and
      across[len(alone['TC_one'])]['_ws.col.Protocol'] == 'HTTP',
      'TC_two read alone starts with the request\'s rest as a TCP segment, read after TC_one in one pass '
      'with the whole request reassembled (%s)' % [r['_ws.col.Info'] for r in across])
for tc, p in files.items():
    check(kept(work, 'M.' + tc, p) == alone[tc],
          'M.%s: the rows the follower kept are those tshark gives its capture alone' % tc)


# --- captures that got packets after their close: read again together ----------------------
# (a peer that closes its side of the test cases' connections minutes later, several at once)
FIN_ACK = 0x11
work, logs = part_dirs('late-part')
cut = cutter(work, logs)
for k, tc in enumerate(['TC_a', 'TC_b', 'TC_c']):
    begin = T + 10 * k
    cut.mark(('begin', 'M.' + tc, begin))
    cut.block(capture.EPB, segment(begin + 1, 7000 + k, 80, 0, SYN), '<')
    cut.block(capture.EPB, segment(begin + 2, 7000 + k, 80, 1, PSH_ACK, REQ), '<')
    cut.settle(begin + 5)
wait(lambda: cut.reading_done() or cut.files.keys() == {2} and not cut.reading and not cut.waiting)
for k in (0, 1):
    cut.block(capture.EPB, segment(T + 25 + k, 7000 + k, 80, 1 + len(REQ), FIN_ACK), '<')
check(sorted(cut.late) == [0, 1], 'the captures of TC_a and TC_b got a packet after their close')
cut.settle(time.time() + capture.SETTLE + 1)
check([sorted(r.indices) for r in cut.reading] == [[0, 1]],
      'both read again in one pass: %s' % [r.indices for r in cut.reading])
cut.close_all()
wait(cut.reading_done)
cut.discard()
for tc in ('TC_a', 'TC_b', 'TC_c'):
    p = os.path.join(logs, 'M.%s.pcapng' % tc)
    frames = len(reader.tshark_rows(p, ['frame.number']))
    check(kept(work, 'M.' + tc, p) == chart.tshark_rows(p, []) and frames == (2 if tc == 'TC_c' else 3),
          'M.%s: the rows kept, those tshark gives its capture alone (%d frames, the late one among them)'
          % (tc, frames))

# --- the part's end -------------------------------------------------------------------------
# Each tshark notes its priority (nice) as it starts, and one below the priority of this process
# reads nothing for as long as it stays there (as on a processor that the test cases keep busy).
OWN = os.getpriority(os.PRIO_PROCESS, 0)
record, gate = os.path.join(scratch, 'tsharks'), os.path.join(scratch, 'busy')
fake = os.path.join(scratch, 'bin')
os.makedirs(fake)
with open(os.path.join(fake, 'tshark'), 'w') as f:
    f.write('#!/bin/sh\necho "$(nice)" >> %s\nwhile [ "$(nice)" -gt %d ] && [ -e %s ]; do sleep 0.02; done\n'
            'exec %s "$@"\n' % (record, OWN, gate, shutil.which('tshark')))
os.chmod(os.path.join(fake, 'tshark'), 0o755)
real_path, real_setpriority = os.environ['PATH'], os.setpriority
capture.LIVE = 1e9


def refusing(which, who, prio):
    if prio < os.getpriority(which, who):
        raise PermissionError(1, 'Operation not permitted')
    real_setpriority(which, who, prio)


def part_end(name, refuse):
    """Three test cases: the first's capture read as the second runs, the second's waiting for
    that pass as the third runs, then the part's end; refuse: the system does not let a process
    raise a priority back (a user without the privilege), as setpriority then answers."""
    work, logs = part_dirs(name)
    open(gate, 'w').close()
    if os.path.exists(record):
        os.unlink(record)
    os.environ['PATH'] = fake + os.pathsep + real_path
    cut = capture.Cutter({'work': work, 'logs': logs, 'interfaces': ['lo']})
    try:
        cut.block(capture.SHB, chunks._section('<'), '<')
        cut.block(capture.IDB, chunks._interface('<', 1), '<')
        tcs = ['TC_first', 'TC_second', 'TC_third']
        for k, tc in enumerate(tcs):
            begin = T + 10 * k
            cut.mark(('begin', 'M.' + tc, begin))
            cut.block(capture.EPB, segment(begin + 1, 6000 + k, 80, 0, SYN), '<')
            cut.block(capture.EPB, segment(begin + 2, 6000 + k, 80, 1, PSH_ACK, REQ), '<')
            cut.settle(begin + 5)
        check(len(cut.reading) == 1 and cut.waiting == [1],
              '%s: the first capture read as the third test case runs, the second waiting for that pass' % name)
        # (both tsharks below, the pass and the one started ahead, noted before the end)
        wait(lambda: os.path.exists(record) and len(open(record).read().split()) >= 2)
        if refuse:
            os.setpriority = refusing
        cut.close_all()
        wait(cut.reading_done)
    finally:
        os.setpriority = real_setpriority
        os.environ['PATH'] = real_path
        os.unlink(gate)
        cut.discard()
    with open(record) as f:
        started = [int(line) for line in f if line.strip()]
    # (a nice of its own counts from this process's: a run started under nice has it capped)
    low = min(OWN + chart.LOW, 19)
    check(started[:2] == [low, low] and started[2:] in ([], [OWN]),
          '%s: the readings beside the test cases below their priority, the end\'s own at its priority '
          '(%d), in one pass at most: %s' % (name, OWN, started))
    # (a reading left below the end's priority never reads here: its captures would keep no rows)
    for tc in tcs:
        p = os.path.join(logs, 'M.%s.pcapng' % tc)
        check(kept(work, 'M.' + tc, p) == chart.tshark_rows(p, []),
              '%s: M.%s: its rows kept by the end, those tshark gives its capture alone' % (name, tc))


# (as root the readings under way are raised; as a user without the privilege the end reads all
# three again in one pass at its own priority)
part_end('raised', refuse=False)
part_end('refused', refuse=True)
sys.exit(1 if failures else 0)
