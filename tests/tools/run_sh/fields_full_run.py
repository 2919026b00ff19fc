#!/usr/bin/env python3
"""The field coverage of CI's full run against the scripted MSC: the runs that
./run.sh --scripted-msc plays (each test case CI plays against the scripted MSC as it is,
build/scripted-msc-runs.txt), read from the component logs their CTest runs left in
build/test-logs/<run>/.  Prints run.sh's closing line, the counts by interface and the
message types with most unjudged fields, and writes the page of every field to
<work dir>/fields.html.  It records the figure; it fails only when the logs cannot be
read (a line of the suite's that does not parse) or when no run left any (then it is
skipped: run the scripted-MSC tests first, as ./test.sh does).

  fields_full_run.py <source dir> <build dir> <work dir>"""
import glob
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from suiterun import fields, logs, scripted  # noqa: E402

SKIP = 77


def main():
    src, build, work = sys.argv[1:4]
    groups, _ = scripted.plan(build)
    found, missing = [], []
    for g in groups:
        files = logs.component_logs(os.path.join(build, 'test-logs', g.label))
        (found if files else missing).append((g.label, files))
    if not found:
        print('no logs of the scripted-MSC runs in %s/test-logs: run them first (ctest -L ...)' % build)
        return SKIP
    cov = fields.coverage([f for _, files in found for f in files])
    os.makedirs(work, exist_ok=True)
    page = fields.write_page(work, cov, 'Fields of the MSC\'s messages: CI\'s runs against the scripted MSC')
    print('%d of %d runs of the plan read%s' % (len(found), len(groups),
                                               '; without logs: ' + ', '.join(m for m, _ in missing)
                                               if missing else ''))
    print(cov.summary_line())
    print(cov.interface_line())
    worst = sorted(((sum(1 for f in t.fields.values() if f.state == 'unjudged'), t.iface, t.name)
                    for t in cov.types.values()), reverse=True)
    print('most unjudged: ' + ', '.join('%s %s %d' % (i, n, c) for c, i, n in worst[:15] if c))
    if cov.unknown_checks:
        print('checks without rows in c_check_fields: ' + ', '.join(sorted(cov.unknown_checks)))
    print('every field: %s' % page)
    for e in cov.errors:
        print('unreadable: %s' % e)
    return 1 if cov.errors else 0


if __name__ == '__main__':
    sys.exit(main())
