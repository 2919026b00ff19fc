#!/usr/bin/env python3
"""The slices of ./run.sh --shard and the checks of ./run.sh --merge, on lists, durations and
logs folders made here:
  - the slices: the same from a second computation (and from durations read in another
    order), every test case in exactly one, each in the list's order; with durations their
    loads within the longest test case of each other, without them their counts within one;
    a test case without a duration at the median of the others;
  - the durations read from a JUnit XML, from the results.txt that every run writes (which
    --expect still reads as verdicts) and from its logs folder;
  - the merge: a complete set of shards, one with an empty slice among them, gives the test
    cases in the list's order, each one's files beside the report, the shards' executor
    folders under executor/shard-<I>/ without their JUnit XML, and one JUnit XML per module
    with the shards' test cases and counts; a missing shard, a shard given twice, a test
    case that a present shard did not run and shards cut from different lists are each
    refused with their own line.

  shards_test.py <source dir>"""
import json
import os
import random
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import expect, shards  # noqa: E402

TCS = ['MSC_Tests.TC_%02d' % k for k in range(23)] + ['MSC_Tests_Iu.TC_iu_%02d' % k for k in range(9)]
rng = random.Random(7)
# Durations as a run's test cases have them: most short, a few timer cases of minutes.
TIMES = {tc: round(rng.choice([rng.uniform(0.3, 4), rng.uniform(0.3, 4), rng.uniform(30, 200)]), 3)
         for tc in TCS}

# (what, list, N, durations or None)
CUTS = [
    ('a run by its durations in 3 shards', TCS, 3, TIMES),
    ('a run by its durations in 5 shards', TCS, 5, TIMES),
    ('one test case far longer than the rest', TCS, 4, dict(TIMES, **{TCS[3]: 3000.0})),
    ('equal durations', TCS, 3, {tc: 2.0 for tc in TCS}),
    ('a third of them without a duration', TCS, 3, {tc: t for tc, t in TIMES.items() if hash(tc) % 3}),
    ('by their count', TCS, 4, None),
    ('more shards than test cases', TCS[:3], 5, TIMES),
    ('one shard', TCS, 1, TIMES),
]
for what, tcs, n, durations in CUTS:
    cut = shards.Cut(tcs, n, durations, 'junit.xml' if durations else None)
    shuffled = None if durations is None else dict(sorted(durations.items(), key=lambda _: rng.random()))
    again = shards.Cut(list(tcs), n, shuffled, 'junit.xml' if durations else None)
    check(again.slices == cut.slices and again.digest == cut.digest,
          '%s: the same slices on a second computation' % what)
    check(sorted(tc for s in cut.slices for tc in s) == sorted(tcs) and len(cut.slices) == n,
          '%s: every test case in exactly one of %d slices' % (what, n))
    check(all(s == [tc for tc in tcs if tc in s] for s in cut.slices), '%s: each slice in the list\'s order' % what)
    check(shards.Cut.of_record(cut.record(1)).slices == cut.slices,
          '%s: the slices again from a shard\'s record' % what)
    loads = [sum(cut.weights[tcs.index(tc)] for tc in s) for s in cut.slices]
    if durations:
        spread, longest = max(loads) - min(loads), max(cut.weights)
        check(spread <= longest, '%s: the loads %s ms within the longest test case, %d ms' % (what, loads, longest))
    else:
        counts = [len(s) for s in cut.slices]
        check(max(counts) - min(counts) <= 1, '%s: the counts %s within one' % (what, counts))

# A test case without a duration weighs the median of the others'.
known = {TCS[0]: 1.0, TCS[1]: 5.0, TCS[2]: 100.0}
cut = shards.Cut(TCS[:5], 2, known, 'results.txt')
check(cut.weights == [1000, 5000, 100000, 5000, 5000] and cut.without == 2,
      'two test cases without a duration at the median of the three with one: %s' % cut.weights)
line = cut.describe(1)
check(line.startswith('%d of 5 test cases, ' % len(cut.slices[0])) and 'by the durations of results.txt' in line
      and '(2 without a duration there, counted at the median of the others, 5.0 s)' in line, 'the shard\'s line: %s' % line)
cut = shards.Cut(TCS[:2], 3, {}, 'other.xml')
check(cut.describe(3) == 'no test case falls to this shard (2 test cases over 3 shards): it runs none'
      and cut.describe(1) == '1 of 2 test cases, by their count (other.xml gives the duration of none of them)',
      'an empty slice, and durations that name none of the test cases: %s; %s' % (cut.describe(3), cut.describe(1)))
cut = shards.Cut(TCS[:3] + TCS[:1], 2)
check(cut.testcases == TCS[:3] and cut.twice == TCS[:1], 'a test case twice in the list is cut once')
for spec, want in (('2/3', (2, 3)), ('1/1', (1, 1)), ('0/3', None), ('4/3', None), ('2', None), ('a/b', None)):
    try:
        got = shards.parse(spec)
    except shards.Refused:
        got = None
    check(got == want, '--shard %s: %s' % (spec, got))

# --- the durations of an earlier run ------------------------------------------------------
work = tempfile.mkdtemp(prefix='shards-test-')
junit = os.path.join(work, 'junit-MSC_Tests-1.log')
with open(junit, 'w') as f:
    f.write("<?xml version='1.0'?>\n<testsuite name='MSC_Tests' tests='2' failures='1'>\n"
            "<testcase classname='MSC_Tests' name='TC_00' time='0.372'/>\n"
            "<testcase classname='MSC_Tests' name='TC_01' time='31.5'><failure type='fail-verdict'>x</failure>"
            "</testcase>\n<testcase classname='MSC_Tests' name='TC_02'/>\n</testsuite>\n")
check(expect.durations(junit) == {'MSC_Tests.TC_00': 0.372, 'MSC_Tests.TC_01': 31.5},
      'the durations of a JUnit XML, from its time attributes')
run = os.path.join(work, 'run')
os.makedirs(run)
cases = [{'name': TCS[0], 'verdict': 'pass', 'duration': 0.3721}, {'name': TCS[1], 'verdict': 'fail', 'duration': 31.5},
         {'name': TCS[2], 'verdict': 'skipped'}, {'name': TCS[3], 'verdict': 'stopped', 'duration': 4.0}]
path = expect.write_results(run, cases, 'test run of today')
check(expect.durations(path) == {TCS[0]: 0.372, TCS[1]: 31.5} and expect.durations(run) == expect.durations(path),
      'the durations of results.txt and of its logs folder, not those of a stopped test case')
check(expect.read(path) == {TCS[0]: 'pass', TCS[1]: 'fail'}, 'results.txt read by --expect: %s' % expect.read(path))


# --- the merge ---------------------------------------------------------------------------
def shard_folder(name, cut, i, ran=None, module_of=lambda tc: tc.split('.')[0]):
    """A shard's logs folder as a run of it writes one: its record, its results in parts by
    module, a log and a capture per test case, each part's JUnit XML."""
    folder = os.path.join(work, name)
    os.makedirs(os.path.join(folder, 'executor'))
    shards.write_record(os.path.join(folder, 'executor'), cut, i)
    results = []
    for tc in cut.slices[i - 1] if ran is None else ran:
        part = os.path.join('executor', module_of(tc))
        results.append({'name': tc, 'verdict': 'fail' if tc.endswith('1') else 'pass', 'reason': '',
                        'start': 1000.0 + len(results), 'end': 1001.0 + len(results), 'part': part})
        for ext in ('.log', '.pcapng', '.html'):
            with open(os.path.join(folder, tc + ext), 'w') as f:
                f.write('%s of shard %d\n' % (ext, i))
    for module in sorted({module_of(r['name']) for r in results}):
        mine = [r for r in results if module_of(r['name']) == module]
        os.makedirs(os.path.join(folder, 'executor', module))
        with open(os.path.join(folder, 'executor', module, 'junit-%s-%d.log' % (module, i)), 'w') as f:
            f.write("<?xml version='1.0'?>\n<testsuite name='%s' tests='%d' time='2.5'>\n%s</testsuite>\n"
                    % (module, len(mine), ''.join(
                        "<testcase classname='%s' name='%s' time='1.0'>%s</testcase>\n"
                        % (module, r['name'].split('.', 1)[1],
                           '<failure type="fail-verdict">no</failure>' if r['verdict'] == 'fail' else '')
                        for r in mine)))
        with open(os.path.join(folder, 'executor', module, 'console.log'), 'w') as f:
            f.write('console of shard %d\n' % i)
    with open(os.path.join(folder, 'executor', 'results.jsonl'), 'w') as f:
        f.write(''.join(json.dumps(r) + '\n' for r in results))
    return folder


def load(folder):
    results = []
    path = os.path.join(folder, 'executor', 'results.jsonl')
    if os.path.exists(path):
        with open(path) as f:
            results = [json.loads(line) for line in f if line.strip()]
    return shards.Shard(folder, results)


tcs = TCS[:5] + TCS[-3:]
cut = shards.Cut(tcs, 9, TIMES, 'junit.xml')  # 8 test cases in 9 shards: one has none
empty = [i for i in range(1, 10) if not cut.slices[i - 1]]
folders = [shard_folder('s%d' % i, cut, i) for i in range(1, 10)]
got = [load(f) for f in reversed(folders)]
check(empty == [9] and shards.problems(got) == [], 'nine shards, the last one empty: merged (%s)'
      % shards.problems(got))
out = os.path.join(work, 'merged')
merged = shards.gather(got, out)
check([r['name'] for r in merged] == tcs, 'the merged results in the list\'s order: %s' % [r['name'] for r in merged])
part = merged[0]['part']
i = next(k for k in range(1, 10) if tcs[0] in cut.slices[k - 1])
check(part == 'executor/shard-%d/MSC_Tests' % i and
      os.path.isfile(os.path.join(out, part, 'console.log')) and
      not any(n.startswith('junit-') for _, _, files in os.walk(os.path.join(out, 'executor', 'shard-%d' % i))
              for n in files),
      'a shard\'s executor folder under executor/shard-<I>/, without its JUnit XML: %s' % part)
check(all(os.path.isfile(os.path.join(out, tc + ext)) for tc in tcs for ext in ('.log', '.pcapng'))
      and not any(os.path.exists(os.path.join(out, tc + '.html')) for tc in tcs),
      'each test case\'s log and capture beside the report, its page left for the report to write')
for module in ('MSC_Tests', 'MSC_Tests_Iu'):
    path = os.path.join(out, 'executor', 'junit-%s.log' % module)
    suite = ET.parse(path).getroot()
    names = ['%s.%s' % (module, c.get('name')) for c in suite.iter('testcase')]
    want = [tc for tc in tcs if tc.startswith(module + '.')]
    fails = sum(1 for tc in want if tc.endswith('1'))
    held = sum(1 for k in range(9) if any(tc in want for tc in cut.slices[k]))
    check(names == want and suite.get('tests') == str(len(want)) and suite.get('failures') == str(fails)
          and suite.get('errors') == suite.get('skipped') == '0' and suite.get('time') == '%.2f' % (2.5 * held)
          and expect.read(path) == {tc: 'fail' if tc.endswith('1') else 'pass' for tc in want},
          'one JUnit XML of %s with the shards\' test cases in the run\'s order, %d of them failed, the time '
          'of the %d shards that ran them: %s' % (module, fails, held, names))
note = shards.note(out)[1][0]
check(note.startswith('merged from 9 shards of 8 test cases: 1/9 in %s (' % folders[0]), 'the merged run\'s note: %s'
      % note)

# Refused, each with its line: three shards, and the nine above for the empty one.
cut3 = shards.Cut(tcs, 3)
three = [shard_folder('t%d' % i, cut3, i) for i in (1, 2, 3)]
slice2 = cut3.slices[1]
second = shard_folder('t2-again', cut3, 2)
partial = shard_folder('t2-partial', cut3, 2, ran=slice2[:1])
ROWS = [
    ('a missing shard', [load(three[0]), load(three[2])],
     ['shard 2/3 missing: %d test cases not run: %s' % (len(slice2), ', '.join(slice2))]),
    ('a shard given twice', [load(f) for f in three] + [load(second)],
     ['%d test cases in 2 shards, 2/3 (%s) and 2/3 (%s): %s' % (len(slice2), three[1], second, ', '.join(slice2))]),
    ('a shard that did not run all of its slice', [load(three[0]), load(partial), load(three[2])],
     ['shard 2/3 (%s) did not run %d of its %d test cases: %s'
      % (partial, len(slice2) - 1, len(slice2), ', '.join(slice2[1:]))]),
    ('the empty shard missing', [load(f) for f in folders[:-1]], ['shard 9/9 missing: it had no test case to run']),
]
for what, given, want in ROWS:
    got = shards.problems(given)
    check(len(slice2) > 1 and got == want, '%s: refused with %s' % (what, got))
other = shards.Cut(tcs[:-1], 9, TIMES, 'junit.xml')
got = shards.problems([load(f) for f in folders[:8]] + [load(shard_folder('s9-other', other, 9))])
check(len(got) == 1 and got[0].startswith('the shards were cut from different lists of test cases (or durations): ')
      and '%s: shard 9/9 of 7 test cases, by the durations of junit.xml' % os.path.join(work, 's9-other') in got[0],
      'shards cut from different lists: %s' % got)
for folder, want in ((os.path.join(work, 'run'), 'is no shard\'s logs folder: it has no executor/shard.json'),
                     (out, 'is the logs folder of a merge, not of a shard'),
                     (os.path.join(work, 'nowhere'), 'no folder')):
    try:
        load(folder)
        said = None
    except shards.Refused as e:
        said = str(e)
    check(said is not None and want in said, 'not a shard\'s folder: %s' % said)

shutil.rmtree(work)
sys.exit(1 if failures else 0)
