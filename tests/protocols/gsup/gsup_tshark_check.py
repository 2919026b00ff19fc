#!/usr/bin/env python3
"""Feed the GSUP messages of GSUP_Types_Test.ttcn (the wire column of its
table) to tshark inside IPA (stream 0xEE, extension 0x05) over TCP port 4222,
and require that each one is dissected as GSUP without a malformed-packet or
expert error, with the key elements the table below names."""
import re
import subprocess
import sys
import tempfile

ttcn = open(sys.argv[1]).read()
consts = dict(re.findall(r'const octetstring (c_\w+) := (.*?);', ttcn, re.S))


def octets(expr):
    out = b''
    for lit, ref in re.findall(r"'([0-9A-Fa-f]*)'O|(c_\w+)", expr):
        out += octets(consts[ref]) if ref else bytes.fromhex(lit)
    return out


rows = []
for chunk in ttcn.split('{ "')[1:]:
    name = chunk.split('"')[0]
    wire = [l for l in chunk.splitlines() if re.match(r"\s+'[0-9A-F]+'O &", l)]
    rows.append((name, octets(wire[0])))
if len(rows) < 10:
    sys.exit('found only %d rows' % len(rows))

FIELDS = ['gsup.msg_type', 'e212.imsi', 'gsup.cause', 'gsup.rand', 'gsup.sres', 'gsup.kc',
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

with tempfile.TemporaryDirectory() as tmp:
    dump = ''
    for _, msg in rows:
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
