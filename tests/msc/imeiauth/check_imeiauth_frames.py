#!/usr/bin/env python3
"""Drives the scripted MSC through the IMEI check (early and late), 2G and
UMTS authentication with ciphering and a silent call, playing the BSC, its
mobile and the HLR with the small clients of check_scripted_msc.py, then
hands every frame the MSC sent to tshark and compares the field values
tshark decodes with what the exchange carried: the IDENTITY REQUESTs, the
AUTHENTICATION REQUESTs and REJECT, the CIPHER MODE COMMAND, the LOCATION UPDATING
REJECT of a refused IMEI and the PAGING of the silent call on the A
interface, the SendAuthInfo (also the re-synchronising one, with AUTS and
RAND) and Check-IMEI requests towards the HLR.

  check_imeiauth_frames.py <workdir>"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MSC_DIR = os.path.join(HERE, '..', 'scripted_msc')
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, MSC_DIR)
sys.path.insert(0, os.path.join(HERE, '..', '..'))

import bssmap  # noqa: E402
import check_scripted_msc as cs  # noqa: E402
import dtap  # noqa: E402
import framelog  # noqa: E402
import gsup  # noqa: E402
import scenarios  # noqa: E402

check = cs.check
IMSI_EARLY = scenarios.imsi_of(5)
IMSI_LATE = scenarios.imsi_of(6005)
IMSI_UMTS = scenarios.imsi_of(6006)
IMSI_SILENT = scenarios.imsi_of(30)
IMSI_BY_TMSI = scenarios.imsi_of(101)
IMEI = '350000000000055'
IMEISV = IMEI[:14] + '07'
# What the MSC asks the HLR to check: the check digit is not transmitted.
IMEI_CHECKED = IMEI[:14]
RAND = bytes(range(0x10, 0x20))
SRES = bytes.fromhex('a1b2c3d4')
KC = bytes.fromhex('0102030405060708')
CK, IK = bytes(range(0x40, 0x50)), bytes(range(0x60, 0x70))
AUTN = bytes(range(0x80, 0x90))
RES = bytes.fromhex('1122334455667788')
AUTS = bytes(range(0xA0, 0xAE))
# Classmark 2 with A5/1 and A5/3 (24.008 10.5.1.6), no classmark 3.
CM2 = bytes([0x52, 0x58, 0x02])

SAI_REQ, SAI_RES, AUTH_FAIL = 0x08, 0x0A, 0x0B
MM_AUTH_REJECT = 0x11
CHECK_IMEI_REQ, CHECK_IMEI_RES = 0x30, 0x32


def tlv(tag, value):
    return bytes([tag, len(value)]) + bytes(value)


def imeisv_mi(digits):
    """IMEISV identity (10.5.1.4): even count, type 3, filler 0xF."""
    out = bytes([(int(digits[0]) << 4) | 0x03])
    return out + gsup.imsi_tbcd(digits[1:])


def imei_mi(digits):
    return bytes([(int(digits[0]) << 4) | 0x08 | 0x02]) + gsup.imsi_tbcd(digits[1:])


def vty_config(vty, node, line):
    for cmd in ('configure terminal', node, line, 'end'):
        answer, _ = vty.cmd(cmd)
        check('%' not in answer, 'VTY: %r taken' % cmd)


def hlr_expect(hlr, msg_type, imsi, what):
    m = hlr.recv()
    check(m['type'] == msg_type and m.get('imsi') == imsi, 'GSUP: %s for %s' % (what, imsi))
    return m


def hlr_tuple(hlr, imsi, umts):
    ies = tlv(0x20, RAND) + tlv(0x21, SRES) + tlv(0x22, KC)
    if umts:
        ies += tlv(0x23, IK) + tlv(0x24, CK) + tlv(0x25, AUTN) + tlv(0x27, RES)
    hlr.send(gsup.encode(SAI_RES, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)), (0x03, ies)]))


def hlr_imei_result(hlr, imsi, result):
    hlr.send(gsup.encode(CHECK_IMEI_RES, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)), (0x51, [result])]))


def answer_identity(c, kind, mi):
    m = c.recv_dtap()
    check(m['type'] == 0x18 and m['raw'][2] & 0x07 == kind, 'A: IDENTITY REQUEST for type %d' % kind)
    c.send_dtap(dtap.mm(0x19, bytes([len(mi)]) + mi))


def lu_accepted(c, hlr, imsi, after):
    """COMMON ID, the HLR's update, the accept with a TMSI, the clearing."""
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][0] == bssmap.COMMON_ID, 'A: COMMON ID after ' + after)
    hlr.update_location(imsi)
    m = c.recv_dtap()
    check(m['type'] == dtap.MM_LU_ACCEPT, 'A: LU ACCEPT after ' + after)
    c.send_dtap(dtap.tmsi_realloc_complete())
    c.expect_clear()


def early_check_2g_ciphered(bsc, hlr, vty):
    """check-imei-rqd early, authentication required, A5/0 and A5/3."""
    vty_config(vty, 'network', 'authentication required')
    vty_config(vty, 'network', 'encryption a5 0 3')
    vty_config(vty, 'msc', 'check-imei-rqd early')
    c = bsc.connect(dtap.lu_request(cs.PLMN, 23, IMSI_EARLY))
    c.send(bssmap.bssmap(bytes([bssmap.CLASSMARK_UPDATE]) + tlv(0x12, CM2)))
    answer_identity(c, 3, imeisv_mi(IMEISV))
    m = hlr_expect(hlr, CHECK_IMEI_REQ, IMSI_EARLY, 'Check-IMEI request')
    check(m['ies'].get(0x50) == bytes([7]) + gsup.imsi_tbcd(IMEI_CHECKED),
          'GSUP: TAC and SNR of the IMEISV, 14 digits (%s)' % m['ies'].get(0x50, b'').hex())
    hlr_imei_result(hlr, IMSI_EARLY, 0)
    hlr_expect(hlr, SAI_REQ, IMSI_EARLY, 'SendAuthInfo request')
    hlr_tuple(hlr, IMSI_EARLY, umts=False)
    m = c.recv_dtap()
    check(m['type'] == 0x12 and m['raw'][3:19] == RAND and len(m['raw']) == 19,
          'A: AUTHENTICATION REQUEST with the RAND, no AUTN')
    c.send_dtap(dtap.mm(0x14, SRES))
    item = c.recv()
    ies = bssmap.elements(item[1]) if item[0] == 'bssmap' else {}
    check(item[0] == 'bssmap' and item[1][0] == 0x53 and ies.get(0x0A) == bytes([0x09]) + KC,
          'A: CIPHER MODE COMMAND permitting A5/0 and A5/3 with the Kc')
    c.send(bssmap.bssmap(bytes([0x55, 0x2C, 0x04])))
    lu_accepted(c, hlr, IMSI_EARLY, 'the early check and the ciphering')


def late_check_refused(bsc, hlr, vty):
    """check-imei-rqd 1 without authentication: the HLR's NACK refuses."""
    vty_config(vty, 'network', 'authentication optional')
    vty_config(vty, 'network', 'encryption a5 0')
    vty_config(vty, 'msc', 'check-imei-rqd 1')
    c = bsc.connect(dtap.lu_request(cs.PLMN, 23, IMSI_LATE))
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][0] == bssmap.COMMON_ID, 'A: COMMON ID')
    hlr.update_location(IMSI_LATE)
    answer_identity(c, 2, imei_mi(IMEI))
    m = hlr_expect(hlr, CHECK_IMEI_REQ, IMSI_LATE, 'Check-IMEI request after the update')
    check(m['ies'].get(0x50) == bytes([7]) + gsup.imsi_tbcd(IMEI_CHECKED),
          'GSUP: the IMEI the mobile gave, without its check digit')
    hlr_imei_result(hlr, IMSI_LATE, 1)
    m = c.recv_dtap()
    check(m['type'] == dtap.MM_LU_REJECT and m['raw'][2] == 0x06, 'A: LU REJECT "illegal ME" after the NACK')
    c.expect_clear()


def umts_aka(bsc, hlr, vty):
    """UMTS AKA, then a wrong RES on a second update: refused and reported."""
    vty_config(vty, 'network', 'authentication required')
    vty_config(vty, 'msc', 'check-imei-rqd 0')
    c = bsc.connect(dtap.lu_request(cs.PLMN, 23, IMSI_UMTS))
    hlr_expect(hlr, SAI_REQ, IMSI_UMTS, 'SendAuthInfo request')
    hlr_tuple(hlr, IMSI_UMTS, umts=True)
    m = c.recv_dtap()
    check(m['type'] == 0x12 and m['raw'][3:19] == RAND and m['raw'][19:21] == bytes([0x20, 16]) and
          m['raw'][21:37] == AUTN, 'A: AUTHENTICATION REQUEST with RAND and AUTN')
    c.send_dtap(dtap.mm(0x14, RES[:4] + tlv(0x21, RES[4:])))
    lu_accepted(c, hlr, IMSI_UMTS, 'UMTS AKA')
    c = bsc.connect(dtap.lu_request(cs.PLMN, 23, IMSI_UMTS))
    hlr_expect(hlr, SAI_REQ, IMSI_UMTS, 'SendAuthInfo request again')
    hlr_tuple(hlr, IMSI_UMTS, umts=True)
    c.recv_dtap()
    c.send_dtap(dtap.mm(0x14, RES[:4] + tlv(0x21, bytes(4))))
    hlr_expect(hlr, AUTH_FAIL, IMSI_UMTS, 'authentication failure report for a wrong RES')
    m = c.recv_dtap()
    check(m['type'] == MM_AUTH_REJECT, 'A: AUTHENTICATION REJECT for a wrong RES (24.008 4.3.2.5)')
    c.expect_clear()
    # Synch failure: the HLR is asked again with AUTS and the RAND of the challenge.
    c = bsc.connect(dtap.lu_request(cs.PLMN, 23, IMSI_UMTS))
    hlr_expect(hlr, SAI_REQ, IMSI_UMTS, 'SendAuthInfo request')
    hlr_tuple(hlr, IMSI_UMTS, umts=True)
    c.recv_dtap()
    c.send_dtap(dtap.mm(0x1C, bytes([0x15]) + tlv(0x22, AUTS)))
    m = hlr_expect(hlr, SAI_REQ, IMSI_UMTS, 'SendAuthInfo request after the synch failure')
    check(m['ies'].get(0x26) == AUTS and m['ies'].get(0x20) == RAND, 'GSUP: the request carries AUTS and RAND')
    hlr_tuple(hlr, IMSI_UMTS, umts=True)
    m = c.recv_dtap()
    check(m['type'] == 0x12 and m['raw'][3:19] == RAND, 'A: AUTHENTICATION REQUEST with the new vector')
    c.send_dtap(dtap.mm(0x14, RES[:4] + tlv(0x21, RES[4:])))
    lu_accepted(c, hlr, IMSI_UMTS, 'UMTS AKA after re-synchronisation')


def lu_by_unknown_tmsi(bsc, hlr, vty):
    """An unknown TMSI without TMSI allocation: the IMSI asked for (an answer
    that is no IMSI is not taken), no TMSI given, the paging by IMSI alone."""
    vty_config(vty, 'network', 'authentication optional')
    vty_config(vty, 'msc', 'no assign-tmsi')
    mi = dtap.tmsi_mi(bytes.fromhex('0badbad0'))
    c = bsc.connect(dtap.mm(dtap.MM_LU_REQUEST, bytes([0x72]) + dtap.lai(cs.PLMN, 23) +
                            bytes([0x53, len(mi)]) + mi))
    m = c.recv_dtap()
    check(m['type'] == 0x18 and m['raw'][2] & 0x07 == 1, 'A: IDENTITY REQUEST for the IMSI of an unknown TMSI')
    c.send_dtap(dtap.mm(0x19, bytes([9, 0x09 | 0xA0]) + bytes.fromhex('bcdef0123456789a')))
    c.send_dtap(dtap.mm(0x19, bytes([8]) + dtap.imsi_mi(IMSI_BY_TMSI)))
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][0] == bssmap.COMMON_ID and
          bssmap.elements(item[1]).get(bssmap.IE_IMSI) == dtap.imsi_mi(IMSI_BY_TMSI),
          'A: COMMON ID with the IMSI of the second answer')
    hlr.update_location(IMSI_BY_TMSI)
    m = c.recv_dtap()
    check(m['type'] == dtap.MM_LU_ACCEPT and len(m['raw']) == 7, 'A: LU ACCEPT without a TMSI')
    c.expect_clear()
    answer, _ = vty.cmd('subscriber imsi %s paging' % IMSI_BY_TMSI)
    m = bsc.recv_sccp()
    kind = bssmap.decode_bssap(m['data'])
    check(kind[1][0] == bssmap.PAGING and bssmap.IE_TMSI not in bssmap.elements(kind[1]),
          'A: PAGING by the IMSI alone')
    c = bsc.connect(dtap.paging_response(dtap.imsi_mi(IMSI_BY_TMSI)))
    c.recv()
    c.expect_clear()
    vty_config(vty, 'msc', 'assign-tmsi')


def silent_call(bsc, hlr, vty):
    tmsi = cs.drive_lu(bsc, hlr, vty, IMSI_SILENT)
    answer, _ = vty.cmd('subscriber imsi %s silent-call start any signalling' % IMSI_SILENT)
    check(answer == '% Silent call initiated', 'VTY: silent call initiated')
    m = bsc.recv_sccp()
    kind = bssmap.decode_bssap(m['data'])
    ies = bssmap.elements(kind[1])
    check(kind[1][0] == bssmap.PAGING and ies.get(bssmap.IE_TMSI) == tmsi, 'A: PAGING for the silent call')
    c = bsc.connect(dtap.paging_response(dtap.tmsi_mi(tmsi)))
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][0] == bssmap.COMMON_ID, 'A: COMMON ID for the paged subscriber')
    item = c.recv()
    ies = bssmap.elements(item[1]) if item[0] == 'bssmap' else {}
    check(item[0] == 'bssmap' and item[1][0] == bssmap.ASSIGNMENT_REQUEST and
          ies.get(bssmap.IE_CHANNEL_TYPE) == bytes([0x03, 0x00, 0x00]),
          'A: ASSIGNMENT REQUEST of a signalling channel for the silent call')
    c.send(bssmap.bssmap(bytes([bssmap.ASSIGNMENT_COMPLETE])))
    vty.unasked('% Silent call success')
    answer, _ = vty.cmd('subscriber imsi %s silent-call start any signalling' % IMSI_SILENT)
    check(answer == '% Subscriber already has an active connection', 'VTY: a second silent call refused')
    answer, _ = vty.cmd('subscriber imsi %s silent-call stop' % IMSI_SILENT)
    check(answer == '% Silent call ended\n% Silent call stopped', 'VTY: silent call stopped, two lines')
    c.expect_clear()


def body(ports, bsc, vty, cc, hlr):
    early_check_2g_ciphered(bsc, hlr, vty)
    late_check_refused(bsc, hlr, vty)
    umts_aka(bsc, hlr, vty)
    lu_by_unknown_tmsi(bsc, hlr, vty)
    silent_call(bsc, hlr, vty)


def check_wire(frames, ports):
    tx = {}
    for f in frames:
        if f['dir'] == 'tx':
            tx.setdefault(f['iface'], []).append(bytes.fromhex(f['hex']))
    a = cs.tshark_fields(tx.get('a', []), ['-T', '%d,40000' % ports['a']],
                         ['-d', 'tcp.port==%d,gsm_ipa' % ports['a']],
                         ['gsm_a.bssmap.msgtype', 'gsm_a.dtap.msg_mm_type', 'gsm_a.dtap.type_of_identity',
                          'gsm_a.dtap.rand', 'gsm_a.dtap.autn', 'gsm_a.dtap.ciphering_key_sequence_number', 'gsm_a.dtap.rej_cause',
                          'gsm_a_bssmap.no_encryption', 'gsm_a_bssmap.gsm_a5_1', 'gsm_a_bssmap.gsm_a5_3', 'gsm_a_bssmap.enc_info_key',
                          'gsm_a.tmsi', 'e212.imsi'])
    check(not [r for r in a if r['bad']], 'tshark: no A interface frame malformed or with an expert error')

    def seen(rows, where, what, **want):
        ok = any(all(r.get(k) == v for k, v in want.items()) for r in rows)
        check(ok, 'tshark %s: %s (%s)' % (where, what, ', '.join('%s=%s' % kv for kv in want.items())))

    seen(a, 'A', 'IDENTITY REQUEST for the IMEISV', **{'gsm_a.dtap.msg_mm_type': '0x18',
                                                         'gsm_a.dtap.type_of_identity': '3'})
    seen(a, 'A', 'IDENTITY REQUEST for the IMEI', **{'gsm_a.dtap.msg_mm_type': '0x18',
                                                       'gsm_a.dtap.type_of_identity': '2'})
    seen(a, 'A', 'AUTHENTICATION REQUEST with the RAND, CKSN 0',
         **{'gsm_a.dtap.msg_mm_type': '0x12', 'gsm_a.dtap.rand': RAND.hex(), 'gsm_a.dtap.ciphering_key_sequence_number': '0',
            'gsm_a.dtap.autn': ''})
    seen(a, 'A', 'AUTHENTICATION REQUEST with the AUTN',
         **{'gsm_a.dtap.msg_mm_type': '0x12', 'gsm_a.dtap.rand': RAND.hex(), 'gsm_a.dtap.autn': AUTN.hex()})
    seen(a, 'A', 'CIPHER MODE COMMAND permitting A5/3, not A5/1, with the Kc',
         **{'gsm_a.bssmap.msgtype': '0x53', 'gsm_a_bssmap.gsm_a5_1': '0', 'gsm_a_bssmap.gsm_a5_3': '1',
            'gsm_a_bssmap.enc_info_key': KC.hex()})
    seen(a, 'A', 'LOCATION UPDATING REJECT illegal ME', **{'gsm_a.dtap.msg_mm_type': '0x04',
                                                            'gsm_a.dtap.rej_cause': '6'})
    seen(a, 'A', 'AUTHENTICATION REJECT', **{'gsm_a.dtap.msg_mm_type': '0x11'})
    seen(a, 'A', 'PAGING of the silent call', **{'gsm_a.bssmap.msgtype': '0x52', 'e212.imsi': IMSI_SILENT})
    seen(a, 'A', 'IDENTITY REQUEST for the IMSI', **{'gsm_a.dtap.msg_mm_type': '0x18',
                                                       'gsm_a.dtap.type_of_identity': '1'})
    seen(a, 'A', 'PAGING by the IMSI, no TMSI', **{'gsm_a.bssmap.msgtype': '0x52', 'e212.imsi': IMSI_BY_TMSI,
                                                    'gsm_a.tmsi': ''})

    g = cs.tshark_fields(tx.get('gsup', []), ['-T', '40001,4222'], [],
                         ['gsup.msg_type', 'e212.imsi', 'gsup.cn_domain', 'gsup.msg_class', 'bssap.imei', 'gsup.auts',
                          'gsup.rand'])
    check(not [r for r in g if r['bad']], 'tshark: no GSUP frame malformed or with an expert error')
    seen(g, 'GSUP', 'SendAuthInfo Request, CS domain', **{'gsup.msg_type': '8', 'e212.imsi': IMSI_EARLY,
                                                          'gsup.cn_domain': '2'})
    seen(g, 'GSUP', 'Check-IMEI Request with the IMEI', **{'gsup.msg_type': '48', 'e212.imsi': IMSI_EARLY,
                                                           'bssap.imei': IMEI_CHECKED, 'gsup.msg_class': '1'})
    seen(g, 'GSUP', 'Check-IMEI Request after the update', **{'gsup.msg_type': '48', 'e212.imsi': IMSI_LATE,
                                                              'bssap.imei': IMEI_CHECKED})
    seen(g, 'GSUP', 'Authentication Failure Report', **{'gsup.msg_type': '11', 'e212.imsi': IMSI_UMTS})
    seen(g, 'GSUP', 'SendAuthInfo Request with AUTS and RAND', **{'gsup.msg_type': '8', 'e212.imsi': IMSI_UMTS,
                                                                  'gsup.auts': AUTS.hex(), 'gsup.rand': RAND.hex()})


def main():
    work, frames_path = cs.work_dir(sys.argv[1])
    hlr, mgw = cs.Hlr(), cs.Mgw()
    ports, _ = cs.session(work, hlr, mgw, [], lambda p, b, v, c: body(p, b, v, c, hlr))
    check_wire(framelog.read(frames_path), ports)
    cs.finish()


if __name__ == '__main__':
    main()
