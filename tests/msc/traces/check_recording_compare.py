#!/usr/bin/env python3
"""The comparison of CI's runs with a real MSC's recordings (recording_compare.py)
on two tiny fixtures: fixtures/MSC_Tests.TC_fixture.pcapng, two frames of a
real MSC's recording (an UPDATE LOCATION request to the HLR, and a CLEAR
COMMAND with its Cause and the CSFB Indication of 48.008 3.2.1.21), with its
MNCC messages; and a scripted MSC's run of the same test case written here,
frames logged as every-testcase keeps them beside the main component's log,
cut into test cases by the test case's connections, else by that log's time.  Each row of CASES changes the run: the
differences it must find, and whether a table row explains them.  The rows of
BY_SUBSCRIBER compare a test case subscriber by subscriber, against
fixtures/by-subscriber/MSC_Tests.TC_fixture.pcapng: nine frames of a real MSC's
recording of two concurrent location updates (IMSIs ...226 and ...241): each
BSC's CONNECTION REQUEST, the UPDATE LOCATION requests (the second one's TCP
segment seen twice, a retransmission), the INSERT SUBSCRIBER DATA results and the
LOCATION UPDATING ACCEPTs, which carry no identity, on each subscriber's SCCP
connection.  The rows of COUNTER_CASES compare the StatsD counters (--counters): a
recording's counts of the test case against the increments CI's scripted MSC logged.  And
which hop of a capture's M3UA frames is the MSC's (msc_hop).

  check_recording_compare.py"""
import io
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'scripted_msc'))

import recording_compare as rc  # noqa: E402
from check_scripted_msc import check, failures  # noqa: E402

TC = 'MSC_Tests.TC_fixture'
# 16:00:05 UTC, inside the test case's window of the log below.
T = 1798560005
LOG = ('16:00:00.000000 TESTCASE MSC_Tests.ttcn:1 Test case TC_fixture started.\n'
       '16:00:10.000000 TESTCASE MSC_Tests.ttcn:1 Test case TC_fixture finished. Verdict: pass\n')
# The recording's UPDATE LOCATION request, as an IPA frame (GSUP 4: IMSI, CN domain, ...)
UL = '0012ee0504010862420200001128f72801020a0101'
# CLEAR COMMAND in an SCCP DT1 over IPA: Cause 0x09 and the CSFB Indication (0x8f), as the
# recording's; and the same without the CSFB Indication.
CLEAR_CSFB = '000efd06000001000107' + '000520040109' + '8f'
CLEAR = '000dfd06000001000106' + '000420040109'
HELLO = '00040000' + '08000000'

SAME = [('gsup', UL), ('a', CLEAR_CSFB), ('mncc', HELLO)]
# The BSC's CONNECTION REQUEST that starts the SCCP connection (its reference 000001)
# on which the late CLEAR COMMAND below comes; a gateway connection's CRCX and the
# DLCX of the same call (call id 1) and of another (call id 2), 25 s after the end.
CR = '0008fd' + '01000001' + '02020400'
CRCX = ('CRCX 1 rtpbridge/*@mgw MGCP 1.0\r\nC: 1\r\nL: p:20, a:AMR\r\nM: recvonly\r\n').encode().hex()
DLCX = 'DLCX 2 rtpbridge/1@mgw MGCP 1.0\r\nC: %d\r\n'
LATE = 30.0
ELEMENT = ('bssmap', 'BSSMAP 0x20: element 0x8f only in the recording')
CASES = [
    # (name, the run's frames, the differences expected)
    ('the same messages', SAME, set()),
    ('an element left out', [('gsup', UL), ('a', CLEAR), ('mncc', HELLO)], {ELEMENT}),
    ('a message left out', [('a', CLEAR_CSFB), ('mncc', HELLO)], {('gsup', 'missing GSUP 4')}),
    ('a message added', SAME + [('a', CLEAR_CSFB)], {('bssmap', 'extra BSSMAP 0x20')}),
    ('MNCC HELLO left out', SAME[:2], {('mncc', 'missing MNCC_SOCKET_HELLO')}),
    ('two messages swapped', [('a', CLEAR_CSFB), ('gsup', UL), ('mncc', HELLO)], set()),
    # Cut by the test case's own connections: a late message of a connection that the test
    # case started is its, whenever it comes; one of no connection of it stays out.
    ("a late message of the test case's SCCP connection", [('gsup', UL), ('a', CR, 'rx'), ('mncc', HELLO)],
     {ELEMENT}),
    ("a late DLCX of the test case's call", SAME + [('mgcp', CRCX), ('mgcp', (DLCX % 1).encode().hex(), 'tx', LATE)],
     {('mgcp', 'extra MGCP CRCX'), ('mgcp', 'extra MGCP DLCX')}),
    ('a late DLCX of another call', SAME + [('mgcp', CRCX), ('mgcp', (DLCX % 2).encode().hex(), 'tx', LATE)],
     {('mgcp', 'extra MGCP CRCX')}),
]


def _imsi(last3, odd_mi=False):
    """IMSI 262420000000<last3>: as a mobile identity (24.008 10.5.1.4, odd, type
    IMSI, its length first) or in TBCD (GSUP's IMSI element)."""
    d = '262420000000' + last3
    if odd_mi:
        return '08' + d[0] + '9' + ''.join(d[i + 1] + d[i] for i in range(1, 15, 2))
    d += 'f'
    return ''.join(d[i + 1] + d[i] for i in range(0, 16, 2))


def _cr_lu(ref, last3):
    """A BSC's SCCP CONNECTION REQUEST (reference ref) with the COMPLETE LAYER 3
    INFORMATION of a LOCATION UPDATING REQUEST by IMSI."""
    dtap = '050870' + '62f2240001' + '33' + _imsi(last3, True)
    bssmap = '57' + '05050100010001' + '17%02x' % (len(dtap) // 2) + dtap
    bssap = '00%02x' % (len(bssmap) // 2) + bssmap
    sccp = '01' + ref + '02' + '0204' + '0242fe' + '0f%02x' % (len(bssap) // 2) + bssap + '00'
    return '%04xfd' % (len(sccp) // 2) + sccp


def _ul(last3):
    return '0012ee0504' + '0108' + _imsi(last3) + '280102' + '0a0101'


def _isd_result(last3):
    return '000fee0512' + '0108' + _imsi(last3) + '0a0101'


def _lu_accept(ref):
    """LOCATION UPDATING ACCEPT in a DT1 to the BSC's reference ref."""
    return '0011fd06' + ref + '00010a' + '0100070502' + '62f2240001'


CONNS = [('a', _cr_lu('000003', '226'), 'rx'), ('a', _cr_lu('000004', '241'), 'rx')]
BY_SUB = ('MSC_Tests.TC_fix*',)
BY_SUBSCRIBER = [
    # (name, the run's frames, the test cases compared by subscriber, the differences expected)
    ('each subscriber as in the recording, interleaved otherwise',
     CONNS + [('gsup', _ul('226')), ('gsup', _isd_result('226')), ('a', _lu_accept('000003')),
              ('gsup', _ul('241')), ('gsup', _isd_result('241')), ('a', _lu_accept('000004'))], BY_SUB, set()),
    ('the same interleaving compared as one sequence',
     CONNS + [('gsup', _ul('226')), ('gsup', _isd_result('226')), ('a', _lu_accept('000003')),
              ('gsup', _ul('241')), ('gsup', _isd_result('241')), ('a', _lu_accept('000004'))], (),
     {('gsup', 'missing GSUP 4'), ('gsup', 'extra GSUP 4')}),
    # The recording's retransmitted TCP segment is one UPDATE LOCATION request.
    ("the recording's order, compared as one sequence",
     CONNS + [('gsup', _ul('226')), ('gsup', _ul('241')), ('gsup', _isd_result('226')), ('a', _lu_accept('000003')),
              ('gsup', _isd_result('241')), ('a', _lu_accept('000004'))], (), set()),
    # An ACCEPT without an identity is the subscriber's of its SCCP connection.
    ("both accepts on the second subscriber's connection",
     CONNS + [('gsup', _ul('226')), ('gsup', _ul('241')), ('gsup', _isd_result('226')), ('a', _lu_accept('000004')),
              ('gsup', _isd_result('241')), ('a', _lu_accept('000004'))], BY_SUB,
     {('dtap', 'missing MM 0x02'), ('dtap', 'extra MM 0x02')}),
    ("one subscriber's request for the other's",
     CONNS + [('gsup', _ul('226')), ('gsup', _ul('226')), ('gsup', _isd_result('226')), ('a', _lu_accept('000003')),
              ('gsup', _isd_result('241')), ('a', _lu_accept('000004'))], BY_SUB,
     {('gsup', 'missing GSUP 4'), ('gsup', 'extra GSUP 4')}),
]


# The same test case run across midnight: its frames, after it, still its own.
T_MIDNIGHT = 1798588805
LOG_MIDNIGHT = ('23:59:58.000000 TESTCASE MSC_Tests.ttcn:1 Test case TC_fixture started.\n'
                '00:00:10.000000 TESTCASE MSC_Tests.ttcn:1 Test case TC_fixture finished. Verdict: pass\n')


def run_of(tmp, frames, log=LOG, t0=T):
    """An every-testcase logs folder holding the frames of one shard."""
    logdir = tempfile.mkdtemp(dir=tmp)
    os.makedirs(os.path.join(logdir, 'shard-0'))
    with open(os.path.join(logdir, 'shard-0', 'MSC_Tests-MTC.log'), 'w') as f:
        f.write(log)
    with open(os.path.join(logdir, 'shard-0.frames.jsonl'), 'w') as f:
        for i, (iface, hexs, *how) in enumerate(frames):
            direction, late = (how + [0.0])[:2] if how else ('tx', 0.0)
            f.write('{"t": %.3f, "iface": "%s", "dir": "%s", "hex": "%s"}\n' %
                    (t0 + i * 0.1 + late, iface, direction, hexs))
        # What the MSC received and what came after the test case's end on no connection of
        # the test case (SCCP reference 000001 without its CONNECTION REQUEST) stay out.
        f.write('{"t": %.3f, "iface": "a", "dir": "rx", "hex": "%s"}\n' % (t0, CLEAR))
        f.write('{"t": %.3f, "iface": "a", "dir": "tx", "hex": "%s"}\n' % (t0 + 60, CLEAR))
    return logdir


def table(tmp, rows):
    path = os.path.join(tmp, 'table-%d.txt' % len(os.listdir(tmp)))
    with open(path, 'w') as f:
        f.write('# a comment\n\n' + ''.join(r + '\n' for r in rows))
    return rc.read_table(path)


def verdict(found, rows, errors=()):
    with open(os.devnull, 'w') as null:
        return rc.report(found, rows, list(errors), out=null)


def main():
    os.environ['TZ'] = 'UTC'
    time.tzset()
    fixtures = os.path.join(HERE, 'fixtures')
    with tempfile.TemporaryDirectory() as tmp:
        for name, frames, expected in CASES:
            runs = rc.ci_runs('MSC_Tests', run_of(tmp, frames))
            found = rc.compare_all(fixtures, runs)
            want = {(TC, i, d) for i, d in expected}
            check(found == want, '%s: the differences %s (found %s)' % (name, sorted(want), sorted(found)))
        for name, frames, by_sub, expected in BY_SUBSCRIBER:
            runs = rc.ci_runs('MSC_Tests', run_of(tmp, frames), by_sub)
            found = rc.compare_all(os.path.join(fixtures, 'by-subscriber'), runs, by_subscriber=by_sub)
            want = {(TC, i, d) for i, d in expected}
            check(found == want,
                  'by subscriber: %s: the differences %s (found %s)' % (name, sorted(want), sorted(found)))
        runs = rc.ci_runs('MSC_Tests', run_of(tmp, SAME, LOG_MIDNIGHT, T_MIDNIGHT))
        check(rc.compare_all(fixtures, runs) == set(),
              'a test case that runs across midnight keeps its frames after it')
        found = {(TC,) + ELEMENT}
        rows, errors = table(tmp, [])
        check(verdict(found, rows, errors) == 1, 'a difference that no row explains fails the comparison')
        row = 'MSC_Tests.TC_other MSC_Tests.TC_fix* | bssmap | BSSMAP 0x20: element 0x8f * | recording | the fixture\'s reason'
        rows, errors = table(tmp, [row])
        check(errors == [] and verdict(found, rows) == 0 and rows[0].used == 1,
              'a row explains the difference (patterns for the test case and the difference): the comparison passes')
        stale = 'MSC_Tests.* | gsup | missing GSUP 4 | not-aligned | a difference gone'
        rows, errors = table(tmp, [row, stale])
        unexplained, stale_rows = rc.judge(found, rows)
        check(verdict(found, rows) == 1 and [r.lineno for r in stale_rows] == [4],
              'a row that explains no difference any more fails the comparison, naming its line')
        rows, errors = table(tmp, [row, stale.replace('not-aligned', 'timing')])
        check(verdict(found, rows) == 0, 'a row of a timing difference may find none')
        rows, errors = table(tmp, ['MSC_Tests.* | gsup | x | because | y', 'MSC_Tests.* | gsup | x'])
        check(len(errors) == 2 and verdict(set(), rows, errors) == 1,
              'a row of an unknown kind or without its five fields is refused: %s' % errors)
        # A test case with differences no row explains is named with how CI's run ended it
        # (its shard's runner line) beside the recording's verdict.
        logdir = run_of(tmp, SAME)
        with open(os.path.join(logdir, 'shard-0.out'), 'w') as f:
            f.write('ok    TC_fixture: fail (Tguard timeout (60 s) waiting for CC CONNECT (x))\n'
                    'ok    TC_other: pass\n')
        verdicts = rc.ci_verdicts('MSC_Tests', logdir)
        out = io.StringIO()
        rows, errors = table(tmp, [])
        rc.report(found, rows, errors, out=out, verdicts=verdicts, recorded={'TC_fixture': 'pass'})
        check(verdicts['MSC_Tests.TC_other'] == ('pass', '') and
              "note  MSC_Tests.TC_fixture ended fail in CI's run (Tguard timeout (60 s) waiting for CC "
              "CONNECT (x)); the recording's run: pass\n" in out.getvalue(),
              "an unexplained test case is named with CI's verdict and the recording's: %r" % out.getvalue())
        runs = rc.ci_runs('MSC_Tests', run_of(tmp, SAME))
        runs['MSC_Tests.TC_not_recorded'] = {}
        check(rc.compare_all(fixtures, runs) == {('MSC_Tests.TC_not_recorded', '*', 'no recording of the test case')},
              'a test case that ran in CI without a recording is a difference')
        counters(tmp)
    msc_hop()
    sys.exit(1 if failures else 0)


def _m3ua(src, dst, opc, dpc):
    return {'sctp.srcport': src, 'sctp.dstport': dst, 'm3ua.protocol_data_opc': opc, 'm3ua.protocol_data_dpc': dpc}


def msc_hop():
    """Each M3UA message of the MSC once: at the MSC's own association where the capture saw
    it, else where the STP passes it on to a BSC or RNC, by the MSC's point code."""
    hops = {'own': _m3ua('1905', '2905', '187', '193'), 'to-msc': _m3ua('2905', '1905', '193', '187'),
            'relayed': _m3ua('2905', '23905', '187', '193'), 'relayed-2': _m3ua('2905', '23906', '187', '194'),
            'from-bsc': _m3ua('23905', '2905', '193', '187'), 'other': _m3ua('2905', '23905', '190', '193')}
    for name, rows, sent, seen in [
            ('own association seen', ['own', 'relayed', 'from-bsc', 'to-msc', 'other'], ['own'], ['own', 'to-msc']),
            ('own association not seen', ['relayed', 'from-bsc', 'other', 'relayed-2'],
             ['relayed', 'relayed-2'], ['relayed', 'from-bsc', 'relayed-2'])]:
        from_msc, at_msc = rc._msc_hop([hops[r] for r in rows])
        got = ([r for r in rows if from_msc(hops[r])], [r for r in rows if at_msc(hops[r])])
        check(got == (sent, seen), "the MSC's hop, %s: its messages %s, to or from it %s (found %s)"
              % (name, sent, seen, got))


# The counters (--counters): the recording's counts of the test case, and the rows of CI's
# run, each the increments the scripted MSC logged (iface statsd, its StatsD line), at their
# offset in seconds from the test case's start; one came after its end, before the next test
# case, and is its.  A gauge of the recording is not compared.
RECORDED_COUNTS = ('msc.0.call.mo_setup                                +1\n'
                   'vlr.0.gsup.tx.upd_loc.req                          +2\n'
                   'net.0.msc.active_calls                             gauge 0 1 0\n')
COUNTER_CASES = [
    ('the same counts', [('msc.0.call.mo_setup', 1, 1.0), ('vlr.0.gsup.tx.upd_loc.req', 1, 2.0),
                         ('vlr.0.gsup.tx.upd_loc.req', 1, 12.0)], set()),
    ('a counter counted twice', [('msc.0.call.mo_setup', 2, 1.0), ('vlr.0.gsup.tx.upd_loc.req', 2, 2.0)],
     {"msc.0.call.mo_setup: +1 in the recording, +2 in CI's run"}),
    ('a counter never moved, another only in CI',
     [('msc.0.call.mo_setup', 1, 1.0), ('msc.0.call.active', 1, 1.5)],
     {"vlr.0.gsup.tx.upd_loc.req: +2 in the recording, +0 in CI's run",
      "msc.0.call.active: +0 in the recording, +1 in CI's run"}),
    ('a count taken back', [('msc.0.call.mo_setup', 1, 1.0), ('msc.0.call.mo_setup', -1, 1.2),
                            ('vlr.0.gsup.tx.upd_loc.req', 2, 2.0)],
     {"msc.0.call.mo_setup: +1 in the recording, +0 in CI's run"}),
]


# A count that comes after the next test case (TC_other) started: the message before it in the
# log, a CLEAR COMMAND on the test case's own SCCP connection (its CONNECTION REQUEST at 5 s),
# makes it the test case's; one after a message of no connection of it goes by time, to TC_other.
LOG_NEXT = LOG + ('16:00:10.000000 TESTCASE MSC_Tests.ttcn:1 Test case TC_other started.\n'
                  '16:00:20.000000 TESTCASE MSC_Tests.ttcn:1 Test case TC_other finished. Verdict: pass\n')
LATE_COUNT_CASES = [
    ("after a message of the test case's connection", ('a', CR, 'rx'), set()),
    ('after a message of no connection of it', ('gsup', UL, 'rx'),
     {"vlr.0.gsup.tx.upd_loc.req: +2 in the recording, +1 in CI's run"}),
]


def _statsd(counter, n, at, i):
    """The StatsD line of a count logged as frame i of run_of's, at 'at' s after its t0."""
    return ('statsd', ('%s:%d|c' % (counter, n)).encode().hex(), 'tx', at - i * 0.1)


def counters(tmp):
    recordings = tempfile.mkdtemp(dir=tmp)
    with open(os.path.join(recordings, TC + '.counters.txt'), 'w') as f:
        f.write(RECORDED_COUNTS)
    for name, counts, expected in COUNTER_CASES:
        frames = [_statsd(c, n, at, i) for i, (c, n, at) in enumerate(counts)]
        found = rc.compare_counts(recordings, rc.ci_counts('MSC_Tests', run_of(tmp, frames)))
        want = {(TC, 'statsd', d) for d in expected}
        check(found == want, 'counters: %s: the differences %s (found %s)' % (name, sorted(want), sorted(found)))
    for name, first, expected in LATE_COUNT_CASES:
        frames = [first, _statsd('msc.0.call.mo_setup', 1, 0.1, 1), _statsd('vlr.0.gsup.tx.upd_loc.req', 1, 0.2, 2),
                  ('a', CLEAR, 'tx', 5.2), _statsd('vlr.0.gsup.tx.upd_loc.req', 1, 5.6, 4)]
        found = rc.compare_counts(recordings, rc.ci_counts('MSC_Tests', run_of(tmp, frames, LOG_NEXT)), only=(TC,))
        want = {(TC, 'statsd', d) for d in expected}
        check(found == want, 'counters: a late count %s: the differences %s (found %s)' % (name, sorted(want), sorted(found)))
    runs = rc.ci_counts('MSC_Tests', run_of(tmp, []))
    runs['MSC_Tests.TC_no_counts'] = {}
    check(('MSC_Tests.TC_no_counts', '*', 'no recorded counts of the test case') in rc.compare_counts(recordings, runs),
          'counters: a test case that ran in CI without recorded counts is a difference')


if __name__ == '__main__':
    main()
