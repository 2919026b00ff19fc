#!/usr/bin/env python3
"""Feeds the RANAP frames that RANAP_Templates_Test encoded from the send
templates (its log lines FRAME <name> <octets>) to tshark's RANAP dissector
and requires each to be dissected as RANAP without a malformed-packet or
expert error, with the procedure code, criticalities, IE ids and key values
that the table below gives for it.

    ranap_tshark_check.py <log folder> [<test runner> <arguments>...]

With a runner, the test is run first with its logs in <log folder>.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
import tshark_frames  # noqa: E402

# Every occurrence in dissection order, joined by commas.
FIELDS = ['ranap.procedureCode', 'ranap.criticality', 'ranap.id', 'ranap.firstCriticality',
          'ranap.secondCriticality', 'ranap.radioNetwork', 'ranap.misc', 'ranap.nAS',
          'ranap.CN_DomainIndicator', 'ranap.pLMNidentity', 'ranap.lAC', 'ranap.sAC', 'ranap.rNC_ID',
          'ranap.NAS_PDU', 'ranap.SAPI', 'ranap.IuSignallingConnectionIdentifier', 'ranap.iuSigConId', 'e212.imsi',
          'ranap.tMSI', 'ranap.KeyStatus', 'ranap.IntegrityProtectionAlgorithm', 'ranap.EncryptionAlgorithm',
          'ranap.ChosenIntegrityProtectionAlgorithm', 'ranap.ChosenEncryptionAlgorithm', 'ranap.rAB_ID',
          'ranap.transportLayerAddress', 'ranap.bindingID', 'ranap.gTP_TEI', 'ranap.trafficClass',
          'ranap.MaxBitrate', 'ranap.GuaranteedBitrate', 'ranap.subflowSDU_Size', 'ranap.userPlaneMode',
          'ranap.RAC', 'ranap.sourceStatisticsDescriptor']

NAS = '050157082926240200000010'
# tshark shows the LAC and SAC in decimal: 0x2342 is 9026.
LAI = {'ranap.pLMNidentity': '62f224,62f224,62f224', 'ranap.lAC': '9026,9026', 'ranap.sAC': '1',
       'ranap.rNC_ID': '23'}
TLA4_1 = '350001c0000201' + '00' * 13
TLA4_2 = '350001c0000202' + '00' * 13
TLA6 = '350000' + '20010db8000000000000000000000001' + '00'
RAB = {'ranap.trafficClass': '0', 'ranap.MaxBitrate': '12200', 'ranap.GuaranteedBitrate': '12200',
       'ranap.subflowSDU_Size': '81,39,103,0,60,0', 'ranap.userPlaneMode': '1',
       'ranap.sourceStatisticsDescriptor': '0', 'ranap.firstCriticality': '0', 'ranap.secondCriticality': '1'}

EXPECT = {
    'Reset': {'ranap.procedureCode': '9', 'ranap.criticality': '0,1,0', 'ranap.id': '4,3',
              'ranap.misc': '113', 'ranap.CN_DomainIndicator': '0'},
    'Reset with GlobalRNC-ID': {'ranap.procedureCode': '9', 'ranap.criticality': '0,1,0,1', 'ranap.id': '4,3,86',
                                'ranap.misc': '113', 'ranap.pLMNidentity': '62f224', 'ranap.rNC_ID': '23'},
    'Reset Acknowledge': {'ranap.procedureCode': '9', 'ranap.criticality': '0,0', 'ranap.id': '3'},
    'Reset Acknowledge with GlobalRNC-ID': {'ranap.procedureCode': '9', 'ranap.criticality': '0,0,1',
                                            'ranap.id': '3,86', 'ranap.rNC_ID': '23'},
    'Reset Resource': {'ranap.procedureCode': '27', 'ranap.criticality': '0,0,1,1,0',
                       'ranap.id': '3,4,77,78', 'ranap.radioNetwork': '46', 'ranap.iuSigConId': '000017'},
    'Reset Resource Acknowledge': {'ranap.procedureCode': '27', 'ranap.criticality': '0,0,1,0',
                                   'ranap.id': '3,77,78', 'ranap.iuSigConId': '000017'},
    'Security Mode Command': {'ranap.procedureCode': '6', 'ranap.criticality': '0,0,0', 'ranap.id': '12,75',
                              'ranap.IntegrityProtectionAlgorithm': '0,1', 'ranap.KeyStatus': '1'},
    'Security Mode Command with ciphering': {
        'ranap.procedureCode': '6', 'ranap.criticality': '0,0,1,0', 'ranap.id': '12,11,75',
        'ranap.IntegrityProtectionAlgorithm': '1', 'ranap.EncryptionAlgorithm': '0,1', 'ranap.KeyStatus': '0'},
    'Security Mode Complete': {'ranap.procedureCode': '6', 'ranap.criticality': '0,0', 'ranap.id': '6',
                               'ranap.ChosenIntegrityProtectionAlgorithm': '1'},
    'Security Mode Complete with ciphering': {
        'ranap.procedureCode': '6', 'ranap.criticality': '0,0,1', 'ranap.id': '6,5',
        'ranap.ChosenIntegrityProtectionAlgorithm': '1', 'ranap.ChosenEncryptionAlgorithm': '1'},
    'Security Mode Reject': {'ranap.procedureCode': '6', 'ranap.criticality': '0,1', 'ranap.id': '4',
                             'ranap.radioNetwork': '40'},
    'Iu Release Request': {'ranap.procedureCode': '11', 'ranap.criticality': '1,1', 'ranap.id': '4',
                           'ranap.misc': '113'},
    'Iu Release Command': {'ranap.procedureCode': '1', 'ranap.criticality': '0,1', 'ranap.id': '4',
                           'ranap.nAS': '83'},
    'Iu Release Complete': {'ranap.procedureCode': '1', 'ranap.criticality': '0', 'ranap.id': ''},
    'Paging': {'ranap.procedureCode': '14', 'ranap.criticality': '1,1,1', 'ranap.id': '3,23',
               'e212.imsi': '262420000000001', 'ranap.CN_DomainIndicator': '0'},
    'Paging with TMSI': {'ranap.procedureCode': '14', 'ranap.id': '3,23,64', 'ranap.tMSI': 'c0010203'},
    'Paging with paging area': {'ranap.procedureCode': '14', 'ranap.id': '3,23,21', 'ranap.lAC': '9026'},
    'Common ID': {'ranap.procedureCode': '15', 'ranap.criticality': '1,1', 'ranap.id': '23',
                  'e212.imsi': '262420000000001'},
    'Initial UE Message CS': dict(LAI, **{
        'ranap.procedureCode': '19', 'ranap.criticality': '1,1,1,1,1,1,1', 'ranap.id': '3,15,58,16,79,86',
        'ranap.CN_DomainIndicator': '0', 'ranap.NAS_PDU': NAS, 'ranap.IuSignallingConnectionIdentifier': '000017'}),
    'Initial UE Message PS': dict(LAI, **{
        'ranap.procedureCode': '19', 'ranap.id': '3,15,55,58,16,79,86', 'ranap.CN_DomainIndicator': '1',
        'ranap.RAC': '5', 'ranap.NAS_PDU': NAS}),
    'Direct Transfer': {'ranap.procedureCode': '20', 'ranap.criticality': '1,1', 'ranap.id': '16',
                        'ranap.NAS_PDU': NAS, 'ranap.SAPI': ''},
    'Direct Transfer SAPI 3': {'ranap.procedureCode': '20', 'ranap.criticality': '1,1,1', 'ranap.id': '16,59',
                               'ranap.NAS_PDU': NAS, 'ranap.SAPI': '1'},
    'RAB Assignment Request IPv4': dict(RAB, **{
        'ranap.procedureCode': '0', 'ranap.criticality': '0,1', 'ranap.id': '54,53', 'ranap.rAB_ID': '01',
        'ranap.transportLayerAddress': TLA4_1, 'ranap.bindingID': '0fa00000'}),
    'RAB Assignment Request IPv6': dict(RAB, **{
        'ranap.id': '54,53', 'ranap.rAB_ID': '02', 'ranap.transportLayerAddress': TLA6,
        'ranap.bindingID': '0fa20000'}),
    'RAB Assignment Request PS': dict(RAB, **{
        'ranap.id': '54,53', 'ranap.rAB_ID': '05', 'ranap.transportLayerAddress': TLA4_1,
        'ranap.gTP_TEI': '0x01020304', 'ranap.bindingID': ''}),
    'RAB Assignment Request release': {'ranap.procedureCode': '0', 'ranap.criticality': '0,1,1',
                                       'ranap.id': '41,40', 'ranap.rAB_ID': '01', 'ranap.nAS': '83'},
    'RAB Assignment Response': {'ranap.procedureCode': '0', 'ranap.criticality': '0,1,1', 'ranap.id': '52,51',
                                'ranap.rAB_ID': '01', 'ranap.transportLayerAddress': TLA4_2,
                                'ranap.bindingID': '17700000'},
    'RAB Assignment Response PS': {'ranap.id': '52,51', 'ranap.rAB_ID': '05',
                                   'ranap.transportLayerAddress': TLA4_2, 'ranap.gTP_TEI': '0x0a0b0c0d'},
    'RAB Assignment Response without address': {'ranap.id': '52,51', 'ranap.rAB_ID': '01',
                                                'ranap.transportLayerAddress': '', 'ranap.bindingID': ''},
    'RAB Assignment Response released': {'ranap.criticality': '0,1,1', 'ranap.id': '43,42', 'ranap.rAB_ID': '01'},
    'RAB Release Request': {'ranap.procedureCode': '10', 'ranap.criticality': '1,1,1', 'ranap.id': '41,40',
                            'ranap.rAB_ID': '01', 'ranap.radioNetwork': '40'},
    'RAB Assignment Response failed': {'ranap.criticality': '0,1,1', 'ranap.id': '35,34', 'ranap.rAB_ID': '01',
                                       'ranap.radioNetwork': '1'},
}


def frames(logdir):
    rows = []
    for path in sorted(glob.glob(os.path.join(logdir, '*.log'))):
        for name, octets in re.findall(r'FRAME "([^"]+)" \'([0-9A-F]*)\'O', open(path, errors='replace').read()):
            rows.append((name, bytes.fromhex(octets)))
    return rows


# User link type 0 (DLT 147) carries RANAP directly.
USER_DLT = 'uat:user_dlts:"User 0 (DLT=147)","ranap","0","","0",""'


def write_pcap(messages, tmp):
    """A pcap of the messages, one frame each, in the folder tmp."""
    pcap = os.path.join(tmp, 'in.pcap')
    tshark_frames.write_pcap(messages, ['-l', '147'], pcap, tmp)
    return pcap


def dissect(messages):
    with tempfile.TemporaryDirectory() as tmp:
        pcap = write_pcap(messages, tmp)
        cmd = ['tshark', '-n', '-r', pcap, '-o', USER_DLT,
               '-T', 'fields', '-E', 'occurrence=a', '-E', 'aggregator=,', '-E', 'separator=/t',
               '-e', 'frame.protocols', '-e', '_ws.malformed', '-e', '_ws.expert']
        for f in FIELDS:
            cmd += ['-e', f]
        out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    return [line.split('\t') for line in out.splitlines()]


def main():
    if len(sys.argv) > 2:
        subprocess.run(sys.argv[2:], check=True, stdout=subprocess.DEVNULL)
    rows = frames(sys.argv[1])
    if not rows:
        sys.exit('no FRAME lines in the logs of %s' % sys.argv[1])
    missing = set(EXPECT) - {name for name, _ in rows}
    failures = ['%s: no frame logged' % name for name in sorted(missing)]
    for (name, _), cols in zip(rows, dissect([octets for _, octets in rows])):
        if 'ranap' not in cols[0].split(':'):
            failures.append('%s: not dissected as RANAP (%s)' % (name, cols[0]))
            continue
        if cols[1] or cols[2]:
            failures.append('%s: %s %s' % (name, cols[1], cols[2]))
        got = dict(zip(FIELDS, cols[3:]))
        for field, want in EXPECT.get(name, {}).items():
            if got.get(field, '') != want:
                failures.append('%s: %s is %r, expected %r' % (name, field, got.get(field, ''), want))
        if name not in EXPECT:
            failures.append('%s: no expectation in the table' % name)
    for f in failures:
        print(f)
    print('%d frames, %d failures' % (len(rows), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
