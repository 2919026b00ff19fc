"""Compares the scripted MSC's A interface messages with those a real MSC
sent (real_msc_frames.txt): for each message type there, the message of the
same type that the scripted MSC sent must decode in tshark to the same
elements.  BSSMAP messages are compared by their element identifiers (their
contents differ: the real MSC offered more codecs), layer 3 and SCCP messages
by the names of all fields tshark decodes in them."""
import os
import re
import subprocess
import tempfile

import bssmap
import ipa
import sccp
import tshark_frames

HERE = os.path.dirname(os.path.abspath(__file__))
PORT = 5000
LOCAL_REF = b'\x00\x00\x01'


def real_frames(path=os.path.join(HERE, 'real_msc_frames.txt')):
    rows = []
    for line in open(path):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        layer, rest = line.split(' ', 1)
        name, hexs = rest.rsplit(' ', 1)
        rows.append((layer, name.strip(), bytes.fromhex(hexs)))
    return rows


def key_of_sccp(msg):
    return ('sccp', msg[0])


def key_of_bssap(pdu):
    kind = bssmap.decode_bssap(pdu)
    if kind[0] == 'bssmap':
        return ('bssmap', kind[1][0])
    l3 = kind[2]
    return ('dtap', l3[0] & 0x0F, l3[1] & 0x3F)


def _wrap(layer, octets):
    """An IPA frame around a real message, as the scripted MSC's frames are."""
    if layer == 'sccp':
        return ipa.frame(ipa.STREAM_SCCP, octets)
    kind = bssmap.decode_bssap(octets)
    if kind[0] == 'bssmap' and kind[1][0] == bssmap.RESET_ACK:
        return ipa.frame(ipa.STREAM_SCCP, sccp.udt(sccp.address(), sccp.address(), octets))
    return ipa.frame(ipa.STREAM_SCCP, sccp.dt1(LOCAL_REF, octets))


def _names(frames):
    """Per frame: the field names tshark decodes in its SCCP and BSSAP
    layers, and the element identifiers of its BSSMAP message."""
    with tempfile.TemporaryDirectory() as tmp:
        pcap = os.path.join(tmp, 'c.pcap')
        tshark_frames.write_pcap(frames, ['-T', '%d,40000' % PORT], pcap, tmp)
        pdml = subprocess.run(['tshark', '-n', '-r', pcap, '-d', 'tcp.port==%d,gsm_ipa' % PORT,
                               '-T', 'pdml'], capture_output=True, text=True).stdout
    out = []
    for packet in pdml.split('<packet>')[1:]:
        body = packet[packet.find('<proto name="sccp"'):]
        names = set(re.findall(r'<field name="((?:sccp|gsm_a)\.[\w.]+)"', body))
        # local references and pointers say nothing about the message's content
        names -= {'sccp.dlr', 'sccp.slr', 'sccp.lr', 'sccp.variable_pointer1',
                  'sccp.optional_pointer', 'sccp.ssn', 'sccp.called.pc', 'sccp.calling.pc'}
        elems = set(re.findall(r'<field name="gsm_a\.bssmap\.elem_id"[^>]*show="(0x[0-9a-f]+)"', body))
        out.append((names, elems))
    return out


def compare(ours_by_key):
    """ours_by_key: key -> the scripted MSC's IPA frame of that type.
    Returns (name, ok, explanation) per real message."""
    results, pairs = [], []
    for layer, name, octets in real_frames():
        key = key_of_sccp(octets) if layer == 'sccp' else key_of_bssap(octets)
        if key not in ours_by_key:
            results.append((name, False, 'the scripted MSC sent no such message'))
            continue
        pairs.append((name, key, _wrap(layer, octets), ours_by_key[key]))
    decoded = _names([f for p in pairs for f in (p[2], p[3])])
    for i, (name, key, _, _) in enumerate(pairs):
        (real_names, real_elems), (our_names, our_elems) = decoded[2 * i], decoded[2 * i + 1]
        if key[0] == 'bssmap':
            ok = real_elems == our_elems
            why = 'elements %s, the real MSC\'s %s' % (sorted(our_elems), sorted(real_elems))
        else:
            ok = real_names == our_names
            why = 'fields only ours: %s; only the real MSC\'s: %s' % (
                sorted(our_names - real_names), sorted(real_names - our_names))
        results.append((name, ok, why))
    return results


def index_frames(ipa_frames):
    """The first frame of each message type among the scripted MSC's A
    interface frames."""
    out = {}
    for f in ipa_frames:
        if len(f) < 4 or f[2] != ipa.STREAM_SCCP:
            continue
        msg = f[3:]
        out.setdefault(key_of_sccp(msg), f)
        try:
            m = sccp.decode(msg)
            if m.get('data'):
                out.setdefault(key_of_bssap(m['data']), f)
        except (ValueError, IndexError):
            pass
    return out
