#!/usr/bin/env python3
"""The group call frames the scripted MSC sends (tests/msc/scripted_msc/asci.py),
each built by the MSC's own functions and wrapped as it sends them (BSSAP in
SCCP in IPA on TCP), compared field by field with what tshark decodes: the
VGCS/VBS SETUP and ASSIGNMENT REQUEST in the CONNECTION REQUESTs towards the
group call area's BSC, the uplink and GCC/BCC messages of the call on its
control link, and the GCC and BCC TERMINATION towards the calling subscriber.
No frame may be malformed or carry an expert error.  The VGCS/VBS SETUP and
ASSIGNMENT REQUEST and the caller's ASSIGNMENT REQUEST must also be, octet
for octet, what a real MSC sent in a recorded group call.

  check_asci_frames.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, '..', 'scripted_msc'))
sys.path.insert(0, os.path.join(HERE, '..', '..'))

import asci  # noqa: E402
import bssmap  # noqa: E402
import ipa  # noqa: E402
import sccp  # noqa: E402
import tshark_frames  # noqa: E402

PORT = 5000
MSC_ADDR = sccp.address(pc=187)
REF_MSC = bytes.fromhex('000101')
REF_BSC = bytes.fromhex('0a0b0c')


def cr(pc, bssap):
    return ipa.frame(ipa.STREAM_SCCP, sccp.cr(REF_MSC, sccp.address(pc=pc), bssap, MSC_ADDR))


def setup_cr(pc, ref, sf):
    return cr(pc, asci.vgcs_vbs_setup(asci.descriptive_gcr(ref, sf)))


def setup_cr_octets(gcr):
    return cr(193, asci.vgcs_vbs_setup(gcr))


def assignment_cr(ref, sf, ci, rtp=None, call_id=None):
    return cr(193, asci.vgcs_vbs_assignment_request(asci.descriptive_gcr(ref, sf), ci, rtp, call_id))


def dt1(bssap):
    return ipa.frame(ipa.STREAM_SCCP, sccp.dt1(REF_BSC, bssap))


def dt1_dtap(l3):
    return dt1(bssmap.dtap(l3))


# (name, frame, {tshark field: expected value})
ROWS = [
    ('VGCS/VBS SETUP, group call 200', setup_cr(asci.point_code('0.24.1'), 200, 1),
     {'sccp.message_type': '0x01', 'sccp.called.pc': '193', 'gsm_a.bssmap.msgtype': '0x04',
      'gsm_a.group_call_reference': '200', 'gsm_a.service_flag': '1', 'gsm_a.call_priority': '0',
      'gsm_a.bssmap.tcp': '0', 'gsm_a.bssmap.bss_res': '0', 'gsm_a.bssmap.asind_b3': '0',
      'gsm_a.bssmap.asind_b2': '0', 'gsm_a.bssmap.tpind': '0'}),
    ('VGCS/VBS SETUP, broadcast call 208', setup_cr(193, 208, 0),
     {'gsm_a.bssmap.msgtype': '0x04', 'gsm_a.group_call_reference': '208',
      'gsm_a.service_flag': '0'}),
    ('VGCS/VBS SETUP, group call 328', setup_cr(193, 328, 1),
     {'gsm_a.bssmap.msgtype': '0x04', 'gsm_a.group_call_reference': '328'}),
    ('VGCS/VBS ASSIGNMENT REQUEST, group call 200 in cell 42', assignment_cr(200, 1, 42),
     {'sccp.message_type': '0x01', 'sccp.called.pc': '193', 'gsm_a.bssmap.msgtype': '0x07',
      'gsm_a.bssmap.speech_data_ind': '1', 'gsm_a.bssmap.rate_and_type': '8', 'gsm_a.bssmap.perm_speech_v_ind': '0x01',
      'gsm_a.bssmap.assignment_requirement': '0x01', 'gsm_a.bssmap.cell_ci': '0x002a',
      'gsm_a.group_call_reference': '200', 'gsm_a.service_flag': '1'}),
    ('VGCS/VBS ASSIGNMENT REQUEST with the group channel\'s media',
     assignment_cr(200, 1, 42, ('10.9.8.7', 4002), 0x01020304),
     {'gsm_a.bssmap.msgtype': '0x07', 'gsm_a.bssmap.cell_ci': '0x002a', 'gsm_a.group_call_reference': '200',
      'gsm_a.bssmap.aoip_trans_ipv4': '10.9.8.7', 'gsm_a.bssmap.aoip_trans_port': '4002',
      'gsm_a.bssmap.callid': str(0x01020304), 'gsm_a.bssmap.fi': '1', 'gsm_a.bssmap.speech_codec': '0'}),
    # The Group Call Reference contents the suite's handlers expect for group
    # call 200 and broadcast call 208 (MSC_Tests_ASCI's builder self-test
    # pins its encoder to the same octets), laid out from TS 24.008 10.5.1.9.
    ('the handlers\' Group Call Reference of group call 200', setup_cr_octets(bytes.fromhex('0000191000')),
     {'gsm_a.group_call_reference': '200', 'gsm_a.service_flag': '1', 'gsm_a.call_priority': '0'}),
    ('the handlers\' Group Call Reference of broadcast call 208', setup_cr_octets(bytes.fromhex('00001a0000')),
     {'gsm_a.group_call_reference': '208', 'gsm_a.service_flag': '0'}),
    ('GCC TERMINATION, service option not subscribed',
     dt1_dtap(asci.termination(asci.PD_GCC, 0, asci.CAUSE_SERVICE_NOT_SUBSCRIBED)),
     {'sccp.message_type': '0x06', 'gsm_a.dtap.msg_gcc_type': '0x34', 'gsm_a.dtap.gcc.cause': '33'}),
    ('GCC TERMINATION, network failure',
     dt1_dtap(asci.termination(asci.PD_GCC, 0, asci.CAUSE_NETWORK_FAILURE)),
     {'gsm_a.dtap.msg_gcc_type': '0x34', 'gsm_a.dtap.gcc.cause': '17'}),
    ('BCC TERMINATION, network failure',
     dt1_dtap(asci.termination(asci.PD_BCC, 0, asci.CAUSE_NETWORK_FAILURE)),
     {'gsm_a.dtap.msg_bcc_type': '0x34', 'gsm_a.dtap.bcc.cause': '17'}),
    # The call in the cell, on the control link.
    ('UPLINK SEIZED COMMAND, cause call control', dt1(asci.uplink_seized_command()),
     {'gsm_a.bssmap.msgtype': '0x4d', 'gsm_a.bssmap.cause': '0x09'}),
    ('UPLINK REQUEST ACKNOWLEDGE', dt1(asci.uplink_request_ack()), {'gsm_a.bssmap.msgtype': '0x27'}),
    ('GCC CONNECT of group call 200', dt1_dtap(asci.connect(asci.PD_GCC, 0, 200)),
     {'gsm_a.dtap.msg_gcc_type': '0x33', 'gsm_a.dtap.gcc.call_ref': '200', 'gsm_a.dtap.gcc.orig_ind': '1'}),
    ('BCC CONNECT of broadcast call 208', dt1_dtap(asci.connect(asci.PD_BCC, 0, 208)),
     {'gsm_a.dtap.msg_bcc_type': '0x33', 'gsm_a.dtap.bcc.call_ref': '208', 'gsm_a.dtap.bcc.orig_ind': '1'}),
    ('GCC SET PARAMETER', dt1_dtap(asci.set_parameter(asci.PD_GCC, 0)),
     {'gsm_a.dtap.msg_gcc_type': '0x3a', 'gsm_a.dtap.gcc.state_attr': '0x07'}),
    ('BCC SET PARAMETER', dt1_dtap(asci.set_parameter(asci.PD_BCC, 0)),
     {'gsm_a.dtap.msg_bcc_type': '0x3a', 'gsm_a.dtap.bcc.state_attr': '0x07'}),
    ('GCC TERMINATION, normal call clearing', dt1_dtap(asci.termination(asci.PD_GCC, 0, asci.CAUSE_NORMAL)),
     {'gsm_a.dtap.msg_gcc_type': '0x34', 'gsm_a.dtap.gcc.cause': '16'}),
]


# The ASSIGNMENT REQUEST that moves the caller of group call 200 to the group
# channel, as a real MSC sent it (BSSMAP octets of a recorded call): its
# Group Call Reference after the codec list, out of the 48.008 order, which
# tshark reports as extraneous data, so it is compared octet by octet with
# the scripted MSC's --asci-gcr-in-assignment form.
REAL_CALLER_ASSIGNMENT = bytes.fromhex('0010' '010b030108017d018037050000191000')
# The same recording's VGCS/VBS SETUP of group call 200 and its VGCS/VBS
# ASSIGNMENT REQUEST for cell 42, with the gateway's address 1.1.1.1:10000 of
# the group channel and call identifier 1.
REAL_SETUP = bytes.fromhex('000b' '04370500001910006901' '00')
REAL_ASSIGNMENT = bytes.fromhex('0024' '070b030108013301050302002a3705000019100'
                                '07c060101010127107f010000007d0180')


def main():
    gcr = asci.descriptive_gcr(200, 1)
    for what, mine, real in (
            ('caller\'s ASSIGNMENT REQUEST with the Group Call Reference',
             asci.caller_assignment_request(gcr, after_codecs=True), REAL_CALLER_ASSIGNMENT),
            ('VGCS/VBS SETUP', asci.vgcs_vbs_setup(gcr), REAL_SETUP),
            ('VGCS/VBS ASSIGNMENT REQUEST',
             asci.vgcs_vbs_assignment_request(gcr, 42, ('1.1.1.1', 10000), 1), REAL_ASSIGNMENT)):
        if mine != real:
            print('FAIL  %s: %s, the real MSC sent %s' % (what, mine.hex(), real.hex()))
            sys.exit(1)
    names = sorted({f for _, _, want in ROWS for f in want})
    got = tshark_frames.fields([frame for _, frame, _ in ROWS], ['-T', '%d,40000' % PORT],
                               ['-d', 'tcp.port==%d,gsm_ipa' % PORT], names)
    failed = 0
    for (name, _, want), row in zip(ROWS, got):
        errs = []
        if row['_ws.malformed'] or row['_ws.expert.severity']:
            errs.append('malformed or expert info: %s %s' % (row['_ws.malformed'],
                                                              row['_ws.expert.severity']))
        errs += ['%s is %r, not %r' % (f, row[f], v) for f, v in want.items() if row[f] != v]
        failed += tshark_frames.report(name, errs, row)
    print('%d passed, %d failed' % (len(ROWS) - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
