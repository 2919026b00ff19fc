#!/usr/bin/env python3
"""The comparison of message sequences on the recordings themselves: each
recording agrees with itself, and a copy with one message moved, dropped or
added is caught, on the interface it was moved on and naming the message.

  check_msc_sequence.py <folder of recordings>"""
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, '..', 'scripted_msc'))
sys.path.insert(0, os.path.join(HERE, '..', '..'))

import recording_compare as compare  # noqa: E402
from check_scripted_msc import check, failures  # noqa: E402


def moved(seq, iface):
    """A copy of seq with the first sent message of iface that differs from
    the sent message after it moved behind that one; and the two names."""
    copy = {k: list(v) for k, v in seq.items()}
    items = copy[iface]
    sent = [i for i, (d, n, _) in enumerate(items) if d == 'tx' and n not in compare.SEQUENCE_IGNORED]
    for a, b in zip(sent, sent[1:]):
        if items[a][1] != items[b][1]:
            names = {items[a][1], items[b][1]}
            items.insert(b, items.pop(a))
            return copy, names
    return None, set()


def without_last_sent(items):
    last = max(i for i, (d, n, _) in enumerate(items) if d == 'tx' and n not in compare.SEQUENCE_IGNORED)
    return items[:last] + items[last + 1:]


def main():
    pcaps = sorted(glob.glob(os.path.join(sys.argv[1], '*.pcap')))
    check(pcaps != [], 'recordings found in %s' % sys.argv[1])
    for pcap in pcaps:
        name = os.path.basename(pcap)
        seq = compare.sequence_of_recording(pcap)
        check(compare.compare_sequences(seq, seq) == [], '%s agrees with itself (%s)' %
              (name, ', '.join('%s: %d sent' % (k, len(compare.sent(v))) for k, v in sorted(seq.items()))))
        iface = max(seq, key=lambda k: len(compare.sent(seq[k])))
        shifted, what = moved(seq, iface)
        diffs = dict(compare.compare_sequences(seq, shifted))
        changed = {line[1:].split('  (')[0] for line in diffs.get(iface, [])
                   if line[:1] in '+-' and not line.startswith(('---', '+++'))}
        check(list(diffs) == [iface] and changed and changed <= what,
              '%s: %s moved one place later on %s is caught:\n      %s' %
              (name, ' and '.join(sorted(what)), iface, '\n      '.join(diffs.get(iface, ['no difference found']))))
        # A message missing at the end or one too many is a difference too,
        # unless only the recording's beginning counts.
        short = dict(seq, **{iface: without_last_sent(seq[iface])})
        longer = dict(seq, **{iface: seq[iface] + [('tx', 'GSUP 99', 'an extra message')]})
        check(compare.compare_sequences(seq, short) != [] and compare.compare_sequences(seq, longer) != [] and
              compare.compare_sequences(seq, longer, prefix=True) == [],
              '%s: a message missing or added on %s is caught, beyond the recording\'s end only '
              'without --prefix' % (name, iface))
    # A message whose place follows a peer's timing may stand anywhere, but
    # must still be sent as often.
    seq = compare.sequence_of_recording(os.path.join(sys.argv[1], 'a-mo-call.pcap'))
    proceeding = 'SCCP 0x06 / CC 0x02'
    items = seq['a']
    at = next(i for i, (d, n, _) in enumerate(items) if d == 'tx' and n == proceeding)
    later = dict(seq, a=items[:at] + items[at + 1:at + 4] + [items[at]] + items[at + 4:])
    missing = dict(seq, a=items[:at] + items[at + 1:])
    free = {'a': {proceeding}}
    check(compare.compare_sequences(seq, later) != [] and compare.compare_sequences(seq, later, peer_timed=free) == [],
          'a-mo-call.pcap: the CALL PROCEEDING moved three places later is caught, and not where '
          'its place follows the peers\' timing')
    diffs = compare.compare_sequences(seq, missing, peer_timed=free)
    check(diffs == [('a', ['%s: the real MSC sent it 1 times, the scripted MSC 0' % proceeding])],
          'a-mo-call.pcap: a missing CALL PROCEEDING is caught where its place follows the peers\' '
          'timing: %s' % diffs)
    # A message the recording's peer never asked for: the scripted MSC's is left out, and a
    # recording that holds one is caught.
    seq = compare.sequence_of_recording(os.path.join(sys.argv[1], 'a-mt-call.pcap'))
    connect_ack = 'SCCP 0x06 / CC 0x0f'
    items = seq['a']
    extra = dict(seq, a=items[:-1] + [('tx', connect_ack, 'Connect Acknowledge')] + items[-1:])
    unasked = {'a': {connect_ack}}
    check(compare.compare_sequences(seq, extra) != [] and compare.compare_sequences(seq, extra, unasked=unasked) == [],
          'a-mt-call.pcap: a CONNECT ACKNOWLEDGE the recording lacks is caught, and not where the '
          'recording\'s call control never asked for it')
    diffs = compare.compare_sequences(extra, seq, unasked=unasked)
    check(diffs == [('a', ['%s: the real MSC sent it, where the recording was said to ask for none' % connect_ack])],
          'a-mt-call.pcap: a recording that holds the message said to be unasked is caught: %s' % diffs)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
