#!/usr/bin/env python3
"""The values whose meaning hangs on another value, each read where it is written and held
against the value it hangs on, so that neither moves alone:

- the every-testcase runs' TC1* of the scripted MSC (--sms-cp-data-repeat of
  tests/msc/CMakeLists.txt) repeats an unacknowledged MT CP-DATA once before the connection
  set-up guard (mp_msc_conn_setup_guard's default) ends it, as the real MSC repeats it once:
  longer than half the guard, shorter than the guard;
- doc/real-msc.md's time of the multi-USSD location updates over Iu on a slow host is "longer
  than the guard's default";
- every-testcase's limit of a shard lies under the CTest timeout of the runs
  (dezud_msc_every_testcase), so that a shard left running is killed and named before CTest
  kills the run without a word;
- the scripted MSC README's wait for the HANDOVER REQUEST ACKNOWLEDGE is handover.py's
  T_REQUEST_ACK;
- the pages' number of the multi-USSD subscribers is c_ussd_multi_subscribers (README.md where
  it names it, doc/commands.md, doc/real-msc.md);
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
REPEAT = ('tests/msc/CMakeLists.txt', r'--sms-cp-data-repeat=([0-9.]+)\)',
          'the every-testcase runs\' --sms-cp-data-repeat')
SLOW_IU = ('doc/real-msc.md', r'at once take about ([0-9.]+) s, longer\s+than the guard\'s default',
           'doc/real-msc.md\'s time of the location updates over Iu')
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
    ('doc/commands.md', r'`TC_multi_lu_and_mo_ussd` and its kin, (\w+) subscribers',
     'doc/commands.md\'s multi-USSD subscribers', False),
    ('doc/real-msc.md', r'(\d+) location updates over Iu\s+at once', 'doc/real-msc.md\'s location updates over Iu',
     False),
]


def _g(n):
    return '%g' % n


def failures(root):
    def v(where, optional=False):
        return value(root, where[0], where[1], optional)

    out = []
    guard, repeat = v(GUARD), v(REPEAT)
    if not guard / 2 < repeat < guard:
        out.append('%s is %s s, %s %s s: the CP-DATA must be repeated once before the guard ends the connection '
                   '(more than half the guard, less than the guard)' % (REPEAT[2], _g(repeat), GUARD[2], _g(guard)))
    slow = v(SLOW_IU)
    if not slow > guard:
        out.append('%s is %s s, "longer than the guard\'s default", and %s is %s s'
                   % (SLOW_IU[2], _g(slow), GUARD[2], _g(guard)))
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
    print('ok  the connection guard\'s, the every-testcase limit\'s, the handover acknowledgement\'s, the '
          'multi-USSD subscribers\' and the media gateway wait\'s couplings hold')
    return 0


if __name__ == '__main__':
    sys.exit(main())
