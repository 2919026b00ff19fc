#!/usr/bin/env python3
"""The values whose meaning hangs on another value, each read where it is written and held
against the value it hangs on, so that neither moves alone:

- the every-testcase runs' TC1* of the scripted MSC (--sms-cp-data-repeat of
  tests/msc/CMakeLists.txt, its share of the connection set-up guard's default,
  _dezud_cp_data_repeat) repeats an unacknowledged MT CP-DATA once before that guard ends it,
  as the real MSC repeats it once: longer than half the guard, shorter than the guard;
- every-testcase's limit of a shard lies under the CTest timeout of the runs
  (dezud_msc_every_testcase), so that a shard left running is killed and named before CTest
  kills the run without a word;
- the scripted MSC README's wait for the HANDOVER REQUEST ACKNOWLEDGE is handover.py's
  T_REQUEST_ACK;
- the pages' number of the multi-USSD subscribers is c_ussd_multi_subscribers (README.md where
  it names it, doc/commands.md twice, doc/real-msc.md);
- the guard faults (auth_mm.py CONN_GUARD_SCENARIOS) and the run whose identification the guard
  ends (MSC_Tests_Scripted_mm_id_resp_guard_reject) reject with #22 at the connection set-up guard,
  which their test cases name as the early expiry of T3250, T3260 or T3270: the guard their runs
  play (the last of their configuration parts that sets mp_msc_conn_setup_guard, else its
  default) lies under the shortest of those timers, the suite's (mp_t3250, mp_t3260, mp_t3270) and
  the scripted MSC's (auth_mm.py), less the judge's early window (c_timer_window_early): above
  it, about 11.5 s, the reject comes within the window or after the MSC's own timer, and those
  runs change outcome;
- the run whose test case takes the guard's reject for T3270's expiry
  (MSC_Tests_Scripted_conn_guard_t3270) plays a guard within the judge's window of that timer,
  mp_t3270 less c_timer_window_early to mp_t3270 and c_timer_window_late;
- the conn_guard runs' guard (tests/msc/conn_guard/MSC_Tests_conn_guard.cfg) is longer than the
  default, and so is that of the main component's guard run (tests/msc/MSC_Tests_tc_guard.cfg),
  which is longer than its mp_tc_guard too, so that the main component's guard ends first.
- the MSC's wait for the media gateway's answer (mp_msc_mgcp_response_timer's default) is
  shorter than the RTP set-up timer f_init sets (c_msc_mgw_x2 of msc/MSC_Common.ttcn), so that
  the release of a call whose CRCX went unanswered is that wait's, which the test cases judge.

Prints each coupling that does not hold, with both values and where they stand, and fails on
one; --root checks another copy of the tree (its self-test's, couplings-test)."""
import argparse
import os
import re
import sys

_WORDS = {w: n for n, w in enumerate(
    'zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen '
    'sixteen seventeen eighteen nineteen twenty'.split())}


class Missing(Exception):
    pass


def _number(text):
    text = text.lower()
    return float(_WORDS[text]) if text in _WORDS else float(text)


def value(root, path, pattern, optional=False):
    """The number the pattern's group catches in the file (a word "sixteen" as 16), None where
    an optional one is not there."""
    with open(os.path.join(root, path)) as f:
        m = re.search(pattern, f.read())
    if not m:
        if optional:
            return None
        raise Missing('%s: no %r' % (path, pattern))
    return _number(m.group(1))


GUARD = ('handler/MSC_Settings.ttcn', r'float mp_msc_conn_setup_guard := ([0-9.]+);',
         'mp_msc_conn_setup_guard')
REPEAT = ('tests/msc/CMakeLists.txt', r'math\(EXPR tenths "\$\{tenths\} \* ([0-9]+) / 10"\)',
          'the every-testcase runs\' --sms-cp-data-repeat')
LIMIT = ('tests/msc/every-testcase', r"'--limit', type=float, default=([0-9.]+)\)", 'every-testcase\'s --limit')
TIMEOUT = ('tests/msc/CMakeLists.txt',
           r'PROPERTIES TIMEOUT ([0-9]+) LABELS "\$\{labels\}"\s+FIXTURES_SETUP msc_every_testcase_frames',
           'the every-testcase runs\' CTest TIMEOUT')
HO_ACK_README = ('tests/msc/scripted_msc/README.md',
                 r'HANDOVER\s+REQUEST\s+ACKNOWLEDGE\s+([0-9.]+)\s+s,\s+as\s+the\s+real\s+MSC',
                 'the scripted MSC README\'s wait for the HANDOVER REQUEST ACKNOWLEDGE')
HO_ACK = ('tests/msc/scripted_msc/handover.py', r'\nT_REQUEST_ACK = ([0-9.]+)\n', 'handover.py T_REQUEST_ACK')
USSD = ('msc/MSC_Behaviour_SS.ttcn', r'const integer c_ussd_multi_subscribers := ([0-9]+);',
        'c_ussd_multi_subscribers')
MGCP_WAIT = ('handler/MSC_Settings.ttcn', r'float mp_msc_mgcp_response_timer := ([0-9.]+);',
             'mp_msc_mgcp_response_timer')
MGW_X2 = ('msc/MSC_Common.ttcn', r'const integer c_msc_mgw_x2 := ([0-9]+);', 'c_msc_mgw_x2')
USSD_PAGES = [
    ('README.md', r'the (\w+) of\s+`TC_multi_lu_and_mo_ussd`', 'README.md\'s multi-USSD subscribers', True),
    ('doc/commands.md', r'the (\w+) of\s+`TC_multi_lu_and_mo_ussd`', 'doc/commands.md\'s failed subscriber among the '
     'multi-USSD ones', False),
    ('doc/commands.md', r'`TC_multi_lu_and_mo_ussd` and its kin, (\w+) subscribers',
     'doc/commands.md\'s multi-USSD subscribers', False),
    ('doc/real-msc.md', r'(\d+) location updates over Iu\s+at once', 'doc/real-msc.md\'s location updates over Iu',
     False),
]


def _g(n):
    return '%g' % n


SETTINGS = 'handler/MSC_Settings.ttcn'
MM_TIMERS = ('mp_t3250', 'mp_t3260', 'mp_t3270')
WINDOW_EARLY = (SETTINGS, r'const float c_timer_window_early := ([0-9.]+);', 'c_timer_window_early')
WINDOW_LATE = (SETTINGS, r'const float c_timer_window_late := ([0-9.]+);', 'c_timer_window_late')
AUTH_MM = 'tests/msc/scripted_msc/auth_mm.py'
GUARD_SCENARIOS = (AUTH_MM, r'\nCONN_GUARD_SCENARIOS = \(([^)]*)\)', 'auth_mm.py CONN_GUARD_SCENARIOS')
# The runs besides the guard faults' whose outcome is the guard's reject before T3270.
GUARD_REJECT_RUNS = ('MSC_Tests_Scripted_mm_id_resp_guard_reject',)
# The runs whose test case takes the guard's reject for T3270's expiry.
T3270_GUARD_RUNS = ('MSC_Tests_Scripted_conn_guard_t3270',)
CONN_GUARD_CFG = 'tests/msc/conn_guard/MSC_Tests_conn_guard.cfg'
TC_GUARD_CFG = 'tests/msc/MSC_Tests_tc_guard.cfg'
_CFG_SETTING = r'(?m)^\s*MSC_Settings[.]%s\s*:=\s*([0-9.]+)'


def _read(root, path):
    with open(os.path.join(root, path)) as f:
        return f.read()


def cfg_setting(root, path, setting):
    """The value a configuration part sets for MSC_Settings.<setting>, None where it sets none."""
    m = re.search(_CFG_SETTING % setting, _read(root, path))
    return float(m.group(1)) if m else None


def setting_default(root, setting):
    m = re.search(r'\bfloat %s := ([0-9.]+);' % setting, _read(root, SETTINGS))
    if not m:
        raise Missing('%s: no default of %s' % (SETTINGS, setting))
    return float(m.group(1))


def _cmake_lists(root):
    out = []
    for d, _, files in os.walk(os.path.join(root, 'tests', 'msc')):
        if 'CMakeLists.txt' in files:
            out.append(os.path.relpath(os.path.join(d, 'CMakeLists.txt'), root))
    return sorted(out)


def _calls(text):
    """(function, its arguments) of each call of the CMake text, in order: a quoted argument
    without its quotes, comments left out."""
    out, i, n = [], 0, len(text)
    while i < n:
        m = re.compile(r'#[^\n]*|"(?:[^"\\]|\\.)*"|\b(\w+)\s*\(').search(text, i)
        if not m:
            break
        i = m.end()
        if not m.group(1):
            continue
        args, depth, word = [], 1, ''
        while i < n and depth:
            c = text[i]
            if c == '"':
                q = re.compile(r'"((?:[^"\\]|\\.)*)"').match(text, i)
                word += q.group(1)
                i = q.end()
                continue
            if c == '#':
                i = text.find('\n', i) if '\n' in text[i:] else n
                continue
            if c in '()':
                depth += 1 if c == '(' else -1
                if depth == 0:
                    break
            if c.isspace() or c in '()':
                if word:
                    args.append(word)
                word = ''
            else:
                word += c
            i += 1
        if word:
            args.append(word)
        out.append((m.group(1), args))
        i += 1
    return out


def _expand(root, lists, words, sets):
    """The words with the variables set() in the same file, the source folders and the list's own
    folder put in; a word that names another variable stays as it is."""
    folder = os.path.dirname(lists)
    out = []
    for w in words:
        if re.fullmatch(r'\$\{\w+\}', w) and w[2:-1] in sets:
            out += _expand(root, lists, sets[w[2:-1]], sets)
            continue
        w = w.replace('${CMAKE_SOURCE_DIR}', '').replace('${CMAKE_CURRENT_SOURCE_DIR}', folder)
        out.append(w.lstrip('/'))
    return out


def _configs(words):
    """The configuration parts that CONFIGS gives among the words of a call."""
    out, on = [], False
    for w in words:
        if re.fullmatch(r'[A-Z_]+', w):
            on = w == 'CONFIGS'
        elif on:
            out.append(w)
    return out


def guard_runs(root, scenarios, names):
    """{run: (its CMakeLists.txt, its configuration parts, its scenario)} of the fault runs of the scenarios (a
    row "scenario|TC_name" of dezud_scripted_msc_fault_tests, or dezud_scripted_msc_test with FAULT
    scenario) and of the runs named."""
    runs = {}
    for lists in _cmake_lists(root):
        calls = _calls(_read(root, lists))
        sets = {}
        for fn, words in calls:
            if fn == 'set' and words:
                sets[words[0]] = words[1:]
            elif fn == 'dezud_scripted_msc_fault_tests' and words:
                rows = [w.split('|')[0] for w in words[1:] if '|' in w]
                cfgs = _configs(_expand(root, lists, [w for w in words[1:] if '|' not in w], sets))
                for r in rows:
                    if r in scenarios:
                        runs['%s_%s' % (words[0], r)] = (lists, cfgs, r)
            elif fn == 'dezud_scripted_msc_test' and words:
                fault = words[words.index('FAULT') + 1] if 'FAULT' in words else None
                if fault in scenarios or words[0] in names:
                    runs[words[0]] = (lists, _configs(_expand(root, lists, words[1:], sets)), fault)
    return runs


def guard_of_run(root, cfgs, default):
    """The connection set-up guard a run plays: its last configuration part's that sets it, else
    the default."""
    guard = default
    for cfg in cfgs:
        if os.path.exists(os.path.join(root, cfg)):
            v = cfg_setting(root, cfg, 'mp_msc_conn_setup_guard')
            guard = v if v is not None else guard
    return guard


def guard_fault_failures(root, guard):
    """The guard faults' runs whose guard does not end the connection before their timers."""
    scenarios = re.findall(r"'(\w+)'", re.search(GUARD_SCENARIOS[1], _read(root, AUTH_MM)).group(1))
    timers = [(t, setting_default(root, t)) for t in MM_TIMERS]
    msc = _read(root, AUTH_MM)
    for t in ('T3250', 'T3260', 'T3270'):
        m = re.search(r'(?m)^%s = ([0-9.]+)$' % t, msc)
        if m:
            timers.append(('auth_mm.py ' + t, float(m.group(1))))
    early = value(root, *WINDOW_EARLY[:2])
    shortest = min(v for _, v in timers)
    limit = shortest - early
    runs = guard_runs(root, set(scenarios), set(GUARD_REJECT_RUNS))
    out = []
    missing = sorted(set(scenarios) - {sc for _, _, sc in runs.values()})
    if missing:
        out.append('no fault run of the guard scenarios %s found in tests/msc/*/CMakeLists.txt (%s): where do '
                   'they run now?' % (', '.join(missing), GUARD_SCENARIOS[2]))
    late = []
    for run, (lists, cfgs, _) in sorted(runs.items()):
        g = guard_of_run(root, cfgs, guard)
        if not g < limit:
            late.append('%s %s s (%s)' % (run, _g(g), lists))
    if late:
        out.append('the connection set-up guard of %d runs whose test cases name its reject #22 as the early expiry '
                   'of T3250, T3260 or T3270 is not under %s s, their shortest timer (%s s: %s) less the judge\'s '
                   'early window (%s %s s): %s; the reject would come within the window or after the MSC\'s own '
                   'timer (give those runs a configuration part with a shorter guard, or their scenarios another '
                   'reason)'
                   % (len(late), _g(limit), _g(shortest), ', '.join('%s %s' % (n, _g(v)) for n, v in timers),
                      WINDOW_EARLY[2], _g(early), '; '.join(late)))
    return out


def t3270_guard_failures(root, guard):
    """The runs of T3270_GUARD_RUNS whose guard does not end the connection within the judge's
    window of T3270."""
    t3270 = setting_default(root, 'mp_t3270')
    early, late = value(root, *WINDOW_EARLY[:2]), value(root, *WINDOW_LATE[:2])
    runs = guard_runs(root, set(), set(T3270_GUARD_RUNS))
    out = []
    for run in T3270_GUARD_RUNS:
        if run not in runs:
            out.append('no run %s found in tests/msc/*/CMakeLists.txt: where does it run now?' % run)
            continue
        lists, cfgs, _ = runs[run]
        g = guard_of_run(root, cfgs, guard)
        if not t3270 - early <= g <= t3270 + late:
            out.append('%s (%s) plays a connection set-up guard of %s s, whose reject its test case takes for '
                       'T3270\'s expiry: not within %s to %s s, mp_t3270 %s s less %s %s s to it and %s %s s (give '
                       'it a configuration part of its own with T3270\'s value)'
                       % (run, lists, _g(g), _g(t3270 - early), _g(t3270 + late), _g(t3270), WINDOW_EARLY[2],
                          _g(early), WINDOW_LATE[2], _g(late)))
    return out


def longer_guard_failures(root, guard):
    out = []
    conn = cfg_setting(root, CONN_GUARD_CFG, 'mp_msc_conn_setup_guard')
    if conn is None or not conn > guard:
        out.append('%s sets the guard of the conn_guard runs to %s s, not longer than mp_msc_conn_setup_guard\'s '
                   'default %s s' % (CONN_GUARD_CFG, conn, _g(guard)))
    tc_conn = cfg_setting(root, TC_GUARD_CFG, 'mp_msc_conn_setup_guard')
    tc = cfg_setting(root, TC_GUARD_CFG, 'mp_tc_guard')
    if tc_conn is None or tc is None or not (tc_conn > guard and tc_conn > tc):
        out.append('%s sets the connection set-up guard to %s s, which must be longer than its mp_tc_guard (%s s) '
                   'and than mp_msc_conn_setup_guard\'s default %s s, so that the main component\'s guard ends '
                   'first' % (TC_GUARD_CFG, tc_conn, tc, _g(guard)))
    return out


def failures(root):
    def v(where, optional=False):
        return value(root, where[0], where[1], optional)

    out = []
    guard, share = v(GUARD), v(REPEAT)
    repeat = guard * share / 10
    if not guard / 2 < repeat < guard:
        out.append('%s is %s s (%s/10 of it), %s %s s: the CP-DATA must be repeated once before the guard ends the '
                   'connection (more than half the guard, less than the guard)'
                   % (REPEAT[2], _g(repeat), _g(share), GUARD[2], _g(guard)))
    limit, timeout = v(LIMIT), v(TIMEOUT)
    if not limit < timeout:
        out.append('%s is %s s, not under %s of %s s: CTest would kill the run before a shard left running is named'
                   % (LIMIT[2], _g(limit), TIMEOUT[2], _g(timeout)))
    readme_ack, ack = v(HO_ACK_README), v(HO_ACK)
    if readme_ack != ack:
        out.append('%s is %s s, %s is %s s' % (HO_ACK_README[2], _g(readme_ack), HO_ACK[2], _g(ack)))
    mgcp_wait, x2 = v(MGCP_WAIT), v(MGW_X2)
    if not mgcp_wait < x2:
        out.append('%s is %s s, not under %s of %s s: the RTP set-up timer would release the call whose CRCX '
                   'went unanswered before the MSC gives the command up' % (MGCP_WAIT[2], _g(mgcp_wait), MGW_X2[2],
                                                                          _g(x2)))
    ussd = v(USSD)
    for path, pattern, what, optional in USSD_PAGES:
        n = value(root, path, pattern, optional)
        if n is not None and n != ussd:
            out.append('%s are %s, %s is %s' % (what, _g(n), USSD[2], _g(ussd)))
    out += guard_fault_failures(root, guard)
    out += t3270_guard_failures(root, guard)
    out += longer_guard_failures(root, guard)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
    args = ap.parse_args()
    try:
        out = failures(args.root)
    except Missing as e:
        print('FAIL  %s (where does the value stand now? tests/msc/check_couplings.py reads it)' % e)
        return 1
    for line in out:
        print('FAIL  ' + line)
    if out:
        return 1
    print('ok  the connection guard\'s (the CP-DATA repeat, the guard faults\' timers, T3270\'s own, the '
          'longer guards), the every-testcase limit\'s, the handover acknowledgement\'s, the multi-USSD '
          'subscribers\' and the media gateway wait\'s couplings hold')
    return 0


if __name__ == '__main__':
    sys.exit(main())
