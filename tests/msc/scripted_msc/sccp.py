"""SCCP messages of ITU-T Q.713 as SCCPlite carries them inside IPA stream
0xFD: connection-oriented class 2 (CR, CC, CREF, DT1, RLSD, RLC, IT) and
connectionless UDT.  Local references are three octets, kept as raw octets."""
import struct

CR, CC, CREF, RLSD, RLC, DT1, UDT, IT = 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x09, 0x10
NAMES = {CR: 'CR', CC: 'CC', CREF: 'CREF', RLSD: 'RLSD', RLC: 'RLC', DT1: 'DT1', UDT: 'UDT', IT: 'IT'}

PAR_EOP = 0x00
PAR_CALLED = 0x03
PAR_CALLING = 0x04
PAR_DATA = 0x0F

SSN_BSSAP = 254

# Q.713 3.11 release causes, 3.15 refusal causes
REL_END_USER_ORIGINATED = 0x00
REL_RECEIVE_INACTIVITY = 0x0D
REF_END_USER_ORIGINATED = 0x00
REF_SUBSYSTEM_FAILURE = 0x0C


def address(ssn=SSN_BSSAP, pc=None):
    """Called/calling party address (Q.713 3.4): routing on SSN, with a point
    code when given (ITU 14 bits, least significant octet first)."""
    ind = 0x40 | 0x02 | (0x01 if pc is not None else 0)
    out = bytes([ind])
    if pc is not None:
        out += struct.pack('<H', pc & 0x3FFF)
    return out + bytes([ssn])


def parse_address(a):
    d = {'raw': bytes(a)}
    if not a:
        return d
    ind, i = a[0], 1
    if ind & 0x01:
        d['pc'] = struct.unpack('<H', a[i:i + 2])[0] & 0x3FFF
        i += 2
    if ind & 0x02:
        d['ssn'] = a[i]
        i += 1
    d['route_on_ssn'] = bool(ind & 0x40)
    return d


def _var(buf, ptr_pos):
    """The variable part that the pointer octet at ptr_pos points to."""
    start = ptr_pos + buf[ptr_pos]
    n = buf[start]
    return bytes(buf[start + 1:start + 1 + n])


def _optional(buf, ptr_pos):
    out = {}
    if buf[ptr_pos] == 0:
        return out
    i = ptr_pos + buf[ptr_pos]
    while i < len(buf) and buf[i] != PAR_EOP:
        tag, n = buf[i], buf[i + 1]
        out[tag] = bytes(buf[i + 2:i + 2 + n])
        i += 2 + n
    return out


def decode(buf):
    """A dict with 'type' and the message's fields; raises ValueError."""
    if not buf:
        raise ValueError('empty SCCP message')
    t = buf[0]
    m = {'type': t}
    if t == CR:
        m['src'] = bytes(buf[1:4])
        m['class'] = buf[4]
        m['called'] = _var(buf, 5)
        opt = _optional(buf, 6)
        m['data'] = opt.get(PAR_DATA)
        m['calling'] = opt.get(PAR_CALLING)
    elif t == CC:
        m['dst'], m['src'], m['class'] = bytes(buf[1:4]), bytes(buf[4:7]), buf[7]
        opt = _optional(buf, 8)
        m['data'] = opt.get(PAR_DATA)
    elif t == CREF:
        m['dst'], m['cause'] = bytes(buf[1:4]), buf[4]
    elif t == RLSD:
        m['dst'], m['src'], m['cause'] = bytes(buf[1:4]), bytes(buf[4:7]), buf[7]
    elif t == RLC:
        m['dst'], m['src'] = bytes(buf[1:4]), bytes(buf[4:7])
    elif t == IT:
        m['dst'], m['src'] = bytes(buf[1:4]), bytes(buf[4:7])
    elif t == DT1:
        m['dst'], m['seg'] = bytes(buf[1:4]), buf[4]
        m['data'] = _var(buf, 5)
    elif t == UDT:
        m['class'] = buf[1]
        m['called'] = _var(buf, 2)
        m['calling'] = _var(buf, 3)
        m['data'] = _var(buf, 4)
    else:
        raise ValueError('SCCP message type 0x%02x not handled' % t)
    return m


def _lv(b):
    return bytes([len(b)]) + bytes(b)


def cc(dst, src, called=None):
    """CONNECTION CONFIRM, class 2, with the called party address as its
    optional part when given."""
    if called is None:
        return bytes([CC]) + dst + src + bytes([0x02, 0x00])
    return bytes([CC]) + dst + src + bytes([0x02, 0x01, PAR_CALLED]) + _lv(called) + bytes([PAR_EOP])


def cref(dst, cause=REF_END_USER_ORIGINATED):
    return bytes([CREF]) + dst + bytes([cause, 0x00])


def rlsd(dst, src, cause=REL_END_USER_ORIGINATED):
    """RELEASED with an empty optional part (pointer 1, end of optional
    parameters), as a real MSC sends it."""
    return bytes([RLSD]) + dst + src + bytes([cause, 0x01, PAR_EOP])


def it(dst, src):
    """INACTIVITY TEST of a class 2 connection (Q.713 4.14): protocol class 2,
    sequencing/segmenting and credit zero, as a real MSC sends it."""
    return bytes([IT]) + dst + src + bytes([0x02, 0x00, 0x00, 0x00])


def rlc(dst, src):
    return bytes([RLC]) + dst + src


def dt1(dst, data):
    return bytes([DT1]) + dst + bytes([0x00, 0x01]) + _lv(data)


def udt(called, calling, data, proto_class=0x00):
    """Three pointers, then called, calling and data as length and value."""
    called, calling = bytes(called), bytes(calling)
    p1 = 3
    p2 = 2 + 1 + len(called)
    p3 = 1 + 1 + len(called) + 1 + len(calling)
    return (bytes([UDT, proto_class, p1, p2, p3]) + _lv(called) + _lv(calling) + _lv(data))


def cr(src, called, data=None, calling=None):
    """CONNECTION REQUEST, class 2 (for the test's own client side)."""
    opt = b''
    if calling is not None:
        opt += bytes([PAR_CALLING]) + _lv(calling)
    if data is not None:
        opt += bytes([PAR_DATA]) + _lv(data)
    if opt:
        opt += bytes([PAR_EOP])
    called = bytes(called)
    return bytes([CR]) + src + bytes([0x02, 0x02, (2 + len(called)) if opt else 0]) + _lv(called) + opt
