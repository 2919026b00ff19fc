#!/usr/bin/env python3
"""./run.sh as a person reads it after a run, against the scripted MSC whose location
update reject is faulty and whose Iu releases carry a UTRAN cause (with-scripted-msc
--fault lu_imsi_reject --fault iu_release_utran_cause, which this runs under):
TC_lu_imsi_noauth_tmsi passes, TC_lu_imsi_reject fails, and
MSC_Tests_Iu.TC_iu_lu_imsi_auth3g_tmsi meets the deviation iu-release-cause.

  - the progress lines, the counts and the report's path on the terminal; the count of the
    fields of the MSC's messages the run judged, the report's by interface;
  - --expect: an expected failure (from "Module.TC verdict" lines, and from the first
    run's JUnit XML) exits 0; a test case expected to pass that fails exits non-zero and
    names the regression with its reason;
  - index.html and the failing test case's page in headless Chromium: the screenshots
    are not blank; from the DOM, the rows and verdicts are those of the run, and the
    chart's lanes and arrows are those of the capture as tshark reads it;
  - with capturing off, the page says so and shows the merged log's verdict lines; where
    dumpcap cannot capture, run.sh says so once and the run goes on;
  - the deviation: without --accept the test case fails naming it, and run.sh names it
    with its test case at the end; --accept NAME passes it, named as accepted on the
    console line, at the end and in the report, and an accepted name that nothing met is
    named too; --accept NAME=OTHER still fails; an entry of the configuration joins those
    of --accept; --write-accept writes the line, and a run with --accept-file of it and
    --expect of the verdicts written beside it passes;
  - in headless Chromium: the report's deviations column and table, accepted ones in a
    class of their own, the accepted entry nothing met; the test case page's list of
    deviations, and the chart's mark on the message the deviation came with: the last
    one from the MSC to the RNC before the deviation's log line, as tshark reads the
    capture.

  report_test.py <source dir> <build dir> <work dir>"""
import contextlib
import datetime
import html.parser
import importlib.machinery
import importlib.util
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import png_pixels  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'tools'))
from suiterun import reader  # noqa: E402
from checks import check, failures  # noqa: E402

SRC, BUILD, WORK = sys.argv[1:4]
PASS_TC, FAIL_TC = 'MSC_Tests.TC_lu_imsi_noauth_tmsi', 'MSC_Tests.TC_lu_imsi_reject'
REASON = 'Expecting LU REJ, but got ACCEPT'
IU_TC = 'MSC_Tests_Iu.TC_iu_lu_imsi_auth3g_tmsi'
DEV_REASON = ('[iu-release-cause] IU RELEASE COMMAND at the end of the transaction: cause 15 '
              '(radioNetwork: release-due-to-utran-generated-reason), expected 83 nAS: normal-release '
              '(25.413 8.5.2)')


def run_sh(*args, env=None):
    e = dict(os.environ, SUITE_BUILD_DIR=BUILD)
    e.update(env or {})
    p = subprocess.run([os.path.join(SRC, 'run.sh')] + list(args), capture_output=True, text=True,
                       env=e, timeout=300)
    out = p.stdout + p.stderr
    print('--- run.sh %s: status %d\n%s---' % (' '.join(args), p.returncode, out), flush=True)
    return p.returncode, out


def said(out, prefix):
    m = re.search(r'^run\.sh: %s(.*)$' % re.escape(prefix), out, flags=re.M)
    return m.group(1) if m else None


# --- the runs ---------------------------------------------------------------------------
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
cfg = os.path.join(WORK, 'msc.cfg')
shutil.copy(os.path.join(SRC, 'tests/msc/MSC_Tests_Scripted.cfg'), cfg)
lines = os.path.join(WORK, 'expected.txt')
with open(lines, 'w') as f:
    f.write('# the failure is expected\n%s pass\n%s fail\n' % (PASS_TC, FAIL_TC))
regress = os.path.join(WORK, 'regress.txt')
with open(regress, 'w') as f:
    f.write('%s pass\n' % FAIL_TC)

rc, out = run_sh('--expect', lines, cfg, PASS_TC, FAIL_TC)
check(rc == 0, 'expected failure from a list: exit 0 (got %d)' % rc)
progress = [l for l in out.splitlines() if l.startswith('[')]
check(len(progress) == 2 and re.fullmatch(r'\[1/2\] %s  pass  \d+\.\d s' % re.escape(PASS_TC), progress[0])
      is not None and re.fullmatch(r'\[2/2\] %s  fail  \d+\.\d s  %s' % (re.escape(FAIL_TC),
                                                                       re.escape(REASON)), progress[1])
      is not None, 'a progress line per test case as it ends: %s' % progress)
check(said(out, '') is not None and '1 passed, 1 failed, 0 other' in out, 'the counts')
check(said(out, 'against expected.txt: ') == '0 regressions, 0 fixed, 0 new, 0 missing',
      'no regression against the list')
index = said(out, 'report: ')
junit = said(out, 'JUnit XML: ')
check(index is not None and os.path.isfile(index), 'the report index.html: %s' % index)
if failures:
    sys.exit(1)
# The fields of each message: run.sh's line counts the report's rows of them.
each = re.match(r'(\d+) of (\d+) fields of (\d+) messages judged in their message, (\d+) of them free, (\d+) unjudged; ',
                said(out, 'fields: ') or '')
with open(index) as f:
    msg_rows = re.findall(r'<tr data-msg-interface="(\w+)" data-messages="(\d+)" data-fields="(\d+)" '
                          r'data-judged="(\d+)" data-free="(\d+)" data-unjudged="(\d+)">', f.read())
check(each is not None and msg_rows and int(each.group(2)) == sum(int(r[2]) for r in msg_rows) and
      int(each.group(3)) == sum(int(r[1]) for r in msg_rows) and
      int(each.group(5)) == sum(int(r[5]) for r in msg_rows) and int(each.group(1)) > 0 and
      {'BSSAP', 'DTAP', 'GSUP'} <= {r[0] for r in msg_rows} and
      os.path.isfile(os.path.join(os.path.dirname(index), 'fields.html')),
      'the fields of each message: run.sh\'s line (%s) counts the report\'s rows %s, and fields.html lists them'
      % (said(out, 'fields: '), msg_rows))
logs = os.path.dirname(index)
pcap = os.path.join(logs, FAIL_TC + '.pcapng')
for tc in (PASS_TC, FAIL_TC):
    for ext in ('.log', '.pcapng', '.html'):
        check(os.path.getsize(os.path.join(logs, tc + ext)) > 0, 'written: %s%s' % (tc, ext))
with open(os.path.join(logs, FAIL_TC + '.log'), errors='replace') as f:
    merged = f.read()
check('Test case TC_lu_imsi_reject started.' in merged.splitlines()[0] and
      re.search(r'^\S+ \S+ \d+ VERDICTOP setverdict\(fail\)', merged, flags=re.M) is not None and
      'finished. Verdict: fail' in merged.splitlines()[-1],
      'the merged log reads from start to verdict, a handler component\'s lines among the main one\'s')

# --- the pages written as the run goes, against those written at its end ------------------
# The run's folder twice: in one, every page left to the end; in the other, each page written as
# a part writes it once the test case's log is merged (suite-tool's _Pages), then the end.  The
# same pages (the index but for the time it was written, its field coverage fed as the logs were
# merged in one, made at the end in the other), and the end wrote none of those made before it;
# the expected failure's page says so in both.
_loader = importlib.machinery.SourceFileLoader('suite_tool', os.path.join(SRC, 'tools', 'suite-tool'))
suite_tool = importlib.util.module_from_spec(importlib.util.spec_from_loader('suite_tool', _loader))
_loader.exec_module(suite_tool)


def pages_of(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith('.html'):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                out[name] = re.sub(r'written \d{4}-\d\d-\d\d \d\d:\d\d:\d\d', 'written', f.read())
    return out


# (the same folder's name in both: the title names it)
at_end, as_run_goes = (os.path.join(WORK, way, os.path.basename(logs)) for way in ('at-end', 'as-run-goes'))
for folder in (at_end, as_run_goes):
    shutil.copytree(logs, folder, symlinks=True)
    shutil.rmtree(os.path.join(folder, 'executor', 'pages'), ignore_errors=True)
    if os.path.exists(os.path.join(folder, 'executor', 'coverage.pickle')):
        os.unlink(os.path.join(folder, 'executor', 'coverage.pickle'))
    for name in os.listdir(folder):
        if name.endswith('.html'):
            os.unlink(os.path.join(folder, name))
merged_logs = {tc: os.path.join(as_run_goes, tc + '.log') for tc in (PASS_TC, FAIL_TC)}
part_pages = suite_tool._Pages(as_run_goes, os.path.join(as_run_goes, 'executor'))
part_pages(merged_logs)
part_pages.close(merged_logs)
fed = [n for n, _ in (suite_tool._coverage_kept(as_run_goes) or {'fed': []})['fed']]
early = {tc: os.stat(os.path.join(as_run_goes, tc + '.html')).st_mtime_ns for tc in (PASS_TC, FAIL_TC)
         if os.path.exists(os.path.join(as_run_goes, tc + '.html'))}
for folder in (at_end, as_run_goes):
    with contextlib.redirect_stdout(io.StringIO()):
        suite_tool.cmd_finish(folder, lines)
made_early, made_late = pages_of(as_run_goes), pages_of(at_end)
check(set(early) == {PASS_TC, FAIL_TC} and
      os.stat(os.path.join(as_run_goes, PASS_TC + '.html')).st_mtime_ns == early[PASS_TC] and
      os.stat(os.path.join(as_run_goes, FAIL_TC + '.html')).st_mtime_ns != early[FAIL_TC],
      'the pages written as the run goes: the end rewrote only the expected failure\'s: %s' % sorted(early))
check(fed == [PASS_TC, FAIL_TC], 'the field coverage fed each test case\'s log as the run goes: %s' % fed)
check(made_early == made_late and PASS_TC + '.all.html' in made_early and
      '<p>expected fail</p>' in made_early.get(FAIL_TC + '.html', ''),
      'the report made as the run goes is the one made at the end: %s'
      % [n for n in sorted(set(made_early) | set(made_late)) if made_early.get(n) != made_late.get(n)])
# The run itself wrote its first test case's page as it went, where its merge had its turn.
print('pages written as the run went: %s' % sorted(os.listdir(os.path.join(logs, 'executor', 'pages')))
      if os.path.isdir(os.path.join(logs, 'executor', 'pages')) else 'none written as the run went')

rc, out2 = run_sh('--expect', junit, cfg, FAIL_TC)
check(rc == 0 and said(out2, 'against ') is not None and ': 0 regressions' in out2,
      'expected failure from the JUnit XML of the first run: exit 0 (got %d)' % rc)
rc, out3 = run_sh('--no-capture', '--expect', regress, cfg, FAIL_TC)
check(rc != 0 and said(out3, 'regression %s: ' % FAIL_TC) == 'fail (expected pass): ' + REASON,
      'a regression: exit non-zero (got %d), named with its reason' % rc)
nocap_page = os.path.join(os.path.dirname(said(out3, 'report: ') or '.'), FAIL_TC + '.html')
# An interface dumpcap cannot open: one line, and the run goes on.
rc, out4 = run_sh('--capture-on', 'no-such-if0', cfg, PASS_TC)
notes = re.findall(r'^run\.sh: no captures: .*$', out4, flags=re.M)
check(rc == 0 and len(notes) == 1 and 'no-such-if0' in notes[0] and notes[0].endswith('the run goes on without them')
      and re.search(r'^\[1/1\] %s  pass  ' % re.escape(PASS_TC), out4, flags=re.M) is not None,
      'dumpcap unable to capture: said once, and the run goes on: %s' % notes)

# --- deviations: accepted, refused, written ---------------------------------------------
iu_cfg = os.path.join(WORK, 'iu.cfg')
with open(iu_cfg, 'w') as f:
    for part in ('tests/msc/MSC_Tests_Scripted.cfg', 'tests/msc/iu/MSC_Tests_Iu_Scripted.cfg'):
        with open(os.path.join(SRC, part)) as g:
            f.write(g.read() + '\n')
baseline = os.path.join(WORK, 'msc.accept')


def line_of(out, tc):
    m = re.search(r'^\[1/1\] %s  (\S+)  \d+\.\d s(?:  (.*))?$' % re.escape(tc), out, flags=re.M)
    return (m.group(1), m.group(2) or '') if m else (None, None)


def cut(text, width=100):
    """A pass line's accepted deviation, shortened with an ellipsis."""
    return text if len(text) <= width else text[:width - 1] + '\u2026'


FAIL_TEXT = DEV_REASON[:100]  # a fail line's reason: its first 100 characters


# (what, arguments, verdict, the console line's text after it, the closing lines that must be
# there, the closing lines that must not)
ROWS = [
    ('not accepted: the test case fails naming it', ['--write-accept', baseline], 'fail', FAIL_TEXT,
     ['deviation iu-release-cause (15) in 1 test case: ' + IU_TC],
     ['accepted ']),
    ('accepted by name, with a name that nothing met', ['--accept', 'iu-release-cause,sms-deliver-tp-mms'],
     'pass', cut('accepted: ' + DEV_REASON),
     ['accepted iu-release-cause (15) in 1 test case: ' + IU_TC,
      'accepted, met by no test case: sms-deliver-tp-mms'], ['deviation ']),
    ('accepted with another value: still fails', ['--accept=iu-release-cause=16'], 'fail', FAIL_TEXT,
     ['deviation iu-release-cause (15) in 1 test case: ' + IU_TC,
      'accepted, met by no test case: iu-release-cause=16'], ['accepted iu-release-cause']),
]
def reason_of(index_path, tc):
    """The test case's verdict reason as the executor gave it."""
    with open(os.path.join(os.path.dirname(index_path), 'executor', 'results.jsonl')) as f:
        return next((r['reason'] for r in map(json.loads, f) if r['name'] == tc), None)


reports = {}
for what, args, verdict, text, closing, absent in ROWS:
    rc, out = run_sh(*(args + [iu_cfg, IU_TC]))
    said_lines = [l[len('run.sh: '):] for l in out.splitlines() if l.startswith('run.sh: ')]
    got = line_of(out, IU_TC)
    reports[what] = said(out, 'report: ')
    reason = reason_of(reports[what], IU_TC) if reports[what] else None
    check(rc == (0 if verdict == 'pass' else 1) and got == (verdict, text) and
          reason == (DEV_REASON if verdict == 'fail' else '') and
          all(c in said_lines for c in closing) and
          not any(l.startswith(a) for l in said_lines for a in absent),
          '%s: status %d, console line %s, closing lines %s, reason %s' % (what, rc, got, closing, reason))
with open(baseline) as f:
    written = [l.rstrip('\n') for l in f if not l.startswith('#')]
check(written == ['iu-release-cause=15  # first in %s' % IU_TC],
      '--write-accept: the deviation as NAME=VALUE with the test case it was first seen in: %s' % written)
with open(baseline + '.verdicts') as f:
    written = [l.split() for l in f if not l.startswith('#')]
check(written == [[IU_TC, 'pass']], '--write-accept: the verdicts with it accepted beside it: %s' % written)
# The baseline, named from the folder run.sh is started in.
e = dict(os.environ, SUITE_BUILD_DIR=BUILD)
p = subprocess.run([os.path.join(SRC, 'run.sh'), '--accept-file', 'msc.accept', '--expect',
                    'msc.accept.verdicts', iu_cfg, IU_TC], capture_output=True, text=True, env=e,
                   cwd=WORK, timeout=300)
out = p.stdout + p.stderr
print('--- run.sh --accept-file msc.accept --expect msc.accept.verdicts: status %d\n%s---'
      % (p.returncode, out), flush=True)
check(p.returncode == 0 and line_of(out, IU_TC)[0] == 'pass' and
      said(out, 'against msc.accept.verdicts: ') == '0 regressions, 0 fixed, 0 new, 0 missing',
      'a run with --accept-file of the written baseline and --expect of its verdicts passes')
# An entry of the configuration and one of --accept: the configuration's file is read after
# run.cfg, and run.sh's own file of entries after it, adding to its list.  Either accepts the
# deviation, and the other is named as met by nothing.
for own, given in (('sms-deliver-tp-mms', 'iu-release-cause'), ('iu-release-cause', 'sms-deliver-tp-mms')):
    own_cfg = os.path.join(WORK, 'iu-own.cfg')
    with open(own_cfg, 'w') as f:
        f.write(open(iu_cfg).read() + '[MODULE_PARAMETERS]\nMSC_Settings.mp_accepted_deviations := '
                '{ "%s" }\n' % own)
    rc, out = run_sh('--accept', given, own_cfg, IU_TC)
    check(rc == 0 and line_of(out, IU_TC) == ('pass', cut('accepted: ' + DEV_REASON)) and
          said(out, 'accepted, met by no test case: ') == 'sms-deliver-tp-mms',
          'the configuration accepts %s, --accept %s: both in force (status %d)' % (own, given, rc))

# --- in the browser ---------------------------------------------------------------------
profile = tempfile.mkdtemp(prefix='report-chromium-')
BROWSER = ['chromium', '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--user-data-dir=' + profile] + (['--no-sandbox'] if os.geteuid() == 0 else [])


def browse(page, *what):
    p = subprocess.run(BROWSER + list(what) + ['file://' + page], capture_output=True, text=True,
                       timeout=120)
    return p.stdout


def not_blank(png):
    if not os.path.isfile(png):
        return False
    w, h, rows = png_pixels.pixels(png)
    background = rows[0][0]
    other = sum(1 for r in rows[::2] for p in r[::2] if p != background)
    colours = {p for r in rows[::4] for p in r[::4]}
    print('      %s: %dx%d, %d pixels of %d sampled not background, %d colours'
          % (os.path.basename(png), w, h, other, (w // 2) * (h // 2), len(colours)))
    return other > w * h // 400 and len(colours) > 8


shot = os.path.join(WORK, 'report.png')
browse(index, '--window-size=1100,420', '--screenshot=' + shot)
check(not_blank(shot), 'index.html rendered, not blank')
page = os.path.join(logs, FAIL_TC + '.html')
page_shot = os.path.join(WORK, 'testcase.png')
browse(page, '--window-size=1100,1000', '--screenshot=' + page_shot)
check(not_blank(page_shot), 'the test case page rendered, not blank')


class Dom(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.elems = []
        self.folds = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'details':
            self.folds.append(attrs.get('data-fold'))
        attrs['_fold'] = self.folds[-1] if self.folds else None  # the group it is in
        self.elems.append((tag, attrs))

    def handle_endtag(self, tag):
        if tag == 'details' and self.folds:
            self.folds.pop()


def dom(page):
    d = Dom()
    d.feed(browse(page, '--dump-dom'))
    return d.elems


rows = [(a['data-testcase'], a['data-verdict']) for t, a in dom(index) if t == 'tr' and 'data-testcase' in a]
check(rows == [(PASS_TC, 'pass'), (FAIL_TC, 'fail')], 'the rows and verdicts of the report: %s' % rows)
elems = dom(page)
lanes = [a['data-lane'] for t, a in elems if t == 'g' and 'lane' in a.get('class', '').split()]
arrows = [(int(a['data-frame']), a['data-from'], a['data-to'], a['data-label'])
          for t, a in elems if t == 'g' and a.get('class') == 'arrow']
check(any(t == 'g' and a.get('class') == 'verdict-step' for t, a in elems), 'the verdict step is marked')

# The capture as tshark reads it, each frame's peer by the ports the scripted MSC drew: the
# MSC's listeners, to which the suite's peers connect, and the suite's (HLR, MGW).
env = os.environ
msc_side = {int(env['MSC_A_PORT']): 'BSC', int(env['MSC_SMPP_PORT']): 'SMSC',
            int(env['MSC_CTRL_PORT']): 'CTRL', int(env['MSC_VTY_PORT']): 'VTY',
            int(env['MSC_STP_VTY_PORT']): 'STP VTY'}
suite_side = {int(env['DEZUD_PORT_1']): 'HLR', int(env['DEZUD_PORT_2']): 'MGW'}
FRAME_FIELDS = ['frame.number', 'tcp.srcport', 'tcp.dstport', 'udp.srcport', 'udp.dstport', '_ws.col.Info',
                'frame.time_epoch']
rows = reader.tshark_rows(
    pcap, FRAME_FIELDS,
    ['-d', 'tcp.port==%s,gsm_ipa' % env['MSC_A_PORT'],
     '-d', 'tcp.port==%s,gsm_ipa' % env['DEZUD_PORT_1'], '-d', 'tcp.port==%s,gsm_ipa' % env['MSC_CTRL_PORT'],
     '-d', 'tcp.port==%s,smpp' % env['MSC_SMPP_PORT'], '-d', 'udp.port==%s,mgcp' % env['DEZUD_PORT_2'],
     '-Y', 'tcp.len > 0 or udp'])
want = []
vty_frames = 0
stp_vty = False  # every test case's f_init restores the MSC's ASP at the STP
frame_time = {}
for row in rows:
    num, ts, td, us, ud, info, epoch = (row[f] for f in FRAME_FIELDS)
    frame_time[int(num)] = float(epoch)
    src, dst = int(ts or us), int(td or ud)
    if src in suite_side or dst in msc_side:
        frm, to = suite_side.get(src) or msc_side[dst], 'MSC'
    elif dst in suite_side or src in msc_side:
        frm, to = 'MSC', suite_side.get(dst) or msc_side[src]
    else:
        continue
    if 'VTY' in (frm, to):
        vty_frames += 1
        continue
    if 'STP VTY' in (frm, to):
        stp_vty = True
        continue
    want.append((int(num), frm, to, info.strip()))
got = [(n, re.sub(r' \d+$', '', a), re.sub(r' \d+$', '', b), label) for n, a, b, label in arrows
       if 'VTY' not in (a, b) and 'STP VTY' not in (a, b)]
check(len(want) > 10 and got == want, 'the chart\'s arrows are the capture\'s messages as tshark names them '
      '(%d arrows, %d messages)' % (len(got), len(want)))
if got != want:
    for g, w in zip(got + [None] * len(want), want + [None] * len(got)):
        if g != w:
            print('      chart %s\n      tshark %s' % (g, w))
            break
# The set-up group: the arrows up to the line f_init logs last, the RANs' RESETs among them.
done = re.search(r'^(\S+ \S+) mtc USER f_init: set-up done$', merged, flags=re.M)
setup_end = datetime.datetime.strptime(done.group(1), '%Y/%b/%d %H:%M:%S.%f').timestamp() if done else None
in_setup = [int(a['data-frame']) for t, a in elems if t == 'g' and a.get('class') == 'arrow'
            and a['_fold'] == 'set-up']
summary = [a for t, a in elems if t == 'details' and a.get('data-fold') == 'set-up']
check(done is not None and summary and int(summary[0]['data-count']) == len(in_setup) and
      in_setup == [n for n, *_ in arrows if frame_time[n] <= setup_end] and
      {n for n, _, _, label in want if 'Reset' in label} <= set(in_setup) and
      not any(label.endswith('Location Updating Request') for n, _, _, label in want if n in in_setup),
      'the set-up group holds the %d arrows up to the end of f_init in the merged log, the RESETs '
      'among them, the location update not' % len(in_setup))
vty_arrows = [a for a in arrows if 'VTY' in (a[1], a[2])]
check(vty_frames > 0 and all(a[3].startswith('VTY: ') for a in vty_arrows) and
      sum(int(re.search(r'\((\d+) frames?\)$', a[3]).group(1)) for a in vty_arrows) == vty_frames,
      'the VTY\'s runs of frames, one arrow each, cover its %d frames' % vty_frames)
want_lanes = ['MSC'] + sorted({p for _, a, b, _ in got for p in (a, b) if p != 'MSC'} | {'VTY'} |
                              ({'STP VTY'} if stp_vty else set()),
                              key=['BSC', 'HLR', 'MGW', 'SMSC', 'CTRL', 'VTY', 'STP VTY'].index)
check([re.sub(r' \d+$', '', l) for l in lanes] == want_lanes and all(
      re.fullmatch(r'BSC [01]', l) for l in lanes if l.startswith('BSC')),
      'the lanes: the MSC and each peer by its configured name: %s' % lanes)

nocap = dom(nocap_page)
text = browse(nocap_page, '--dump-dom')
check(any(t == 'p' and a.get('class') == 'nocapture' for t, a in nocap) and 'capturing was turned off' in text
      and re.search(r'setverdict\(fail\).*%s' % re.escape(REASON), text) is not None,
      'without a capture the page says so and shows the verdict lines')
# --- the deviations in the browser ------------------------------------------------------
runs = {'accepted': reports['accepted by name, with a name that nothing met'],
        'failing': reports['not accepted: the test case fails naming it']}
for cls, index_path in runs.items():
    els = dom(index_path)
    chips = [(a['data-deviation'], a['data-value'], a['class']) for t, a in els
             if t == 'span' and 'data-deviation' in a]
    table = [(a['data-deviation'], a['class'], a['data-count']) for t, a in els
             if t == 'tr' and 'data-deviation' in a]
    unmet = [a['data-unmet'] for t, a in els if 'data-unmet' in a]
    check(chips == [('iu-release-cause', '15', 'dev ' + cls)] and table == [('iu-release-cause', cls, '1')]
          and unmet == (['sms-deliver-tp-mms'] if cls == 'accepted' else []),
          'index.html of the %s deviation: the test case\'s column %s, the table %s, met by nothing %s'
          % (cls, chips, table, unmet))
with open(runs['accepted']) as f:
    style = f.read()
colours = {c: re.search(r'\.dev\.%s \{ background: (#\w+); color: (#\w+); \}' % c, style) for c in runs}
check(all(colours.values()) and colours['accepted'].groups() != colours['failing'].groups(),
      'accepted deviations in a colour of their own: %s' % {c: m and m.groups() for c, m in colours.items()})
acc_logs = os.path.dirname(runs['accepted'])
elems = dom(os.path.join(acc_logs, IU_TC + '.html'))
listed = [(a['data-deviation'], a['data-value'], a['class'], a.get('data-anchor')) for t, a in elems
          if t == 'li' and 'data-deviation' in a]
marked = [(a['id'], a['data-deviations']) for t, a in elems if t == 'g' and 'data-deviations' in a]
# The deviation's time in the merged log, and the MSC's last message to the RNC before it.
with open(os.path.join(acc_logs, IU_TC + '.log'), errors='replace') as f:
    logged = re.search(r'^(\S+ \S+) .*SUITE-DEVIATION\|iu-release-cause\|15\|accepted\|', f.read(), flags=re.M)
when = datetime.datetime.strptime(logged.group(1), '%Y/%b/%d %H:%M:%S.%f').timestamp() if logged else 0
iu_port = env['MSC_IU_PORT']
frames = reader.tshark_rows(os.path.join(acc_logs, IU_TC + '.pcapng'),
                            ['frame.number', 'frame.time_epoch', '_ws.col.Info'],
                            ['-d', 'tcp.port==%s,gsm_ipa' % iu_port, '-Y', 'tcp.srcport == %s and tcp.len > 0' % iu_port])
before = [(int(r['frame.number']), r['_ws.col.Info']) for r in frames if float(r['frame.time_epoch']) <= when]
want = before[-1] if before else (None, '')
check(logged is not None and 'Iu-ReleaseCommand' in want[1] and
      listed == [('iu-release-cause', '15', 'deviation accepted', 'm%d' % want[0])] and
      marked == [('m%d' % want[0], 'iu-release-cause')],
      'the page lists the accepted deviation and the chart marks it on the MSC\'s last message to the RNC '
      'before it, frame %s (%s): listed %s, marked %s' % (want[0], want[1], listed, marked))

shutil.rmtree(profile, ignore_errors=True)
sys.exit(1 if failures else 0)
