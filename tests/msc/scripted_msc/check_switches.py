#!/usr/bin/env python3
"""The scripted MSC's switches for what real MSC releases were seen to do
where 3GPP or the order of the interfaces leaves room, each driven with the
small clients of check_scripted_msc.py (a BSC and its mobile, the HLR, call
control, the media gateway, the VTY):

  the VLR's check after T3212 was shortened: the subscribers of earlier
    updates detached implicitly and purged at the HLR (default);
  --assignment-failure-rel-ind-at-once: the ASSIGNMENT FAILURE's REL
    indication right after the SETUP indication, call control's RTP CREATE
    for the released call answered with its RTP address, its other messages
    with the release of the call reference, #81;
  --crcx-before-setup-ind: the RAN side's CRCX before call control hears of
    the call, its refusal released towards the mobile alone;
  --a-delay: call control's DISCONNECT request sent right after a HANDOVER
    COMPLETE served on the old BSS, then the handover completed;
  --empty-identity-t3270: an identity response without an identity leaves
    T3270 running, whose expiry releases without a reject;
  --unknown-ti-disconnect-release: a DISCONNECT of an unknown transaction
    answered with a RELEASE #47, the call going on;
  --t303-release: the unanswered SETUP of a mobile-terminated call cleared
    with RELEASE #102 at T303's expiry.

  check_switches.py <workdir>"""
import os
import socket
import struct
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import check_scripted_msc as base  # noqa: E402
from check_scripted_msc import Bsc, Conn, Hlr, Mgw, PLMN, check, drive_lu, session  # noqa: E402
import bssmap  # noqa: E402
import dtap  # noqa: E402
import gsup  # noqa: E402
import mncc  # noqa: E402
import sccp  # noqa: E402
import scenarios  # noqa: E402

CALLED = bytes([dtap.IEI_CALLED_BCD, 4, 0x81, 0x21, 0x43, 0xF5])
SPEECH = bytes([dtap.IEI_BEARER_CAP, 1, 0xA0])
CAUSE_HANDOVER_SUCCESSFUL = 0x0B
# The second BSC of the handover: point code 0.23.2 (186), cell 262-42-24-43.
BSC2_PC = 186
BSC2_CELL = (24, 43)


def drain(mgw):
    """What an earlier run's MSC left at the media gateway (a command it
    repeated before it ended) is no command of this run."""
    mgw.s.setblocking(False)
    try:
        while True:
            mgw.s.recvfrom(65536)
    except BlockingIOError:
        pass
    finally:
        mgw.s.setblocking(True)


def configure(vty, node, *lines):
    for line in ('configure terminal', node) + lines + ('end',):
        answer, _ = vty.cmd(line)
        check('%' not in answer, 'VTY: %r taken' % line)


def no_mncc(cc, what):
    """Nothing from the MSC on MNCC within a second."""
    cc.s.settimeout(1.0)
    try:
        got = mncc.decode(cc.recv())
        check(False, '%s: got MNCC message 0x%x' % (what, got['type']))
    except socket.timeout:
        check(True, what)
    finally:
        cc.s.settimeout(base.WAIT)


def mo_setup(bsc, hlr, vty, imsi):
    """A mobile-originated call's SETUP on a new connection after an
    update; the connection."""
    tmsi = drive_lu(bsc, hlr, vty, imsi)
    c = bsc.connect(dtap.cm_serv_request(dtap.tmsi_mi(tmsi)))
    c.recv()
    check(c.recv_dtap()['type'] == dtap.MM_CM_SERV_ACCEPT, 'A: CM SERVICE ACCEPT')
    c.send_dtap(bytes([0x03, dtap.CC_SETUP]) + SPEECH + CALLED)
    return c


def assigned_call(bsc, hlr, vty, mgw, cc, imsi):
    """A call set up as far as its channel: (connection, call reference)."""
    c = mo_setup(bsc, hlr, vty, imsi)
    callref = mncc.decode(cc.recv())['callref']
    mgw.serve('CRCX')
    mgw.serve('CRCX')
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][0] == bssmap.ASSIGNMENT_REQUEST, 'A: ASSIGNMENT REQUEST')
    c.send(bssmap.bssmap(bytes([bssmap.ASSIGNMENT_COMPLETE]) + bssmap.aoip_tla('9.8.7.6', 9000)))
    mgw.serve('MDCX')
    return c, callref


def drive_purge_of_earlier(ports, bsc, vty, cc, hlr):
    """Two subscribers updated while T3212 was off; once it is set, the VLR's
    next check finds their mobile reachable timers run out (T3212, no margin
    here), detaches both and purges each at the HLR."""
    imsis = [scenarios.imsi_of(1), scenarios.imsi_of(2)]
    for imsi in imsis:
        drive_lu(bsc, hlr, vty, imsi)
    configure(vty, 'msc', 'timer vlr T3212 1')
    purged = []
    for _ in imsis:
        m = hlr.recv()
        ok = check(m['type'] == gsup.PURGE_REQ and m['ies'].get(gsup.IE_CN_DOMAIN) == bytes([gsup.CN_DOMAIN_CS]),
                   'GSUP: PURGE MS for the circuit-switched domain (%s)' % m.get('imsi'))
        if ok:
            purged.append(m['imsi'])
            hlr.send(gsup.encode(gsup.PURGE_RES, [(gsup.IE_IMSI, gsup.imsi_tbcd(m['imsi']))]))
    check(sorted(purged) == imsis, 'GSUP: both earlier subscribers purged (%s)' % purged)
    for imsi in imsis:
        answer, _ = vty.cmd('show subscriber imsi %s' % imsi)
        check(answer == '%% No subscriber found for imsi %s' % imsi, 'VTY: the purged %s is gone' % imsi)


def drive_assignment_failure_at_once(ports, bsc, vty, cc, hlr, mgw):
    """The ASSIGNMENT REQUEST comes before the SETUP indication; call control
    answers the indication (RTP CREATE, CALL PROCEEDING) as the BSS refuses
    the channel: the MSC acts on those answers only once it has the
    assignment's outcome, by then the call is released towards call control:
    its RTP CREATE gets the RTP address the call's connection still holds,
    the other answer and a later REL request the release #81 of that call
    reference."""
    c = mo_setup(bsc, hlr, vty, scenarios.imsi_of(1))
    mgw.serve('CRCX')
    mgw.serve('CRCX')
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][0] == bssmap.ASSIGNMENT_REQUEST, 'A: ASSIGNMENT REQUEST first')
    setup = mncc.decode(cc.recv())
    callref = setup['callref']
    check(setup['type'] == mncc.SETUP_IND, 'MNCC: SETUP indication after the ASSIGNMENT REQUEST')
    cc.send(mncc.rtp(mncc.RTP_CREATE, callref)[:mncc.RTP_SIZE])
    cc.send(mncc.signal(mncc.CALL_PROC_REQ, callref))
    c.send(bssmap.bssmap(bytes([bssmap.ASSIGNMENT_FAILURE]) + bssmap.tlv(bssmap.IE_CAUSE, [0x21])))
    rel = mncc.decode(cc.recv())
    check(rel['type'] == mncc.REL_IND and rel['callref'] == callref and rel.get('cause') == 47,
          'MNCC: REL indication #47 of the call next, before anything for call control\'s answers')
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_RELEASE and m.get('cause') == 47,
          'A: CC RELEASE #47 to the mobile, no CALL PROCEEDING before it')
    cc.send(mncc.signal(mncc.REL_REQ, callref, cause=16))
    got = mncc.decode(cc.recv())
    check(got['type'] == mncc.RTP_CREATE and got['callref'] == callref,
          'MNCC: the RTP CREATE of the released call answered with the RTP address its connection still '
          'holds (0x%x)' % got['type'])
    for want, what in ((mncc.REL_IND, 'CALL PROCEEDING request'), (mncc.REL_CNF, 'REL request')):
        got = mncc.decode(cc.recv())
        check(got['type'] == want and got['callref'] == callref and got.get('cause') == 81,
              'MNCC: the %s of the released call answered by its release #81 (0x%x)' % (what, got['type']))
    mgw.serve('DLCX')
    mgw.serve('DLCX')
    c.expect_clear()


def drive_crcx_before_setup_ind(ports, bsc, vty, cc, hlr, mgw):
    """The RAN side's CRCX comes before the SETUP indication; refused, the
    call is released towards the mobile at once and call control never hears
    of it.  The next call, whose CRCX the gateway takes, reaches call control
    after that CRCX."""
    c = mo_setup(bsc, hlr, vty, scenarios.imsi_of(1))
    mgw.serve('CRCX', refuse=True)
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_RELEASE and m.get('cause') == 47, 'A: CC RELEASE #47 after the refused CRCX')
    check(c.expect_clear(), 'A: the connection cleared at once')
    no_mncc(cc, 'MNCC: nothing to call control, which never heard of the call')
    c = bsc.connect(dtap.cm_serv_request(dtap.imsi_mi(scenarios.imsi_of(1))))
    c.recv()
    c.recv_dtap()
    c.send_dtap(bytes([0x03, dtap.CC_SETUP]) + SPEECH + CALLED)
    mgw.serve('CRCX')
    setup = mncc.decode(cc.recv())
    check(setup['type'] == mncc.SETUP_IND, 'MNCC: SETUP indication once the RAN side\'s CRCX was answered')


def drive_ho_disc_on_old_bss(ports, bsc, vty, cc, hlr, mgw):
    """Behind the STP path's delay, call control's DISCONNECT request sent
    right after the target's HANDOVER COMPLETE reaches the call while it is
    still on the old BSS: the DISCONNECT goes there, then the handover is
    completed and the old BSS cleared."""
    configure(vty, 'msc', 'neighbor a cgi 262 42 %d %d ran-pc 0.23.2' % BSC2_CELL)
    bsc2 = Bsc(ports['a'])
    bsc2.ccm()
    check(bsc2.reset(calling=sccp.address(pc=BSC2_PC)), 'A: the second BSC\'s RESET acknowledged')
    c, callref = assigned_call(bsc, hlr, vty, mgw, cc, scenarios.imsi_of(1))
    cell_list = bytes([0x00]) + PLMN + struct.pack('>HH', *BSC2_CELL)
    c.send(bssmap.bssmap(bytes([0x11]) + bssmap.tlv(bssmap.IE_CAUSE, [0x0C]) +
                         bssmap.tlv(bssmap.IE_CELL_ID_LIST, cell_list)))
    m = bsc2.recv_sccp()
    req = bssmap.decode_bssap(m['data']) if m['type'] == sccp.CR and m['data'] else ('', b'')
    check(req[0] == 'bssmap' and req[1][:1] == bytes([0x10]), 'A: HANDOVER REQUEST to the second BSC')
    ours = b'\x00\x00\x77'
    bsc2.send_sccp(sccp.cc(m['src'], ours))
    c2 = Conn(bsc2, ours, m['src'])
    c2.send(bssmap.bssmap(bytes([0x12]) + bssmap.tlv(bssmap.IE_L3_INFO, bytes([0x06, 0x2B, 0x00]))))
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][:1] == bytes([0x13]), 'A: HANDOVER COMMAND to the old BSC')
    c2.send(bssmap.bssmap(bytes([0x14])))
    # tens of ms later, as the suite's handler sends it, less than the path's delay
    time.sleep(0.04)
    cc.send(mncc.signal(mncc.DISC_REQ, callref, cause=16))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_DISCONNECT, 'A: the DISCONNECT to the old BSS, the call still there')
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.CLEAR_COMMAND]) and
          bssmap.elements(item[1]).get(bssmap.IE_CAUSE) == bytes([CAUSE_HANDOVER_SUCCESSFUL]),
          'A: then the handover completed: CLEAR COMMAND "handover successful" to the old BSS')
    c.send(bssmap.clear_complete())
    check(c.recv() == ('rlsd',), 'A: RLSD of the old connection')


def drive_empty_identity_t3270(ports, bsc, vty, cc):
    """A location update by a TMSI the MSC never gave out, identified; the
    identity response names nothing: T3270 runs on (12 s), and at its expiry
    the connection is released without a LOCATION UPDATING REJECT."""
    mi = dtap.tmsi_mi(b'\xde\xad\xbe\xef')
    lu = dtap.mm(dtap.MM_LU_REQUEST, bytes([0x70 | 0x02]) + dtap.lai(PLMN, 23) + bytes([0x53, len(mi)]) + mi)
    c = bsc.connect(lu)
    m = c.recv_dtap()
    check(m['type'] == 0x18, 'A: IDENTITY REQUEST for the unknown TMSI')
    c.send_dtap(dtap.mm(0x19, b'\x00'))
    item = c.recv(timeout=base.WAIT + 12.0)
    check(item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.CLEAR_COMMAND]),
          'A: CLEAR COMMAND at T3270\'s expiry, no LOCATION UPDATING REJECT (%s)' % (item,))
    c.send(bssmap.clear_complete())
    check(c.recv() == ('rlsd',), 'A: RLSD after CLEAR COMPLETE')


def drive_unknown_ti_disconnect(ports, bsc, vty, cc, hlr, mgw):
    """During a call, a DISCONNECT on transaction 3, which names no call: a
    RELEASE #47 on that transaction; the mobile's RELEASE COMPLETE there ends
    nothing, and the call answers a STATUS ENQUIRY on."""
    c, callref = assigned_call(bsc, hlr, vty, mgw, cc, scenarios.imsi_of(1))
    c.send_dtap(bytes([0x33, dtap.CC_DISCONNECT, 0x02, 0xE1, 0x90]))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_RELEASE and m['ti'] == 0x0B and m.get('cause') == 47,
          'A: RELEASE #47 on the unknown transaction 3 (%s)' % m['raw'].hex())
    c.send_dtap(bytes([0x33, dtap.CC_RELEASE_COMPLETE]))
    c.send_dtap(bytes([0x03, dtap.CC_STATUS_ENQUIRY]))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_STATUS and m['ti'] == 0x08, 'A: STATUS of the call, which goes on')
    no_mncc(cc, 'MNCC: call control hears nothing of the other transaction')


def drive_unknown_ti_rel_ind(ports, bsc, vty, cc, hlr, mgw):
    """During a call, a STATUS ENQUIRY on transaction 5, which names no call: the
    RELEASE COMPLETE #81 of 24.008 8.3.1 a), then an MNCC REL indication #81 for a
    call reference of the MSC's own that is not the call's; the call goes on."""
    c, callref = assigned_call(bsc, hlr, vty, mgw, cc, scenarios.imsi_of(1))
    c.send_dtap(bytes([0x53, dtap.CC_STATUS_ENQUIRY]))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_RELEASE_COMPLETE and m['ti'] == 0x0D and m.get('cause') == 81,
          'A: RELEASE COMPLETE #81 on the unknown transaction 5 (%s)' % m['raw'].hex())
    rel = mncc.decode(cc.recv())
    check(rel['type'] == mncc.REL_IND and rel['callref'] != callref and rel.get('cause') == 81,
          'MNCC: REL indication #81 for a call reference other than the call\'s (%x)' % rel['callref'])
    c.send_dtap(bytes([0x03, dtap.CC_STATUS_ENQUIRY]))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_STATUS and m['ti'] == 0x08, 'A: STATUS of the call, which goes on')


def drive_t303_release(ports, bsc, vty, cc, hlr):
    """A mobile-terminated call whose mobile never answers its SETUP: at T303's
    expiry call control hears REL indication #18 and the mobile a RELEASE #102,
    whose RELEASE COMPLETE ends the call and its connection."""
    imsi = scenarios.imsi_of(1)
    tmsi = drive_lu(bsc, hlr, vty, imsi)
    cc.send(mncc.signal(mncc.SETUP_REQ, 0x4343, called='', calling='123', imsi=imsi))
    check(bsc.recv_sccp()['type'] == sccp.UDT, 'A: PAGING for the call')
    c = bsc.connect(dtap.paging_response(dtap.tmsi_mi(tmsi)))
    c.recv()
    check(c.recv_dtap()['type'] == dtap.CC_SETUP, 'A: SETUP to the mobile, which stays silent')
    rel = mncc.decode(cc.recv())
    check(rel['type'] == mncc.REL_IND and rel['callref'] == 0x4343 and rel.get('cause') == 18,
          'MNCC: REL indication #18 at T303 expiry')
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_RELEASE and m.get('cause') == 102, 'A: RELEASE #102 at T303 expiry, no DISCONNECT')
    c.send_dtap(bytes([0x83, dtap.CC_RELEASE_COMPLETE]))
    check(c.expect_clear(), 'A: the connection cleared after the RELEASE COMPLETE')


def main():
    work, _ = base.work_dir(sys.argv[1])
    hlr, mgw = Hlr(), Mgw()
    runs = [
        ('the VLR\'s check purges the subscribers of earlier updates',
         ('--vlr-timer', 'check=0.5', '--vlr-timer', 'margin=0'),
         lambda p, b, v, c: drive_purge_of_earlier(p, b, v, c, hlr)),
        ('--assignment-failure-rel-ind-at-once', ('--assignment-failure-rel-ind-at-once',),
         lambda p, b, v, c: drive_assignment_failure_at_once(p, b, v, c, hlr, mgw)),
        ('--crcx-before-setup-ind', ('--crcx-before-setup-ind',),
         lambda p, b, v, c: drive_crcx_before_setup_ind(p, b, v, c, hlr, mgw)),
        ('--a-delay', ('--a-delay', '0.5'),
         lambda p, b, v, c: drive_ho_disc_on_old_bss(p, b, v, c, hlr, mgw)),
        ('--empty-identity-t3270', ('--empty-identity-t3270',), drive_empty_identity_t3270),
        ('--unknown-ti-disconnect-release', ('--unknown-ti-disconnect-release',),
         lambda p, b, v, c: drive_unknown_ti_disconnect(p, b, v, c, hlr, mgw)),
        ('--unknown-ti-rel-ind', ('--unknown-ti-rel-ind',),
         lambda p, b, v, c: drive_unknown_ti_rel_ind(p, b, v, c, hlr, mgw)),
        ('--t303-release', ('--t303-release', '--cc-timer', 'T303=1'),
         lambda p, b, v, c: drive_t303_release(p, b, v, c, hlr)),
    ]
    for name, extra, body in runs:
        print('--- %s' % name, flush=True)
        drain(mgw)
        session(work, hlr, mgw, [], body, extra=extra)
    with open(os.path.join(work, 'msc.log'), errors='replace') as f:
        log = f.read()
    check('GSUP: PurgeMS Result for %s' % scenarios.imsi_of(1) in log, 'the MSC took the HLR\'s PURGE MS RESULT')
    base.finish()


if __name__ == '__main__':
    main()
