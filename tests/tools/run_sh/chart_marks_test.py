#!/usr/bin/env python3
"""Where the chart marks a deviation: on the last message from the MSC before it on the lanes
of the interfaces the deviation table registers for it, whatever its name's first word (a
media gateway, StatsD, CTRL or VTY deviation, a GSUP one named after a BSSMAP message), the
first datagram of a StatsD run, a VTY run; nowhere for MNCC, which no capture holds; on the
last message from the MSC on any lane for a name the table does not hold.

    chart_marks_test.py <source dir>"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import chart, deviations  # noqa: E402

# (time, from, to, kind): the MSC's messages to each peer, one to it, a StatsD run, a VTY run.
ARROWS = [(1.0, 'MSC', 'BSC 0', 'message'), (2.0, 'MSC', 'HLR', 'message'), (3.0, 'MSC', 'MGW', 'message'),
          (4.0, 'MSC', 'StatsD', chart.STATSD), (4.1, 'MSC', 'StatsD', chart.STATSD),
          (5.0, 'VTY', 'MSC', 'VTY'), (6.0, 'MSC', 'CTRL', 'message'), (7.0, 'RNC', 'MSC', 'message'),
          (8.0, 'MSC', 'BSC 1', 'message')]
# (deviation, its time, the arrow it is marked on by its time, or the reason of none, how)
ROWS = [
    ('handover-media', 9.0, 3.0, 'interface'),
    ('stat-counter', 9.0, 4.0, 'interface'),
    ('ctrl-subscriber-list-line', 9.0, 6.0, 'interface'),
    ('imsi-detach-by-tmsi', 5.5, 5.0, 'interface'),
    ('handover-request-aoip-address-relayed', 9.0, 2.0, 'interface'),
    ('clear-cause', 7.5, 1.0, 'interface'),
    ('iu-release-cause', 9.0, 8.0, 'any'),
    ('mncc-setup-imsi', 9.0, 'MNCC is not in the capture', None),
    ('no-such-deviation', 9.0, 8.0, 'any'),
    ('clear-cause', 0.5, 'the MSC had sent nothing before it', None),
]

arrows = [chart.Arrow(n, 0, t, src, dst, 'm%d' % n, 'x', kind) for n, (t, src, dst, kind) in enumerate(ARROWS, 1)]
registered = {d.name: d.interfaces for d in deviations.table()}
for name, t, want, how in ROWS:
    dev = deviations.Deviation(t, name, 'v', False, '[%s] r' % name)
    _, [(_, arrow, got_how)] = chart.mark_deviations(arrows, [dev])
    got = arrow.time if arrow is not None else got_how
    check(got == want and (how is None or got_how == how),
          '%s (%s) at %.1f s: marked on %s (%s), expected %s (%s)'
          % (name, ' '.join(registered.get(name, ['unregistered'])), t, got, got_how, want, how))

# The StatsD run folded keeps the mark of its first datagram.
marked, _ = chart.mark_deviations(arrows, [deviations.Deviation(4.5, 'stat-counter', 'v', False, 'r')])
run = [a for a in chart.fold_statsd(marked) if a.kind == chart.STATSD]
check(len(run) == 1 and [d.name for d in run[0].deviations] == ['stat-counter'],
      'the folded StatsD run carries the mark: %s' % [(a.frames, [d.name for d in a.deviations]) for a in run])
sys.exit(1 if failures else 0)
