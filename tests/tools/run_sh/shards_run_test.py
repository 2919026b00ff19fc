#!/usr/bin/env python3
"""./run.sh --shard and --merge as a CI system runs them, against the scripted MSC whose
location update reject is faulty, whose LOCATION UPDATING ACCEPT names the requested
location area and whose Iu releases carry a UTRAN cause (with-scripted-msc --fault
lu_imsi_reject --fault lu_accept_old_lai --fault iu_release_utran_cause, which this runs
under): eight test cases of two configurations, A and Iu, among them a failure and two
deviations that several test cases meet.

  - the run unsharded, then in three shards cut by its durations (its logs folder), each
    with the run's results as --expect; each shard names itself in its first line, its
    progress lines and its closing lines, and expects only its own test cases;
  - the shards cut the same list the same way (their records' digests), every test case
    in one of them;
  - the merge of the three: the same verdicts and reasons in the same order, the same
    counts, deviation lines and exit status as the unsharded run; in its report the same
    rows and the same deviations table, a page per test case whose links lead to files in
    the merged folder, and the note of the shards; one JUnit XML per module with the
    unsharded run's verdicts; --write-accept writes what it writes for the unsharded run,
    and --expect finds no regression against that run's results and names one against a
    list that expects the failure to pass;
  - an empty shard says so and passes; the merge refuses a missing shard, a shard given
    twice and shards of another count, each with its line.

  shards_run_test.py <source dir> <build dir> <work dir>"""
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from checks import check, failures  # noqa: E402

SRC, BUILD, WORK = sys.argv[1:4]
sys.path.insert(0, os.path.join(SRC, 'tools'))
from suiterun import expect  # noqa: E402

A_TCS = ['MSC_Tests.TC_cr_before_reset', 'MSC_Tests.TC_lu_imsi_noauth_tmsi', 'MSC_Tests.TC_lu_imsi_reject',
         'MSC_Tests.TC_cmserv_imsi_unknown', 'MSC_Tests.TC_cl3_no_payload', 'MSC_Tests.TC_lu_with_invalid_mcc_mnc']
IU_TCS = ['MSC_Tests_Iu.TC_iu_lu_imsi_reject', 'MSC_Tests_Iu.TC_iu_lu_imsi_auth3g_tmsi']
ALL = A_TCS + IU_TCS
FAIL_TC, REASON = 'MSC_Tests.TC_lu_imsi_reject', 'Expecting LU REJ, but got ACCEPT'


def run_sh(*args):
    e = dict(os.environ, SUITE_BUILD_DIR=BUILD)
    p = subprocess.run([os.path.join(SRC, 'run.sh')] + list(args), capture_output=True, text=True, env=e,
                       timeout=400, cwd=WORK)
    out = p.stdout + p.stderr
    print('--- run.sh %s: status %d\n%s---' % (' '.join(args), p.returncode, out), flush=True)
    return p.returncode, out


def said(out, prefix):
    return re.findall(r'^run\.sh: %s(.*)$' % re.escape(prefix), out, flags=re.M)


def logs_of(out):
    m = re.search(r'^run\.sh: (?:\[shard \d+/\d+\] )?report: (\S+)$', out, flags=re.M)
    return os.path.dirname(m.group(1)) if m else None


def results(logs):
    with open(os.path.join(logs, 'executor', 'results.jsonl')) as f:
        return [(r['name'], r['verdict'], r['reason']) for r in map(json.loads, f)]


def index_rows(logs):
    with open(os.path.join(logs, 'index.html')) as f:
        text = f.read()
    return (re.findall(r'data-testcase="([^"]+)" data-verdict="([^"]+)"', text),
            re.findall(r'<tr class="(failing|accepted)" data-deviation="([^"]+)" data-count="(\d+)">', text), text)


def closing(out, tag=''):
    """The counts and the deviation lines at the end of a run."""
    return [l for l in said(out, tag) if re.match(r'\d+ passed|deviation |accepted', l)]


def uncommented(path):
    with open(path) as f:
        return [l.rstrip('\n') for l in f if not l.startswith('#')]


def junit_verdicts(logs):
    """{module: {Module.TC: verdict}} of the run's JUnit XML files."""
    out = {}
    for dirpath, _, files in os.walk(os.path.join(logs, 'executor')):
        for name in files:
            if name.startswith('junit-') and name.endswith('.log'):
                got = expect.read(os.path.join(dirpath, name))
                out.setdefault(next(iter(got)).split('.')[0] if got else '', {}).update(got)
    return out


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
scripted = open(os.path.join(SRC, 'tests/msc/MSC_Tests_Scripted.cfg')).read()
iu_part = open(os.path.join(SRC, 'tests/msc/iu/MSC_Tests_Iu_Scripted.cfg')).read()
a_cfg, iu_cfg = os.path.join(WORK, 'a.cfg'), os.path.join(WORK, 'iu.cfg')
with open(a_cfg, 'w') as f:
    f.write(scripted + '\n[EXECUTE]\n' + '\n'.join(A_TCS) + '\n')
with open(iu_cfg, 'w') as f:
    f.write(scripted + '\n' + iu_part + '\n[EXECUTE]\n' + '\n'.join(IU_TCS) + '\n')

# --- the run unsharded ------------------------------------------------------------------
ref_rc, ref_out = run_sh('--write-accept', 'ref.accept', a_cfg, iu_cfg)
ref = logs_of(ref_out)
check(ref is not None and [n for n, _, _ in results(ref)] == ALL, 'the unsharded run of both configurations: %s' % ref)
if failures:
    sys.exit(1)
ref_results = results(ref)
verdicts = dict((n, (v, r)) for n, v, r in ref_results)
ref_closing = closing(ref_out)
check(verdicts[FAIL_TC][0] == 'fail' and REASON in verdicts[FAIL_TC][1] and
      any(re.match(r'deviation lu-accept-lai \(\S+\) in [2-9] test cases: ', l) for l in ref_closing) and
      any(l.startswith('deviation iu-release-cause ') for l in ref_closing),
      'the set has its failure and deviations that several test cases meet: %s' % ref_closing)
check(len([l for l in ref_out.splitlines() if re.match(r'\[\d/8\] ', l)]) == 8, 'the run\'s progress lines count to 8')

# --- three shards ------------------------------------------------------------------------
expected = os.path.join(ref, 'results.txt')
folders, records = [], []
for i in (1, 2, 3):
    rc, out = run_sh('--shard', '%d/3' % i, '--durations', ref, '--expect', expected, a_cfg, iu_cfg)
    logs = logs_of(out)
    folders.append(logs)
    with open(os.path.join(logs, 'executor', 'shard.json')) as f:
        records.append(json.load(f))
    mine = records[-1]['slice']
    tag = '[shard %d/3] ' % i
    first = said(out, tag + '%d of 8 test cases, ' % len(mine))
    progress = [l for l in out.splitlines() if l.startswith('[')]
    # The line first, and again among the closing lines.
    check(len(first) == 2 and 'by the durations of %s' % os.path.basename(ref) in first[0] and
          [l.split()[3] for l in progress] == mine and
          all(re.fullmatch(r'\[shard %d/3\] \[%d/%d\] \S+  [a-z]+  \d+\.\d s.*' % (i, k, len(mine)), l)
              for k, l in enumerate(progress, 1)) and
          said(out, tag + 'against results.txt: ') == ['0 regressions, 0 fixed, 0 new, 0 missing'] and rc == 0 and
          len(said(out, tag + 'report: ')) == 1 and
          len([l for l in said(out, tag) if re.match(r'\d+ passed, \d+ failed, \d+ other$', l)]) == 1,
          'shard %d/3: its line (%s), its progress lines, its closing lines, expecting its own test cases only (%d)'
          % (i, first, rc))
check(len({r['digest'] for r in records}) == 1 and sorted(tc for r in records for tc in r['slice']) == sorted(ALL)
      and all(r['slice'] == [tc for tc in ALL if tc in r['slice']] for r in records) and
      all(r['testcases'] == ALL for r in records),
      'the three shards cut the same list the same way, each test case in one, each slice in the list\'s order: %s'
      % [r['slice'] for r in records])

# --- merged ------------------------------------------------------------------------------
rc, out = run_sh('--merge', '--write-accept', 'merged.accept', *folders)
merged = logs_of(out)
check(merged is not None and results(merged) == ref_results, 'merged: the verdicts and reasons of the unsharded run')
if failures:
    sys.exit(1)
check(rc == ref_rc and closing(out) == ref_closing, 'merged: the exit status %d, counts and deviation lines %s'
      % (rc, closing(out)))
rows, devs, text = index_rows(merged)
ref_rows, ref_devs, _ = index_rows(ref)
check(rows == ref_rows and devs == ref_devs and 'Merged from 3 shards of 8 test cases: 1/3 in %s' % folders[0] in text,
      'merged report: the rows %s, the deviations table %s and the note of the shards' % (rows, devs))
links = re.findall(r'href="([^"#]+)"', text)
check(links and all(os.path.isfile(os.path.join(merged, l)) for l in links) and
      all(os.path.isfile(os.path.join(merged, tc + ext)) for tc in ALL for ext in ('.html', '.log', '.pcapng')),
      'merged report: every page, log and capture it links in the merged folder (%d links)' % len(links))
for tc in ALL:
    with open(os.path.join(ref, tc + '.html')) as f, open(os.path.join(merged, tc + '.html')) as g:
        a, b = f.read(), g.read()
    check(('Message sequence chart' in a) == ('Message sequence chart' in b) and
          re.findall(r'data-deviation="[^"]+" data-value="[^"]+"', a) ==
          re.findall(r'data-deviation="[^"]+" data-value="[^"]+"', b), 'merged page of %s: its chart and deviations' % tc)
junit = junit_verdicts(merged)
check(junit == junit_verdicts(ref) and set(junit) == {'MSC_Tests', 'MSC_Tests_Iu'} and len(said(out, 'JUnit XML: ')) == 2,
      'merged: one JUnit XML per module, with the verdicts of the unsharded run\'s: %s' % said(out, 'JUnit XML: '))
check(uncommented(os.path.join(WORK, 'merged.accept')) == uncommented(os.path.join(WORK, 'ref.accept')) and
      uncommented(os.path.join(WORK, 'merged.accept.verdicts')) == uncommented(os.path.join(WORK, 'ref.accept.verdicts'))
      and [l.split('#')[0] for l in uncommented(os.path.join(merged, 'results.txt'))] ==
      [l.split('#')[0] for l in uncommented(expected)],
      'merged: --write-accept and results.txt as of the unsharded run')
rc, out = run_sh('--merge', '--expect', expected, *folders)
check(rc == 0 and said(out, 'against results.txt: ') == ['0 regressions, 0 fixed, 0 new, 0 missing'],
      'merged with --expect of the unsharded run\'s results: no regression (status %d)' % rc)
with open(os.path.join(WORK, 'regress.txt'), 'w') as f:
    f.write('%s pass\n' % FAIL_TC)
rc, out = run_sh('--merge', '--expect', 'regress.txt', *folders)
check(rc == 1 and len(said(out, 'regression %s: fail (expected pass): ' % FAIL_TC)) == 1,
      'merged with --expect of a list that expects the failure to pass: the regression named (status %d)' % rc)

# --- an empty shard, and the merges refused -------------------------------------------------
rc, out = run_sh('--shard', '9/9', a_cfg, iu_cfg)
empty = logs_of(out)
check(rc == 0 and said(out, '[shard 9/9] ')[:1] ==
      ['no test case falls to this shard (8 test cases over 9 shards): it runs none'] and
      said(out, '[shard 9/9] 0 passed, 0 failed, 0 other') == [''] and empty is not None and
      index_rows(empty)[0] == [] and not said(out, '[shard 9/9] JUnit XML'),
      'an empty shard: says so, writes its empty report, passes (status %d)' % rc)
copy = os.path.join(WORK, 'shard-2-again')
shutil.copytree(folders[1], copy)
two = records[1]['slice']
ROWS = [
    ('a missing shard', [folders[0], folders[2]],
     'shard 2/3 missing: %d test case%s not run: %s' % (len(two), '' if len(two) == 1 else 's', ', '.join(two))),
    ('a shard given twice', folders + [copy],
     '%d test case%s in 2 shards, 2/3 (%s) and 2/3 (%s): %s'
     % (len(two), '' if len(two) == 1 else 's', folders[1], copy, ', '.join(two))),
    ('a shard of another count', folders + [empty],
     'the shards were cut from different lists of test cases (or durations): %s: shard 1/3 of 8 test cases, '
     'by the durations of %s; %s: shard 9/9 of 8 test cases, by count; ' % (folders[0], os.path.basename(ref), empty)),
]
for what, given, line in ROWS:
    rc, out = run_sh('--merge', *given)
    lines = said(out, '')
    check(rc == 2 and any(l.startswith(line) for l in lines) and
          lines[-1] == 'nothing merged: each test case of the run must come from one shard, once',
          '%s: refused, naming it (status %d)' % (what, rc))
sys.exit(1 if failures else 0)
