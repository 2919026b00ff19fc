#!/usr/bin/env python3
"""The scripted MSC's count of the mobile's CONNECT to a call to it
(call.mt_connect), fed the messages of one connection in the order its
counters see them: the uplink as the connection's queue gets it, before the
call has read what came before, the downlink as it goes out.  A CONNECT
counts once the MSC took it, never where the MSC's own release of the call
comes first (an Iu call released as its RAB comes up, the mobile's CONNECT
queued behind the RAB's answer), whichever order the two came in.

  check_counters.py"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import counters  # noqa: E402

SETUP, CONNECT, CONNECT_ACK, DISCONNECT, RELEASE = 0x05, 0x07, 0x0F, 0x25, 0x2D


class Faults:
    def on(self, name, imsi=None):
        return False


class Log:
    def record(self, *frame):
        pass


class Msc:
    faults = Faults()
    log = Log()
    links = []


class Conn:
    pass


def cc(mt, from_msc):
    """A CC message of a call to the mobile, TI 0: the network's side with the
    TI flag 0, the mobile's with 1 (24.007 11.2.3.1.3)."""
    return bytes([(0x00 if from_msc else 0x80) | counters.PD_CC, mt])


# (what, the connection's messages: (type, from the MSC), whether the MSC's
# CLEAR ends the connection, mt_connect expected)
CASES = [
    ('CONNECT, then the MSC\'s CONNECT ACKNOWLEDGE',
     [(SETUP, True), (CONNECT, False), (CONNECT_ACK, True)], False, 1),
    ('CONNECT, then the MSC\'s RELEASE of the call it had given up before reading the CONNECT',
     [(SETUP, True), (CONNECT, False), (RELEASE, True)], False, 0),
    ('CONNECT, then the MSC\'s DISCONNECT',
     [(SETUP, True), (CONNECT, False), (DISCONNECT, True)], False, 0),
    ('CONNECT after the MSC\'s RELEASE',
     [(SETUP, True), (RELEASE, True), (CONNECT, False)], False, 0),
    ('CONNECT, then the mobile\'s own DISCONNECT',
     [(SETUP, True), (CONNECT, False), (DISCONNECT, False)], False, 1),
    ('CONNECT, then the connection cleared with no CC message of the MSC',
     [(SETUP, True), (CONNECT, False)], True, 1),
]


def main():
    failed = 0
    for what, msgs, cleared, want in CASES:
        n = counters.Counters(Msc())
        c = Conn()
        for mt, from_msc in msgs:
            n.l3(c, cc(mt, from_msc), from_msc)
        if cleared:
            n.release(c)
        got = n.counts['call.mt_connect']
        ok = got == want
        failed += not ok
        print('%s  %s: call.mt_connect %d, expected %d' % ('ok  ' if ok else 'FAIL', what, got, want))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
