"""BSSAP of 3GPP TS 48.008: the BSSMAP and DTAP envelopes, the reading of a
BSSMAP message's elements, and the BSSMAP messages of the connection, the
assignment, paging and the RESETs.  A BSSMAP PDU is 0x00, a length octet and
the message; a DTAP PDU is 0x01, the DLCI, a length octet and the layer-3
message.  The other procedures' BSSMAP messages are built where the procedure
is played: the cipher mode procedure's in auth.py, handover's in handover.py,
the voice group and broadcast calls' in asci.py, and the CLASSMARK REQUEST with
the elements' faulty variants in ie_faults.py."""
import ipaddress
import os
import struct
import sys

# The elements as the suite's types declare them (tools/element_registry.py), read from the tree
# this file lies in, or $DEZUD_SOURCE_ROOT (a copy's, as the mutation campaign runs).
sys.path.insert(0, os.path.join(os.environ.get('DEZUD_SOURCE_ROOT') or
                                os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'), 'tools'))
import element_registry  # noqa: E402

DISC_BSSMAP = 0x00
DISC_DTAP = 0x01

# Message types, 3.2.2.1
ASSIGNMENT_REQUEST = 0x01
ASSIGNMENT_COMPLETE = 0x02
ASSIGNMENT_FAILURE = 0x03
CLEAR_COMMAND = 0x20
CLEAR_COMPLETE = 0x21
CLEAR_REQUEST = 0x22
CONFUSION = 0x26
COMMON_ID = 0x2F
RESET = 0x30
RESET_ACK = 0x31
PAGING = 0x52
CLASSMARK_UPDATE = 0x54
COMPLETE_LAYER_3 = 0x57

# Element identifiers, 3.2.2
IE_CAUSE = 0x04
IE_CELL_ID = 0x05
IE_IMSI = 0x08
IE_TMSI = 0x09
IE_CHANNEL_TYPE = 0x0B
IE_L3_INFO = 0x17
IE_CELL_ID_LIST = 0x1A
IE_DIAGNOSTICS = 0x1F
IE_CHANNEL_NEEDED = 0x24
IE_AOIP_TLA = 0x7C
# The Speech Codec List: the MSC preferred one of an ASSIGNMENT REQUEST, the BSS supported one
# of a COMPLETE LAYER 3 (3.2.2.103).
IE_CODEC_LIST_MSC = IE_CODEC_LIST_BSS = 0x7D
IE_SPEECH_CODEC = 0x7E
IE_CALL_ID = 0x7F
IE_CSFB_INDICATION = 0x8F
IE_LAST_EUTRAN_PLMN = 0x95

# Cause values, 3.2.2.5
CAUSE_RADIO_INTERFACE_MESSAGE_FAILURE = 0x00
CAUSE_CALL_CONTROL = 0x09
CAUSE_INVALID_MESSAGE_CONTENTS = 0x51
CAUSE_PROTOCOL_ERROR = 0x6F
CAUSE_EQUIPMENT_FAILURE = 0x20


def bssmap(msg):
    return bytes([DISC_BSSMAP, len(msg)]) + msg


def dtap(l3, dlci=0x00):
    return bytes([DISC_DTAP, dlci, len(l3)]) + l3


def decode_bssap(buf):
    """('bssmap', message) or ('dtap', dlci, l3)."""
    if len(buf) >= 2 and buf[0] == DISC_BSSMAP:
        return ('bssmap', bytes(buf[2:2 + buf[1]]))
    if len(buf) >= 3 and buf[0] == DISC_DTAP:
        return ('dtap', buf[1], bytes(buf[3:3 + buf[2]]))
    raise ValueError('not a BSSAP PDU: %s' % bytes(buf).hex())


def tlv(iei, value):
    return bytes([iei, len(value)]) + bytes(value)


# The elements without a length octet (3.2.2), by identifier: the octets of their value after
# the identifier, 0 where the identifier is all (TV, T).  Every other element has a one-octet
# length (TLV) but those of TL16, whose length is two octets.  Each form is the one its type
# declares in protocols/bssap/BSSAP_Types.ttcn (the element registry, which writes the suite's
# element walk from the same types), the elements of the standard that the codec does not know
# the registry's own; OWN_FORMS holds the value octets of an element this MSC reads without a
# length otherwise (none), which the CTest scripted_msc_element_formats names against the walk.
REGISTRY = element_registry.registry()
OWN_FORMS = {}
FIXED_VALUE = {**REGISTRY.fixed_value(), **OWN_FORMS}
TL16 = REGISTRY.tl16()


def element_at(msg, i):
    """The element that starts at msg[i] as (iei, value, the index after it), its form by the
    tables above (a value cut short by the message's end as far as it goes); None where the
    message ends inside its length."""
    iei = msg[i]
    if iei in FIXED_VALUE:
        head, n = 1, FIXED_VALUE[iei]
    elif iei in TL16:
        if i + 3 > len(msg):
            return None
        head, n = 3, (msg[i + 1] << 8) | msg[i + 2]
    else:
        if i + 2 > len(msg):
            return None
        head, n = 2, msg[i + 1]
    return iei, bytes(msg[i + head:i + head + n]), i + head + n


def elements(msg, start=1):
    """The elements after the message type, by identifier: the first of each."""
    out, i = {}, start
    while i < len(msg):
        el = element_at(msg, i)
        if el is None:
            break
        out.setdefault(el[0], el[1])
        i = el[2]
    return out


IE_A_INTERFACE_SELECTOR_FOR_RESET = 0x81


# RTP multiplexing on A (no 3GPP element): Kermux Support, an identifier alone, in RESET
# and RESET ACKNOWLEDGE; Kermux CID, identifier and one octet, in ASSIGNMENT REQUEST and
# COMPLETE.
IE_KERMUX_SUPPORT = 0xF0
IE_KERMUX_CID = 0xF1


def reset_ack(selector=None, kermux=False):
    """RESET ACKNOWLEDGE; selector, the octet of an A-Interface Selector for
    RESET (48.008 3.1.4), for the faulty variant that names one unasked; with
    kermux the Kermux Support of an MSC that multiplexes."""
    body = bytes([RESET_ACK])
    if selector is not None:
        body += bytes([IE_A_INTERFACE_SELECTOR_FOR_RESET, selector])
    if kermux:
        body += bytes([IE_KERMUX_SUPPORT])
    return bssmap(body)


def reset(cause=0x00, kermux=False):
    """RESET; with kermux the Kermux Support of an MSC that multiplexes."""
    return bssmap(bytes([RESET]) + tlv(IE_CAUSE, [cause]) + (bytes([IE_KERMUX_SUPPORT]) if kermux else b''))


def clear_command(cause=CAUSE_CALL_CONTROL, csfb=False):
    return bssmap(bytes([CLEAR_COMMAND]) + tlv(IE_CAUSE, [cause]) + (bytes([IE_CSFB_INDICATION]) if csfb else b''))


def confusion(cause, pointer, received):
    """CONFUSION (3.2.1.45): the cause and the Diagnostics (3.2.2.32) naming the octet
    pointer (1 the message type) of the message received, which follows as far as the 255
    octets of an SCCP DATA FORM 1's data let it (Q.713 4.5), the BSSAP header among them."""
    room = 255 - 2 - 1 - 3 - 2 - 2
    return bssmap(bytes([CONFUSION]) + tlv(IE_CAUSE, [cause]) +
                  tlv(IE_DIAGNOSTICS, bytes([pointer, 0x00]) + bytes(received[:room])))


def clear_complete():
    return bssmap(bytes([CLEAR_COMPLETE]))


def common_id(imsi_mi, last_eutran_plmn=None):
    tail = bytes([IE_LAST_EUTRAN_PLMN]) + last_eutran_plmn if last_eutran_plmn else b''
    return bssmap(bytes([COMMON_ID]) + tlv(IE_IMSI, imsi_mi) + tail)


def aoip_tla(ip, port):
    return tlv(IE_AOIP_TLA, ipaddress.ip_address(ip).packed + struct.pack('>H', port))


# The AoIP Transport Layer Address is an IPv4 address and port in 6 octets or an IPv6 one in 18
# (3.2.2.102); the Speech Codec (Chosen) one Speech Codec Element of 1 to 3 octets (3.2.2.104,
# 3.2.2.103).
AOIP_TLA_LENGTHS = (6, 18)
SPEECH_CODEC_CHOSEN_MAX = 3


def parse_aoip_tla(v):
    if len(v) not in AOIP_TLA_LENGTHS:
        raise ValueError('AoIP transport layer address of %d octets' % len(v))
    return str(ipaddress.ip_address(bytes(v[:-2]))), struct.unpack('>H', v[-2:])[0]


def assignment_element_wrong(ies):
    """Of the elements ies of an ASSIGNMENT COMPLETE: the first whose length its clause does
    not allow, as its name and length; None where all are right."""
    tla, codec = ies.get(IE_AOIP_TLA), ies.get(IE_SPEECH_CODEC)
    if tla is not None and len(tla) not in AOIP_TLA_LENGTHS:
        return 'AoIP Transport Layer Address', len(tla)
    if codec is not None and not 1 <= len(codec) <= SPEECH_CODEC_CHOSEN_MAX:
        return 'Speech Codec (Chosen)', len(codec)
    return None


def assignment_elements_cut(ies):
    """The elements ies of an ASSIGNMENT COMPLETE with each over-long one cut to the longest
    form it reaches: what a buffer of that size takes."""
    cut = dict(ies)
    tla, codec = ies.get(IE_AOIP_TLA), ies.get(IE_SPEECH_CODEC)
    if tla is not None and len(tla) not in AOIP_TLA_LENGTHS:
        cut[IE_AOIP_TLA] = tla[:max(n for n in AOIP_TLA_LENGTHS if n <= len(tla))] if len(tla) > 6 else tla
    if codec is not None and len(codec) > SPEECH_CODEC_CHOSEN_MAX:
        cut[IE_SPEECH_CODEC] = codec[:SPEECH_CODEC_CHOSEN_MAX]
    return cut


# Speech on a full-rate channel, full-rate version 1 (3.2.2.11), and the
# full-rate codec in the MSC preferred list (3.2.2.103: FI set, type FR1).
SPEECH_CHANNEL, SPEECH_CODECS = bytes([0x01, 0x08, 0x01]), bytes([0x80])
# A data call: the CSData codec alone (PI set, codec extension 0xFD, its S0-S7
# octet 0).
CSDATA_CODECS = bytes([0x4F, 0xFD, 0x00])

# Channel rate and type of a speech channel (3.2.2.11 octet 4)
RATE_FULL, RATE_HALF, RATE_FULL_PREFERRED, RATE_HALF_PREFERRED = 0x08, 0x09, 0x0A, 0x0B
# The speech versions the MSC offers on A, by their 24.008 10.5.4.5 codes: the permitted
# speech version identifier (3.2.2.11), the codec element of the MSC preferred list
# (3.2.2.103: FI set; the AMR types with the configurations a real MSC gives) and whether
# the version is a full-rate one.
SPEECH_VERSIONS = {
    0x00: (0x01, bytes([0x80]), True),               # FR1, GSM FR
    0x02: (0x11, bytes([0x82]), True),               # FR2, GSM EFR
    0x04: (0x21, bytes([0x83, 0xFF, 0x57]), True),   # FR3, FR AMR
    0x01: (0x05, bytes([0x81]), False),              # HR1, GSM HR
    0x05: (0x25, bytes([0x84, 0x3F, 0x07]), False),  # HR3, HR AMR
}


def version_codec_type(version):
    """The codec type (3.2.2.103) of a speech version by its 24.008 code, None for one the
    MSC does not offer."""
    v = SPEECH_VERSIONS.get(version)
    return v[1][0] & 0x0F if v else None


# The octets of configuration after a codec element's first (3.2.2.103): S0-S15 of the AMR
# types, S0-S7 of the AMR-WB ones.
CODEC_CONFIG_OCTETS = {0x3: 2, 0x4: 2, 0xB: 2, 0x9: 1, 0xC: 1, 0xD: 1}


def _codec_entries(v):
    """Each codec a Speech Codec List (3.2.2.103) names, in its order: its type (an extended
    type (0xF) as its extension octet), whether it is extended, and its configuration octets
    (S0-S15 of an AMR type) after the element's first."""
    i = 0
    while i < len(v):
        t = v[i] & 0x0F
        i += 1
        if t == 0xF:
            if i >= len(v):
                break
            t = v[i]
            i += 1 + (1 if t == 0xFD else 0)
            yield t, True, b''
            continue
        n = CODEC_CONFIG_OCTETS.get(t, 0)
        yield t, False, v[i:i + n]
        i += n


def codec_types(v):
    """The codec types a Speech Codec List (3.2.2.103) names, in its order; an extended
    type (0xF) as its extension octet."""
    return [t for t, _, _ in _codec_entries(v)]


def codec_configs(v):
    """The configurations (S0-S15, 3.2.2.103) of each AMR type a Speech Codec List names, by
    its codec type: the octets after the element's first, as the list gives them."""
    configs = {}
    for t, extended, octets in _codec_entries(v):
        if not extended and t in (0x3, 0x4) and t not in configs:
            configs[t] = octets
    return configs


def shared_config(element, bss_configs):
    """An AMR codec element of the MSC's offer with the configurations it shares with the
    BSS's (3.2.2.103: the MSC prefers only what the BSS supports), where the BSS gave the
    type configurations; any other element as it is."""
    bss = (bss_configs or {}).get(element[0] & 0x0F)
    if bss is None or len(bss) != len(element) - 1:
        return element
    return element[:1] + bytes(a & b for a, b in zip(element[1:], bss))


def speech_channel(radio, versions, bss_configs=None):
    """The Channel Type (3.2.2.11) and the MSC preferred codec list (3.2.2.103) of a
    speech call for the mobile's radio channel requirement and speech versions (24.008
    10.5.4.5): the versions the MSC offers, in the mobile's order of preference; for a
    full-rate-only mobile (01) its full-rate ones on a full-rate channel, for a dual-rate
    one the rate the first of them has preferred ("full rate preferred" 0x0A where a
    full-rate version comes first, "half rate preferred" 0x0B otherwise).  A mobile that
    names none has full rate version 1.  bss_configs: the AMR configurations of the BSS's
    Codec List (BSS Supported) by codec type (codec_configs), which bound the list's."""
    dual = radio in (0x02, 0x03)
    offered = [v for v in versions if v in SPEECH_VERSIONS and (dual or SPEECH_VERSIONS[v][2])] or [0x00]
    rate = RATE_FULL
    if dual:
        rate = RATE_FULL_PREFERRED if SPEECH_VERSIONS[offered[0]][2] else RATE_HALF_PREFERRED
    ids = [SPEECH_VERSIONS[v][0] for v in offered]
    channel = bytes([0x01, rate]) + bytes(0x80 | i for i in ids[:-1]) + bytes([ids[-1]])
    return channel, b''.join(shared_config(SPEECH_VERSIONS[v][1], bss_configs) for v in offered)


# The speech versions of each codec an SDP names (RFC 3551 GSM, RFC 5993 GSM-HR-08, RFC 3551
# GSM-EFR, RFC 4867 AMR), as the MSC keeps its own codecs: the encoding name and the clock rate.
SDP_CODEC_VERSIONS = {('AMR', 8000): [0x04, 0x05], ('GSM-EFR', 8000): [0x02], ('GSM', 8000): [0x00],
                      ('GSM-HR-08', 8000): [0x01]}
# The codec type of a Speech Codec element (3.2.2.104) and its encoding name in an SDP.
CODEC_TYPE_SDP = {0: 'GSM', 1: 'GSM-HR-08', 2: 'GSM-EFR', 3: 'AMR', 4: 'AMR'}


def sdp_codecs(sdp):
    """The codecs of an SDP's first audio line, in its order: (encoding name, clock rate)
    from each rtpmap of its payload types (RFC 4566 6; the static types of RFC 3551 without
    one)."""
    static = {3: ('GSM', 8000)}
    rtpmap, order = {}, []
    for line in sdp.replace('\r', '').split('\n'):
        if line.startswith('m=audio ') and not order:
            order = [int(p) for p in line.split()[3:] if p.isdigit()]
        elif line.startswith('a=rtpmap:'):
            pt, _, enc = line[len('a=rtpmap:'):].partition(' ')
            parts = enc.split('/')
            if pt.isdigit() and len(parts) >= 2 and parts[1].isdigit():
                rtpmap[int(pt)] = (parts[0], int(parts[1]))
    return [rtpmap.get(pt, static.get(pt)) for pt in order if rtpmap.get(pt, static.get(pt))]


def data_channel(transparent, user_rate):
    """Channel type of a data call on a full-rate channel (3.2.2.11, octet
    5) for the mobile's connection element and user rate (24.008 10.5.4.5
    octet 6a): transparent at the user rate, non-transparent at 12 or
    6 kbit/s."""
    if transparent:
        return bytes([0x02, 0x08, {1: 0x14, 2: 0x13, 3: 0x12, 4: 0x11}.get(user_rate, 0x10)])
    return bytes([0x02, 0x08, 0x50 if user_rate >= 5 else 0x51])


def assignment_request(ip, port, call_id, channel=SPEECH_CHANNEL, codecs=SPEECH_CODECS, kermux_cid=None):
    """The channel type, the media gateway's RTP address for the BSS
    (3.2.2.102), the MSC's preferred codecs and the call identifier
    (3.2.2.105, four octets, least significant first); with kermux_cid the
    Kermux CID the gateway gave the BSS side, last, as a real MSC sends it."""
    kermux = b'' if kermux_cid is None else bytes([IE_KERMUX_CID, kermux_cid])
    return bssmap(bytes([ASSIGNMENT_REQUEST]) + tlv(IE_CHANNEL_TYPE, channel) +
                  aoip_tla(ip, port) + tlv(IE_CODEC_LIST_MSC, codecs) +
                  bytes([IE_CALL_ID]) + struct.pack('<I', call_id) + kermux)


def paging(imsi_mi, tmsi, lac, spare=0):
    """IMSI, TMSI, cell identifier list by LAC (discriminator 0x05) and
    channel needed "TCH/F" (3.2.2.36); spare: the bits of the list's spare
    half octet, 0 but for a fault."""
    body = bytes([PAGING]) + tlv(IE_IMSI, imsi_mi)
    if tmsi is not None:
        body += tlv(IE_TMSI, tmsi)
    body += tlv(IE_CELL_ID_LIST, bytes([0x05 | spare]) + struct.pack('>H', lac))
    return bssmap(body)


def parse_cell_id(v):
    """Cell identifier (3.2.2.17): CGI (discriminator 0) or LAC+CI (1)."""
    if not v:
        return {}
    disc = v[0] & 0x0F
    if disc == 0 and len(v) >= 8:
        return {'plmn': bytes(v[1:4]), 'lac': struct.unpack('>H', v[4:6])[0],
                'ci': struct.unpack('>H', v[6:8])[0]}
    if disc == 1 and len(v) >= 5:
        return {'lac': struct.unpack('>H', v[1:3])[0], 'ci': struct.unpack('>H', v[3:5])[0]}
    if disc == 5 and len(v) >= 3:
        return {'lac': struct.unpack('>H', v[1:3])[0]}
    return {}


# The length of a Cell Identifier's value that its discriminator fixes (3.2.2.17): the
# discriminator's octet and the cell identification (the whole CGI, LAC and CI, CI, no cell).
CELL_ID_LENGTHS = {0: 8, 1: 5, 2: 3, 3: 1}


def cell_id_over_long(msg):
    """Of a COMPLETE LAYER 3 INFORMATION's BSSMAP message msg whose Cell Identifier, its first
    element, is longer than its discriminator's form: the element's octet in the message (1 the
    message type), its length and the form's; None for any other message."""
    if msg[:1] != bytes([COMPLETE_LAYER_3]) or len(msg) < 4 or msg[1] != IE_CELL_ID:
        return None
    most = CELL_ID_LENGTHS.get(msg[3] & 0x0F)
    if most is None or msg[2] <= most:
        return None
    return 2, msg[2], most


def complete_layer3(cell_cgi, l3, codecs=None):
    """For the test's own BSC side: CGI cell identifier and the layer 3
    information; with codecs the Codec List (BSS Supported) of those
    elements (3.2.1.32)."""
    body = bytes([COMPLETE_LAYER_3]) + tlv(IE_CELL_ID, b'\x00' + cell_cgi) + tlv(IE_L3_INFO, l3)
    return bssmap(body + (tlv(IE_CODEC_LIST_BSS, codecs) if codecs else b''))
