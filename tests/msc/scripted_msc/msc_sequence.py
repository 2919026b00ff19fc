"""The MSC's message sequence per interface, as tshark decodes it: from a
recording of a real MSC (SCTP/M3UA towards its STP, IPA to the HLR, MGCP)
and from the frames the scripted MSC logged (framelog.py), so that the two
can be compared message type by message type.

A message is named by the codes tshark decodes in it: the SCCP message type
and the BSSMAP or DTAP message type inside (A interface), the RANAP
procedure and outcome and the NAS message carried (Iu-CS), the GSUP message
type or IPA CCM message (the HLR link), the MGCP verb or response code."""
import difflib
import os
import subprocess
import tempfile

import tshark_frames

# The recordings' ports: the MSC's M3UA association (its ASP), the HLR's
# GSUP port and the media gateway's MGCP ports.
MSC_ASP_PORT = 1905
HLR_PORT = 4222
MGW_PORTS = (2427, 2437)

FIELDS = ['frame.number', 'sctp.srcport', 'sctp.dstport', 'tcp.srcport', 'tcp.dstport', 'udp.srcport',
          'udp.dstport', 'm3ua.protocol_data_opc', 'm3ua.protocol_data_dpc', 'sccp.message_type',
          'sccp.called.pc', 'sccp.calling.pc',
          'gsm_a.bssmap.msgtype', 'gsm_a.dtap.msg_mm_type', 'gsm_a.dtap.msg_cc_type', 'gsm_a.dtap.msg_rr_type',
          'gsm_a.dtap.msg_gcc_type', 'gsm_a.dtap.msg_ss_type', 'gsm_a.dtap.msg_sms_type',
          'ranap.procedureCode', 'ranap.RANAP_PDU', 'gsup.msg_type', 'ipaccess.msg_type', 'mgcp.req.verb',
          'mgcp.rsp.rspcode', '_ws.col.Info']
PDU_KIND = {'0': 'initiating', '1': 'successful', '2': 'unsuccessful', '3': 'outcome'}
# Keep-alives come and go with the timing of a run, not with the procedure.
IPA_PING_PONG = {'0x00', '0x01'}


def _rows(pcap, decode_as=()):
    out = subprocess.run(['tshark', '-n', '-r', pcap, '-o', 'tcp.analyze_sequence_numbers:FALSE'] +
                         list(decode_as) + ['-T', 'fields', '-E', 'separator=\t', '-E', 'occurrence=f'] +
                         sum([['-e', f] for f in FIELDS], []),
                         capture_output=True, text=True, check=True).stdout
    return [dict(zip(FIELDS, line.split('\t'))) for line in out.splitlines()]


def name_of(row):
    """The message's name by its codes, or None for a frame without one
    that counts (SCTP and M3UA management, TCP segments, keep-alives)."""
    parts = []
    if row['sccp.message_type']:
        parts.append('SCCP ' + row['sccp.message_type'])
    if row['gsm_a.bssmap.msgtype']:
        parts.append('BSSMAP ' + row['gsm_a.bssmap.msgtype'])
    if row['ranap.procedureCode']:
        parts.append('RANAP %s %s' % (row['ranap.procedureCode'],
                                      PDU_KIND.get(row['ranap.RANAP_PDU'], row['ranap.RANAP_PDU'])))
    for f, what in (('gsm_a.dtap.msg_mm_type', 'MM'), ('gsm_a.dtap.msg_cc_type', 'CC'),
                    ('gsm_a.dtap.msg_rr_type', 'RR'), ('gsm_a.dtap.msg_gcc_type', 'GCC'),
                    ('gsm_a.dtap.msg_ss_type', 'SS'), ('gsm_a.dtap.msg_sms_type', 'SMS')):
        if row[f]:
            parts.append('%s %s' % (what, row[f]))
    if row['gsup.msg_type']:
        parts.append('GSUP %s' % row['gsup.msg_type'])
    elif row['ipaccess.msg_type'] and row['ipaccess.msg_type'] not in IPA_PING_PONG:
        parts.append('IPA CCM %s' % row['ipaccess.msg_type'])
    if row['mgcp.req.verb']:
        parts.append('MGCP ' + row['mgcp.req.verb'])
    elif row['mgcp.rsp.rspcode']:
        parts.append('MGCP ' + row['mgcp.rsp.rspcode'])
    return ' / '.join(parts) or None


def _info(row):
    info = row['_ws.col.Info']
    # "SACK (Ack=1, Arwnd=106496) DT1 ..." of an SCTP packet that carries both
    if info.startswith('SACK (') and ') ' in info:
        info = info.split(') ', 1)[1]
    return info.strip()


def real(pcap):
    """{interface: [(direction, name, tshark's summary)]} of the MSC in a
    recording; direction 'tx' for what the MSC sent, 'rx' for what it got.
    Each M3UA message crosses the STP: only the hop at the MSC's own
    association counts.  A peer point code that carried RANAP is an RNC,
    so its SCCP messages are Iu-CS ones."""
    rows = _rows(pcap, ['-d', 'udp.port==2437,mgcp'])
    rncs = set()
    for row in rows:
        if row['ranap.procedureCode'] and row['m3ua.protocol_data_opc']:
            rncs |= {row['m3ua.protocol_data_opc'], row['m3ua.protocol_data_dpc']}
    seq = {}
    for row in rows:
        name = name_of(row)
        if not name:
            continue
        if row['m3ua.protocol_data_opc']:
            if row['sctp.srcport'] == str(MSC_ASP_PORT):
                d, peer = 'tx', row['m3ua.protocol_data_dpc']
            elif row['sctp.dstport'] == str(MSC_ASP_PORT):
                d, peer = 'rx', row['m3ua.protocol_data_opc']
            else:
                continue
            iface = 'iu' if peer in rncs else 'a'
        elif str(HLR_PORT) in (row['tcp.dstport'], row['tcp.srcport']):
            d, iface = ('tx' if row['tcp.dstport'] == str(HLR_PORT) else 'rx'), 'gsup'
        elif row['udp.dstport']:
            d, iface = ('tx' if int(row['udp.dstport']) in MGW_PORTS else 'rx'), 'mgcp'
        else:
            continue
        seq.setdefault(iface, []).append((d, name, _info(row)))
    return seq


# text2pcap wrapping of the scripted MSC's frames per interface: the MSC's
# side and the peer's side of a made-up connection, and the dissector.
_WRAP = {
    'a': (['-T', '5000,40000'], ['-d', 'tcp.port==5000,gsm_ipa']),
    'iu': (['-T', '5001,40001'], ['-d', 'tcp.port==5001,gsm_ipa']),
    'gsup': (['-T', '40002,%d' % HLR_PORT], []),
    'mgcp': (['-u', '40003,2427'], []),
}


def write_pcap(frames, t2p, pcap):
    """The logged frames as a capture, wrapped by text2pcap's options t2p."""
    txt = pcap + '.txt'
    with open(txt, 'w') as f:
        for fr in frames:
            msg = bytes.fromhex(fr['hex'])
            # text2pcap takes the direction of each frame from an I or O in
            # front of its dump: O for what the MSC sent.
            f.write('O\n' if fr['dir'] == 'tx' else 'I\n')
            for i in range(0, len(msg), 16):
                f.write('%06x ' % i + ' '.join('%02x' % b for b in msg[i:i + 16]) + '\n')
            f.write('\n')
    # (text2pcap writes a ruler of dashes to stderr for each frame even with -q.)
    subprocess.run(['text2pcap', '-q', '-D'] + t2p + [txt, pcap], check=True, capture_output=True)


def scripted(frames):
    """The same of the scripted MSC's logged frames (both directions)."""
    seq = {}
    for iface, (t2p, decode_as) in _WRAP.items():
        mine = [f for f in frames if f['iface'] == iface]
        if not mine:
            continue
        with tempfile.TemporaryDirectory() as tmp:
            pcap = os.path.join(tmp, 'f.pcap')
            write_pcap(mine, t2p, pcap)
            rows = _rows(pcap, decode_as)
        if len(rows) != len(mine):
            raise RuntimeError('tshark gave %d rows for %d %s frames' % (len(rows), len(mine), iface))
        for fr, row in zip(mine, rows):
            name = name_of(row)
            # SCCPlite's own IPA messages on the RAN links have no part in
            # the M3UA recordings.
            if name and (iface not in ('a', 'iu') or row['sccp.message_type']):
                seq.setdefault(iface, []).append((fr['dir'], name, _info(row)))
    return seq


# Left out of the comparison: the MSC's own RESET towards a RAN, which the
# same MSC sends or not depending on whether the RAN's route came up before
# the RAN reset (both occur in the recordings), and SCCP inactivity tests,
# which come with the time a connection lasts.
IGNORED = {'SCCP 0x09 / BSSMAP 0x30', 'SCCP 0x09 / RANAP 9 initiating', 'SCCP 0x10'}


def sent(seq):
    return [(n, i) for d, n, i in seq if d == 'tx' and n not in IGNORED]


def compare(real_seq, ours, prefix=False, until=None, peer_timed=None, unasked=None):
    """[(interface, diff lines)] for each interface on which the scripted
    MSC's sequence of sent messages differs from the real MSC's; empty when
    they agree.  prefix: the recording ended early (the suite's side broke
    off), so only as many of the scripted MSC's messages count as the real
    MSC sent; until {interface: name}: the recording counts up to the first
    message of that name only (where the suite broke off, what follows on
    that interface came of its fault); peer_timed {interface: names}: each
    of these messages goes out when a peer on another interface asks for it
    (a CALL PROCEEDING when call control sends its request), so that its
    place among the others follows the peers' timing: it must be sent as
    often as the real MSC sent it, wherever it stands; unasked {interface:
    names}: messages the MSC sends when a peer asks for them that the
    recording's peer never asked for (the CONNECT ACKNOWLEDGE of a call to
    the mobile, after call control's SETUP COMPLETE request): the recording
    must hold none, and the scripted MSC's are left out."""
    out = []
    until = until or {}
    peer_timed = peer_timed or {}
    unasked = unasked or {}
    for iface in sorted(set(real_seq) | set(ours)):
        r, o = sent(real_seq.get(iface, [])), sent(ours.get(iface, []))
        skipped = unasked.get(iface, ())
        held = sorted({n for n, _ in r if n in skipped})
        if held:
            out.append((iface, ['%s: the real MSC sent it, where the recording was said to ask for none' % n
                                for n in held]))
            continue
        o = [x for x in o if x[0] not in skipped]
        if iface in until:
            names = [n for n, _ in r]
            if until[iface] not in names:
                out.append((iface, ['the real MSC sent no %s' % until[iface]]))
                continue
            r = r[:names.index(until[iface]) + 1]
        if prefix or iface in until:
            o = o[:len(r)]
        free = peer_timed.get(iface, ())
        counts = ['%s: the real MSC sent it %d times, the scripted MSC %d' % (n, rn, on)
                  for n, rn, on in ((n, [m for m, _ in r].count(n), [m for m, _ in o].count(n))
                                    for n in sorted(free)) if rn != on]
        if counts:
            out.append((iface, counts))
            continue
        r, o = [x for x in r if x[0] not in free], [x for x in o if x[0] not in free]
        if [n for n, _ in r] == [n for n, _ in o]:
            continue
        info = {}
        for n, i in r + o:
            info.setdefault(n, i)
        diff = difflib.unified_diff([n for n, _ in r], [n for n, _ in o], 'real MSC', 'scripted MSC',
                                    n=2, lineterm='')
        out.append((iface, ['%s  (%s)' % (line, info[line[1:]])
                            if line[:1] in '+- ' and line[1:] in info else line for line in diff]))
    return out
