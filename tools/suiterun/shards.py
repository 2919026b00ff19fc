"""One run spread over several MSCs at once: ./run.sh --shard I/N runs the I-th of N slices of
the test cases that the run would otherwise run, each shard in a CI job with an MSC of its
own, and ./run.sh --merge puts the shards' logs folders back together as one run.

Every job cuts the same slices from the same inputs alone: the ordered list of the run's
test cases (its configurations' control parts one after another, or the named test cases)
and, with --durations, what each took in an earlier run, in whole milliseconds so that no
rounding differs between machines.  The longest test case goes first, to the shard that holds
the least time so far (ties: the one with fewer test cases, then the lower number); each
slice then runs in the list's order, so that a module's control order holds inside it.  The
spread between the fullest shard and the emptiest stays within the longest test case: the
fullest was the emptiest when it took its last one.  Without durations every test case weighs
the same and the slices differ by one test case at most; a test case that the durations do
not name weighs their median.

A shard records what it is in executor/shard.json: its number, the count, the whole list and
the weights it was cut by (and so every slice) and a digest of both.  The merge reads the
records to tell shards cut from other inputs, a shard missing or given twice and a test case
that ran in two shards or in none; it refuses those, naming them.  Else it writes one logs
folder as a run of several parts writes it: the shards' executor folders under
executor/shard-<I>/, each test case's files beside index.html (hard links where the file
system allows, else copies), executor/results.jsonl in the list's order and one JUnit XML per
module; run.sh's end of a run then writes the report, the results and the deviations of it as
of any run."""
import hashlib
import json
import os
import re
import shutil
import statistics
import time
import xml.etree.ElementTree as ET

from . import expect

RECORD = 'shard.json'   # in executor/ of a shard's logs folder
MERGED = 'merged.json'  # in executor/ of a merged one


class Refused(Exception):
    pass


def parse(spec):
    """(I, N) of "I/N"."""
    m = re.fullmatch(r'(\d+)/(\d+)', spec or '')
    if not m or not 1 <= int(m.group(1)) <= int(m.group(2)):
        raise Refused('--shard takes I/N, the I-th of N shards (1 <= I <= N), not "%s"' % spec)
    return int(m.group(1)), int(m.group(2))


def took(seconds):
    if seconds < 60:
        return '%.1f s' % seconds
    minutes = int(round(seconds)) // 60
    if minutes < 60:
        return '%d min %02d s' % (minutes, int(round(seconds)) % 60)
    return '%d h %02d min' % (minutes // 60, minutes % 60)


def assign(weights, n):
    """The indices of the weights in each of n slices, each slice in increasing order, and
    the slices' loads."""
    loads, counts, slices = [0] * n, [0] * n, [[] for _ in range(n)]
    for k in sorted(range(len(weights)), key=lambda k: (-weights[k], k)):
        s = min(range(n), key=lambda j: (loads[j], counts[j], j))
        slices[s].append(k)
        loads[s] += weights[k]
        counts[s] += 1
    return [sorted(s) for s in slices], loads


class Cut:
    """The N slices of an ordered list of test cases.  durations: {Module.TC: seconds} of an
    earlier run, or None to cut by count; source: the file they came from, as it is named."""

    def __init__(self, testcases, n, durations=None, source=None):
        self.testcases, self.twice = [], []
        for tc in testcases:
            (self.twice if tc in self.testcases else self.testcases).append(tc)
        self.n, self.source = n, source
        ms = {tc: max(0, int(round(durations[tc] * 1000))) for tc in self.testcases
              if durations and tc in durations}
        self.by_time = bool(ms)
        self.without = len(self.testcases) - len(ms) if durations is not None else 0
        self.default = statistics.median_low(ms.values()) if ms else 1
        self.weights = [ms.get(tc, self.default) for tc in self.testcases]
        self._cut()

    def _cut(self):
        slices, self.loads = assign(self.weights, self.n)
        self.slices = [[self.testcases[k] for k in s] for s in slices]
        self.digest = hashlib.sha256(json.dumps([self.testcases, self.weights]).encode()).hexdigest()[:16]

    @classmethod
    def of_record(cls, record):
        self = cls.__new__(cls)
        self.testcases, self.twice, self.n = record['testcases'], [], record['of']
        self.weights, self.by_time = record['weights'], record['by_time']
        self.source, self.without, self.default = record['durations'], record['without'], record['default']
        self._cut()
        return self

    def record(self, i):
        return {'shard': i, 'of': self.n, 'digest': self.digest, 'slice': self.slices[i - 1],
                'testcases': self.testcases, 'weights': self.weights, 'by_time': self.by_time,
                'durations': self.source, 'without': self.without, 'default': self.default}

    def describe(self, i):
        """What shard i runs, in one line that its number goes before."""
        mine, total = self.slices[i - 1], len(self.testcases)
        if not mine:
            return ('no test case falls to this shard (%d test case%s over %d shards): it runs none'
                    % (total, '' if total == 1 else 's', self.n))
        text = '%d of %d test cases' % (len(mine), total)
        if self.by_time:
            text += ', %s of %s by the durations of %s' % (took(self.loads[i - 1] / 1000.0),
                                                          took(sum(self.weights) / 1000.0), self.source)
            if self.without:
                text += ' (%d without a duration there, counted at the median of the others, %s)' % (
                    self.without, took(self.default / 1000.0))
        elif self.source is not None:
            text += ', by their count (%s gives the duration of none of them)' % self.source
        else:
            text += ', by their count'
        return text


def write_record(exec_dir, cut, i):
    with open(os.path.join(exec_dir, RECORD), 'w') as f:
        json.dump(cut.record(i), f)


def _load(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def record_of(logs_dir):
    """The shard record of a logs folder, or None."""
    return _load(os.path.join(logs_dir, 'executor', RECORD))


def merged_of(logs_dir):
    """What a merged logs folder was merged from, or None."""
    return _load(os.path.join(logs_dir, 'executor', MERGED))


# --- the merge -------------------------------------------------------------------------

class Shard:
    """A shard's logs folder: its record and the results of its test cases in the order
    they ran."""

    def __init__(self, folder, results):
        self.folder = folder
        record = record_of(folder)
        if not os.path.isdir(folder):
            raise Refused('no folder %s' % folder)
        if merged_of(folder) is not None:
            raise Refused('%s is the logs folder of a merge, not of a shard' % folder)
        if not isinstance(record, dict) or 'digest' not in record:
            why = ('it has no executor/%s: a run of ./run.sh --shard I/N writes that'
                   if not os.path.exists(os.path.join(folder, 'executor', RECORD))
                   else 'its executor/%s is unreadable')
            raise Refused('%s is no shard\'s logs folder: %s' % (folder, why % RECORD))
        self.record, self.i, self.n = record, record['shard'], record['of']
        self.results = results

    def name(self):
        return '%d/%d (%s)' % (self.i, self.n, self.folder)


def _names(tcs):
    return ', '.join(tcs)


def problems(shards):
    """Why the shards cannot be merged, one line each; none where they can."""
    first = shards[0]
    cut_of = lambda s: '%s: shard %d/%d of %d test cases, %s' % (
        s.folder, s.i, s.n, len(s.record['testcases']),
        'by the durations of %s' % s.record['durations'] if s.record['by_time'] else 'by count')
    other = [s for s in shards if (s.n, s.record['digest']) != (first.n, first.record['digest'])]
    if other:
        return ['the shards were cut from different lists of test cases (or durations): %s; every '
                'shard must be run with the same configurations, test cases and --durations'
                % '; '.join(cut_of(s) for s in [first] + other)]
    out = []
    cut = Cut.of_record(first.record)
    where = {}
    for s in shards:
        for r in s.results:
            where.setdefault(r['name'], []).append(s)
    twice = {}
    for tc, held in where.items():
        if len(held) > 1:
            twice.setdefault(tuple(held), []).append(tc)
    for held, tcs in twice.items():
        count = '%d test case%s' % (len(tcs), '' if len(tcs) == 1 else 's')
        if len(set(held)) == 1:
            out.append('%s ran %d times in shard %s: %s' % (count, len(held), held[0].name(), _names(tcs)))
        else:
            out.append('%s in %d shards, %s: %s' % (count, len(held), ' and '.join(s.name() for s in held),
                                                    _names(tcs)))
    numbers = {s.i for s in shards}
    for i in range(1, cut.n + 1):
        lost = [tc for tc in cut.slices[i - 1] if tc not in where]
        if i not in numbers:
            out.append('shard %d/%d missing: %s' % (i, cut.n, '%d test case%s not run: %s' % (
                len(lost), '' if len(lost) == 1 else 's', _names(lost)) if lost else 'it had no test case to run'))
        elif lost:
            s = next(s for s in shards if s.i == i)
            out.append('shard %s did not run %d of its %d test cases: %s'
                       % (s.name(), len(lost), len(cut.slices[i - 1]), _names(lost)))
    return out


def _place(src, dst):
    """dst as a hard link to src, or a copy where the file system allows none."""
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def _is_junit(name):
    return name.startswith('junit-') and name.endswith('.log')


def gather(shards, out_dir):
    """Writes the merged logs folder (see above) but for what run.sh's end of a run writes;
    returns the results in the list's order."""
    cut = Cut.of_record(shards[0].record)
    order = {tc: k for k, tc in enumerate(cut.testcases)}
    merged = []
    suites = {}
    expected = []
    for s in sorted(shards, key=lambda s: s.i):
        src, part = os.path.join(s.folder, 'executor'), os.path.join('executor', 'shard-%d' % s.i)
        for dirpath, _, files in os.walk(src):
            for name in files:
                path = os.path.join(dirpath, name)
                if _is_junit(name):
                    # One XML per module of the merged run instead; a copy would count twice
                    # in a CI system that collects every junit-*.log.
                    for suite in expect.junit_suites(path):
                        module = suites.setdefault(suite.get('name') or '', {'cases': {}, 'time': 0.0})
                        module['time'] += float(suite.get('time') or 0)
                        module['cases'].update(expect.junit_testcases(path, [suite]))
                    continue
                _place(path, os.path.join(out_dir, part, os.path.relpath(path, src)))
        try:
            with open(os.path.join(src, 'expected.txt')) as f:
                expected.append(f.read())
        except OSError:
            pass
        mine = {r['name'] + '.' for r in s.results}
        for name in sorted(os.listdir(s.folder)):
            stem = next((p for p in mine if name.startswith(p)), None)
            if stem is not None and not name.endswith('.html'):
                _place(os.path.join(s.folder, name), os.path.join(out_dir, name))
        for r in s.results:
            r = dict(r, part=os.path.normpath(os.path.join(part, os.path.relpath(r.get('part') or 'executor',
                                                                               'executor'))))
            merged.append((order.get(r['name'], len(order)), s.i, r))
    merged = [r for _, _, r in sorted(merged, key=lambda m: m[:2])]
    with open(os.path.join(out_dir, 'executor', 'results.jsonl'), 'w') as f:
        f.write(''.join(json.dumps(r) + '\n' for r in merged))
    if len(expected) == len(shards):
        # Runs against the scripted MSC: what CI expects of each shard's slice.
        with open(os.path.join(out_dir, 'executor', 'expected.txt'), 'w') as f:
            f.write(''.join(expected))
    _write_junit(out_dir, suites, [r['name'] for r in merged])
    starts = [r['start'] for r in merged if r.get('start')]
    with open(os.path.join(out_dir, 'executor', MERGED), 'w') as f:
        json.dump({'of': cut.n, 'testcases': len(cut.testcases), 'digest': cut.digest,
                   'start': min(starts) if starts else None,
                   'shards': [{'shard': s.i, 'folder': os.path.abspath(s.folder), 'testcases': len(s.results)}
                              for s in sorted(shards, key=lambda s: s.i)]}, f)
    return merged


def _write_junit(out_dir, suites, names):
    """executor/junit-<Module>.log: the shards' <testcase> elements of each module in the
    merged run's order, under one <testsuite> with their counts, as the executor's JUnit
    logger counts them, and the sum of the shards' times."""
    for module, suite in suites.items():
        cases = suite['cases']
        ordered = [cases[n] for n in names if n in cases] + [c for n, c in cases.items() if n not in names]
        verdicts = [expect.junit_verdict(c) for c in ordered]
        root = ET.Element('testsuite', name=module, tests=str(len(ordered)), failures=str(verdicts.count('fail')),
                          errors=str(verdicts.count('error')), skipped=str(verdicts.count('none')),
                          inconc=str(verdicts.count('inconc')), time='%.2f' % suite['time'])
        root.extend(ordered)
        ET.indent(root)
        ET.ElementTree(root).write(os.path.join(out_dir, 'executor', 'junit-%s.log' % module),
                                   encoding='utf-8', xml_declaration=True)


# --- what the end of a run says of it -----------------------------------------------------

def note(logs_dir):
    """What the run is, where it is a shard or a merge of shards: (the lines of the report's
    head, the lines of run.sh's end, the slice of a shard or None)."""
    record = record_of(logs_dir)
    if record is not None:
        what = Cut.of_record(record).describe(record['shard'])
        return (['Shard %d/%d of a run: %s; ./run.sh --merge puts the logs folders of the %d shards '
                 'together' % (record['shard'], record['of'], what, record['of'])], [what], record['slice'])
    merged = merged_of(logs_dir)
    if merged is not None:
        what = ('merged from %d shards of %d test cases: %s'
                % (merged['of'], merged['testcases'],
                   ', '.join('%d/%d in %s (%d)' % (s['shard'], merged['of'], s['folder'], s['testcases'])
                             for s in merged['shards'])))
        return [what[0].upper() + what[1:]], [what], None
    return [], [], None


def started(logs_dir):
    """When the run started, as its title gives it: the time that its folder is named by, or
    for a merged run the start of its first test case."""
    merged = merged_of(logs_dir)
    if merged is not None and merged.get('start'):
        return time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(merged['start']))
    folder = os.path.basename(os.path.normpath(logs_dir))
    m = re.match(r'(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)', folder)
    return '%s-%s-%s %s:%s:%s' % m.groups() if m else folder
