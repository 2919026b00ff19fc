#!/usr/bin/env python3
"""The field coverage of CI's full run against the scripted MSC: the runs that
./run.sh --scripted-msc plays (each test case CI plays against the scripted MSC as it is,
build/scripted-msc-runs.txt), read from the component logs their CTest runs left in
build/test-logs/<run>/, each run's lines cut into its test cases by their time stamps.
Prints run.sh's closing line (the fields of each message), the counts by interface and the
message types with most unjudged fields, and writes
the page of every field to <work dir>/fields.html.  It fails when a field of a message
is unjudged in that message (no comparison or matched template judged it there, and no free
row makes it free: it lists each field with the value seen, the count of such
messages and their test cases; write the check that judges it at the site that takes the
message, or its free row, in the FreeFields table beside its message type's judges in handler/, where the procedure does not determine it) and when
the logs cannot be read (a line of the
suite's that does not parse).  It is skipped when no run left logs (run
the scripted-MSC tests first, as ./test.sh does) or when some runs of the plan left none:
the fields those runs judge would count as unjudged.

  fields_full_run.py <source dir> <build dir> <work dir> [--open IFACE] [--every-run]

With --every-run it reads, besides the plan's, every other run of CI against the scripted MSC
that left logs, each test case counted as <run>:<TC>, so that the messages of the situations a
real MSC created and the plan's runs do not are counted too: the runs with a switch (another
behaviour a real MSC has, as the recordings show it) whose test cases pass, those whose test
cases are expected to fail (a deviation the switch plays, a configuration the suite refuses),
and the fault runs (a real MSC's fault or a wrong value played); it prints the count of each
kind of run and the unjudged fields by message type and field.  A message that no handler
took, its handler having ended (dropped by its emulation, or left in the handler's queue), is
counted apart by message type, "after the handler's end", not among the unjudged fields: nothing
could judge it; so is a message that a check refused whole ("refused whole": it came where the
test case waited for another, and its row or test case ended with it as unexpected).  With --open, it also lists for the interface IFACE ("*" for all) each field of a message type
that some message had unjudged: the counts of such messages and a test case
with the value seen there."""
import glob
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from suiterun import fields, logs, scripted  # noqa: E402

SKIP = 77


def print_open(cov, iface):
    """Each field of iface's message types that a message had unjudged."""
    for (i, name), paths in sorted(cov.by_case.items()):
        if iface not in ('*', i):
            continue
        for path, cases in sorted(paths.items()):
            unjudged = sum(r[3] for r in cases.values())
            if unjudged:
                tc, row = next((tc, r) for tc, r in sorted(cases.items()) if r[3])
                print('open: %s %s %s: %d unjudged (e.g. %s = %s)' % (i, name, path, unjudged, tc, row[4]))


KINDS = ('switch', 'failing', 'fault')


def run_kind(args, expects):
    """A run's kind of KINDS: a fault run, a run whose test cases are expected to fail, or one
    whose test cases pass."""
    if '--fault' in args:
        return 'fault'
    if any(not v.startswith(('pass', 'ended')) for v in expects.values()):
        return 'failing'
    return 'switch'


def every_run(build, tables):
    """The coverage of the runs outside the plan, by kind: {kind of KINDS: Coverage}, each test
    case named <run>:<TC>; and the runs without logs."""
    covs = dict((k, fields.Coverage(tables)) for k in KINDS)
    plan_runs = set(g.label for g in scripted.plan(build)[0])
    missing = []
    for name, _cfg, args, _expects in scripted.runs(build):
        if name in plan_runs or '--no-hlr' in args:
            continue
        files = logs.component_logs(os.path.join(build, 'test-logs', name))
        if not files:
            missing.append(name)
            continue
        cov = covs[run_kind(args, _expects)]
        for tc, lines in fields.case_lines(files, name):
            cov.add_lines(lines, name + ':' + tc)
    for cov in covs.values():
        cov.mark()
    return covs, missing


def print_by_type(cov):
    """The unjudged fields of cov, by message type (most first), each with its messages."""
    by_type = {}
    for iface, name, path, n, tcs, sample in cov.open_fields():
        by_type.setdefault((iface, name), []).append((path, n, tcs, sample))
    for (iface, name), rows in sorted(by_type.items(), key=lambda kv: -sum(r[1] for r in kv[1])):
        print('  %s %s: %d' % (iface, name, sum(r[1] for r in rows)))
        for path, n, tcs, sample in rows:
            print('    %s = %s: %d in %s' % (path, sample, n, ', '.join(tcs[:3]) +
                                          (' and %d more' % (len(tcs) - 3) if len(tcs) > 3 else '')))


def print_apart(rows, label):
    """The messages counted apart (after their handler's end, refused whole), by message type
    (most fields first)."""
    for (iface, name), (n, f, tcs) in sorted(rows.items(), key=lambda kv: -kv[1][1]):
        print('  %s: %s %s: %d fields of %d message%s in %s' % (
            label, iface, name, f, n, '' if n == 1 else 's',
            ', '.join(tcs[:3]) + (' and %d more' % (len(tcs) - 3) if len(tcs) > 3 else '')))


def print_every_run(build, tables):
    covs, missing = every_run(build, tables)
    for kind in KINDS:
        cov = covs[kind]
        print('%s runs: %s' % (kind, cov.summary_line()))
        print('%s runs: %s' % (kind, cov.interface_line()))
        print('%s runs: %s' % (kind, cov.after_end_line()))
        print('%s runs: %s' % (kind, cov.refused_line()))
        print_by_type(cov)
        print_apart(cov.after_end, "after the handler's end")
        print_apart(cov.refused, 'refused whole')
    if missing:
        print('runs without logs: %d (%s)' % (len(missing), ', '.join(missing[:10])))
    return sum(c.message_totals()[4] for c in covs.values())


def main():
    src, build, work = sys.argv[1:4]
    args = sys.argv[4:]
    open_iface = args[args.index('--open') + 1] if '--open' in args[:-1] else None
    groups, _ = scripted.plan(build)
    found, missing = [], []
    for g in groups:
        files = logs.component_logs(os.path.join(build, 'test-logs', g.label))
        (found if files else missing).append((g.label, files))
    if not found:
        print('no logs of the scripted-MSC runs in %s/test-logs: run them first (ctest -L ...)' % build)
        return SKIP
    try:
        tables = fields.Tables()
    except (OSError, fields.Unreadable):
        tables = None
    cov = fields.Coverage(tables)
    for label, files in found:
        for tc, lines in fields.case_lines(files, label):
            cov.add_lines(lines, tc)
    cov.mark()
    os.makedirs(work, exist_ok=True)
    page = fields.write_page(work, cov, 'Fields of the MSC\'s messages: CI\'s runs against the scripted MSC')
    print('%d of %d runs of the plan read%s' % (len(found), len(groups),
                                               '; without logs: ' + ', '.join(m for m, _ in missing)
                                               if missing else ''))
    print(cov.summary_line())
    print(cov.interface_line())
    if cov.after_end:
        print(cov.after_end_line())
    if cov.refused:
        print(cov.refused_line())
    if cov.orphans:
        print('judgements of a message their test case did not receive: %d' % cov.orphans)
    worst = sorted(((sum(1 for f in t.fields.values() if f.state == 'unjudged'), t.iface, t.name)
                    for t in cov.types.values()), reverse=True)
    print('most unjudged: ' + ', '.join('%s %s %d' % (i, n, c) for c, i, n in worst[:15] if c))
    print('every field: %s' % page)
    if open_iface:
        print_open(cov, open_iface)
    if '--every-run' in args:
        print_every_run(build, tables)
    for e in cov.errors:
        print('unreadable: %s' % e)
    if cov.errors:
        return 1
    unjudged = cov.open_fields()
    if not unjudged:
        return 0
    if missing:
        print('not judged on a partial plan: %d fields of messages unjudged, but the runs without logs may '
              'judge them' % sum(u[3] for u in unjudged))
        return SKIP
    print('unjudged fields of messages (no check judged them in their message, and no free row '
          'makes them free):')
    for iface, name, path, n, tcs, sample in unjudged:
        print('  %s %s %s = %s: %d message%s in %s' % (iface, name, path, sample, n, '' if n == 1 else 's',
                                                     ', '.join(tcs[:5]) + (' and %d more' % (len(tcs) - 5)
                                                                           if len(tcs) > 5 else '')))
    return 1


if __name__ == '__main__':
    sys.exit(main())
