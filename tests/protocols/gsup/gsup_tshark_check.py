#!/usr/bin/env python3
"""Feed the GSUP messages of a GSUP test module (the wire column of the
GSUP_Types_Test table, or the octets line of each f_check row of
GSUP_Templates_Test) to tshark inside IPA (stream 0xEE, extension 0x05) over TCP port 4222,
and require that each one is dissected as GSUP without a malformed-packet or
expert error, with the key elements the table below names."""
import re
import subprocess
import sys
import tempfile

ttcn = open(sys.argv[1]).read()
consts = dict(re.findall(r'const (?:octetstring|OCT\d+) (c_\w+) := (.*?);', ttcn, re.S))


def octets(expr):
    out = b''
    for lit, ref in re.findall(r"'([0-9A-Fa-f]*)'O|(c_\w+)", expr):
        out += octets(consts[ref]) if ref else bytes.fromhex(lit)
    return out


rows = []
marker = 'f_check("' if 'f_check("' in ttcn else '{ "'
for chunk in ttcn.split(marker)[1:]:
    name = chunk.split('"')[0]
    wire = [l.split(',')[0] for l in chunk.splitlines() if re.match(r"\s+'[0-9A-F]+'O( &|,)", l)]
    rows.append((name, octets(wire[0])))
if len(rows) < 10:
    sys.exit('found only %d rows' % len(rows))

FIELDS = ['gsup.ie.iei', 'gsup.msg_class', 'gsup.sm_rp_da.addr_type', 'gsup.sm_rp_oa.addr_type',
          'gsup.sm_rp.cause', 'gsup.sm_rp.mms', 'gsup.an_type', 'gsup.source_name', 'gsup.dest_name',
          'gsup.ik', 'gsup.auts', 'gsup.res', 'gsm_sms.tp-mti', 'gsm_a.bssmap.msgtype',
          'gsm_map.address.digits',
'gsup.msg_type', 'e212.imsi', 'gsup.cause', 'gsup.rand', 'gsup.sres', 'gsup.kc',
          'gsup.cn_domain', 'gsup.cancel_type', 'gsup.session_state', 'gsup.session_id',
          'gsup.imei_check_res', 'gsup.sm_rp_mr', 'gsup.sm_alert_rsn', 'gsup.pdp_context_id',
          'e164.msisdn', 'gsup.sm_rp_da.invalid', 'gsup.sm_rp_oa.invalid', 'gsup.ie.len.invalid']
IMSI = '001010123456789'
EXPECT = {
    'UPDATE LOCATION REQUEST, CS domain': {'gsup.msg_type': '4', 'gsup.cn_domain': '2'},
    'UPDATE LOCATION ERROR, cause': {'gsup.msg_type': '5', 'gsup.cause': '0x02'},
    'SEND AUTH INFO RESULT, one 2G tuple': {
        'gsup.msg_type': '10', 'gsup.rand': '000102030405060708090a0b0c0d0e0f',
        'gsup.sres': '11223344', 'gsup.kc': '0102030405060708'},
    'INSERT DATA REQUEST, MSISDN and CS domain': {'gsup.msg_type': '16', 'gsup.cn_domain': '2'},
    'LOCATION CANCEL REQUEST, withdraw': {'gsup.msg_type': '28', 'gsup.cancel_type': '1'},
    'PROC SS REQUEST, session begin': {'gsup.msg_type': '32', 'gsup.session_state': '1',
                                       'gsup.session_id': '0x01020304'},
    'CHECK IMEI RESULT, ack': {'gsup.msg_type': '50', 'gsup.imei_check_res': '0'},
    'MO FORWARD SM REQUEST, SM-RP-DA SMSC and SM-RP-OA MSISDN': {'gsup.msg_type': '36',
                                                                'gsup.sm_rp_mr': '0x05'},
    'READY FOR SM REQUEST, alert reason memory available': {'gsup.msg_type': '44',
                                                            'gsup.sm_alert_rsn': '2'},
    'INSERT DATA REQUEST, PDP info with IPv4 address and PCO': {'gsup.msg_type': '16',
                                                                'gsup.pdp_context_id': '1'},
}

MSC = '4d534331'  # "MSC1"
SMS = {'gsup.msg_class': '2', 'gsup.source_name': MSC}
# The rows of GSUP_Templates_Test: the element identifiers in order, and
# the values the templates put in.
EXPECT.update({
    'UL REQ': {'gsup.msg_type': '4', 'gsup.ie.iei': '1,40', 'gsup.cn_domain': '2'},
    'UL RES': {'gsup.msg_type': '6', 'gsup.ie.iei': '1'},
    'UL ERR': {'gsup.msg_type': '5', 'gsup.ie.iei': '1,2', 'gsup.cause': '0x02'},
    'SAI REQ': {'gsup.msg_type': '8', 'gsup.ie.iei': '1'},
    'SAI REQ PDP INFO': {'gsup.msg_type': '8', 'gsup.ie.iei': '1,5,16', 'gsup.pdp_context_id': '1'},
    'SAI REQ PDP INFO RESYNC': {'gsup.msg_type': '8', 'gsup.ie.iei': '1,5,16,38,32',
                                'gsup.auts': '404142434445464748494a4b4c4d',
                                'gsup.rand': '000102030405060708090a0b0c0d0e0f'},
    'SAI RES': {'gsup.msg_type': '10', 'gsup.ie.iei': '1,3,32,33,34', 'gsup.sres': '11223344'},
    'SAI RES 3G': {'gsup.msg_type': '10', 'gsup.ie.iei': '1,3,32,35,36,37,39',
                   'gsup.ik': '101112131415161718191a1b1c1d1e1f', 'gsup.res': '0102030405060708'},
    'SAI ERR': {'gsup.msg_type': '9', 'gsup.ie.iei': '1,2', 'gsup.cause': '0x03'},
    'ISD REQ': {'gsup.msg_type': '16', 'gsup.ie.iei': '1,8', 'e164.msisdn': '1234'},
    'ISD RES': {'gsup.msg_type': '18', 'gsup.ie.iei': '1'},
    'CL REQ': {'gsup.msg_type': '28', 'gsup.ie.iei': '1,6', 'gsup.cancel_type': '0'},
    'CL RES': {'gsup.msg_type': '30', 'gsup.ie.iei': '1'},
    'PURGE MS REQ': {'gsup.msg_type': '12', 'gsup.ie.iei': '1,40', 'gsup.cn_domain': '2'},
    'PURGE MS RES': {'gsup.msg_type': '14', 'gsup.ie.iei': '1'},
    'CHECK IMEI RES': {'gsup.msg_type': '50', 'gsup.ie.iei': '1,81', 'gsup.imei_check_res': '0'},
    'CHECK IMEI ERR': {'gsup.msg_type': '49', 'gsup.ie.iei': '1,2', 'gsup.cause': '0x01'},
    'ISD REQ PDP INFO': {'gsup.msg_type': '16', 'gsup.ie.iei': '1,5,16,17,18,19,17,20',
                         'gsup.pdp_context_id': '1'},
    'MO FORWARD SM REQ': dict(SMS, **{'gsup.msg_type': '36', 'gsup.ie.iei': '1,64,65,66,67,10,96',
                                      'gsup.sm_rp_mr': '0x05', 'gsup.sm_rp_da.addr_type': '3',
                                      'gsup.sm_rp_oa.addr_type': '2', 'e164.msisdn': '12345,4321',
                                      'gsm_sms.tp-mti': '1'}),
    'MO FORWARD SM RES': dict(SMS, **{'gsup.msg_type': '38', 'gsup.ie.iei': '1,64,10,96'}),
    'MO FORWARD SM ERR': dict(SMS, **{'gsup.msg_type': '37', 'gsup.ie.iei': '1,64,68,10,96',
                                      'gsup.sm_rp.cause': '0x15'}),
    'MT FORWARD SM REQ': dict(SMS, **{'gsup.msg_type': '40', 'gsup.ie.iei': '1,64,65,66,67,69,10,96',
                                      'gsup.sm_rp_mr': '0x06', 'gsup.sm_rp_da.addr_type': '2',
                                      'gsup.sm_rp_oa.addr_type': '3', 'e164.msisdn': '4321,12345',
                                      'gsm_sms.tp-mti': '0', 'gsup.sm_rp.mms': '0'}),
    'MT FORWARD SM RES': dict(SMS, **{'gsup.msg_type': '42', 'gsup.ie.iei': '1,64,10,96'}),
    'MT FORWARD SM ERR MS': dict(SMS, **{'gsup.msg_type': '41', 'gsup.ie.iei': '1,64,68,10,96',
                                         'gsup.sm_rp.cause': '0x16'}),
    'MT FORWARD SM ERR NET': dict(SMS, **{'gsup.msg_type': '41', 'gsup.ie.iei': '1,2,64,10,96',
                                          'gsup.cause': '0x11'}),
    'READY FOR SM REQ': dict(SMS, **{'gsup.msg_type': '44', 'gsup.ie.iei': '1,64,70,10,96',
                                     'gsup.sm_alert_rsn': '2'}),
    'READY FOR SM RES': dict(SMS, **{'gsup.msg_type': '46', 'gsup.ie.iei': '1,64,10,96'}),
    'READY FOR SM ERR': dict(SMS, **{'gsup.msg_type': '45', 'gsup.ie.iei': '1,64,68,10,96',
                                     'gsup.sm_rp.cause': '0x1e'}),
    'PROC SS REQ': {'gsup.msg_type': '32', 'gsup.ie.iei': '1,48,49,53', 'gsup.session_state': '1',
                    'gsup.session_id': '0x01020304'},
    'PROC SS RES': {'gsup.msg_type': '34', 'gsup.ie.iei': '1,48,49,97', 'gsup.session_state': '3',
                    'gsup.dest_name': MSC},
    'PROC SS ERR': {'gsup.msg_type': '33', 'gsup.ie.iei': '1,2,48,49', 'gsup.cause': '0x02'},
    'EPDG TUNNEL REQ': {'gsup.msg_type': '80', 'gsup.ie.iei': '1,40,21,10', 'gsup.msg_class': '5',
                        'gsup.cn_domain': '1'},
    'EPDG TUNNEL RES': {'gsup.msg_type': '82', 'gsup.ie.iei': '1,5,16,17,10,97', 'gsup.msg_class': '5'},
    'EPDG TUNNEL ERR': {'gsup.msg_type': '81', 'gsup.ie.iei': '1,2,10', 'gsup.cause': '0x02'},
    'E PROCESS ACCESS SIGNALLING REQ': {'gsup.msg_type': '64', 'gsup.ie.iei': '1,10,96,97,98',
                                        'gsup.msg_class': '4', 'gsup.an_type': '1',
                                        'gsup.source_name': '4d53432d41', 'gsup.dest_name': '4d53432d42',
                                        'gsm_a.bssmap.msgtype': '0x20'},
    'E PREPARE HANDOVER RES': {'gsup.msg_type': '54', 'gsup.ie.iei': '1,8,10,96,97,98',
                               'e164.msisdn': '1234', 'gsm_a.bssmap.msgtype': '0x20'},
})


def without_pdp_info_complete(msg):
    """tshark 4.0 reads PDP-Info-Complete as a one-octet flag and throws on
    the empty element that the protocol sends; hand it the message without
    that element so that everything else is still dissected."""
    out, i = msg[:1], 1
    while i + 1 < len(msg):
        tag, ln = msg[i], msg[i + 1]
        if not (tag == 0x04 and ln == 0):
            out += msg[i:i + 2 + ln]
        i += 2 + ln
    return out


with tempfile.TemporaryDirectory() as tmp:
    dump = ''
    for _, msg in rows:
        msg = without_pdp_info_complete(msg)
        ipa = len(msg + b'\x00').to_bytes(2, 'big') + b'\xee\x05' + msg
        dump += '0000 ' + ' '.join('%02x' % b for b in ipa) + '\n'
    open(tmp + '/in.txt', 'w').write(dump)
    subprocess.run(['text2pcap', '-q', '-T', '4222,4222', tmp + '/in.txt', tmp + '/x.pcap'], check=True)
    base = ['tshark', '-n', '-r', tmp + '/x.pcap', '-d', 'tcp.port==4222,gsm_ipa',
            '-o', 'tcp.analyze_sequence_numbers:FALSE']
    out = subprocess.run(base + ['-T', 'fields', '-E', 'separator=|', '-e', 'frame.protocols',
                                 '-e', '_ws.malformed', '-e', '_ws.expert.severity']
                         + sum([['-e', f] for f in FIELDS], []),
                         capture_output=True, text=True, check=True).stdout.splitlines()
    if len(out) != len(rows):
        sys.exit('tshark gave %d lines for %d messages' % (len(out), len(rows)))
    bad = 0
    for (name, _), line in zip(rows, out):
        cols = line.split('|')
        got = dict(zip(FIELDS, cols[3:]))
        errs = []
        if 'gsup' not in cols[0].split(':'):
            errs.append('not GSUP: ' + cols[0])
        if cols[1] or cols[2]:
            errs.append('malformed or expert: %r %r' % (cols[1], cols[2]))
        if got['e212.imsi'] != IMSI:
            errs.append('IMSI %r' % got['e212.imsi'])
        for f, v in EXPECT.get(name, {}).items():
            if got[f] != v:
                errs.append('%s is %r, expected %r' % (f, got[f], v))
        if name not in EXPECT:
            errs.append('no expectation for this row')
        if errs:
            bad += 1
            print('FAIL %s: %s' % (name, '; '.join(errs)))
        else:
            print('ok   %s' % name)
    sys.exit(1 if bad else 0)
