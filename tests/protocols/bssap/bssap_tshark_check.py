#!/usr/bin/env python3
"""Feed the BSSAP frames of BSSAP_Types_Test.ttcn (which the test builds from
the send templates and compares octet for octet) to tshark inside SCCP UDT in
M3UA DATA over SCTP, and require that each one is dissected as BSSAP of the
expected kind, without a malformed-packet or expert error, with the key
fields the table below names, and with each element where its declaration puts
it: tshark reads the identifiers that the element registry (tools/element_registry.py,
from BSSAP_Types) finds in the frame, in their order, so that a new element
needs no field list of its own here."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
import tshark_frames  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import element_registry  # noqa: E402


def read_rows(path):
    """The (name, frame octets) rows of the test module's tables."""
    ttcn = open(path).read()
    consts = {}
    for name, expr in re.findall(r'const octetstring (c_\w+) := (.*?);', ttcn, re.S):
        consts[name] = expr

    def octets(expr):
        out = b''
        for lit, ref in re.findall(r"'([0-9A-Fa-f]*)'O|(c_\w+)", expr):
            out += octets(consts[ref]) if ref else bytes.fromhex(lit)
        return out

    rows = []
    for name, body in re.findall(r'\{ "([^"]+)",\n((?:    [ &]*(?:\'[0-9A-F]*\'O|c_\w+)[^\n]*\n)+)', ttcn):
        wire_lines = []
        for line in body.splitlines():
            wire_lines.append(line)
            if line.rstrip().endswith(','):
                break
        rows.append((name, octets(' '.join(wire_lines))))
    return rows

# Key fields as tshark names them; a list value means every occurrence in order.
FIELDS = ['gsm_a.bssmap.msgtype', 'gsm_a.bssmap.cause', 'gsm_a.bssmap.be.cell_id_disc',
          'gsm_a.bssmap.cell_ci', 'gsm_a.bssmap.cell_lac', 'gsm_a.bssmap.speech_data_ind', 'gsm_a.bssmap.speech_codec',
          'gsm_a.bssmap.aoip_trans_ipv4', 'gsm_a.bssmap.aoip_trans_ipv6', 'gsm_a.bssmap.aoip_trans_port',
          'e212.imsi', 'bssap.pdu_type', 'bssap.dlci.sapi', 'gsm_a.bssmap.elem_id']
EXPECT = {
    'COMPLETE LAYER 3 INFORMATION, CGI': {'gsm_a.bssmap.be.cell_id_disc': '0', 'gsm_a.bssmap.cell_ci': '42'},
    'COMPLETE LAYER 3 INFORMATION, LAC and CI, codec list': {
        'gsm_a.bssmap.be.cell_id_disc': '1', 'gsm_a.bssmap.cell_ci': '1', 'gsm_a.bssmap.speech_codec': '0,3'},
    'COMMON ID, odd IMSI': {'e212.imsi': '262420000000001'},
    'COMMON ID, even IMSI and last used E-UTRAN PLMN': {'e212.imsi': '26242000000001'},
    'CIPHER MODE REJECT': {'gsm_a.bssmap.cause': '64'},
    'CLEAR COMMAND': {'gsm_a.bssmap.cause': '9'},
    'CLEAR COMMAND after CS fallback': {'gsm_a.bssmap.cause': '9'},
    'CLEAR REQUEST': {'gsm_a.bssmap.cause': '0'},
    'RESET': {'gsm_a.bssmap.cause': '32'},
    'PAGING, TMSI and LAC list': {'e212.imsi': '262420000000001', 'gsm_a.bssmap.be.cell_id_disc': '5'},
    'PAGING, CGI list and channel needed': {'gsm_a.bssmap.be.cell_id_disc': '0', 'gsm_a.bssmap.cell_ci': '42'},
    'ASSIGNMENT REQUEST, AoIP IPv4': {
        'gsm_a.bssmap.speech_data_ind': '1', 'gsm_a.bssmap.aoip_trans_ipv4': '192.0.2.1',
        'gsm_a.bssmap.aoip_trans_port': '4000', 'gsm_a.bssmap.speech_codec': '0'},
    'ASSIGNMENT REQUEST, AoIP IPv6 and call identifier': {
        'gsm_a.bssmap.aoip_trans_ipv6': '2001:db8::1', 'gsm_a.bssmap.aoip_trans_port': '4000'},
    'ASSIGNMENT REQUEST, circuit identity code': {'gsm_a.bssmap.speech_data_ind': '1'},
    'ASSIGNMENT COMPLETE, AoIP': {
        'gsm_a.bssmap.aoip_trans_ipv4': '192.0.2.2', 'gsm_a.bssmap.aoip_trans_port': '6000',
        'gsm_a.bssmap.speech_codec': '0'},
    'ASSIGNMENT FAILURE': {'gsm_a.bssmap.cause': '33'},
    'HANDOVER REQUIRED': {'gsm_a.bssmap.cause': '12', 'gsm_a.bssmap.be.cell_id_disc': '1',
                          'gsm_a.bssmap.cell_ci': '42'},
    'HANDOVER REQUIRED, two CGIs': {'gsm_a.bssmap.cause': '12', 'gsm_a.bssmap.be.cell_id_disc': '0',
                                    'gsm_a.bssmap.cell_ci': '1,42', 'gsm_a.bssmap.cell_lac': '999,23'},
    'HANDOVER REQUEST, AoIP': {'gsm_a.bssmap.be.cell_id_disc': '1,1', 'gsm_a.bssmap.cell_ci': '1,0',
                               'gsm_a.bssmap.aoip_trans_ipv4': '192.0.2.1', 'gsm_a.bssmap.speech_codec': '0'},
    # tshark reads the Codec List's codec; the Speech Codec after it is past its HANDOVER REQUEST
    # (NOTED_ONLY), and its coding is the one HANDOVER REQUEST ACKNOWLEDGE's row has read
    'HANDOVER REQUEST, Speech Codec (MSC Chosen)': {'gsm_a.bssmap.speech_codec': '0'},
    'HANDOVER REQUEST ACKNOWLEDGE': {'gsm_a.bssmap.aoip_trans_port': '6000', 'gsm_a.bssmap.speech_codec': '0'},
    'HANDOVER FAILURE': {'gsm_a.bssmap.cause': '33'},
    'HANDOVER PERFORMED': {'gsm_a.bssmap.cause': '11', 'gsm_a.bssmap.cell_ci': '1'},
    'HANDOVER REQUIRED REJECT': {'gsm_a.bssmap.cause': '33'},
    'PERFORM LOCATION REQUEST': {'e212.imsi': '262420000000001', 'gsm_a.bssmap.cell_ci': '1'},
    'BLOCK': {'gsm_a.bssmap.cause': '32'},
    'VGCS/VBS SETUP REFUSE': {'gsm_a.bssmap.cause': '32'},
    'UPLINK SEIZED COMMAND': {'gsm_a.bssmap.cause': '9'},
    'UPLINK RELEASE INDICATION': {'gsm_a.bssmap.cause': '9'},
    'RESET CIRCUIT': {'gsm_a.bssmap.cause': '32'},
    'CONFUSION': {'gsm_a.bssmap.cause': '96'},
    'SAPI N REJECT': {'gsm_a.bssmap.cause': '34'},
    'DTAP with DLCI': {'bssap.pdu_type': '1', 'bssap.dlci.sapi': '0'},
}

# Rows that tshark 4.0 reads only in part: its HANDOVER REQUEST ends at the Codec List's release
# (the later elements are "extraneous data" to it), and it leaves a CONNECTION ORIENTED
# INFORMATION's APDU undecoded.  For them only a malformed packet counts.
NOTED_ONLY = {
    'HANDOVER REQUEST, Speech Codec (MSC Chosen)',
    'CONNECTION ORIENTED INFORMATION, one segment',
}

# The elements tshark 4.0 reads of a message whose dissector stops at the first element it does
# not know, naming the rest "Extraneous Data": the CIPHER MODE COMMAND's Layer 3 Header
# Information, Encryption Information, Cipher Response Mode and Kc128.  A frame of such a message
# that carries another element (one the types declare later) is read up to it: tshark reads the
# identifiers before it, and names the rest extraneous, which counts only there.
TSHARK_READS = {0x53: {0x07, 0x0A, 0x23, 0x83}}

REGISTRY = element_registry.registry()
# The elements that tshark 4.0 dissects without an Element ID field of theirs: the LCS QoS, the
# LCS Cause and the LCS Client Type (48.008 3.2.2.60, 3.2.2.66, 3.2.2.67).
NO_ELEM_ID = {0x3E, 0x47, 0x48}


def m3ua_data(sccp, opc=185, dpc=186):
    pd = opc.to_bytes(4, 'big') + dpc.to_bytes(4, 'big') + bytes([3, 2, 0, 0]) + sccp
    plen = 4 + len(pd)
    param = (0x0210).to_bytes(2, 'big') + plen.to_bytes(2, 'big') + pd + b'\0' * ((4 - plen % 4) % 4)
    return bytes([1, 0, 1, 1]) + (8 + len(param)).to_bytes(4, 'big') + param


def udt(data):
    # Called and calling party: route on SSN, SSN 254 (BSSAP).
    called = calling = bytes([0x42, 0xFE])
    p1 = 3
    p2 = p1 - 1 + 1 + len(called)
    p3 = p2 - 1 + 1 + len(calling)
    return bytes([9, 0, p1, p2, p3, len(called)]) + called + bytes([len(calling)]) + calling \
        + bytes([len(data)]) + data


def write_pcap(frames, pcap, tmp):
    """BSSAP frames, each in SCCP UDT in M3UA DATA over SCTP, as a pcap."""
    tshark_frames.write_pcap([m3ua_data(udt(frame)) for frame in frames], ['-S', '2905,2905,3'], pcap, tmp)


def main():
    rows = read_rows(sys.argv[1])
    if len(rows) < 40:
        sys.exit('found only %d rows in %s' % (len(rows), sys.argv[1]))
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        pcap = os.path.join(tmp, 'in.pcap')
        write_pcap([frame for _, frame in rows], pcap, tmp)
        verbose = subprocess.run(['tshark', '-n', '-r', pcap, '-V'], capture_output=True, text=True).stdout
        frames = re.split(r'^Frame \d+:', verbose, flags=re.M)[1:]
        cmd = ['tshark', '-n', '-r', pcap, '-T', 'fields', '-E', 'occurrence=a', '-E', 'aggregator=,',
               '-E', 'separator=|']
        for fld in FIELDS:
            cmd += ['-e', fld]
        lines = subprocess.run(cmd, capture_output=True, text=True).stdout.splitlines()
        if len(frames) != len(rows) or len(lines) != len(rows):
            sys.exit('tshark saw %d frames, %d were written' % (len(frames), len(rows)))
        for (name, frame), out, line in zip(rows, frames, lines):
            got = dict(zip(FIELDS, line.split('|')))
            problems = []
            if frame[0] == 0:
                if not got['gsm_a.bssmap.msgtype'] or int(got['gsm_a.bssmap.msgtype'], 0) != frame[2]:
                    problems.append('message type %r, expected %d' % (got['gsm_a.bssmap.msgtype'], frame[2]))
            unread = False
            if frame[0] == 0 and name not in NOTED_ONLY:
                # Each element where its declaration puts its end (the element registry, from
                # BSSAP_Types), tshark reading the same identifiers in the same order.
                want_ids = [i for i in REGISTRY.split(frame[2:2 + frame[1]]) or [] if i not in NO_ELEM_ID]
                reads = TSHARK_READS.get(frame[2])
                if reads is not None:
                    cut = next((n for n, i in enumerate(want_ids) if i not in reads), len(want_ids))
                    unread = cut < len(want_ids)
                    want_ids = want_ids[:cut]
                have_ids = [int(v, 0) for v in got['gsm_a.bssmap.elem_id'].split(',') if v]
                if want_ids != have_ids:
                    problems.append('elements %s, tshark reads %s' % (
                        ' '.join('0x%02X' % i for i in want_ids or []), ' '.join('0x%02X' % i for i in have_ids)))
            for fld, want in EXPECT.get(name, {}).items():
                have = ','.join(str(int(v, 0)) if re.fullmatch(r'0x[0-9a-f]+|\d+', v) else v
                                for v in got[fld].split(',')) if got[fld] else ''
                if have != want:
                    problems.append('%s is %r, expected %r' % (fld, have, want))
            bad = [l.strip() for l in out.splitlines()
                   if 'Malformed' in l or (name not in NOTED_ONLY and not (unread and 'Extraneous Data' in l) and
                                           ('Expert Info' in l or 'Unknown' in l or 'Extraneous' in l))]
            if unread and 'Extraneous Data' not in out:
                problems.append('tshark reads an element after the ones it knows of the message')
            if bad:
                problems.append('tshark reports: ' + '; '.join(bad))
            if problems:
                failed += 1
                print('FAIL %s (%s): %s' % (name, frame.hex(), ', '.join(problems)))
            else:
                print('ok   %s' % name)
    print('%d passed, %d failed' % (len(rows) - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
