#!/usr/bin/env python3
"""The test cases' logs merged as a part runs (logs.Merger) against the merge of the whole
part at its end (logs.merge, ttcn3_logmerge of every file): on an executor's folder made here
as the executor writes it, the same file for every test case, each written once the next test
case has begun.  The rows: a component's last lines written after the next test case began
(they went to that one), a pending line a component writes last with its earlier time, a
component created by a later test case, the host controller's lines, and a test case the
executor died in (no verdict: to the next test case's start, in the files of the executor
started again).  Test cases that the run left to merge (a busy processor) are merged together,
in one ttcn3_logmerge; and the part's end, which waits for the merge, has it at its own
priority: a merge under way at the lowest priority is raised to it, or, where the system does
not let a process raise a priority back, dropped and done again by the end, in one merge with
what is left.

  merge_test.py <source dir>"""
import filecmp
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import logs  # noqa: E402


def t(s):
    return '2027/Jan/01 10:00:%09.6f ' % s


MTC = 'MSC_Tests.vm-mtc.log'
HC = 'MSC_Tests.vm-hc.log'
# (file, [(written after the main component's line number, text)]): each file's lines, and
# when the executor writes them, relative to the main component's lines (MTC_LINES).
MTC_LINES = [
    t(0.5) + 'EXECUTOR TTCN-3 Main Test Component started on vm. Version: 8.2.0.',
    t(1.0) + 'TESTCASE Test case TC_a started.',
    t(1.5) + 'USER "a runs"',
    t(2.0) + 'TESTCASE Test case TC_a finished. Verdict: pass',
    t(2.1) + 'TESTCASE Test case TC_b started.',
    t(2.6) + 'USER "b runs"',
    t(3.0) + 'TESTCASE Test case TC_b finished. Verdict: fail reason: "b failed"',
    t(3.1) + 'TESTCASE Test case TC_c started.',
    t(3.5) + 'USER "c runs, the executor dies in it"',
]
OTHERS = {
    HC: [(0, t(0.1) + 'EXECUTOR Module X has the following parameters: { }'),
         (1, t(1.05) + 'PARALLEL PTC was created. Component reference: 3, testcase name: TC_a'),
         (4, t(2.15) + 'PARALLEL PTC TC_a0(3) finished.'),
         (4, t(2.2) + 'PARALLEL PTC was created. Component reference: 4, testcase name: TC_b'),
         (7, t(3.2) + 'PARALLEL PTC was created. Component reference: 5, testcase name: TC_c')],
    'MSC_Tests.vm-3.log': [(1, t(1.1) + 'EXECUTOR TTCN-3 Parallel Test Component started on vm.'),
                           (2, t(1.6) + 'USER "a\'s handler"'),
                           (4, t(2.12) + 'EXECUTOR Disconnected from MC.'),
                           (4, t(1.9) + 'PARALLEL Function f_handler_body returned <unfinished>')],
    'MSC_Tests.vm-4.log': [(4, t(2.3) + 'EXECUTOR TTCN-3 Parallel Test Component started on vm.'),
                           (5, t(2.7) + 'USER "b\'s handler"')],
    'MSC_Tests.vm-5.log': [(7, t(3.3) + 'EXECUTOR TTCN-3 Parallel Test Component started on vm.'),
                           (8, t(3.6) + 'USER "c\'s handler, cut in the middle of a line')],
}


RESTART = {
    'restart-1-' + MTC: [t(4.5) + 'EXECUTOR TTCN-3 Main Test Component started on vm. Version: 8.2.0.',
                         t(5.0) + 'TESTCASE Test case TC_d started.',
                         t(5.5) + 'USER "d runs"',
                         t(6.0) + 'TESTCASE Test case TC_d finished. Verdict: pass'],
    'restart-1-' + HC: [t(4.4) + 'EXECUTOR Module X has the following parameters: { }',
                        t(5.1) + 'PARALLEL PTC was created. Component reference: 3, testcase name: TC_d'],
    'restart-1-MSC_Tests.vm-3.log': [t(5.2) + 'EXECUTOR TTCN-3 Parallel Test Component started on vm.',
                                     t(5.6) + 'USER "d\'s handler"'],
}


def write_upto(exec_dir, n):
    """The folder as the executor has written it once the main component wrote n lines."""
    with open(os.path.join(exec_dir, MTC), 'w') as f:
        f.write(''.join(line + '\n' for line in MTC_LINES[:n]))
    for name, lines in OTHERS.items():
        text = [line for after, line in lines if after < n]
        if text:
            with open(os.path.join(exec_dir, name), 'w') as f:
                whole = '\n'.join(text)
                f.write(whole if n == len(MTC_LINES) and name == 'MSC_Tests.vm-5.log' else whole + '\n')


def qualify(tc):
    return 'MSC_Tests.' + tc


work = tempfile.mkdtemp(prefix='merge_test.')
try:
    exec_dir = os.path.join(work, 'executor')
    as_run, whole = os.path.join(work, 'as-run'), os.path.join(work, 'whole')
    for d in (exec_dir, as_run, whole):
        os.makedirs(d)
    merger = logs.Merger(exec_dir, as_run, qualify)
    seen = []
    for n in range(1, len(MTC_LINES) + 1):
        write_upto(exec_dir, n)
        with merger.lock:
            merger._step(final=False)
        seen.append(sorted(os.listdir(as_run)))
    # The executor started again after its death in TC_c, with files of their own.
    for name, lines in RESTART.items():
        with open(os.path.join(exec_dir, name), 'w') as f:
            f.write(''.join(line + '\n' for line in lines))
    with merger.lock:
        merger._step(final=False)
    written = merger.finish()
    want = logs.merge(exec_dir, whole, qualify)
    # A machine whose processor the test cases kept busy: nothing merged as the run went.
    late_dir = os.path.join(work, 'late')
    os.makedirs(late_dir)
    late = logs.Merger(exec_dir, late_dir, qualify).finish()
    for name in sorted(want):
        same = name in late and filecmp.cmp(late[name], want[name], shallow=False)
        check(same, '%s merged at the part\'s end with all the others is the whole part\'s merge of it' % name)
    check(sorted(written) == sorted(want) == ['MSC_Tests.TC_a', 'MSC_Tests.TC_b', 'MSC_Tests.TC_c',
                                              'MSC_Tests.TC_d'],
          'every test case merged, as the whole part\'s merge has them: %s, %s' % (sorted(written), sorted(want)))
    for name in sorted(want):
        same = name in written and filecmp.cmp(written[name], want[name], shallow=False)
        check(same, '%s merged as the run went is the whole part\'s merge of it' % name)
    # TC_a once TC_b has begun (line 5 of the main component), TC_b once TC_c has; TC_c at the end.
    check(seen[3] == [] and seen[4] == ['MSC_Tests.TC_a.log'] and seen[7] == ['MSC_Tests.TC_a.log',
                                                                                'MSC_Tests.TC_b.log'],
          'each test case merged once the next one has begun, not before: %s' % seen)
    with open(want['MSC_Tests.TC_b']) as f:
        b = f.read()
    check('Disconnected from MC' in b and '<unfinished>' in b and 'PTC TC_a0(3) finished' in b,
          'the lines of a component of TC_a written once TC_b began are TC_b\'s, as the whole merge '
          'gives them: %r' % b)
    check(not os.path.exists(os.path.join(exec_dir, 'merging')), 'no work files left')

    # The merge done here is ttcn3_logmerge's, line for line: entries of several lines, ties in
    # the files' order, a line with an earlier stamp than the one before it in its file, stamps
    # with fields out of range, what is no stamp (a month it does not name, a one-digit day, a
    # five-digit fraction), text right after the stamp, a line end of two characters, a last line
    # without its line end, an empty line.
    edge = {
        'X.vm-3.log': ('2027/Jan/01 10:00:00.000000 first\ncontinued\n\n2027/Jan/01 10:00:01.000000x no space\n'
                       '2027/Foo/01 10:00:01.200000 no month\n2027/Jan/1 10:00:01.210000 one-digit day\n'
                       '2027/Jan/01 10:00:01.220000 fifth\n2027/Jan/01 10:00:01.23000 five digits\n'
                       '2027/Jan/01 10:00:01.300000\ttab\n2027/Jan/32 10:00:01.400000 day 32\n'
                       '2027/Jan/01 25:00:01.400000 hour 25\n2027/Jan/01 10:00:02.000000 crlf\r\n'
                       '2027/Jan/01 10:00:02.100000\n2027/Jan/01 10:00:03.000000 cut'),
        'X.vm-mtc.log': ('2027/Jan/01 10:00:00.000000 tie\n2027/Jan/01 10:00:01.250000 between\n'
                         '2027/Jan/01 10:00:02.100000 tie again\n2027/Feb/01 00:00:00.000000 February\n'),
        'restart-1-X.vm-hc.log': '2027/Jan/01 10:00:01.220000 tie of a third\n',
    }
    edge_dir = os.path.join(work, 'edge')
    os.makedirs(edge_dir)
    for name, text in edge.items():
        with open(os.path.join(edge_dir, name), 'w', newline='') as f:
            f.write(text)
    inputs = [(name, text.encode()) for name, text in edge.items()]
    theirs = subprocess.run(['ttcn3_logmerge'] + [os.path.join(edge_dir, n) for n in edge], capture_output=True)
    mine = ''.join(logs._merged(inputs, io.BytesIO()))
    check(logs._mergeable(inputs) and mine == theirs.stdout.decode().replace('\r\n', '\n'),
          'the merge here is ttcn3_logmerge\'s: %r, %r' % (mine, theirs.stdout))
    check(not logs._mergeable(inputs + [('X.vm-4.log', b'no stamp\n2027/Jan/01 10:00:00.000000 x\n')]),
          'a file whose first line has no stamp (ttcn3_logmerge leaves it out) is left to ttcn3_logmerge')

    # The merge notes the priority (nice) of the thread that does it, and one below the priority
    # of this process waits for as long as it stays there (as on a processor that the test cases
    # keep busy, where its turn never comes): it goes on as the end has it then, raised or taken
    # over.
    own = os.getpriority(os.PRIO_PROCESS, 0)
    done_here = logs._merged
    noted = []
    gate = [False]

    def noting(inputs, err, check=None):
        noted.append(os.getpriority(os.PRIO_PROCESS, 0))
        while gate[0] and os.getpriority(os.PRIO_PROCESS, 0) > own:
            time.sleep(0.02)
            if check is not None:
                check()
        return done_here(inputs, err, check)
    logs._merged = noting

    def folder(name, n):
        """An executor's folder as it was once the main component wrote n lines."""
        path = os.path.join(work, name)
        os.makedirs(path)
        write_upto(path, n)
        return path

    def the_end(path):
        """The rest of the part: TC_c to the death, the executor started again, as above."""
        write_upto(path, len(MTC_LINES))
        for name, lines in RESTART.items():
            with open(os.path.join(path, name), 'w') as f:
                f.write(''.join(line + '\n' for line in lines))

    def same(written, what):
        for name in sorted(want):
            check(name in written and filecmp.cmp(written[name], want[name], shallow=False),
                  '%s: %s is the whole part\'s merge of it' % (name, what))

    # TC_a and TC_b left to merge once TC_c has begun: in one merge, then the end's.
    d = folder('left', 8)
    out = os.path.join(work, 'left-logs')
    os.makedirs(out)
    m = logs.Merger(d, out, qualify)
    with m.lock:
        m._step(final=False)
    check(noted == [own] and m.merged == 2,
          'two test cases left to merge: one merge (%s), both merged (%d)' % (noted, m.merged))
    the_end(d)
    same(m.finish(), 'merged with the one after it in one merge')

    def ended_at_low(name, refuse):
        """A part whose merge thread, at the lowest priority, is under way as the part ends;
        refuse: the system does not let a process raise a priority back (a user without the
        privilege), as this process's setpriority then answers."""
        noted.clear()
        gate[0] = True
        d = folder(name, 8)
        out = os.path.join(work, name + '-logs')
        os.makedirs(out)
        m = logs.Merger(d, out, qualify)
        real = os.setpriority

        def refusing(which, who, prio):
            if prio < os.getpriority(which, who):
                raise PermissionError(1, 'Operation not permitted')
            real(which, who, prio)
        if refuse:
            os.setpriority = refusing
        # (a merge that the end would wait for at the lowest priority is let go after a while, so
        # that the check below names it instead of the test hanging)
        letgo = threading.Timer(30, lambda: gate.__setitem__(0, False))
        letgo.start()
        try:
            m.start()
            m.nudge()
            bound = time.monotonic() + 60
            while not noted and time.monotonic() < bound:
                time.sleep(0.02)
            the_end(d)
            written = m.finish()
        finally:
            os.setpriority = real
            letgo.cancel()
        check(noted[:1] == [19] and noted[1:] == [own] and gate[0],
              '%s: the merge under way at the lowest priority, then the end\'s at its own (%d), which '
              'did not wait for the first at the lowest: %s' % (name, own, noted))
        same(written, name)
        check(not os.path.exists(os.path.join(d, 'merging')), '%s: no work files left' % name)

    # (as root the first is raised and ends its step; as a user without the privilege the end
    # drops it and merges all from TC_a on: the same merges, the same logs)
    ended_at_low('raised', refuse=False)
    ended_at_low('refused', refuse=True)
    logs._merged = done_here
finally:
    shutil.rmtree(work)

sys.exit(1 if failures else 0)
