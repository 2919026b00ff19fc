#!/usr/bin/env python3
"""Drives the scripted MSC's SGs interface with a small MME of its own over
SCTP (so it runs where the kernel has SCTP: tools/uml-run), with the HLR, the
VTY, CTRL and a BSC beside it, then hands every SGsAP frame the MSC sent to
tshark and compares the field values tshark decodes.  The faulty variants of
the SGs scenarios run after the good script, each showing the one fault its
test case must catch.

  check_sgs.py <workdir>"""
import os
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MSC_DIR = os.path.join(HERE, '..', 'scripted_msc')
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, MSC_DIR)

import check_scripted_msc as base  # noqa: E402
import framelog  # noqa: E402
import ipa  # noqa: E402
import scenarios  # noqa: E402
import sgs  # noqa: E402
import sgsap  # noqa: E402

check = base.check
MME_NAME = 'mmec01.mmegi0001.mme.epc.mnc070.mcc901.3gppnetwork.org'
VLR_NAME = 'vlr.example.net'
LAI = sgsap.lai_value('901', '70', 2342)
TAI = bytes.fromhex('09f107022b')      # MCC 901, MNC 70, TAC 555
IMSI_LU = scenarios.imsi_of(11811)
IMSI_REJECT = scenarios.imsi_of(11812)
IMSI_EPS_DETACH = scenarios.imsi_of(11814)
IMSI_DETACH = scenarios.imsi_of(11815)
IMSI_UNKNOWN = scenarios.imsi_of(11822)
IMSI_VLR_RESET = scenarios.imsi_of(11846)


class Mme:
    """The MME's end of one SCTP association with the MSC."""

    def __init__(self, port):
        self.s = socket.socket(socket.AF_INET, socket.SOCK_STREAM, socket.IPPROTO_SCTP)
        self.s.settimeout(base.WAIT)
        self.s.connect(('127.0.0.1', port))

    def send(self, msg):
        self.s.send(msg)

    def recv(self):
        data = self.s.recv(65536)
        if not data:
            raise ConnectionError('the MSC closed the SGs association')
        return sgsap.decode(data)

    def close(self):
        self.s.close()


def ctrl_get(port, var):
    s = base.Stream(socket.create_connection(('127.0.0.1', port), base.WAIT))
    s.send_ipa(ipa.STREAM_EXT, ('GET 1 %s' % var).encode(), ipa.EXT_CTRL)
    _, _, payload = s.recv_ipa()
    s.sock.close()
    words = payload.decode().split(' ', 3)
    return words[3] if words[0] == 'GET_REPLY' and len(words) == 4 else None


def sgs_state(ports, imsi):
    return ctrl_get(ports['ctrl'], 'fsm.SGs-UE.id.imsi:%s.state' % imsi)


def expect_reset_from_vlr(mme):
    m = mme.recv()
    check(m['type'] == sgsap.RESET_INDICATION and
          sgsap.dns_text(m['ies'].get(sgsap.IE_VLR_NAME, b'')) == VLR_NAME and
          sgsap.IE_MME_NAME not in m['ies'],
          'SGs: a new association opens with the VLR\'s RESET-INDICATION naming the VLR')


def sgs_lu(mme, hlr, imsi, accept=True, tai=None):
    """An SGs location update (IMSI attach); the MSC's answer."""
    mme.send(sgsap.lu_request(imsi, MME_NAME, LAI, tai=tai))
    hlr.update_location(imsi, accept)
    return mme.recv()


def good_run(ports, hlr, vty, bsc):
    mme = Mme(ports['sgs'])
    expect_reset_from_vlr(mme)
    mme.send(sgsap.mme_reset_indication(MME_NAME))
    m = mme.recv()
    check(m['type'] == sgsap.RESET_ACK and
          sgsap.dns_text(m['ies'].get(sgsap.IE_VLR_NAME, b'')) == VLR_NAME and
          sgsap.IE_MME_NAME not in m['ies'], 'SGs: the MME\'s reset acknowledged with the VLR name')

    m = sgs_lu(mme, hlr, IMSI_LU, tai=TAI)
    mi = m['ies'].get(sgsap.IE_MOBILE_IDENTITY, b'')
    check(m['type'] == sgsap.LU_ACCEPT and m.get('imsi') == IMSI_LU and
          m['ies'].get(sgsap.IE_LAI) == LAI and len(mi) == 5 and mi[0] == 0xF4,
          'SGs: LOCATION-UPDATE-ACCEPT in the requested location area, with a new TMSI')
    check(sgs_state(ports, IMSI_LU) == 'SGs-ASSOCIATED', 'CTRL: the subscriber is SGs-ASSOCIATED')
    mme.send(sgsap.tmsi_realloc_complete(IMSI_LU))
    tmsi_text = 'TMSI: %s' % mi[1:].hex().upper()
    end = time.time() + base.WAIT
    answer = ''
    while time.time() < end and tmsi_text not in answer:
        answer, _ = vty.cmd('show subscriber imsi %s' % IMSI_LU)
        time.sleep(0.1)
    check(tmsi_text in answer, 'VTY: the confirmed TMSI is the subscriber\'s')

    sms_over_sgs(mme, vty)

    # Paging over SGs, and what each answer of the MME leaves of the association.
    def page():
        vty.cmd('subscriber imsi %s paging' % IMSI_LU)
        m = mme.recv()
        check(m['type'] == sgsap.PAGING_REQUEST and m.get('imsi') == IMSI_LU and
              sgsap.dns_text(m['ies'].get(sgsap.IE_VLR_NAME, b'')) == VLR_NAME and
              m['ies'].get(sgsap.IE_SERVICE_INDICATOR) == bytes([1]) and
              m['ies'].get(sgsap.IE_LAI) == LAI and m['ies'].get(sgsap.IE_TMSI) == mi[1:],
              'SGs: PAGING-REQUEST for a CS call with the VLR name, the TMSI and the location area')
    page()
    mme.send(sgsap.paging_answer(sgsap.UE_UNREACHABLE, IMSI_LU, sgsap.CAUSE_UE_UNREACHABLE))
    check(sgs_state(ports, IMSI_LU) == 'SGs-ASSOCIATED', 'CTRL: still SGs-ASSOCIATED after UE-UNREACHABLE')
    page()
    # given up at the paging's timer, which is as long as the socket's wait
    m = next_within(mme, sgs.T_PAGING + base.WAIT)
    check(m is not None and m['type'] == sgsap.SERVICE_ABORT_REQUEST and m.get('imsi') == IMSI_LU and
          list(m['ies']) == [sgsap.IE_IMSI], 'SGs: an unanswered paging given up by SERVICE-ABORT-REQUEST')
    check(sgs_state(ports, IMSI_LU) == 'SGs-ASSOCIATED', 'CTRL: still SGs-ASSOCIATED after the abort')
    page()
    mme.send(sgsap.paging_answer(sgsap.PAGING_REJECT, IMSI_LU, sgsap.CAUSE_IMSI_UNKNOWN))
    end = time.time() + base.WAIT
    while time.time() < end and sgs_state(ports, IMSI_LU) != 'SGs-NULL':
        time.sleep(0.1)
    check(sgs_state(ports, IMSI_LU) == 'SGs-NULL', 'CTRL: SGs-NULL after PAGING-REJECT "IMSI unknown"')

    m = sgs_lu(mme, hlr, IMSI_REJECT, accept=False)
    check(m['type'] == sgsap.LU_REJECT and m.get('imsi') == IMSI_REJECT and
          m['ies'].get(sgsap.IE_REJECT_CAUSE) == bytes([base.HLR_REFUSAL_CAUSE]) and m['ies'].get(sgsap.IE_LAI) == LAI,
          'SGs: LOCATION-UPDATE-REJECT with the HLR\'s cause %d and the location area' % base.HLR_REFUSAL_CAUSE)

    # Over the A interface the subscriber leaves SGs, and is paged there.
    tmsi = base.drive_lu(bsc, hlr, vty, IMSI_LU)
    check(sgs_state(ports, IMSI_LU) == 'SGs-NULL', 'CTRL: SGs-NULL after the A-interface update')
    if tmsi:
        base.drive_paging(bsc, vty, IMSI_LU, tmsi)

    # NAS signalling without an association: released, the cause telling a
    # subscriber known over A from one the VLR does not know.
    for imsi, cause, what in ((IMSI_LU, 2, 'attached over A only'), (IMSI_UNKNOWN, 3, 'unknown')):
        mme.send(sgsap.uplink_unitdata(imsi, bytes([0x12, 0x34])))
        m = mme.recv()
        check(m['type'] == sgsap.RELEASE_REQUEST and m.get('imsi') == imsi and
              m['ies'].get(sgsap.IE_SGS_CAUSE) == bytes([cause]),
              'SGs: unit data of a subscriber %s answered by RELEASE-REQUEST, cause %d' % (what, cause))

    # Detach from EPS services ends the association; from non-EPS services
    # the subscriber leaves the VLR.
    for imsi, ind, ack, service in ((IMSI_EPS_DETACH, sgsap.EPS_DETACH_INDICATION, sgsap.EPS_DETACH_ACK, 2),
                                    (IMSI_DETACH, sgsap.IMSI_DETACH_INDICATION, sgsap.IMSI_DETACH_ACK, 2)):
        m = sgs_lu(mme, hlr, imsi)
        mi = m['ies'].get(sgsap.IE_MOBILE_IDENTITY)
        if mi:
            mme.send(sgsap.tmsi_realloc_complete(imsi))
        mme.send(sgsap.detach_indication(ind, imsi, MME_NAME, service))
        m = mme.recv()
        check(m['type'] == ack and m.get('imsi') == imsi and list(m['ies']) == [sgsap.IE_IMSI],
              'SGs: %s answered by %s with the IMSI only' % (sgsap.NAMES[ind], sgsap.NAMES[ack]))
        check(sgs_state(ports, imsi) == 'SGs-NULL', 'CTRL: SGs-NULL after the %s' % sgsap.NAMES[ind])
    active = ctrl_get(ports['ctrl'], 'subscriber-list-active-v1') or ''
    check(IMSI_EPS_DETACH in active and IMSI_DETACH not in active,
          'CTRL: after the IMSI detach the subscriber is gone from the VLR, after the EPS detach not')

    mme.send(bytes([0x42]))
    m = mme.recv()
    check(m['type'] == sgsap.STATUS and m['ies'].get(sgsap.IE_SGS_CAUSE) == bytes([0x0C]) and
          m['ies'].get(sgsap.IE_ERRONEOUS_MESSAGE) == bytes([0x42]),
          'SGs: an unknown message answered by STATUS "Message unknown", quoting it')

    # The next MME's association opens with the VLR's reset again.
    mme.close()
    mme = Mme(ports['sgs'])
    expect_reset_from_vlr(mme)
    mme.close()


# The mobile's CP messages of a real MSC's recordings of TC_sgsap_mo_sms and TC_sgsap_mt_sms:
# the CP-DATA with an RP-DATA (reference 0x42, to the service centre 447785016005) and an
# SMS-SUBMIT of "Hello SMS" to 12345; its CP-ACK of that transaction; the CP-ACK and the
# CP-DATA with RP-ACK of the network's transaction 0, without its RP message reference (the
# recording's 0), which is the MSC's RP-DATA's.
MO_CP_DATA = bytes.fromhex('09011e0042000791447758100650120123050021' '43f5000009c8329bfd064d9b53')
MO_CP_ACK = bytes.fromhex('0904')
MT_CP_ACK = bytes.fromhex('8904')
MT_CP_DATA_RP_ACK = bytes.fromhex('89010202')


def nas_of(m, msg_type=sgsap.DOWNLINK_UNITDATA):
    """The NAS message of a DOWNLINK-UNITDATA for IMSI_LU; None for anything else."""
    if m['type'] != msg_type or m.get('imsi') != IMSI_LU:
        return None
    return m['ies'].get(sgsap.IE_NAS_CONTAINER)


def sms_over_sgs(mme, vty):
    """A short message each way in the unit data (29.118 5.10, 24.011 in the NAS container):
    the mobile's, answered CP-ACK and RP-ACK; the MSC's own, paged for with the SMS
    indicator and delivered once the MME's SERVICE-REQUEST answers; each ended by the
    VLR's RELEASE-REQUEST without a cause."""
    mme.send(sgsap.uplink_unitdata(IMSI_LU, MO_CP_DATA))
    nas = nas_of(mme.recv())
    check(nas == bytes.fromhex('8904'), 'SGs: the mobile\'s CP-DATA answered by CP-ACK in DOWNLINK-UNITDATA')
    nas = nas_of(mme.recv())
    check(nas == bytes.fromhex('890102' '0342'),
          'SGs: then CP-DATA with the RP-ACK of its reference 0x42, the message stored')
    mme.send(sgsap.uplink_unitdata(IMSI_LU, MO_CP_ACK))
    m = mme.recv()
    check(m['type'] == sgsap.RELEASE_REQUEST and m.get('imsi') == IMSI_LU and list(m['ies']) == [sgsap.IE_IMSI],
          'SGs: the mobile\'s CP-ACK ends it: RELEASE-REQUEST with the IMSI alone')

    vty.cmd('subscriber imsi %s sms sender msisdn 2342 send Hello SMS' % IMSI_LU)
    m = mme.recv()
    check(m['type'] == sgsap.PAGING_REQUEST and m.get('imsi') == IMSI_LU and
          m['ies'].get(sgsap.IE_SERVICE_INDICATOR) == bytes([sgs.SERVICE_SMS]),
          'SGs: PAGING-REQUEST for the short message with the SMS indicator')
    mme.send(sgsap.service_request(IMSI_LU, sgs.SERVICE_SMS))
    nas = nas_of(mme.recv()) or b''
    # CP-DATA of transaction 0 from the network (24.011 8.1), RP-DATA network to mobile (8.2.2)
    check(nas[:2] == bytes.fromhex('0901') and nas[3:4] == bytes([0x01]),
          'SGs: the SERVICE-REQUEST answered by the CP-DATA with the RP-DATA in DOWNLINK-UNITDATA')
    mme.send(sgsap.uplink_unitdata(IMSI_LU, MT_CP_ACK))
    mme.send(sgsap.uplink_unitdata(IMSI_LU, MT_CP_DATA_RP_ACK + nas[4:5]))
    nas = nas_of(mme.recv())
    check(nas == bytes.fromhex('0904'), 'SGs: the mobile\'s RP-ACK answered by CP-ACK')
    m = mme.recv()
    check(m['type'] == sgsap.RELEASE_REQUEST and m.get('imsi') == IMSI_LU and list(m['ies']) == [sgsap.IE_IMSI],
          'SGs: the delivered message ends it: RELEASE-REQUEST with the IMSI alone')


def no_hlr_reset(mme, imsi):
    """The update that the VLR cannot serve without its HLR, and the reset it starts."""
    mme.send(sgsap.lu_request(imsi, MME_NAME, LAI))
    m = mme.recv()
    check(m['type'] == sgsap.RESET_INDICATION and
          sgsap.dns_text(m['ies'].get(sgsap.IE_VLR_NAME, b'')) == VLR_NAME,
          'SGs: without its HLR the VLR answers the update with its RESET-INDICATION')
    return m


def next_within(mme, secs):
    """The MSC's next message within secs, None when none came."""
    mme.s.settimeout(secs)
    try:
        return mme.recv()
    except TimeoutError:
        return None
    finally:
        mme.s.settimeout(base.WAIT)


def no_hlr_run(ports, hlr, vty, bsc):
    mme = Mme(ports['sgs'])
    expect_reset_from_vlr(mme)
    first = no_hlr_reset(mme, IMSI_LU)
    m = next_within(mme, sgs.TIMERS['Ts11'] + 2.0)
    check(m == first, 'SGs: the RESET-INDICATION left unanswered comes again at Ts11')
    mme.send(sgsap.reset_ack(mme_name=MME_NAME))
    check(next_within(mme, sgs.TIMERS['Ts11'] + 1.0) is None,
          'SGs: nothing more once the MME acknowledged the reset')
    mme.close()


def fault_vlr_reset_no_repeat(ports, hlr, vty, bsc):
    mme = Mme(ports['sgs'])
    expect_reset_from_vlr(mme)
    no_hlr_reset(mme, IMSI_VLR_RESET)
    check(next_within(mme, sgs.TIMERS['Ts11'] + 1.0) is None,
          'fault: the RESET-INDICATION left unanswered never comes again')
    mme.close()


class NoHlr:
    """An HLR address on which nothing listens."""

    def __init__(self):
        with socket.socket() as s:
            s.bind(('127.0.0.1', 0))
            self.port = s.getsockname()[1]

    def accept(self):
        pass


def fault_reset(ports, hlr, vty, bsc):
    mme = Mme(ports['sgs'])
    expect_reset_from_vlr(mme)
    mme.send(sgsap.mme_reset_indication(MME_NAME))
    m = mme.recv()
    check(m['type'] == sgsap.RESET_ACK and sgsap.IE_VLR_NAME not in m['ies'],
          'fault: RESET-ACK without the VLR name')
    mme.close()


def fault_lu(ports, hlr, vty, bsc):
    mme = Mme(ports['sgs'])
    expect_reset_from_vlr(mme)
    m = sgs_lu(mme, hlr, IMSI_LU, tai=TAI)
    check(m['type'] == sgsap.LU_REJECT and m.get('imsi') == IMSI_LU,
          'fault: LOCATION-UPDATE-REJECT although the HLR accepted')
    mme.close()


def session(work, hlr, mgw, faults, body, bsc=True):
    p, ports = base.start_msc(work, hlr, mgw, faults, extra=['--sgs-port', '0'])
    try:
        hlr.accept()
        vty = base.Vty(ports['vty'])
        vty.cmd('enable')
        a = None
        if bsc:
            a = base.Bsc(ports['a'])
            a.ccm()
            check(a.reset(), 'A: RESET ACKNOWLEDGE to the RESET')
        body(ports, hlr, vty, a)
        return ports
    except (TimeoutError, ConnectionError, AssertionError, OSError) as e:
        check(False, 'script broke off: %r' % (e,))
        return ports
    finally:
        p.terminate()
        p.wait(base.WAIT)


def check_wire(frames, ports):
    """tshark's reading of every SGsAP message the MSC sent."""
    tx = [bytes.fromhex(f['hex']) for f in frames if f['iface'] == 'sgs' and f['dir'] == 'tx']
    fields = ['sgsap.msg_type', 'sgsap.vlr_name', 'sgsap.mme_name', 'e212.imsi', 'e212.lai.mcc',
              'e212.lai.mnc', 'gsm_a.lac', '3gpp.tmsi', 'gsm_a.dtap.rej_cause', 'sgsap.sgs_cause',
              'sgsap.service_indicator', 'gsm_a.tmsi', 'gsm_a.dtap.msg_sms_type', 'gsm_a.rp.msg_type',
              'gsm_a.rp.rp_message_reference', 'sgsap.elem_id']
    rows = base.tshark_fields(tx, ['-S', '%d,40000,0' % ports['sgs']],
                              ['-d', 'sctp.port==%d,sgsap' % ports['sgs']], fields)
    check(rows and not [r for r in rows if r['bad']],
          'tshark: no SGsAP frame malformed or with an expert error')

    def seen(what, **want):
        # the first occurrence: a STATUS quotes the erroneous message's type
        ok = any(all(r.get(k, '').split('|')[0] == v for k, v in want.items()) for r in rows)
        check(ok, 'tshark SGsAP: %s (%s)' % (what, ', '.join('%s=%s' % kv for kv in sorted(want.items()))))

    seen('RESET-INDICATION with the VLR name only', **{'sgsap.msg_type': '0x15',
                                                       'sgsap.vlr_name': VLR_NAME, 'sgsap.mme_name': ''})
    seen('RESET-ACK with the VLR name only', **{'sgsap.msg_type': '0x16',
                                                'sgsap.vlr_name': VLR_NAME, 'sgsap.mme_name': ''})
    # The MSC's first TMSI: the SGs update is the first of the run.
    seen('LOCATION-UPDATE-ACCEPT: IMSI, MCC 901, MNC 70, LAC 2342 and the TMSI 0x00001002',
         **{'sgsap.msg_type': '0x0a', 'e212.imsi': IMSI_LU, 'e212.lai.mcc': '901',
            'e212.lai.mnc': '70', 'gsm_a.lac': '0x0926', '3gpp.tmsi': str(0x1002)})
    seen('LOCATION-UPDATE-REJECT: IMSI, the HLR\'s cause and the location area',
         **{'sgsap.msg_type': '0x0b', 'e212.imsi': IMSI_REJECT, 'gsm_a.dtap.rej_cause': str(base.HLR_REFUSAL_CAUSE),
            'e212.lai.mcc': '901', 'gsm_a.lac': '0x0926'})
    seen('PAGING-REQUEST: IMSI, VLR name, CS call, MCC 901, MNC 70, LAC 2342, the TMSI',
         **{'sgsap.msg_type': '0x01', 'e212.imsi': IMSI_LU, 'sgsap.vlr_name': VLR_NAME,
            'sgsap.service_indicator': '1', 'e212.lai.mcc': '901', 'e212.lai.mnc': '70',
            'gsm_a.lac': '0x0926', 'gsm_a.tmsi': str(0x1002)})
    seen('SERVICE-ABORT-REQUEST', **{'sgsap.msg_type': '0x17', 'e212.imsi': IMSI_LU})
    seen('PAGING-REQUEST: IMSI, VLR name, SMS indicator',
         **{'sgsap.msg_type': '0x01', 'e212.imsi': IMSI_LU, 'sgsap.vlr_name': VLR_NAME,
            'sgsap.service_indicator': '2'})
    seen('DOWNLINK-UNITDATA: IMSI, CP-ACK', **{'sgsap.msg_type': '0x07', 'e212.imsi': IMSI_LU,
                                               'gsm_a.dtap.msg_sms_type': '0x04', 'sgsap.elem_id': '0x16'})
    seen('DOWNLINK-UNITDATA: IMSI, CP-DATA with the RP-ACK of reference 0x42',
         **{'sgsap.msg_type': '0x07', 'e212.imsi': IMSI_LU, 'gsm_a.dtap.msg_sms_type': '0x01',
            'gsm_a.rp.msg_type': '0x03', 'gsm_a.rp.rp_message_reference': '0x42'})
    seen('DOWNLINK-UNITDATA: IMSI, CP-DATA with an RP-DATA to the mobile',
         **{'sgsap.msg_type': '0x07', 'e212.imsi': IMSI_LU, 'gsm_a.dtap.msg_sms_type': '0x01',
            'gsm_a.rp.msg_type': '0x01'})
    seen('RELEASE-REQUEST without a cause', **{'sgsap.msg_type': '0x1b', 'e212.imsi': IMSI_LU,
                                               'sgsap.sgs_cause': ''})
    seen('RELEASE-REQUEST: IMSI detached for EPS and non-EPS services',
         **{'sgsap.msg_type': '0x1b', 'e212.imsi': IMSI_LU, 'sgsap.sgs_cause': '2'})
    seen('RELEASE-REQUEST: IMSI unknown',
         **{'sgsap.msg_type': '0x1b', 'e212.imsi': IMSI_UNKNOWN, 'sgsap.sgs_cause': '3'})
    seen('EPS-DETACH-ACK', **{'sgsap.msg_type': '0x12', 'e212.imsi': IMSI_EPS_DETACH})
    seen('IMSI-DETACH-ACK', **{'sgsap.msg_type': '0x14', 'e212.imsi': IMSI_DETACH})
    seen('STATUS: message unknown', **{'sgsap.msg_type': '0x1d', 'sgsap.sgs_cause': '12'})


def main():
    work, frames_path = base.work_dir(sys.argv[1])
    hlr, mgw = base.Hlr(), base.Mgw()
    ports = session(work, hlr, mgw, [], good_run)
    check_wire(framelog.read(frames_path), ports)
    print('--- without the HLR', flush=True)
    session(work, NoHlr(), mgw, [], no_hlr_run, bsc=False)
    name = 'sgsap_vlr_reset_no_repeat'
    print('--- faulty variant %s: %s' % (name, scenarios.BY_NAME[name].fault), flush=True)
    session(work, NoHlr(), mgw, [name], fault_vlr_reset_no_repeat, bsc=False)
    for name, body in (('sgsap_reset', fault_reset), ('sgsap_lu', fault_lu)):
        print('--- faulty variant %s: %s' % (name, scenarios.BY_NAME[name].fault), flush=True)
        session(work, hlr, mgw, [name], body)
    base.finish()


if __name__ == '__main__':
    main()
