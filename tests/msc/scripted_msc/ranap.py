"""RANAP of 3GPP TS 25.413 in the aligned PER of ITU-T X.691, coded by hand
for the messages of this MSC's Iu-CS side.

Every RANAP message has one shape: RANAP-PDU is an extensible CHOICE of
four (an octet holding the 2-bit index, padded for the procedure code that
follows), the procedure code (INTEGER 0..255, one aligned octet), the
criticality (ENUMERATED of 3, two bits, padded), and the message as an open
type (length determinant, octets).  The message is a SEQUENCE with an
extension bit and one optional bit (the protocol extensions), then its IE
container: a count (0..65535, two aligned octets) and per IE the id (two
octets), the criticality and the value, again as an open type.  So only the
IE values need bit work; each is coded beside its ASN.1 type below."""
import struct
from collections import namedtuple

import bcd

# RANAP-PDU alternatives
INITIATING, SUCCESSFUL, UNSUCCESSFUL, OUTCOME = 0, 1, 2, 3

# Criticality
REJECT, IGNORE, NOTIFY = 0, 1, 2

# Procedure codes (RANAP-Constants)
PC_RAB_ASSIGNMENT = 0
PC_IU_RELEASE = 1
PC_SECURITY_MODE = 6
PC_RESET = 9
PC_IU_RELEASE_REQUEST = 11
PC_PAGING = 14
PC_COMMON_ID = 15
PC_INITIAL_UE = 19
PC_DIRECT_TRANSFER = 20

# Protocol IE ids
ID_CN_DOMAIN = 3
ID_CAUSE = 4
ID_CHOSEN_ENCRYPTION = 5
ID_CHOSEN_INTEGRITY = 6
ID_ENCRYPTION_INFO = 11
ID_INTEGRITY_INFO = 12
ID_LAI = 15
ID_NAS_PDU = 16
ID_PAGING_CAUSE = 22
ID_PERMANENT_NAS_UE_ID = 23
ID_SAPI = 59
ID_TEMPORARY_UE_ID = 64
ID_KEY_STATUS = 75

CN_CS, CN_PS = 0, 1

# Cause: the CHOICE alternatives in order, each an INTEGER range of its own.
CAUSE_KINDS = [('radioNetwork', 1, 64), ('transmissionNetwork', 65, 80), ('nAS', 81, 96),
               ('protocol', 97, 112), ('misc', 113, 128), ('non-Standard', 129, 256)]
CAUSE_OM_INTERVENTION = ('misc', 113)
CAUSE_RELEASE_DUE_TO_UTRAN_REASON = ('radioNetwork', 15)
CAUSE_NORMAL_RELEASE = ('nAS', 83)

UIA1, UIA2 = 0, 1
UEA0, UEA1, UEA2 = 0, 1, 2
KEY_OLD = 0
KEY_NEW = 1


class Bits:
    """An aligned-PER bit writer: fields of n bits, padding to the octet."""

    def __init__(self):
        self.bits = []

    def put(self, value, n):
        self.bits += [(value >> (n - 1 - i)) & 1 for i in range(n)]
        return self

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)
        return self

    def octets(self, data):
        self.align()
        for b in data:
            self.put(b, 8)
        return self

    def bytes(self):
        self.align()
        return bytes(int(''.join(map(str, self.bits[i:i + 8])), 2) for i in range(0, len(self.bits), 8))


class Reader:
    """The reading twin of Bits; every read is checked against the octets."""

    def __init__(self, data):
        self.data, self.pos = bytes(data), 0

    def get(self, n):
        if self.pos + n > 8 * len(self.data):
            raise ValueError('RANAP: %d bits wanted past the end of %s' % (n, self.data.hex()))
        v = 0
        for _ in range(n):
            v = (v << 1) | ((self.data[self.pos // 8] >> (7 - self.pos % 8)) & 1)
            self.pos += 1
        return v

    def align(self):
        self.pos = (self.pos + 7) // 8 * 8

    def octets(self, n):
        self.align()
        start = self.pos // 8
        if start + n > len(self.data):
            raise ValueError('RANAP: %d octets wanted past the end of %s' % (n, self.data.hex()))
        self.pos += 8 * n
        return self.data[start:start + n]

    def length(self):
        """An unconstrained length determinant (X.691 10.9.3.6, 10.9.3.7);
        fragmented lengths do not occur in these messages."""
        first = self.octets(1)[0]
        if first & 0x80 == 0:
            return first
        if first & 0x40 == 0:
            return ((first & 0x3F) << 8) | self.octets(1)[0]
        raise ValueError('RANAP: fragmented length not handled')


def length(n):
    if n < 0x80:
        return bytes([n])
    if n < 0x4000:
        return struct.pack('>H', 0x8000 | n)
    raise ValueError('RANAP: %d octets need a fragmented length' % n)


def open_type(value):
    return length(len(value)) + bytes(value)


def pdu(kind, proc, crit, ies):
    """ies: list of (id, criticality, value octets)."""
    body = bytes([0x00]) + struct.pack('>H', len(ies))
    for ie_id, ie_crit, value in ies:
        body += struct.pack('>HB', ie_id, ie_crit << 6) + open_type(value)
    return bytes([kind << 5, proc, crit << 6]) + open_type(body)


def decode(data):
    """{'kind', 'proc', 'crit', 'ies': {id: value octets}, 'order': [ids]};
    raises ValueError."""
    r = Reader(data)
    if r.get(1):
        raise ValueError('RANAP: PDU alternative beyond the root')
    kind = r.get(2)
    r.align()
    proc = r.octets(1)[0]
    crit = r.get(2)
    body = Reader(r.octets(r.length()))
    body.get(2)  # extension bit; the protocol extensions follow the IEs and are never needed
    count = struct.unpack('>H', body.octets(2))[0]
    ies, order = {}, []
    for _ in range(count):
        ie_id = struct.unpack('>H', body.octets(2))[0]
        body.get(2)
        value = body.octets(body.length())
        ies.setdefault(ie_id, value)
        order.append(ie_id)
    return {'kind': kind, 'proc': proc, 'crit': crit, 'ies': ies, 'order': order}


# -- IE values -------------------------------------------------------------

def cause(kind, value):
    """Cause: extensible CHOICE of six (1 + 3 bits), then the value as a
    constrained whole number of its alternative's range."""
    index = [k[0] for k in CAUSE_KINDS].index(kind)
    _, lo, hi = CAUSE_KINDS[index]
    return Bits().put(0, 1).put(index, 3).put(value - lo, (hi - lo).bit_length()).bytes()


def parse_cause(v):
    r = Reader(v)
    if r.get(1):
        return ('radioNetworkExtension', None)
    kind, lo, hi = CAUSE_KINDS[r.get(3)]
    return (kind, lo + r.get((hi - lo).bit_length()))


def cn_domain(domain=CN_CS):
    """CN-DomainIndicator: ENUMERATED of two, one bit."""
    return Bits().put(domain, 1).bytes()


def parse_cn_domain(v):
    return Reader(v).get(1)


def nas_pdu(l3):
    """NAS-PDU: OCTET STRING without bounds."""
    return open_type(l3)


def parse_nas_pdu(v):
    r = Reader(v)
    return r.octets(r.length())


def sapi(value):
    """SAPI: extensible ENUMERATED {sapi-0, sapi-3}: 1 + 1 bits."""
    return Bits().put(0, 1).put(1 if value == 3 else 0, 1).bytes()


def parse_sapi(v):
    r = Reader(v)
    r.get(1)
    return 3 if r.get(1) else 0


def imsi(digits):
    """PermanentNAS-UE-ID: extensible CHOICE of one (the extension bit
    only), the IMSI a TBCD OCTET STRING (SIZE (3..8)): its length in 3 bits,
    then the octets aligned."""
    tbcd = bcd.encode(digits)
    return Bits().put(0, 1).put(len(tbcd) - 3, 3).octets(tbcd).bytes()


def tmsi(value):
    """TemporaryUE-ID: extensible CHOICE of two (1 + 1 bits), the TMSI an
    OCTET STRING (SIZE (4)), aligned."""
    return Bits().put(0, 1).put(0, 1).octets(value).bytes()


def integrity_info(key, algorithms=(UIA1,)):
    """IntegrityProtectionInformation: no extension marker; the optional
    bit of its extensions, the algorithm count (1..16) in 4 bits, each
    algorithm (0..15) in 4 bits, then the 128-bit key aligned."""
    b = Bits().put(0, 1).put(len(algorithms) - 1, 4)
    for a in algorithms:
        b.put(a, 4)
    return b.octets(key).bytes()


def encryption_info(key, algorithms=(UEA1, UEA2)):
    """EncryptionInformation: coded as IntegrityProtectionInformation, the
    algorithms (0..15) and the 128-bit key."""
    return integrity_info(key, algorithms)


def parse_algorithm(v):
    """ChosenIntegrityProtectionAlgorithm, ChosenEncryptionAlgorithm: an
    INTEGER (0..15) in 4 bits."""
    return Reader(v).get(4)


def key_status(value=KEY_NEW):
    """KeyStatus: extensible ENUMERATED {old, new}: 1 + 1 bits."""
    return Bits().put(0, 1).put(value, 1).bytes()


def parse_lai(v):
    """LAI: SEQUENCE with extension bit and optional bit, the PLMN identity
    (3 octets, aligned) and the LAC (2 octets)."""
    r = Reader(v)
    r.get(2)
    return r.octets(3), struct.unpack('>H', r.octets(2))[0]


# -- messages of the MSC ------------------------------------------------------

def reset_ack(domain=CN_CS):
    return pdu(SUCCESSFUL, PC_RESET, REJECT, [(ID_CN_DOMAIN, REJECT, cn_domain(domain))])


def direct_transfer(l3, sapi_value=0, sapi_crit=IGNORE):
    return pdu(INITIATING, PC_DIRECT_TRANSFER, IGNORE,
               [(ID_NAS_PDU, IGNORE, nas_pdu(l3)), (ID_SAPI, sapi_crit, sapi(sapi_value))])


def common_id(imsi_digits):
    return pdu(INITIATING, PC_COMMON_ID, IGNORE, [(ID_PERMANENT_NAS_UE_ID, IGNORE, imsi(imsi_digits))])


def security_mode_command(ik, ck=None, uia=(UIA1, UIA2), uea=(UEA1, UEA2), key=KEY_NEW, key_crit=REJECT):
    """Integrity protection always; with ck, ciphering offered too: the
    encryption information between the two, as a real MSC sends it by
    default (TS 25.413 9.1.12); the key status "new" after an
    authentication (9.2.1.36), of criticality key_crit (reject, 9.1.12)."""
    ies = [(ID_INTEGRITY_INFO, REJECT, integrity_info(ik, uia))]
    if ck is not None:
        ies.append((ID_ENCRYPTION_INFO, IGNORE, encryption_info(ck, uea)))
    ies.append((ID_KEY_STATUS, key_crit, key_status(key)))
    return pdu(INITIATING, PC_SECURITY_MODE, REJECT, ies)


def iu_release_command(c=CAUSE_RELEASE_DUE_TO_UTRAN_REASON):
    return pdu(INITIATING, PC_IU_RELEASE, REJECT, [(ID_CAUSE, IGNORE, cause(*c))])


# PagingCause (9.2.3.3): an extensible ENUMERATED of five root values, 1 + 3 bits.
PAGING_CONVERSATIONAL_CALL, PAGING_LOW_PRIORITY_SIGNALLING = 0, 4
# The first extension of the enumeration (25.413 9.2.3.3), after its five root values.
PAGING_HIGH_PRIORITY_SIGNALLING = 5


def paging_cause(value):
    """PagingCause, an extensible enumeration: a root value in three bits behind the clear
    extension bit, an extension by its index among the additions, a normally small number
    (X.691 13.3, 10.6)."""
    if value >= PAGING_HIGH_PRIORITY_SIGNALLING:
        return Bits().put(1, 1).put(0, 1).put(value - PAGING_HIGH_PRIORITY_SIGNALLING, 6).bytes()
    return Bits().put(0, 1).put(value, 3).bytes()


def paging(imsi_digits, tmsi_value=None, domain=CN_CS, cause=None):
    """Paging (9.1.23) with the IEs in the order of the message: the domain, the
    IMSI, the TMSI, the Paging Cause of the service paged for (None: none)."""
    ies = [(ID_CN_DOMAIN, IGNORE, cn_domain(domain)),
           (ID_PERMANENT_NAS_UE_ID, IGNORE, imsi(imsi_digits))]
    if tmsi_value is not None:
        ies.append((ID_TEMPORARY_UE_ID, IGNORE, tmsi(tmsi_value)))
    if cause is not None:
        ies.append((ID_PAGING_CAUSE, IGNORE, paging_cause(cause)))
    return pdu(INITIATING, PC_PAGING, IGNORE, ies)


# -- messages of the RNC, for the test's own client side -----------------------


def reset(domain=CN_CS, c=CAUSE_OM_INTERVENTION):
    """The MSC's own RESET of an RNC (its route come up again, --reset-peers-at-link-start)."""
    return pdu(INITIATING, PC_RESET, REJECT,
               [(ID_CAUSE, IGNORE, cause(*c)), (ID_CN_DOMAIN, REJECT, cn_domain(domain))])


def security_mode_complete(uia, uea=None):
    ies = [(ID_CHOSEN_INTEGRITY, REJECT, Bits().put(uia, 4).bytes())]
    if uea is not None:
        ies.append((ID_CHOSEN_ENCRYPTION, IGNORE, Bits().put(uea, 4).bytes()))
    return pdu(SUCCESSFUL, PC_SECURITY_MODE, REJECT, ies)


# -- RAB assignment (8.2) -------------------------------------------------------

ID_RAB_SETUP_OR_MODIFIED_ITEM = 51
ID_RAB_SETUP_OR_MODIFIED_LIST = 52
ID_RAB_SETUP_OR_MODIFY_ITEM = 53
ID_RAB_SETUP_OR_MODIFY_LIST = 54


def nsap_ipv4(ip4):
    """TransportLayerAddress of an IPv4 address (TS 25.414 5.1.3): the NSAP
    of ITU-T X.213 with IANA ICP 35 00 01, the address, zero padding to 160
    bits."""
    return bytes([0x35, 0x00, 0x01]) + bytes(ip4) + bytes(13)


def nsap_ipv6(ip6):
    """The same of an IPv6 address: IANA ICP 35 00 00, the sixteen octets
    of the address, one octet of padding to 160 bits."""
    return bytes([0x35, 0x00, 0x00]) + bytes(ip6) + bytes(1)


def nsap(packed):
    """The NSAP form of an address of either family (4 or 16 octets)."""
    return nsap_ipv6(packed) if len(packed) == 16 else nsap_ipv4(packed)


def tla_address(bits, octets):
    """The IP address of a TransportLayerAddress of bits bits (TS 25.413
    9.2.2.1) as its octets: an IPv4 (32 bits) or IPv6 (128 bits) address as
    it stands, or either in its NSAP form (160 bits, TS 25.414 5.1.3); None
    for anything else, a length no form has among it."""
    octets = bytes(octets)
    if bits in (32, 128):
        return octets
    if bits == 160 and octets[:3] == b'\x35\x00\x01':
        return octets[3:7]
    if bits == 160 and octets[:3] == b'\x35\x00\x00':
        return octets[3:19]
    return None


def tla_cut(bits, octets):
    """The address cut to the longest form it holds (160, 128 or 32 bits), as
    an MSC that copies it into a buffer of that size does (the fault
    ran_limit_truncated)."""
    for form in (160, 128, 32):
        if bits >= form:
            return form, bytes(octets)[:form // 8]
    return bits, bytes(octets)


def tla_as_recorded(bits, octets):
    """The address the real MSC of the recordings read out of a TransportLayerAddress of a
    length no form has (the fault ranap_limit_as_recorded): out of an NSAP's first octets (AFI
    0x35, the IANA ICP of either family) its address, where they hold it whole, else the first 32
    bits as IPv4; None where fewer come."""
    octets = bytes(octets)
    if octets[:3] == b'\x35\x00\x01' and len(octets) >= 7:
        return octets[3:7]
    if octets[:3] == b'\x35\x00\x00' and len(octets) >= 19:
        return octets[3:19]
    return octets[:4] if bits >= 32 else None


def _put_tla(b, octets):
    """TransportLayerAddress: BIT STRING (SIZE (1..160, ...)): the extension
    bit, the length less one in 8 bits, the bits aligned."""
    return b.put(0, 1).put(8 * len(octets) - 1, 8).octets(octets)


def _put_int(b, value, lo, hi):
    """A constrained whole number (X.691 10.5.7): a bit field of the fewest
    bits for a range up to 255, one aligned octet for 256, two for up to 64K;
    beyond that its octet count (1..the octets of the range, itself a
    constrained number), then the fewest octets, aligned."""
    span, v = hi - lo + 1, value - lo
    if not 0 <= v < span:
        raise ValueError('RANAP: %d outside %d..%d' % (value, lo, hi))
    if span <= 255:
        return b.put(v, (span - 1).bit_length())
    if span <= 65536:
        return b.align().put(v, 8 if span == 256 else 16)
    n = max(1, (v.bit_length() + 7) // 8)
    _put_int(b, n, 1, ((span - 1).bit_length() + 7) // 8)
    return b.align().put(v, 8 * n)


def _put_enum(b, index, count, extensible=True):
    """ENUMERATED of count root values: the extension bit where there is a
    marker, then the index as a bit field."""
    if extensible:
        b.put(0, 1)
    return _put_int(b, index, 0, count - 1)


# RAB Parameters (TS 25.413 9.2.1.3): the values of each ENUMERATED
TC_CONVERSATIONAL, TC_STREAMING, TC_INTERACTIVE, TC_BACKGROUND = range(4)
SYMMETRIC_BIDIRECTIONAL = 0
DELIVERY_ORDER_REQUESTED, DELIVERY_ORDER_NOT_REQUESTED = 0, 1
ERRONEOUS_SDU_YES, ERRONEOUS_SDU_NO, ERRONEOUS_SDU_NO_DETECTION = range(3)
SSD_SPEECH, SSD_UNKNOWN = 0, 1
# User Plane Mode (9.2.1.18)
UP_TRANSPARENT, UP_SUPPORT_PREDEFINED_SDU = 0, 1

# One subflow of SDU Parameters: SDU error ratio (mantissa, exponent) or
# None, residual bit error ratio (mantissa, exponent), delivery of erroneous
# SDUs, the subflow's SDU sizes in bits, one per RAB subflow combination.
Subflow = namedtuple('Subflow', 'sdu_error_ratio residual_ber erroneous sdu_sizes')
RabParameters = namedtuple('RabParameters', 'traffic_class asymmetry max_bitrate guaranteed_bitrate '
                           'delivery_order max_sdu_size subflows transfer_delay source_statistics')

# AMR 12.2 kbit/s speech as an MSC asks for it (the AMR RAB of TS 26.102 and
# of the conformance RAB set of TS 34.108): the class A, B and C bits of a 12.2 frame (81, 103, 60 bits)
# as three subflows, the SID frame (39 class A bits) as a second combination;
# only class A is CRC-protected, so only it has an SDU error ratio.
AMR_12_2_SUBFLOWS = (Subflow((7, 3), (1, 6), ERRONEOUS_SDU_YES, (81, 39)),
                     Subflow(None, (1, 3), ERRONEOUS_SDU_NO_DETECTION, (103, 0)),
                     Subflow(None, (5, 3), ERRONEOUS_SDU_NO_DETECTION, (60, 0)))
SPEECH_RAB = RabParameters(TC_CONVERSATIONAL, SYMMETRIC_BIDIRECTIONAL, 12200, 12200,
                           DELIVERY_ORDER_NOT_REQUESTED, 244, AMR_12_2_SUBFLOWS, 80, SSD_SPEECH)
# The Iu UP of a speech RAB: support mode for predefined SDU sizes (TS 25.415,
# 25.413 9.2.1.18), version 2 only (9.2.1.19: the least significant bit is
# version 1).
SPEECH_USER_PLANE = (UP_SUPPORT_PREDEFINED_SDU, 0x0002)


def _put_ratio(b, ratio, max_exponent):
    """SDU-ErrorRatio, ResidualBitErrorRatio: no extension marker; the
    optional bit of the extensions, mantissa 1..9, exponent 1..max."""
    return _put_int(_put_int(b.put(0, 1), ratio[0], 1, 9), ratio[1], 1, max_exponent)


def _put_rab_parameters(b, p):
    """RAB-Parameters: extension bit, the optional bits of the guaranteed
    bit rate, transfer delay, traffic handling priority, allocation/retention
    priority, source statistics descriptor, relocation requirement and the
    extensions, then the fields in order; the bit rate lists of one
    direction (both ways alike: symmetric)."""
    b.put(0, 1).put(0b1100100, 7)
    _put_enum(b, p.traffic_class, 4)
    _put_enum(b, p.asymmetry, 4)
    _put_int(_put_int(b, 0, 0, 1), p.max_bitrate, 1, 16000000)
    _put_int(_put_int(b, 0, 0, 1), p.guaranteed_bitrate, 0, 16000000)
    _put_enum(b, p.delivery_order, 2, extensible=False)
    _put_int(b, p.max_sdu_size, 0, 32768)
    _put_int(b, len(p.subflows) - 1, 0, 6)
    for f in p.subflows:
        # extension bit; optional: SDU error ratio, format information, extensions
        b.put(0, 1).put(f.sdu_error_ratio is not None, 1).put(1, 1).put(0, 1)
        if f.sdu_error_ratio is not None:
            _put_ratio(b, f.sdu_error_ratio, 6)
        _put_ratio(b, f.residual_ber, 8)
        _put_enum(b, f.erroneous, 3, extensible=False)
        _put_int(b, len(f.sdu_sizes) - 1, 0, 63)
        for size in f.sdu_sizes:
            # extension bit; optional: SDU size, combination bit rate, extensions
            _put_int(b.put(0, 1).put(0b100, 3), size, 0, 4095)
    _put_int(b, p.transfer_delay, 0, 65535)
    return _put_enum(b, p.source_statistics, 2)


def rab_assignment_request(rab_id, tla, binding_id, params=SPEECH_RAB, user_plane=SPEECH_USER_PLANE):
    """One RAB to set up (TS 25.413 9.1.3: RAB parameters, user plane and
    transport layer information, all three for a set-up) with its transport
    address and binding id; params or user_plane None leaves that element
    out."""
    present = 0b000100 | (0b010000 if params else 0) | (0b001000 if user_plane else 0)
    first = Bits().put(0, 1).put(present, 6).put(rab_id, 8)
    if params:
        _put_rab_parameters(first, params)
    if user_plane:
        # UserPlaneInformation: extension bit, no iE-Extensions, the mode, the
        # versions BIT STRING (SIZE (16)) unaligned
        _put_enum(first.put(0, 1).put(0, 1), user_plane[0], 2).put(user_plane[1], 16)
    first.put(0, 1).put(0, 1)  # TransportLayerInformation: extension bit, no iE-Extensions
    _put_tla(first, tla)
    first.put(0, 1).put(1, 1).octets(binding_id)  # IuTransportAssociation: bindingID
    second = Bits().put(0, 1).put(0, 7).bytes()  # RAB-SetupOrModifyItemSecond: nothing present
    pair = (struct.pack('>HB', ID_RAB_SETUP_OR_MODIFY_ITEM, REJECT << 6) + open_type(first.bytes())
            + bytes([IGNORE << 6]) + open_type(second))
    # ProtocolIE-ContainerPairList of one pair list (count less one, one
    # octet), holding one pair (count, two octets)
    value = bytes([0]) + struct.pack('>H', 1) + pair
    return pdu(INITIATING, PC_RAB_ASSIGNMENT, REJECT, [(ID_RAB_SETUP_OR_MODIFY_LIST, IGNORE, value)])


def _get_tla(r):
    """TransportLayerAddress, BIT STRING (SIZE (1..160, ...)) (X.691 16.6,
    16.11): the extension bit; in the root the length less one in 8 bits,
    beyond it (the extension lets a sender go past 160) an unconstrained
    length determinant; the bits aligned.  (bits, their octets, the last
    padded with zeros)."""
    n = r.length() if r.get(1) else r.get(8) + 1
    r.align()
    pad = -n % 8
    return n, (r.get(n) << pad).to_bytes((n + pad) // 8, 'big')


def parse_rab_setup_or_modified(v):
    """The first item of a RAB-SetupOrModifiedList: (RAB id, transport
    layer address as (bits, octets) or None, binding id or None)."""
    r = Reader(v)
    r.octets(1)  # items less one
    if struct.unpack('>H', r.octets(2))[0] < 1:
        raise ValueError('RANAP: empty RAB-SetupOrModifiedList')
    r.octets(2)
    r.get(2)
    item = Reader(r.octets(r.length()))
    item.get(1)
    present = item.get(4)
    rab_id = item.get(8)
    tla = bid = None
    if present & 0b1000:
        tla = _get_tla(item)
    if present & 0b0100:
        item.get(1)
        if item.get(1) == 1:
            bid = item.octets(4)
    return rab_id, tla, bid
