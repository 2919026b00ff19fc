#!/usr/bin/env python3
"""What run.sh reads of the deviations, on lines and files made here as the executor writes
them: a deviation's log line (a logged charstring with the runtime's escapes, and a plain
one), the configuration's own entries to accept (":=" and "&=", its included files, its
comments), the console's words on accepted deviations, the deviations the component logs
gained since the last test case (a line still being written waits), the entries of a
test case's verdict (a repeat counted in one), and the verdict a test case would have had
with its deviations accepted.

  deviations_test.py <source dir>"""
import atexit
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import deviations  # noqa: E402

STAMP = '2026/Dec/27 21:42:08.511734 49 USER '
R15 = '[iu-release-cause] IU RELEASE COMMAND: cause 15, expected 83 (25.413 8.5.2)'
R15_TWICE = '[iu-release-cause] x2 IU RELEASE COMMAND: cause 15, expected 83 (25.413 8.5.2)'

# (what, log line, (name, value, accepted, reason, check) or None)
LINES = [
    ('the check that found it, ahead of the reason',
     STAMP + '"SUITE-DEVIATION|clear-cause|0x20|deviation|BSSMAP_Checks.ttcn:721(function:f_clear_verify)|'
     '[clear-cause] a|b"',
     ('clear-cause', '0x20', False, '[clear-cause] a|b', 'BSSMAP_Checks.ttcn:721(function:f_clear_verify)')),
    ('a logged charstring, its quote and backslash escaped',
     STAMP + r'"SUITE-DEVIATION|cc-setup-calling-number|type0/plan1|deviation|[cc-setup-calling-number] '
     r'number \"12345\" a\\b"',
     ('cc-setup-calling-number', 'type0/plan1', False, '[cc-setup-calling-number] number "12345" a\\b', '')),
    ('an accepted one, as a literal logs it', STAMP + 'SUITE-DEVIATION|iu-release-cause|15|accepted|' + R15,
     ('iu-release-cause', '15', True, R15, '')),
    ('a reason that holds the separator', STAMP + '"SUITE-DEVIATION|clear-cause|0x20|deviation|[clear-cause] a|b"',
     ('clear-cause', '0x20', False, '[clear-cause] a|b', '')),
    ('another state than accepted or deviation', STAMP + '"SUITE-DEVIATION|clear-cause|0x20|maybe|[clear-cause] x"',
     None),
    ('the verdict that names the deviation', STAMP + 'setverdict(fail): inconc -> fail reason: ""' + R15 + '""',
     None),
]
for what, line, want in LINES:
    d = deviations.parse(line)
    got = d and (d.name, d.value, d.accepted, d.reason, d.check)
    check(got == want and (d is None or d.time is not None), 'a log line, %s: %s' % (what, got))

# The row of a table that met it, ahead of the check: its entry, what --write-accept writes, names it.
d = deviations.parse(STAMP + '"SUITE-DEVIATION|lu-reject-cause-hlr-error-mapped|20|deviation|row:sai-20|'
                     'MSC_Causes.ttcn:9(function:f_x)|[lu-reject-cause-hlr-error-mapped] HLR row sai-20 (x): y"')
got = d and (d.row, d.check, d.reason, d.entry())
check(got == ('sai-20', 'MSC_Causes.ttcn:9(function:f_x)', '[lu-reject-cause-hlr-error-mapped] HLR row sai-20 (x): y',
              'lu-reject-cause-hlr-error-mapped=20 in sai-20'), 'a log line with its row: %s' % (got,))

# What an entry accepts: its row alone where it names one, every row where it names none.
in_ul = deviations.Deviation(0.0, 'lu-reject-cause-hlr-error-mapped', '20', False, 'r', row='ul-20')
in_sai = deviations.Deviation(0.0, 'lu-reject-cause-hlr-error-mapped', '20', False, 'r', row='sai-20')
outside = deviations.Deviation(0.0, 'lu-reject-cause-hlr-error-mapped', '20', False, 'r')
MATCHES = [
    ('lu-reject-cause-hlr-error-mapped=20 in ul-20', [True, False, False]),
    ('lu-reject-cause-hlr-error-mapped in ul-20', [True, False, False]),
    ('lu-reject-cause-hlr-error-mapped=20', [True, True, True]),
    ('lu-reject-cause-hlr-error-mapped', [True, True, True]),
    ('lu-reject-cause-hlr-error-mapped=21 in ul-20', [False, False, False]),
]
for entry, want in MATCHES:
    got = [deviations.matches(entry, x) for x in (in_ul, in_sai, outside)]
    check(got == want, 'what "%s" accepts (ul-20, sai-20, outside a row): %s' % (entry, got))
ERRORS = [('clear-cause in ul-20', None), ('clear-cause=0x20 in ul-20', None), ('clear-cause in ', 'a row'),
          ('clear-cause in a b', 'a row'), ('clear-cause=', 'no value')]
for entry, want in ERRORS:
    why = deviations.refusal([(entry, 'x')], ['clear-cause'])
    check((want is None and why == '') or (want is not None and want in why),
          'the entry "%s": %r' % (entry, why))

work = tempfile.mkdtemp(prefix='deviations-test-')
atexit.register(shutil.rmtree, work, ignore_errors=True)


def write(name, text):
    path = os.path.join(work, name)
    with open(path, 'w') as f:
        f.write(text)
    return path


# The configuration's entries: the executor reads a file's own settings, then the files it
# includes; ":=" sets the list, "&=" adds to it.
write('more.cfg', '[MODULE_PARAMETERS]\n*.mp_accepted_deviations &= { "sms-deliver-tp-mms=1" }\n')
cfg = write('user.cfg', '[INCLUDE]\n"more.cfg"\n[MODULE_PARAMETERS]\n'
                        '# MSC_Settings.mp_accepted_deviations := { "commented-out" }\n'
                        'MSC_Settings.mp_accepted_deviations := {\n  "clear-cause", // the old BSS\n'
                        '  "iu-release-cause=15"\n}\nMSC_Settings.mp_other := 1\n')
got = [e for e, _ in deviations.from_config(cfg)]
check(got == ['clear-cause', 'iu-release-cause=15', 'sms-deliver-tp-mms=1'],
      'the configuration\'s entries, its included file\'s after its own: %s' % got)
write('reset.cfg', '[MODULE_PARAMETERS]\nMSC_Settings.mp_accepted_deviations := { "paging-tmsi" }\n')
cfg = write('user2.cfg', '[INCLUDE]\n"reset.cfg"\n[MODULE_PARAMETERS]\n'
                         'MSC_Settings.mp_accepted_deviations := { "clear-cause" }\n')
got = [e for e, _ in deviations.from_config(cfg)]
check(got == ['paging-tmsi'], 'an included file\'s ":=" replaces the list: %s' % got)


def dev(name, value='1', accepted=True, reason=None):
    return deviations.Deviation(0.0, name, value, accepted, reason or '[%s] the reason' % name)


# (what, deviations, the console's words)
WORDS = [
    ('one', [dev('iu-release-cause', reason=R15)], 'accepted: ' + R15),
    ('one check twice with its value: the entry with its count, as the verdict gives it',
     [dev('iu-release-cause', reason=R15)] * 2, 'accepted: ' + R15_TWICE),
    ('one check with two values', [dev('iu-release-cause', '15'), dev('iu-release-cause', '16')],
     'accepted: [iu-release-cause] x2'),
    ('several checks', [dev('clear-cause'), dev('iu-release-cause'), dev('clear-cause')],
     'accepted: [clear-cause] x2, [iu-release-cause]'),
    ('none accepted', [dev('clear-cause', accepted=False)], ''),
    ('a long reason', [dev('clear-cause', reason='[clear-cause] ' + 'x' * 100)],
     ('accepted: [clear-cause] ' + 'x' * 100)[:99] + '\u2026'),
]
for what, devs, want in WORDS:
    got = deviations.accepted_text(devs)
    check(got == want, 'the console line of a pass, %s: %r' % (what, got))

# The entries of a test case's verdict: one per name, value and state, in the order first
# seen, with its count and the first one's reason (f_deviations_verdict).
FOLDS = [
    ('a repeat after another deviation', [dev('iu-release-cause', '15', False, R15), dev('clear-cause', '0x20', False),
                                          dev('iu-release-cause', '15', False, '[iu-release-cause] other')],
     [R15_TWICE, '[clear-cause] the reason']),
    ('another value, and the same one accepted', [dev('iu-release-cause', '15', False, R15),
                                                  dev('iu-release-cause', '16', False),
                                                  dev('iu-release-cause', '15', True, R15)],
     [R15, '[iu-release-cause] the reason', R15]),
]
for what, devs, want in FOLDS:
    got = [deviations.entry_text(d, n) for d, n in deviations.fold(devs)]
    check(got == want, 'the verdict\'s entries, %s: %s' % (what, got))

# The component logs of an executor's folder, followed: each call gives what they gained.
exec_dir = os.path.join(work, 'executor')
os.makedirs(exec_dir)
mtc = os.path.join(exec_dir, 'MSC_Tests-localhost-mtc.log')
ptc = os.path.join(exec_dir, 'MSC_Tests-localhost-12.log')
follower = deviations.Follower(exec_dir)
with open(mtc, 'w') as f:
    f.write(STAMP + '"SUITE-DEVIATION|clear-cause|0x20|accepted|[clear-cause] first"\n')
    f.write(STAMP[:-len('49 USER ')] + 'mtc USER "SUITE-DEVIATION|paging-tmsi|none|acc')
with open(os.path.join(exec_dir, 'console.log'), 'w') as f:
    f.write('"SUITE-DEVIATION|clear-cause|0x20|accepted|[clear-cause] the console"\n')
first = [(d.name, d.reason) for d in follower.new()]
with open(mtc, 'a') as f:
    f.write('epted|[paging-tmsi] second"\n')
with open(ptc, 'w') as f:
    f.write(STAMP.replace('08.511734', '07.000000') + '"SUITE-DEVIATION|lu-accept-lai|x|deviation|[lu-accept-lai] third"\n')
second = [(d.name, d.reason) for d in follower.new()]
check(first == [('clear-cause', '[clear-cause] first')] and
      second == [('lu-accept-lai', '[lu-accept-lai] third'), ('paging-tmsi', '[paging-tmsi] second')]
      and follower.new() == [],
      'the component logs followed, a line still being written left for the next call, the '
      'console\'s not read, in time order: %s, %s' % (first, second))

# A component that said nothing by one verdict (the call above: its test case still running, the
# machine loaded) is read again at the next, where it records one.
with open(ptc, 'a') as f:
    f.write(STAMP + '"SUITE-DEVIATION|lu-accept-lai|y|deviation|[lu-accept-lai] fourth"\n')
fourth = [(d.name, d.reason) for d in follower.new()]
check(fourth == [('lu-accept-lai', '[lu-accept-lai] fourth')],
      'a component log quiet at one verdict read at the next: %s' % fourth)

# The verdict with the deviations accepted: (what, verdict, setverdict lines of the log, want)
FAILED = STAMP + 'VERDICTOP setverdict(fail): inconc -> fail reason: ""%s""\n'
INCONC = STAMP + 'VERDICTOP setverdict(inconc): none -> inconc reason: ""%s""\n'
VERDICTS = [
    ('its deviations alone', 'fail', INCONC % R15 + FAILED % ('2 deviations: ' + R15_TWICE), 'pass'),
    ('its deviations alone, one counted', 'fail',
     INCONC % R15 + FAILED % ('3 deviations: %s; [clear-cause] x' % R15_TWICE), 'pass'),
    ('a fault after counted deviations', 'fail',
     INCONC % R15 + FAILED % ('2 deviations: %s; then Timeout waiting for X' % R15_TWICE), 'fail'),
    ('its deviations, accepted ones after them', 'fail',
     FAILED % (R15 + '; accepted: [clear-cause] x'), 'pass'),
    ('a fault after a deviation', 'fail', INCONC % R15 + FAILED % (R15 + '; then Timeout waiting for X'), 'fail'),
    ('another component\'s fault', 'fail', INCONC % R15 + FAILED % 'Expecting LU REJ, but got ACCEPT', 'fail'),
    ('its deviation and an inconc of its own', 'inconc',
     INCONC % R15 + INCONC % 'a component the handler sends to has ended', 'inconc'),
    ('a dynamic error', 'fail', INCONC % R15 + STAMP + 'ERROR Dynamic test case error: x\n', 'fail'),
    ('a dynamic error an emulation caught and quoted', 'fail',
     INCONC % R15 + STAMP + 'USER WARNING: IPA: the user of "IPA_CTRL_PORT" is not connected yet; event '
     'dropped ("Dynamic test case error: Data cannot be sent on port IPA_CTRL_PORT")\n' +
     FAILED % ('2 deviations: ' + R15_TWICE), 'pass'),
]
for what, verdict, text, want in VERDICTS:
    log = write('tc.log', text)
    got = deviations.verdict_when_accepted({'verdict': verdict, 'log': log,
                                            'deviations': [dev('iu-release-cause', '15', False)]})
    check(got == want, 'the verdict with the deviations accepted, %s: %s' % (what, got))

# --write-accept: an entry of a deviation a row met names the row; a file of the form before rows
# (written before them, no entry naming a row) is still read, and run.sh says what it covers.
cases = [{'name': 'MSC_Tests.TC_lu_hlr_error_causes', 'verdict': 'fail', 'log': write('none.log', ''),
          'deviations': [in_ul, in_sai, outside]}]
accept = os.path.join(work, 'my.accept')
deviations.write_accept(accept, cases, 'run of the test')
written = [e for e, _ in deviations.from_file(accept)]
check(written == ['lu-reject-cause-hlr-error-mapped=20 in ul-20', 'lu-reject-cause-hlr-error-mapped=20 in sai-20',
                  'lu-reject-cause-hlr-error-mapped=20'], 'the entries --write-accept writes: %s' % written)
check(deviations.rowless_note(deviations.from_file(accept)) == '',
      'a file --write-accept wrote: nothing said of its entries without a row')
old = write('old.accept', '# The deviations that the MSC showed in the run, one NAME=VALUE a line\n'
                          'lu-reject-cause-hlr-error-mapped=20  # first in MSC_Tests.TC_lu_hlr_error_causes\n'
                          'clear-cause=0x20\n')
note = deviations.rowless_note(deviations.from_file(old))
check(note.startswith('2 entries of old.accept name no row: each accepts its deviation wherever it is met, in every '
                      'row of every table'), 'what run.sh says of a file of the form before rows: %r' % note)

sys.exit(1 if failures else 0)
