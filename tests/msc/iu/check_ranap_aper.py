#!/usr/bin/env python3
"""The scripted MSC's hand-written RANAP (tests/msc/scripted_msc/ranap.py)
against two independent references:

- the octets of a real MSC's Iu-CS location update (the project's trace
  iu-location-update.pcap): the MSC's messages built here with the trace's
  values must equal the trace's octets, and the RNC's messages of the trace
  must decode to the trace's values;
- tshark's RANAP dissector: every message the scripted MSC sends, one frame
  each, must dissect without a malformed or error report, with the procedure
  code, the criticalities, the IE ids in order and the key values stated in
  the row.

usage: check_ranap_aper.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'scripted_msc'))
sys.path.insert(0, os.path.join(HERE, '..', '..'))
sys.dont_write_bytecode = True
import ranap  # noqa: E402
from tshark_frames import fields  # noqa: E402

TSHARK_ARGS = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","ranap","0","","0",""']

# The trace's subscriber, keys and NAS messages.
T_IMSI = '001014659660602'
T_IK = bytes.fromhex('6718c9976d8be48fb43a5061dffb1188')
T_CK = bytes.fromhex('d7fa8bfc81ba7025563d796fb3d8b276')
T_LU_ACCEPT = bytes.fromhex('050262f22400171705f46faada6b')

# name, octets built here, octets of the trace
SAME_AS_TRACE = [
    ('Reset Acknowledge (CS)', ranap.reset_ack(), '200900080000010003000100'),
    ('Common ID', ranap.common_id(T_IMSI), '000f4010000001001740095000014156690606f2'),
    ('Iu Release Command (radio network 15)', ranap.iu_release_command(),
     '00010009000001000440020380'),
    ('Direct Transfer, LU ACCEPT on SAPI 0', ranap.direct_transfer(T_LU_ACCEPT, 0),
     '0014401b0000020010400f0e050262f22400171705f46faada6b003b400100'),
    ('Integrity protection information (UIA1, UIA2)', ranap.integrity_info(T_IK, (0, 1)),
     '0808' + T_IK.hex()),
    ('Key status new', ranap.key_status(ranap.KEY_NEW), '40'),
    ('Security Mode Command, ciphering offered (UIA1, UIA2; UEA1, UEA2)',
     ranap.security_mode_command(T_IK, T_CK),
     '00060034000003000c00120808' + T_IK.hex() + '000b40120890' + T_CK.hex() + '004b000140'),
    ('Security Mode Complete, UIA1 and UEA1', ranap.security_mode_complete(ranap.UIA1, ranap.UEA1),
     '2006000d00000200060001000005400110'),
]

# The RNC's messages of the trace: octets, procedure code, IE ids in order, and what
# decoding them must give.
NAS_LU_REQUEST = bytes.fromhex('05087062f224001753080910106495666020')
FROM_TRACE = [
    ('Reset', '0009000d00000200044001400003000100', ranap.PC_RESET, [4, 3],
     lambda m: (ranap.parse_cause(m['ies'][4]), ranap.parse_cn_domain(m['ies'][3])),
     (('misc', 113), ranap.CN_CS)),
    ('Initial UE', '001340450000060003400100000f40060062f2240017003a40080062f2240017002a0010401312'
     + NAS_LU_REQUEST.hex() + '004f40035240240056400562f2240017', ranap.PC_INITIAL_UE,
     [3, 15, 58, 16, 79, 86],
     lambda m: (ranap.parse_nas_pdu(m['ies'][16]), ranap.parse_lai(m['ies'][15])),
     (NAS_LU_REQUEST, (bytes.fromhex('62f224'), 23))),
    ('Direct Transfer, AUTHENTICATION RESPONSE', '001440140000010010400d0c0554f093f8dd2104cf18e2f5',
     ranap.PC_DIRECT_TRANSFER, [16], lambda m: ranap.parse_nas_pdu(m['ies'][16]),
     bytes.fromhex('0554f093f8dd2104cf18e2f5')),
    ('Security Mode Complete', '2006000d00000200060001000005400110', ranap.PC_SECURITY_MODE, [6, 5],
     lambda m: (m['kind'], ranap.parse_algorithm(m['ies'][6]), ranap.parse_algorithm(m['ies'][5])),
     (ranap.SUCCESSFUL, ranap.UIA1, ranap.UEA1)),
    ('Iu Release Complete', '20010003000000', ranap.PC_IU_RELEASE, [], lambda m: m['kind'],
     ranap.SUCCESSFUL),
]

FIELDS = ['ranap.procedureCode', 'ranap.criticality', 'ranap.id', 'ranap.key',
          'ranap.IntegrityProtectionAlgorithm', 'ranap.EncryptionAlgorithm', 'ranap.KeyStatus', 'ranap.iMSI', 'ranap.tMSI',
          'ranap.CN_DomainIndicator', 'ranap.NAS_PDU', 'ranap.SAPI', 'ranap.radioNetwork', 'ranap.nAS',
          'ranap.misc', 'ranap.rAB_ID', 'ranap.transportLayerAddress', 'ranap.bindingID',
          'ranap.firstCriticality', 'ranap.secondCriticality',
          'ranap.trafficClass', 'ranap.rAB_AsymmetryIndicator', 'ranap.MaxBitrate', 'ranap.GuaranteedBitrate',
          'ranap.deliveryOrder', 'ranap.maxSDU_Size', 'ranap.mantissa', 'ranap.exponent',
          'ranap.deliveryOfErroneousSDU', 'ranap.subflowSDU_Size', 'ranap.transferDelay',
          'ranap.sourceStatisticsDescriptor', 'ranap.userPlaneMode', 'ranap.uP_ModeVersions',
          'ranap.PagingCause', 'ranap.protocol']

IMSI = '001010000001003'
IMSI_TBCD = '00010100001000f3'
IK = bytes(range(0x10, 0x20))
CK = bytes(range(0x20, 0x30))
LU_REJECT = bytes.fromhex('050411')
# The RAB Assignment Request of a speech call: one RAB to set up, its parameters those of
# AMR 12.2 (subflows of 81, 103 and 60 bits and the 39-bit SID; the SDU error ratio
# 7E-3 of class A only, residual bit error ratios 1E-6, 1E-3, 5E-3), support mode version 2
# towards the gateway's address and port 8000.
RAB_PARAMETER_FIELDS = [
    'ranap.trafficClass', 'ranap.rAB_AsymmetryIndicator', 'ranap.MaxBitrate', 'ranap.GuaranteedBitrate',
    'ranap.deliveryOrder', 'ranap.maxSDU_Size', 'ranap.mantissa', 'ranap.exponent',
    'ranap.deliveryOfErroneousSDU', 'ranap.subflowSDU_Size', 'ranap.transferDelay',
    'ranap.sourceStatisticsDescriptor']
RAB_FIELDS = {
    'ranap.procedureCode': '0', 'ranap.criticality': '0,1', 'ranap.id': '54,53',
    'ranap.firstCriticality': '0', 'ranap.secondCriticality': '1', 'ranap.rAB_ID': '01',
    'ranap.transportLayerAddress': '3500010a090102' + '00' * 13, 'ranap.bindingID': '1f400000',
    'ranap.trafficClass': '0', 'ranap.rAB_AsymmetryIndicator': '0', 'ranap.MaxBitrate': '12200',
    'ranap.GuaranteedBitrate': '12200', 'ranap.deliveryOrder': '1', 'ranap.maxSDU_Size': '244',
    'ranap.mantissa': '7,1,1,5', 'ranap.exponent': '3,6,3,3', 'ranap.deliveryOfErroneousSDU': '0,2,2',
    'ranap.subflowSDU_Size': '81,39,103,0,60,0', 'ranap.transferDelay': '80',
    'ranap.sourceStatisticsDescriptor': '0', 'ranap.userPlaneMode': '1', 'ranap.uP_ModeVersions': '0002'}

# name, octets, the tshark fields it must show (every other field of FIELDS empty)
TSHARK_ROWS = [
    ('Reset Acknowledge', ranap.reset_ack(),
     {'ranap.procedureCode': '9', 'ranap.criticality': '0,0', 'ranap.id': '3',
      'ranap.CN_DomainIndicator': '0'}),
    # The MSC's own Reset of the RNC (iu.py IuLink.own_reset: the real MSC's cause, protocol 99
    # message not compatible with receiver state), and the faulty variant's naming the PS domain
    ('Reset of the MSC', ranap.reset(ranap.CN_CS, ('protocol', 99)),
     {'ranap.procedureCode': '9', 'ranap.criticality': '0,1,0', 'ranap.id': '4,3', 'ranap.protocol': '99',
      'ranap.CN_DomainIndicator': '0'}),
    ('Reset of the MSC, PS domain', ranap.reset(ranap.CN_PS, ('protocol', 99)),
     {'ranap.procedureCode': '9', 'ranap.criticality': '0,1,0', 'ranap.id': '4,3', 'ranap.protocol': '99',
      'ranap.CN_DomainIndicator': '1'}),
    ('Direct Transfer SAPI 0', ranap.direct_transfer(LU_REJECT, 0),
     {'ranap.procedureCode': '20', 'ranap.criticality': '1,1,1', 'ranap.id': '16,59',
      'ranap.NAS_PDU': LU_REJECT.hex(), 'ranap.SAPI': '0'}),
    ('Direct Transfer SAPI 3', ranap.direct_transfer(LU_REJECT, 3),
     {'ranap.procedureCode': '20', 'ranap.criticality': '1,1,1', 'ranap.id': '16,59',
      'ranap.NAS_PDU': LU_REJECT.hex(), 'ranap.SAPI': '1'}),
    ('Common ID', ranap.common_id(IMSI),
     {'ranap.procedureCode': '15', 'ranap.criticality': '1,1', 'ranap.id': '23',
      'ranap.iMSI': IMSI_TBCD}),
    ('Security Mode Command, integrity only', ranap.security_mode_command(IK),
     {'ranap.procedureCode': '6', 'ranap.criticality': '0,0,0', 'ranap.id': '12,75',
      'ranap.key': IK.hex(), 'ranap.IntegrityProtectionAlgorithm': '0,1', 'ranap.KeyStatus': '1'}),
    ('Security Mode Command, ciphering offered', ranap.security_mode_command(IK, CK),
     {'ranap.procedureCode': '6', 'ranap.criticality': '0,0,1,0', 'ranap.id': '12,11,75',
      'ranap.key': IK.hex() + ',' + CK.hex(), 'ranap.IntegrityProtectionAlgorithm': '0,1',
      'ranap.EncryptionAlgorithm': '1,2', 'ranap.KeyStatus': '1'}),
    ('Security Mode Command, UEA2 only', ranap.security_mode_command(IK, CK, uea=(ranap.UEA2,)),
     {'ranap.procedureCode': '6', 'ranap.criticality': '0,0,1,0', 'ranap.id': '12,11,75',
      'ranap.key': IK.hex() + ',' + CK.hex(), 'ranap.IntegrityProtectionAlgorithm': '0,1',
      'ranap.EncryptionAlgorithm': '2', 'ranap.KeyStatus': '1'}),
    ('Security Mode Command, UEA1 only', ranap.security_mode_command(IK, CK, uea=(ranap.UEA1,)),
     {'ranap.procedureCode': '6', 'ranap.criticality': '0,0,1,0', 'ranap.id': '12,11,75',
      'ranap.key': IK.hex() + ',' + CK.hex(), 'ranap.IntegrityProtectionAlgorithm': '0,1',
      'ranap.EncryptionAlgorithm': '1', 'ranap.KeyStatus': '1'}),
    ('Iu Release Command', ranap.iu_release_command(),
     {'ranap.procedureCode': '1', 'ranap.criticality': '0,1', 'ranap.id': '4',
      'ranap.radioNetwork': '15'}),
    ('Iu Release Command, normal release', ranap.iu_release_command(ranap.CAUSE_NORMAL_RELEASE),
     {'ranap.procedureCode': '1', 'ranap.criticality': '0,1', 'ranap.id': '4', 'ranap.nAS': '83'}),
    ('Iu Release Command, O&M intervention', ranap.iu_release_command(ranap.CAUSE_OM_INTERVENTION),
     {'ranap.procedureCode': '1', 'ranap.criticality': '0,1', 'ranap.id': '4', 'ranap.misc': '113'}),
    ('Paging by IMSI', ranap.paging(IMSI),
     {'ranap.procedureCode': '14', 'ranap.criticality': '1,1,1', 'ranap.id': '3,23',
      'ranap.CN_DomainIndicator': '0', 'ranap.iMSI': IMSI_TBCD}),
    ('Paging by IMSI and TMSI', ranap.paging(IMSI, bytes.fromhex('c0ffee01')),
     {'ranap.procedureCode': '14', 'ranap.criticality': '1,1,1,1', 'ranap.id': '3,23,64',
      'ranap.CN_DomainIndicator': '0', 'ranap.iMSI': IMSI_TBCD, 'ranap.tMSI': 'c0ffee01'}),
    # The Paging Cause (9.2.3.3) of a call and of a short message, after the TMSI
    ('Paging for a call', ranap.paging(IMSI, bytes.fromhex('c0ffee01'), cause=ranap.PAGING_CONVERSATIONAL_CALL),
     {'ranap.procedureCode': '14', 'ranap.criticality': '1,1,1,1,1', 'ranap.id': '3,23,64,22',
      'ranap.CN_DomainIndicator': '0', 'ranap.iMSI': IMSI_TBCD, 'ranap.tMSI': 'c0ffee01',
      'ranap.PagingCause': '0'}),
    ('Paging for a short message', ranap.paging(IMSI, cause=ranap.PAGING_LOW_PRIORITY_SIGNALLING),
     {'ranap.procedureCode': '14', 'ranap.criticality': '1,1,1,1', 'ranap.id': '3,23,22',
      'ranap.CN_DomainIndicator': '0', 'ranap.iMSI': IMSI_TBCD, 'ranap.PagingCause': '4'}),
] + [(name, ranap.rab_assignment_request(1, ranap.nsap_ipv4(bytes([10, 9, 1, 2])),
                                         bytes.fromhex('1f400000'), *args), dict(RAB_FIELDS, **want))
     for name, args, want in [
         # The speech RAB: AMR 12.2 in three subflows, SID as the second combination
         ('RAB Assignment Request, AMR 12.2 speech', (), {}),
         # The faulty variants of scenarios_rab.py
         ('RAB Assignment Request, no RAB parameters', (None,),
          {f: '' for f in RAB_PARAMETER_FIELDS}),
         ('RAB Assignment Request, background class',
          (ranap.SPEECH_RAB._replace(traffic_class=ranap.TC_BACKGROUND),), {'ranap.trafficClass': '3'}),
         ('RAB Assignment Request, source unknown',
          (ranap.SPEECH_RAB._replace(source_statistics=ranap.SSD_UNKNOWN),),
          {'ranap.sourceStatisticsDescriptor': '1'}),
         ('RAB Assignment Request, transparent user plane',
          (ranap.SPEECH_RAB, (ranap.UP_TRANSPARENT, 0x0002)), {'ranap.userPlaneMode': '0'}),
         ('RAB Assignment Request, transport only', (None, None),
          {f: '' for f in RAB_PARAMETER_FIELDS + ['ranap.userPlaneMode', 'ranap.uP_ModeVersions']}),
     ]] + [
    # The gateway's IPv6 connection: the NSAP of 25.414 5.1.3 with IANA ICP 35 00 00, 160 bits
    ('RAB Assignment Request, IPv6 NSAP', ranap.rab_assignment_request(
        1, ranap.nsap(bytes.fromhex('20010db80000000000000000000000a1')), bytes.fromhex('27100000')),
     dict(RAB_FIELDS, **{'ranap.transportLayerAddress': '35000020010db80000000000000000000000a100',
                         'ranap.bindingID': '27100000'})),
]


def main():
    failures = []
    for name, ours, theirs in SAME_AS_TRACE:
        if ours.hex() != theirs:
            failures.append('%s: built %s, the trace has %s' % (name, ours.hex(), theirs))
    for name, octets, proc, ids, get, want in FROM_TRACE:
        m = ranap.decode(bytes.fromhex(octets))
        got = (m['proc'], m['order'], get(m))
        if got != (proc, ids, want):
            failures.append('%s: decoded %s, the trace has %s' % (name, got, (proc, ids, want)))
    shown = fields([octets for _, octets, _ in TSHARK_ROWS], ['-l', '147'], TSHARK_ARGS, FIELDS)
    for (name, octets, want), got in zip(TSHARK_ROWS, shown):
        if got['_ws.malformed'] or got['_ws.expert.severity']:
            failures.append('%s: tshark reports %s %s' % (name, got['_ws.malformed'], octets.hex()))
        for f in FIELDS:
            if got[f] != want.get(f, ''):
                failures.append('%s: %s is %r for tshark, %r in the row' % (name, f, got[f], want.get(f, '')))
    for f in failures:
        print('FAIL  ' + f)
    print('%d octet comparisons with the trace, %d trace messages decoded, %d messages through tshark'
          % (len(SAME_AS_TRACE), len(FROM_TRACE), len(TSHARK_ROWS)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
