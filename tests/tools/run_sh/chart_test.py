#!/usr/bin/env python3
"""The page of a test case as run.sh's report writes it, built from a real MSC's capture
of that test case (MSC_Tests_Iu.TC_iu_lu_and_mo_call, failed on the Iu Release Command's
cause) and checked in headless Chromium against tshark's own reading of the file:

  - the lanes: the MSC and each peer of the capture by its configured name, StatsD too;
  - a run of StatsD datagrams is one arrow with its counts, and the one the test case
    checked a metric in names it;
  - the set-up (up to the end of f_init) and the teardown (after the verdict) are each a
    group of as many arrows as tshark has messages there, closed, and opened by a click;
    the verdict line stands between the test case's last message and the teardown;
  - no label or arrow of SACK or HEARTBEAT chunks; a packet that bundles three data
    chunks (made here from three of the capture's packets, with a HEARTBEAT among them)
    is three arrows in order, each labelled as tshark labels that chunk's packet alone;
  - "all messages" leads to the chart with every message, nothing folded, the check named
    on the datagram that reported the metric.

The capture has no test case log beside it: the log given to the report here (in the
executor's format) puts the end of f_init just before the test's subscriber's first
message (the RNC's Initial UE), the verdict just after the last message before the
release failed (the Iu Release Command), and a StatsD check just after the first report
that came between them.

  chart_test.py <source dir> <work dir> <capture> <its configuration>"""
import datetime
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, failures  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
from suiterun import reader  # noqa: E402

SRC, WORK, TRACE, CFG = sys.argv[1:5]
NAME = 'MSC_Tests_Iu.TC_iu_lu_and_mo_call'
REASON = 'Iu Release Command with another cause than expected'
# The peers of the capture by their ports (the configuration's: RANs at the STP, HLR,
# media gateway, StatsD); the STP's own leg to the MSC's ASP repeats each message.
PEERS = {23905: 'BSC 0', 23906: 'BSC 1', 23907: 'RNC', 4222: 'HLR', 2437: 'MGW', 8125: 'StatsD'}
STP_LEG = {1905, 2905}
DECODE = ['-d', 'tcp.port==4222,gsm_ipa', '-d', 'udp.port==2437,mgcp']
BUNDLED = (80, 81, 82)  # ERR, NTFY, ASPUP_ACK from the STP to the RNC, one after the other


def tshark(pcap, *fields, display='frame'):
    return reader.tshark_rows(pcap, list(fields), DECODE + ['-Y', display], occurrence='a', aggregator=',',
                              check=True)


# --- the capture of the test: the trace, three of its packets bundled into one ----------
shutil.rmtree(WORK, ignore_errors=True)
logs_dir = os.path.join(WORK, 'logs')
os.makedirs(os.path.join(logs_dir, 'executor'))
classic = os.path.join(WORK, 'trace.pcap')
subprocess.run(['editcap', '-F', 'pcap', TRACE, classic], check=True)
with open(classic, 'rb') as f:
    data = f.read()
if not check(data[:4] == b'\xd4\xc3\xb2\xa1' or data[:4] == b'\x4d\x3c\xb2\xa1',
             'the trace as a little-endian classic pcap'):
    sys.exit(1)
records, pos = [], 24
while pos < len(data):
    incl = struct.unpack_from('<I', data, pos + 8)[0]
    records.append([data[pos:pos + 16], data[pos + 16:pos + 16 + incl]])
    pos += 16 + incl
alone = {r['frame.number']: r for r in tshark(TRACE, 'frame.number', 'sctp.chunk_type', 'frame.len',
                                              'ip.len', '_ws.col.Info')}
HEADERS = 14 + 20 + 12  # Ethernet, IPv4, SCTP common header
check(all(alone[str(n)]['sctp.chunk_type'] == '0' for n in BUNDLED),
      'the packets to bundle hold a data chunk each and nothing else')
heartbeat = bytes.fromhex('0400000c' '00010008' 'c0ffee00')  # HEARTBEAT with its info parameter
first = records[BUNDLED[0] - 1]
packet = bytearray(first[1][:HEADERS] + first[1][HEADERS:] + heartbeat +
                   b''.join(records[n - 1][1][HEADERS:] for n in BUNDLED[1:]))
struct.pack_into('>H', packet, 16, len(packet) - 14)  # the IPv4 total length
first[1] = bytes(packet)
first[0] = first[0][:8] + struct.pack('<II', len(packet), len(packet))
records = [r for k, r in enumerate(records, 1) if k not in BUNDLED[1:]]
with open(classic, 'wb') as f:
    f.write(data[:24] + b''.join(h + p for h, p in records))
pcap = os.path.join(logs_dir, NAME + '.pcapng')
subprocess.run(['editcap', '-F', 'pcapng', classic, pcap], check=True)

# --- what the chart must show, from tshark's reading ---------------------------------
rows = tshark(pcap, 'frame.number', 'frame.time_epoch', 'tcp.srcport', 'tcp.dstport', 'tcp.len',
              'udp.srcport', 'udp.dstport', 'sctp.srcport', 'sctp.dstport', 'sctp.chunk_type',
              '_ws.col.Info', 'udp.payload')
bundle = rows[BUNDLED[0] - 1]
check(bundle['sctp.chunk_type'] == '0,4,0,0' and
      all(alone[str(n)]['_ws.col.Info'].strip() in bundle['_ws.col.Info'] for n in BUNDLED),
      'tshark reads the bundled packet as one frame of three data chunks and a HEARTBEAT: %s'
      % bundle['_ws.col.Info'])
want = []  # (frame, from, to, label, time, StatsD metric names or None)
for r in rows:
    n, t = int(r['frame.number']), float(r['frame.time_epoch'])
    ports = [int(p) for p in (r['tcp.srcport'] or r['udp.srcport'] or r['sctp.srcport'],
                              r['tcp.dstport'] or r['udp.dstport'] or r['sctp.dstport'])]
    if STP_LEG.issuperset(ports) or (r['tcp.srcport'] and r['tcp.len'] == '0'):
        continue
    types = r['sctp.chunk_type'].split(',') if r['sctp.chunk_type'] else []
    if types and '0' not in types:
        continue  # SACK, HEARTBEAT, INIT, SHUTDOWN, ABORT: no message
    frm, to = (PEERS[ports[0]], 'MSC') if ports[0] in PEERS else ('MSC', PEERS[ports[1]])
    if n == BUNDLED[0]:
        for k in BUNDLED:
            want.append((n, frm, to, alone[str(k)]['_ws.col.Info'].strip(), t, None))
        continue
    if types.count('0') > 1:
        check(False, 'frame %d of the trace: one data chunk' % n)
    label = re.sub(r'^SACK \(Ack=\d+, Arwnd=\d+\) ', '', r['_ws.col.Info'].strip())
    metrics = None
    if to == 'StatsD':
        metrics = {l.split(':')[0] for l in bytes.fromhex(r['udp.payload']).decode().splitlines()}
    want.append((n, frm, to, label, t, metrics))
initial_ue = next(w for w in want if w[1] == 'RNC' and w[3].startswith('InitialUE-Message'))
release = [w for w in want if w[2] == 'RNC' and w[3] == 'Iu-ReleaseCommand'][-1]
setup_end, step = initial_ue[4] - 0.0005, release[4] + 0.0005
# The test case's StatsD check: just after the first report (a run of datagrams) between the
# two, on a metric of the report's last datagram.
at = next(k for k, w in enumerate(want) if w[5] and setup_end < w[4] < step)
stats_run = [want[at]]
while at + len(stats_run) < len(want) and want[at + len(stats_run)][5] is not None:
    stats_run.append(want[at + len(stats_run)])
first_report = stats_run[0]
checked = next((n for n in sorted(stats_run[-1][5]) if '.msc.0.call.' in n), min(stats_run[-1][5]))
check_time = stats_run[-1][4] + 0.005


def folded(ws):
    """The arrows (frame, from, to, label) of the messages ws: a run of StatsD datagrams as one."""
    runs = []  # [frame, from, to, label, metric names or None, datagrams]
    for n, frm, to, label, _, metrics in ws:
        if metrics is not None and runs and runs[-1][4] is not None:
            runs[-1][4] = runs[-1][4] | metrics
            runs[-1][5] += 1
        else:
            runs.append([n, frm, to, label, metrics, 1])
    return [(n, frm, to, label if names is None else
             'StatsD: %d datagram%s, %d metrics%s' % (k, '' if k == 1 else 's', len(names),
                                                     '; checked ' + checked if n == first_report[0] else ''))
            for n, frm, to, label, names, k in runs]


setup = folded([w for w in want if w[4] <= setup_end])
body = folded([w for w in want if setup_end < w[4] <= step])
teardown = folded([w for w in want if w[4] > step])
check(len(setup) > 20 and len(body) > 10 and teardown and
      any('StatsD' in w[1:3] for w in setup + body + teardown),
      'the capture has a set-up (%d), a test case (%d) and a teardown (%d), and StatsD'
      % (len(setup), len(body), len(teardown)))

# --- the report, as run.sh makes it at the end of a run ------------------------------
tool = [sys.executable, os.path.join(SRC, 'tools', 'suite-tool')]
env = dict(os.environ, SUITE_CAPTURE='off')
subprocess.run(tool + ['capture-setup', CFG, logs_dir, os.path.join(logs_dir, 'executor')], env=env,
               check=True, stdout=subprocess.DEVNULL)
MONTHS = ('Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec')


def line(t, text):
    d = datetime.datetime.fromtimestamp(t)
    return '%d/%s/%02d %s %s\n' % (d.year, MONTHS[d.month - 1], d.day, d.strftime('%H:%M:%S.%f'), text)


start, end = want[0][4] - 0.1, want[-1][4]
with open(os.path.join(logs_dir, NAME + '.log'), 'w') as f:
    f.write(line(start, 'mtc TESTCASE Test case TC_iu_lu_and_mo_call started.'))
    f.write(line(setup_end, 'mtc USER f_init: set-up done'))
    f.write(line(check_time, '24 USER EXP match: { name := "%s", mtype := "c", val := 0 } vs exp '
                             '{ name := "%s", mtype := "c", min := 0, max := 0 }' % (checked, checked)))
    f.write(line(step, '25 VERDICTOP setverdict(fail): none -> fail reason: "%s", new component reason: '
                       '"%s"' % (REASON, REASON)))
    f.write(line(end, 'mtc TESTCASE Test case TC_iu_lu_and_mo_call finished. Verdict: fail reason: %s'
                      % REASON))
with open(os.path.join(logs_dir, 'executor', 'results.jsonl'), 'w') as f:
    f.write(json.dumps({'name': NAME, 'verdict': 'fail', 'reason': REASON, 'part': 'executor'}) + '\n')
subprocess.run(tool + ['finish', logs_dir], stdout=subprocess.DEVNULL)
page = os.path.join(logs_dir, NAME + '.html')
check(os.path.isfile(page), 'the test case page: %s' % page)


# --- in the browser ------------------------------------------------------------------
class Browser:
    """Headless Chromium driven over its DevTools pipe (file descriptors 3 and 4)."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='chart-chromium-')
        to_child, self.out = os.pipe()
        self.inp, from_child = os.pipe()

        def fds():
            a, b = os.dup(to_child), os.dup(from_child)
            os.dup2(a, 3)
            os.dup2(b, 4)
        self.proc = subprocess.Popen(
            ['chromium', '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--user-data-dir=' + self.profile, '--remote-debugging-pipe', '--window-size=1200,900'] +
            (['--no-sandbox'] if os.geteuid() == 0 else []) + ['about:blank'],
            close_fds=False, preexec_fn=fds, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(to_child)
        os.close(from_child)
        self.n, self.buf, self.session = 0, b'', None
        target = self.call('Target.createTarget', url='about:blank')['targetId']
        self.session = self.call('Target.attachToTarget', targetId=target, flatten=True)['sessionId']

    def call(self, method, **params):
        self.n += 1
        msg = {'id': self.n, 'method': method, 'params': params}
        if self.session:
            msg['sessionId'] = self.session
        os.write(self.out, json.dumps(msg).encode() + b'\0')
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            while b'\0' not in self.buf:
                more = os.read(self.inp, 1 << 16)
                if not more:
                    raise RuntimeError('Chromium closed its pipe during %s' % method)
                self.buf += more
            text, self.buf = self.buf.split(b'\0', 1)
            reply = json.loads(text)
            if reply.get('id') == self.n:
                if 'error' in reply:
                    raise RuntimeError('%s: %s' % (method, reply['error']))
                return reply.get('result', {})
        raise RuntimeError('no answer to %s' % method)

    def js(self, expression):
        r = self.call('Runtime.evaluate', expression=expression, returnByValue=True)
        if 'exceptionDetails' in r:
            raise RuntimeError('%s: %s' % (expression[:60], r['exceptionDetails']))
        return r['result'].get('value')

    def open(self, path):
        self.call('Page.navigate', url='file://' + path)
        for _ in range(200):
            if self.js('document.readyState') == 'complete' and self.js('location.pathname') == path:
                return
            time.sleep(0.05)
        raise RuntimeError('%s did not load' % path)

    def click(self, selector):
        self.js('document.querySelector(%s).scrollIntoView({block: "center"})' % json.dumps(selector))
        box = self.js('(r => [r.x + r.width / 2, r.y + r.height / 2])(document.querySelector(%s)'
                      '.getBoundingClientRect())' % json.dumps(selector))
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent', type=kind, x=box[0], y=box[1], button='left', clickCount=1)

    def close(self):
        try:
            self.call('Browser.close')
        except RuntimeError:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


# The page's arrows, folds and verdict line in document order, and whether each is drawn.
ITEMS = """[...document.querySelectorAll('g.lane, g.arrow, g.verdict-step, details.fold')].map(e => ({
  kind: e.tagName == 'DETAILS' ? 'fold' : e.getAttribute('class'),
  lane: e.getAttribute('data-lane'), from: e.getAttribute('data-from'), to: e.getAttribute('data-to'),
  frame: +e.getAttribute('data-frame'), label: e.getAttribute('data-label'),
  fold: e.tagName == 'DETAILS' ? e.getAttribute('data-fold') : (e.closest('details') || {dataset: {}}).dataset.fold || null,
  open: e.tagName == 'DETAILS' ? e.open : null,
  summary: e.tagName == 'DETAILS' ? e.querySelector('summary .fold-text').textContent : null,
  drawn: e.checkVisibility() && e.getBoundingClientRect().height > 0}))"""

browser = Browser()
try:
    browser.open(page)
    items = browser.js(ITEMS)
    lanes = [i['lane'] for i in items if i['kind'] == 'lane']
    seen = {p for w in want for p in w[1:3]}
    check(lanes == [l for l in ('MSC', 'BSC 0', 'BSC 1', 'RNC', 'HLR', 'MGW', 'StatsD') if l in seen],
          'the lanes: the MSC and the capture\'s peers by their configured names: %s' % lanes)
    folds = [(i['fold'], i['summary'], i['open']) for i in items if i['kind'] == 'fold']
    check(folds == [('set-up', 'set-up: %d messages' % len(setup), False),
                    ('teardown', 'teardown: %d messages' % len(teardown), False)],
          'a closed set-up group of %d and teardown group of %d: %s' % (len(setup), len(teardown), folds))
    arrows = [i for i in items if i['kind'] == 'arrow']
    got = {section: [(a['frame'], a['from'], a['to'], a['label']) for a in arrows if a['fold'] == key]
           for section, key in (('set-up', 'set-up'), ('test case', None), ('teardown', 'teardown'))}
    for section, expected in (('set-up', setup), ('test case', body), ('teardown', teardown)):
        if not check(got[section] == expected, 'the %s\'s arrows are its messages as tshark names them (%d)'
                     % (section, len(expected))):
            for g, w in zip(got[section] + [None] * len(expected), expected + [None] * len(got[section])):
                if g != w:
                    print('      chart  %s\n      tshark %s' % (g, w))
                    break
    check(not any(re.search(r'SACK|HEARTBEAT', a['label']) for a in arrows),
          'no label names a SACK or a HEARTBEAT')
    check([a['label'] for a in arrows if a['frame'] == BUNDLED[0]] ==
          [alone[str(n)]['_ws.col.Info'].strip() for n in BUNDLED],
          'the bundled packet: an arrow per data chunk, in order')
    kinds = [i['kind'] for i in items if i['kind'] != 'lane' and not (i['kind'] == 'arrow' and i['fold'])]
    check(kinds == ['fold'] + ['arrow'] * len(body) + ['verdict-step', 'fold'],
          'the set-up group first, the verdict line between the test case\'s last message and the '
          'teardown group')
    check(all(i['drawn'] for i in arrows if not i['fold']) and not any(i['drawn'] for i in arrows if i['fold']),
          'the test case\'s arrows are drawn, the folded ones not')

    first_body = next(i['frame'] for i in arrows if not i['fold'])
    y = 'document.querySelector(\'g.arrow[data-frame="%d"]\').getBoundingClientRect().top + scrollY' % first_body
    before = browser.js(y)
    browser.click('details.fold[data-fold="set-up"] > summary')
    items = browser.js(ITEMS)
    opened = [i for i in items if i['kind'] == 'arrow' and i['fold'] == 'set-up']
    check(next(i['open'] for i in items if i['fold'] == 'set-up' and i['kind'] == 'fold') and
          len(opened) == len(setup) and all(i['drawn'] for i in opened) and
          not any(i['drawn'] for i in items if i['kind'] == 'arrow' and i['fold'] == 'teardown'),
          'a click on the set-up opens it: its %d arrows drawn, the teardown still closed' % len(setup))
    check(browser.js(y) - before >= len(setup) * 20,
          'the test case\'s arrows moved down below the opened set-up')

    all_page = browser.js('document.querySelector("a.all-messages").href').replace('file://', '')
    browser.open(all_page)
    items = browser.js(ITEMS)
    every = [(i['frame'], i['from'], i['to'], i['label']) for i in items if i['kind'] == 'arrow']
    singles = [w[:3] + (w[3] if w[5] is None else 'StatsD: 1 datagram, %d metrics%s' % (
        len(w[5]), '; checked ' + checked if w == stats_run[-1] else ''),) for w in want]
    check(not any(i['kind'] == 'fold' for i in items) and every == singles and
          all(i['drawn'] for i in items if i['kind'] == 'arrow'),
          '"all messages": every one of the %d messages drawn, nothing folded' % len(want))
finally:
    browser.close()
sys.exit(1 if failures else 0)
