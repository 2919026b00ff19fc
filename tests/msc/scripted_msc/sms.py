"""Short messages: the SMS of 3GPP TS 24.011 on the A interface (CP over DTAP
on SAPI 3 with RP inside), the TPDUs of TS 23.040 as far as the MSC reads
them, and the three roads a message takes: kept by the MSC itself, handed to
the ESME of the SMPP default route (SMPP 3.4), or forwarded to the HLR side
over GSUP when "sms-over-gsup" is configured.  Messages for a subscriber come
from the VTY ("subscriber imsi ... sms sender msisdn ... send ..."), from the
HLR side (MT-forwardSM) and from the ESME (submit_sm); the MSC pages for them
and delivers them all on the connection that answers.

The MSC core calls in through the hooks of SmsCentre: cm_service, paging
response, location update, GSUP, SMPP and VTY."""
import asyncio
import collections
import struct
import time

import bcd
import bssmap
import gsup
import smpp
import switches

PD_SMS = 0x9
CM_SERVICE_SMS = 4
# DLCI of SAPI 3 on the SDCCH (48.006 9.3.2): where SMS travels.
DLCI_SAPI3 = 0x03

# CP message types (24.011 8.1.3)
CP_DATA, CP_ACK, CP_ERROR = 0x01, 0x04, 0x10
CP_CAUSE_PROTOCOL_ERROR = 111
# RP message type indicators (24.011 8.2.2)
RP_DATA_MS, RP_DATA_NET, RP_ACK_MS, RP_ACK_NET, RP_ERROR_MS, RP_ERROR_NET, RP_SMMA = range(7)
# RP causes (24.011 8.2.5.4)
RP_CAUSE_UNASSIGNED_NUMBER = 1
RP_CAUSE_NETWORK_OUT_OF_ORDER = 38
RP_CAUSE_PROTOCOL_ERROR = 111
IEI_RP_USER_DATA = 0x41
# An SMS-SUBMIT-REPORT for an RP-ERROR (23.040 9.2.2.2a): TP-MTI 01, TP-FCS 0xFF
# unspecified error, TP-PI 0 (no optional parameter), a TP-SCTS.
SUBMIT_REPORT_UNSPECIFIED = bytes.fromhex('01ff00' + '81113281308582')

# GSUP short-message messages and elements
MO_FWD_REQ, MO_FWD_ERR, MO_FWD_RES = 0x24, 0x25, 0x26
MT_FWD_REQ, MT_FWD_ERR, MT_FWD_RES = 0x28, 0x29, 0x2A
READY_REQ, READY_ERR, READY_RES = 0x2C, 0x2D, 0x2E
IE_SM_RP_MR, IE_SM_RP_DA, IE_SM_RP_OA, IE_SM_RP_UI = 0x40, 0x41, 0x42, 0x43
IE_SM_RP_CAUSE, IE_SM_RP_MMS, IE_SM_ALERT_RSN = 0x44, 0x45, 0x46
IE_SOURCE_NAME = 0x60
MSG_CLASS_SMS = 2
ODA_MSISDN, ODA_SMSC = 2, 3
ALERT_MEMORY_AVAILABLE = 2
# GSUP carries the GMM causes (24.008 10.5.5.14): the mobile did not answer.
GSUP_CAUSE_NETWORK_FAILURE = 17
SOURCE_NAME = b'MSC-00-00-00-00-00-00\0'
# The longest elements of an MT-forwardSM request, their type octet included: SM-RP-UI the TPDU
# that the RP-DATA carries as its RP-User Data (24.011 7.3.1.1, 8.2.5.3: an LV of 233 octets at
# most; GSUP is no MAP, whose SignalInfo of 200 octets, 29.002 17.7.8, bounds no GSUP element),
# SM-RP-DA's IMSI (8 octets) or MSISDN (an ISDN-AddressString, 9), SM-RP-OA's SMSC address, which
# the RP-DATA carries as its RP-Originator Address (24.011 7.3.1.1, 8.2.5.1: 11 octets); longer
# ones are refused with cause #96 (invalid mandatory information).
MT_FWD_MAX = {IE_SM_RP_UI: 232, IE_SM_RP_DA: 1 + 9, IE_SM_RP_OA: 1 + 11}
ODA_IMSI_MAX = 1 + 8
GSUP_CAUSE_INVALID_MANDATORY_INFO = 96

# SMPP 3.4 (4.6, 4.7, 4.12, 5.3.2.17)
SUBMIT_SM, SUBMIT_SM_RESP = 0x00000004, 0x80000004
DELIVER_SM, DELIVER_SM_RESP = 0x00000005, 0x80000005
ALERT_NOTIFICATION = 0x00000102
TAG_MS_AVAILABILITY_STATUS, MS_AVAILABLE, MS_UNAVAILABLE = 0x0422, 0, 2
ESME_RINVMSGLEN, ESME_RINVSRCADR, ESME_RINVDSTADR, ESME_RINVSERTYP = 0x01, 0x0A, 0x0B, 0x15
TAG_USER_MESSAGE_REFERENCE = 0x0204
TAG_MESSAGE_PAYLOAD = 0x0424
# The SAR parts of one message (5.3.2.22-24): its reference, number of parts, this part's number.
TAG_SAR_MSG_REF_NUM, TAG_SAR_TOTAL_SEGMENTS, TAG_SAR_SEGMENT_SEQNUM = 0x020C, 0x020E, 0x020F
ESM_UDHI = 0x40
# The user data header's concatenation elements (23.040 9.2.3.24.1, 9.2.3.24.8): of an 8-bit
# and of a 16-bit reference.
IEI_CONCAT_8, IEI_CONCAT_16 = 0x00, 0x08
# The C-octet strings of submit_sm (SMPP 3.4 4.4.1) at their longest, without the NUL, and the
# status that refuses a longer one.
SUBMIT_SM_TEXT_LIMITS = (('service_type', 5, ESME_RINVSERTYP), ('source', 20, ESME_RINVSRCADR),
                         ('dest', 20, ESME_RINVDSTADR))
# sm_length, 0 to 254 (5.2.21).
SM_LENGTH_MAX = 254
# What one SMS-DELIVER carries (23.040 9.2.3.16, 9.2.3.24): 140 octets of user data, 160
# septets of the default alphabet.
UD_OCTETS_MAX, UD_SEPTETS_MAX = 140, 160
TON_NETWORK_SPECIFIC, NPI_ISDN = 3, 1
# An MSISDN that no subscriber of the suite's has (fault smpp_alert_unregistered_ton_national).
UNREGISTERED_MSISDN = '4999000999'
ESM_MODE_MASK, ESM_MODE_TRANSACTION = 0x03, 0x02
# How long the VTY holds its answer after the fault smpp_alert_after_last_fetch sent its alert.
VTY_HOLD_AFTER_ALERT = 0.1

# The MSC's own service centre, the originator of the SMS that it stores.
SMSC_ADDR = '447785016005'
TOA_INTERNATIONAL_ISDN = 0x91
# type of number and numbering plan unknown (23.040 9.1.2.5): an address given as digits alone
TOA_UNKNOWN = 0x80

# How long the MSC waits for the mobile's CP-ACK after its RP answer (the
# mobile's CP-ACK and RP answer to an MT message are waited for until the
# connection set-up guard, Msc.conn_guard), for the answer to a paging, for
# the HLR or the ESME, and how long it keeps the connection after a message
# announced more to follow.  The paging's is the MSC's paging expiry (the suite's
# MSC_Settings.mp_msc_paging_expiry), as the real MSC gives a short message's paging up.
T_SMS = 5.0
T_PAGING = 10.0
T_ROUTE = 5.0
T_MORE_MESSAGES = 5.0
# A real MSC does not clear the instant the last transaction ends.
T_LINGER = 0.3
# 24.011 5.3.2.1: an unacknowledged CP-DATA is repeated at most twice
# (--sms-cp-data-repeat sets TC1*).
CP_DATA_REPEATS = 2


class SmsError(Exception):
    pass


# ---- addresses and TPDUs ------------------------------------------------

def rp_address(digits, toa=TOA_INTERNATIONAL_ISDN):
    """RP originator or destination address value (24.011 8.2.5.1): the type
    of address octet and the digits in BCD."""
    return bytes([toa]) + bcd.encode(digits)


def parse_rp_address(v):
    if not v:
        return None
    return {'toa': v[0], 'digits': bcd.decode(v[1:])}


def tp_address(digits, toa=TOA_INTERNATIONAL_ISDN):
    """TP address (23.040 9.1.2.5): the count of digits, type of address, BCD."""
    return bytes([len(digits), toa]) + bcd.encode(digits)


def parse_submit(tpdu):
    """SMS-SUBMIT (23.040 9.2.2.2) as a dict; ValueError if it is none."""
    if len(tpdu) < 7 or tpdu[0] & 0x03 != 0x01:
        raise ValueError('not an SMS-SUBMIT: %s' % tpdu.hex())
    vpf = (tpdu[0] >> 3) & 0x03
    n = tpdu[2]
    i = 4 + (n + 1) // 2
    da = {'ton': (tpdu[3] >> 4) & 0x07, 'npi': tpdu[3] & 0x0F,
          'digits': bcd.decode(tpdu[4:i])[:n]}
    pid, dcs = tpdu[i], tpdu[i + 1]
    i += 2 + {0: 0, 2: 1, 1: 7, 3: 7}[vpf]
    if i >= len(tpdu):
        raise ValueError('SMS-SUBMIT ends before its user data length')
    return {'mr': tpdu[1], 'da': da, 'pid': pid, 'dcs': dcs, 'udl': tpdu[i], 'ud': tpdu[i + 1:]}


def pack_7bit(text):
    """Text in the GSM 7-bit default alphabet (23.038 6.1.2.1), packed from
    the least significant bit on (6.1.2.1.1); ASCII letters, digits and the
    common signs have their ASCII codes there."""
    bits = acc = 0
    out = bytearray()
    for ch in text:
        acc |= (ord(ch) & 0x7F) << bits
        bits += 7
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def scts(now=None):
    """Service centre time stamp (23.040 9.2.3.11): semi-octets, time zone 0."""
    t = time.gmtime(now if now is not None else time.time())
    vals = (t.tm_year % 100, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0)
    return bytes(((v % 10) << 4) | (v // 10) for v in vals)


def sms_deliver(sender, toa, udl, ud, more=False, dcs=0, udhi=False):
    """SMS-DELIVER (23.040 9.2.2.1) from sender, PID 0 and the DCS dcs (the
    default alphabet), with the user data length udl (in septets for 7-bit
    text) and the user data ud, a header first where udhi says so."""
    first = 0x00 if more else 0x04    # TP-MMS: 1 = no more messages
    if udhi:
        first |= 0x40                 # TP-UDHI
    return bytes([first]) + tp_address(sender, toa) + bytes([0, dcs]) + scts() + bytes([udl]) + ud


def deliver_tpdu(sender, text, more=False, udl=None, toa=TOA_INTERNATIONAL_ISDN):
    """SMS-DELIVER of a text in the 7-bit default alphabet: TP-UDL counts its
    septets (23.040 9.2.3.16) unless udl is given."""
    ud = pack_7bit(text)
    return sms_deliver(sender, toa, len(text) if udl is None else udl, ud, more)


def with_mms(tpdu, more):
    """The SMS-DELIVER with TP-MMS (23.040 9.2.3.2, bit 2 of its first
    octet) saying whether more messages wait behind it."""
    first = (tpdu[0] & ~0x04) | (0x00 if more else 0x04)
    return bytes([first]) + bytes(tpdu[1:])


# ---- CP and RP --------------------------------------------------------

def cp(ti, ti_flag, msg_type, body=b''):
    return bytes([(ti_flag << 7) | ((ti & 0x07) << 4) | PD_SMS, msg_type]) + bytes(body)


def cp_data(ti, ti_flag, rpdu):
    return cp(ti, ti_flag, CP_DATA, bytes([len(rpdu)]) + rpdu)


def cp_data_wrapped(ti, ti_flag, rpdu):
    """The CP-DATA of an RPDU too long for its length octet as an MSC whose length is 8 bits
    long writes it (the fault gsup_limit_as_recorded): the length wraps, and only as many
    octets as it says follow."""
    n = len(rpdu) % 256
    return cp(ti, ti_flag, CP_DATA, bytes([n]) + rpdu[:n])


def rp_data_net(mr, oa, tpdu, da=b''):
    """RP-DATA to the mobile (24.011 7.3.1.1): the service centre's address, an empty
    RP-Destination Address but under a fault that fills it (da), the TPDU."""
    return bytes([RP_DATA_NET, mr, len(oa)]) + oa + bytes([len(da)]) + da + bytes([len(tpdu) % 256]) + tpdu


def rp_ack_net(mr):
    return bytes([RP_ACK_NET, mr])


def rp_error_net(mr, cause, user_data=b'', cause_length=1):
    """RP-ERROR (7.3.4): the one-octet RP-Cause (8.2.5.4, extension bit 0, no
    diagnostic field), and the RP-User-Data (8.2.5.3) of a report for the
    mobile where the network side returned one.  cause_length other than 1
    is a fault's: the length octet claims a diagnostic that does not follow."""
    ud = bytes([IEI_RP_USER_DATA, len(user_data)]) + user_data if user_data else b''
    return bytes([RP_ERROR_NET, mr, cause_length, cause]) + ud


def parse_cp(l3):
    """dict: ti, ti_flag (1 = sent by the side that did not open the
    transaction), type, and the RP message of a CP-DATA."""
    if len(l3) < 2:
        raise ValueError('CP message of %d octets' % len(l3))
    m = {'ti': (l3[0] >> 4) & 0x07, 'ti_flag': l3[0] >> 7, 'type': l3[1]}
    if m['type'] == CP_DATA:
        n = l3[2]
        m['rp'] = parse_rp(bytes(l3[3:3 + n]))
    elif m['type'] == CP_ERROR:
        m['cause'] = l3[2] if len(l3) > 2 else None
    return m


def parse_rp(r):
    if len(r) < 2:
        raise ValueError('RP message of %d octets' % len(r))
    m = {'mti': r[0] & 0x07, 'mr': r[1]}
    if m['mti'] == RP_DATA_MS:
        i = 2
        oa_n = r[i]
        m['oa'] = parse_rp_address(r[i + 1:i + 1 + oa_n])
        i += 1 + oa_n
        da_n = r[i]
        m['da'] = parse_rp_address(r[i + 1:i + 1 + da_n])
        m['da_raw'] = bytes(r[i + 1:i + 1 + da_n])
        i += 1 + da_n
        m['tpdu'] = bytes(r[i + 1:i + 1 + r[i]])
    elif m['mti'] == RP_ERROR_MS:
        m['cause'] = r[3] & 0x7F if len(r) > 3 and r[2] else None
    # The RP-User-Data of an RP-ACK or RP-ERROR (24.011 7.3.3, 7.3.4): the mobile's
    # SMS-DELIVER-REPORT, after the message reference or the RP-Cause.
    if m['mti'] in (RP_ACK_MS, RP_ERROR_MS):
        i = 2 if m['mti'] == RP_ACK_MS else 3 + (r[2] if len(r) > 2 else 0)
        if i + 2 <= len(r) and r[i] == IEI_RP_USER_DATA:
            m['user_data'] = bytes(r[i + 2:i + 2 + r[i + 1]])
    return m


# ---- GSUP ------------------------------------------------------------

def sm_rp_addr(id_type, digits, toa=TOA_INTERNATIONAL_ISDN):
    return bytes([id_type, toa]) + bcd.encode(digits)


def gsup_sms(msg_type, imsi, elements, source_name=True):
    """A short-message GSUP message: the IMSI first, then the elements, then
    the message class and the MSC's name, as the MSC sends them all (an older
    release sent no name: source_name False)."""
    tail = [(gsup.IE_MSG_CLASS, [MSG_CLASS_SMS])]
    if source_name:
        tail.append((IE_SOURCE_NAME, SOURCE_NAME))
    return gsup.encode(msg_type, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi))] + elements + tail)


# ---- SMPP ------------------------------------------------------------

def cstr(text):
    return text.encode() + b'\0'


def deliver_sm_body(source, dest_ton, dest_npi, dest, pid, ud, user_ref,
                    source_ton=TON_NETWORK_SPECIFIC, validity=''):
    """deliver_sm (SMPP 3.4 4.6.1) of an SMS-SUBMIT, with its message
    reference as user_message_reference (5.3.2.17)."""
    body = (cstr('CMT') + bytes([source_ton, NPI_ISDN]) + cstr(source) +
            bytes([dest_ton, dest_npi]) + cstr(dest) +
            bytes([0x01, pid, 0]) + cstr('') + cstr(validity) + bytes([0, 0, 0x01, 0, len(ud)]) + ud)
    return body + struct.pack('>HHH', TAG_USER_MESSAGE_REFERENCE, 2, user_ref)


def ud_coding(data_coding):
    """TP-DCS (23.038 4) of an SMPP data_coding (5.2.19), and whether the text is in the default
    alphabet, one character an octet in short_message: the SMSC default (0) and IA5 (1) go out in
    the 7-bit default alphabet, UCS2 (8) as such, everything else as 8-bit data."""
    if data_coding in (0, 1):
        return 0x00, True
    if data_coding == 8:
        return 0x08, False
    return 0x04, False


def user_data(ud, data_coding, udhi):
    """(TP-UDL, TP-UD) of the ESME's message: a user data header (its length octet first) as it
    stands; default-alphabet text packed behind it from the next septet boundary on (23.040
    9.2.3.24, the fill bits), TP-UDL then in septets, header included."""
    _, seven_bit = ud_coding(data_coding)
    if not seven_bit:
        return len(ud), bytes(ud)
    udh = ud[:1 + ud[0]] if udhi and ud else b''
    text = ud[len(udh):]
    udh_septets = (len(udh) * 8 + 6) // 7
    acc = int.from_bytes(udh, 'little')
    pos = udh_septets * 7
    for ch in text:
        acc |= (ch & 0x7F) << pos
        pos += 7
    return udh_septets + len(text), acc.to_bytes((pos + 7) // 8, 'little')


def ud_too_long(ud, data_coding, udhi):
    """The ESME's user data does not fit one SMS-DELIVER."""
    udl, packed = user_data(ud, data_coding, udhi)
    return len(packed) > UD_OCTETS_MAX or (ud_coding(data_coding)[1] and udl > UD_SEPTETS_MAX)


def alert_body(ton, npi, msisdn, status):
    """alert_notification (4.12.1) of the subscriber msisdn, to no particular ESME address, with
    its ms_availability_status (5.3.2.30)."""
    return (bytes([ton, npi]) + cstr(msisdn) + bytes([0, 0]) + cstr('') +
            struct.pack('>HHB', TAG_MS_AVAILABILITY_STATUS, 1, status))


def concat_ie(ref, count, seq):
    """The concatenation element of a segment: of an 8-bit reference where the reference fits
    one octet, else of a 16-bit one."""
    if ref <= 0xFF:
        return bytes([IEI_CONCAT_8, 3, ref, count, seq])
    return bytes([IEI_CONCAT_16, 4]) + struct.pack('>HBB', ref, count, seq)


def split_udh(ud, udhi):
    """(the elements of the user data header but its concatenation ones, the text behind it)."""
    if not udhi or not ud or 1 + ud[0] > len(ud):
        return b'', bytes(ud)
    h, i, kept = ud[1:1 + ud[0]], 0, b''
    while i + 2 <= len(h):
        ie = h[i:i + 2 + h[i + 1]]
        if h[i] not in (IEI_CONCAT_8, IEI_CONCAT_16):
            kept += ie
        i += 2 + h[i + 1]
    return kept, bytes(ud[1 + ud[0]:])


def with_header(ies, text):
    """User data of a header of the elements ies (its length octet first), then the text."""
    return bytes([len(ies)]) + ies + text


def segments(ud, data_coding, udhi, ref, wrong_sequence=False):
    """The user data of each SMS-DELIVER of a message one cannot carry: its text behind a header
    of the ESME's elements and a concatenation element each (23.040 9.2.3.24.1), as much of the
    text as one SMS-DELIVER then holds (UCS2 split between its characters).  With wrong_sequence
    (the fault smpp_segment_sequence_wrong) the second segment numbered 1 again."""
    ies, text = split_udh(ud, udhi)
    head = len(ies) + len(concat_ie(ref, 1, 1)) + 1
    _, seven_bit = ud_coding(data_coding)
    if seven_bit:
        room = UD_SEPTETS_MAX - (head * 8 + 6) // 7
    else:
        room = UD_OCTETS_MAX - head
        if data_coding == 8:
            room -= room % 2
    parts = [text[i:i + room] for i in range(0, len(text), room)]
    out = []
    for k, part in enumerate(parts, 1):
        seq = 1 if wrong_sequence and k == 2 else k
        out.append(with_header(ies + concat_ie(ref, len(parts), seq), part))
    return out


def parse_submit_sm(body):
    """submit_sm (4.4.1): the fields the MSC reads; the message_payload TLV (5.3.2.32) in place
    of an empty short_message."""
    def take_cstr(i):
        j = body.index(b'\0', i)
        return body[i:j].decode(errors='replace'), j + 1
    service, i = take_cstr(0)
    source_ton, source_npi = body[i], body[i + 1]
    i += 2
    source, i = take_cstr(i)
    i += 2
    dest, i = take_cstr(i)
    esm_class = body[i]
    i += 3
    _, i = take_cstr(i)
    _, i = take_cstr(i)
    data_coding = body[i + 2]
    i += 4
    n = body[i]
    sm = {'service_type': service, 'source': source, 'source_ton': source_ton, 'source_npi': source_npi,
          'dest': dest, 'esm_class': esm_class, 'data_coding': data_coding, 'sm_length': n,
          'short_message': bytes(body[i + 1:i + 1 + n])}
    i += 1 + n
    while i + 4 <= len(body):
        tag, length = struct.unpack('>HH', body[i:i + 4])
        if tag == TAG_MESSAGE_PAYLOAD and not sm['short_message']:
            sm['short_message'] = bytes(body[i + 4:i + 4 + length])
            sm['payload'] = True
        elif tag in (TAG_SAR_MSG_REF_NUM, TAG_SAR_TOTAL_SEGMENTS, TAG_SAR_SEGMENT_SEQNUM):
            sm.setdefault('sar', {})[tag] = int.from_bytes(body[i + 4:i + 4 + length], 'big')
        i += 4 + length
    return sm


def submit_sm_over_limits(sm, truncate=False):
    """The command status that refuses a submit_sm with a field longer than SMPP 3.4 or one
    SMS-DELIVER allows, 0 when all fit.  With truncate each such field is cut to its limit
    instead, as an SMSC that copies it into a buffer of that size does (the fault
    smpp_limit_truncated), and 0 returned."""
    for field, longest, status in SUBMIT_SM_TEXT_LIMITS:
        if len(sm[field]) > longest:
            if not truncate:
                return status
            sm[field] = sm[field][:longest]
    udhi = bool(sm['esm_class'] & ESM_UDHI)
    if sm['sm_length'] > SM_LENGTH_MAX or ud_too_long(sm['short_message'], sm['data_coding'], udhi):
        if not truncate:
            return ESME_RINVMSGLEN
        while ud_too_long(sm['short_message'], sm['data_coding'], udhi):
            sm['short_message'] = sm['short_message'][:-1]
    return 0


# ---- one message to deliver -----------------------------------------

class MtSms:
    """A message for the subscriber: its TPDU, the originator of its RP-DATA
    and the callback that learns the outcome (rp_mr, 'ack' / 'error' /
    'timeout', cause).  The MSC's own queue goes out one message after the
    other; a message forwarded over GSUP is its own transaction at once
    (concurrent), beside any other that is still open."""

    def __init__(self, tpdu, smsc, report=None, more=False, concurrent=False, built=False):
        self.tpdu, self.smsc, self.report, self.more = tpdu, smsc, report, more
        # The mobile's SMS-DELIVER-REPORT from its RP-ACK or RP-ERROR, for the sender.
        self.user_data = b''
        # An SMS-DELIVER this MSC built itself, as the service centre of its
        # own store: its TP-MMS is set as it goes out.
        self.built = built
        self.concurrent = concurrent
        self.ti = self.mr = None
        self.deadline = None
        self.cp_acked = False
        # The CP-DATA as sent, its repetitions so far and when the next is due.
        self.cp_data = None
        self.repeats = 0
        self.repeat_at = None
        # Deleted over the VTY while on its way: not kept for a later contact.
        self.deleted = False
        # Stored with a validity period already over (the fault sms_vty_stored_expired):
        # delivered at the paging it was queued for, else dropped by the store at that
        # paging's failure, at the next location update or by "sms delete expired".
        self.expired = False
        # The RP-Destination Address of its RP-DATA: empty towards the mobile (24.011 7.3.1.1)
        # but under the fault gsup_sm_rp_da_relayed.
        self.da = b''

    def stored(self):
        """A message of the MSC's own store (not forwarded by the HLR, whose
        sender learns the outcome): kept until the mobile acknowledges it."""
        return self.report is None and not self.deleted

    def done(self, outcome, cause=None):
        if self.report:
            self.report(self.mr, outcome, cause)
            self.report = None


# ---- the SMS of one connection ---------------------------------------

class SmsSession:
    """Every SMS transaction on one connection, both directions at once, until
    none is open or pending; then the MSC clears the connection."""

    def __init__(self, centre, c, sub):
        self.centre, self.msc, self.c, self.sub = centre, centre.msc, c, sub
        self.mt_waiting = collections.deque()
        self.mt_open = {}          # TI -> MtSms
        self.mo_open = {}          # TI -> {'mr': .., 'answered': bool}
        self.wake = asyncio.Event()
        self.hold_until = 0.0
        self.closed = False

    def add(self, mt):
        self.mt_waiting.append(mt)
        self.wake.set()

    def send(self, l3):
        self.c.send(bssmap.dtap(l3, DLCI_SAPI3))

    def _free_ti(self):
        return next((t for t in range(7) if t not in self.mt_open), None)

    def _new_mr(self):
        """An RP message reference that no open transaction of this
        subscriber uses, neither ours nor the mobile's (24.011 8.2.3)."""
        used = {m.mr for m in self.mt_open.values()} | {m['mr'] for m in self.mo_open.values()}
        for _ in range(256):
            mr = self.centre.next_mr
            self.centre.next_mr = (self.centre.next_mr + 1) % 255   # 0xFF is not assigned
            if mr not in used:
                return mr
        raise SmsError('no free RP message reference')

    def _start_waiting(self):
        while self.mt_waiting:
            ti = self._free_ti()
            if ti is None or (self.mt_open and not self.mt_waiting[0].concurrent):
                return
            mt = self.mt_waiting.popleft()
            if mt.built:
                mt.tpdu = with_mms(mt.tpdu, bool(self.mt_waiting) or
                                   self.msc.faults.on('sms_deliver_mms_more'))
            mt.ti, mt.mr = ti, self._new_mr()
            now = time.monotonic()
            mt.deadline = now + self.msc.conn_guard
            self.mt_open[ti] = mt
            rpdu = rp_data_net(mt.mr, mt.smsc, mt.tpdu, mt.da)
            if len(rpdu) > 255 and self.msc.faults.on('gsup_limit_as_recorded'):
                print('SMS: fault: an RPDU of %d octets sent in a CP-DATA whose length wrapped to %d' %
                      (len(rpdu), len(rpdu) % 256), flush=True)
                mt.cp_data = cp_data_wrapped(ti, 0, rpdu)
            else:
                mt.cp_data = cp_data(ti, 0, rpdu)
            if self.msc.sms_cp_data_repeat > 0:
                mt.repeat_at = now + self.msc.sms_cp_data_repeat
            self.send(mt.cp_data)

    def _repeat_unacknowledged(self, now):
        """At TC1* expiry an MT CP-DATA without CP-ACK goes out again, at most
        CP_DATA_REPEATS times (24.011 5.3.2.1); once more under the fault."""
        limit = CP_DATA_REPEATS
        if self.msc.faults.on('sms_cp_data_thrice', self.sub.imsi):
            limit += 1
        for mt in self.mt_open.values():
            if mt.cp_acked or mt.repeat_at is None or now < mt.repeat_at or mt.repeats >= limit:
                continue
            if mt.repeats == CP_DATA_REPEATS:
                print('SMS: fault: CP-DATA repeated a third time', flush=True)
            mt.repeats += 1
            mt.repeat_at = now + self.msc.sms_cp_data_repeat
            print('SMS: CP-DATA of transaction %d repeated (%d)' % (mt.ti, mt.repeats), flush=True)
            self.send(mt.cp_data)

    async def run(self, first=None):
        loop = asyncio.get_running_loop()
        clear_requested = False
        if first is not None:
            await self.on_dtap(first)
        ran = loop.create_task(self.c.recv(timeout=1.0))
        wake = loop.create_task(self.wake.wait())
        try:
            while True:
                self._start_waiting()
                now = time.monotonic()
                self._repeat_unacknowledged(now)
                for ti, mt in list(self.mt_open.items()):
                    if now > mt.deadline:
                        # No answer of the mobile: the transaction is given up.
                        del self.mt_open[ti]
                        mt.done('timeout', GSUP_CAUSE_NETWORK_FAILURE)
                for ti, mo in list(self.mo_open.items()):
                    if mo.get('deadline') is not None and now > mo['deadline']:
                        del self.mo_open[ti]
                if not self.mt_open and not self.mo_open and not self.mt_waiting and \
                        now >= self.hold_until:
                    break
                done, _ = await asyncio.wait({ran, wake}, return_when=asyncio.FIRST_COMPLETED,
                                             timeout=0.5)
                if wake in done:
                    self.wake.clear()
                    wake = loop.create_task(self.wake.wait())
                if ran in done:
                    try:
                        item = ran.result()
                    except Exception:
                        # Released by the BSC: nothing can be delivered any more.
                        self.closed = True
                        break
                    ran = loop.create_task(self.c.recv(timeout=1.0))
                    if item is not None and item[0] == 'dtap':
                        await self.on_dtap(item)
                    elif item is not None and item[0] == 'bssmap' and \
                            item[1][:1] == bytes([bssmap.CLEAR_REQUEST]):
                        # The connection is to go (the BSC's request, the subscriber's new
                        # registration): what it did not deliver is kept, and it is cleared.
                        clear_requested = True
                        break
        finally:
            ran.cancel()
            wake.cancel()
            self.centre.sessions.pop(self.sub.imsi, None)
            unsent = list(self.mt_open.values()) + list(self.mt_waiting)
            for mt in unsent:
                mt.done('timeout', GSUP_CAUSE_NETWORK_FAILURE)
            # A real MSC keeps what the mobile never acknowledged in its store,
            # for the next contact of the subscriber, a later test case's too.
            self.centre.keep(self.sub, [mt for mt in unsent if mt.stored()])
        if not self.closed:
            if not clear_requested:
                await asyncio.sleep(T_LINGER)
            await self.c.clear()

    async def on_dtap(self, item):
        try:
            m = parse_cp(item[2])
        except (ValueError, IndexError):
            return
        if (item[2][0] & 0x0F) != PD_SMS:
            return
        ti, flag = m['ti'], m['ti_flag']
        if flag == 0:
            # A transaction the mobile opened.
            if m['type'] == CP_DATA and self.msc.faults.on('sms_mo_cp_data_ignored'):
                print('SMS: fault: the mobile\'s CP-DATA ignored, no CP-ACK', flush=True)
                return
            if m['type'] == CP_DATA:
                self.send(cp(ti, self._mo_flag('CP-ACK'), CP_ACK))
                rp = m['rp']
                self.mo_open[ti] = {'mr': rp['mr'], 'answered': False}
                asyncio.get_running_loop().create_task(self.mo(ti, rp))
            elif m['type'] == CP_ACK and ti in self.mo_open and self.mo_open[ti]['answered']:
                del self.mo_open[ti]
            elif m['type'] == CP_ERROR:
                self.mo_open.pop(ti, None)
            return
        mt = self.mt_open.get(ti)
        if mt is None:
            return
        if m['type'] == CP_ACK:
            mt.cp_acked = True
        elif m['type'] == CP_DATA:
            self.send(cp(ti, 0, CP_ACK))
            del self.mt_open[ti]
            rp = m['rp']
            mt.user_data = rp.get('user_data', b'')
            if rp['mti'] == RP_ACK_MS:
                if mt.more:
                    self.hold_until = time.monotonic() + T_MORE_MESSAGES
                if mt.stored():
                    self.msc.counters.count('sms_queue.0.deliver.ack')
                mt.done('ack')
            else:
                mt.done('error', rp.get('cause'))
        elif m['type'] == CP_ERROR:
            del self.mt_open[ti]
            mt.done('error', RP_CAUSE_PROTOCOL_ERROR)

    def _mo_flag(self, what):
        """The transaction identifier flag of the MSC's answer on a transaction the mobile
        opened: 1 (24.007 11.2.3.1.3), 0 under the fault."""
        if self.msc.faults.on('sms_cp_ti_flag', self.sub.imsi):
            print('SMS: fault: %s for %s with transaction identifier flag 0' % (what, self.sub.imsi), flush=True)
            return 0
        return 1

    async def mo(self, ti, rp):
        """Routes one message of the mobile and gives it the RP answer."""
        if self.msc.faults.on('sms_mo_rp_answer_missing'):
            print('SMS: fault: the mobile\'s message acknowledged, never routed nor answered', flush=True)
            return
        if rp['mti'] == RP_DATA_MS:
            answer = await self.centre.route_mo(self.sub, rp)
        elif rp['mti'] == RP_SMMA:
            answer = await self.centre.memory_available(self.sub, rp)
        else:
            answer = RP_CAUSE_PROTOCOL_ERROR
        if ti not in self.mo_open:
            return
        if answer is None:
            self.send(cp_data(ti, self._mo_flag('RP-ACK'), rp_ack_net(rp['mr'])))
        else:
            report = b''
            if self.msc.faults.on('sms_rp_error_user_data'):
                print('SMS: fault: RP-ERROR with an SMS-SUBMIT-REPORT nobody returned', flush=True)
                report = SUBMIT_REPORT_UNSPECIFIED
            cause_length = 1
            if self.msc.faults.on('sms_rp_cause_length_past_end'):
                print('SMS: fault: RP-ERROR whose RP-Cause claims 2 octets with 1 there', flush=True)
                cause_length = 2
            self.send(cp_data(ti, 1, rp_error_net(rp['mr'], answer, report, cause_length)))
        self.mo_open[ti]['answered'] = True
        self.mo_open[ti]['deadline'] = time.monotonic() + T_SMS
        self.wake.set()


# ---- the MSC's side --------------------------------------------------

class SmsCentre:
    def __init__(self, msc):
        self.msc = msc
        self.sessions = {}        # IMSI -> SmsSession of its open connection
        self.queued = {}          # IMSI -> deque of MtSms waiting for a paging response
        self.paging_timers = {}
        self.next_mr = 0
        self.over_gsup = False
        self.esme_default_route = set()   # system ids of ESMEs with the default route
        self._esme_node = None
        self.smpp = None
        self.smpp_waiters = {}    # deliver_sm sequence number -> future
        self.smpp_seq = 1
        # The reference of the last message it delivered in segments (--smpp-long-segmented).
        self.concat_ref = 0
        self.gsup_waiters = {}    # (IMSI, message type, SM-RP-MR) -> future
        # Timer X36 of each RAN: how long the MSC keeps a location update's
        # connection for a message that may come for the subscriber (0: not at all).
        self.x36 = {'geran': 0.0, 'utran': 0.0}
        self.lu_holds = {}        # IMSI -> future of the message that came
        # The queue's retries of its own messages whose paging failed: attempts in
        # all, the first included, and the pause after a failed one (queue_attempts,
        # queue_retry: --sms-queue-attempts, --sms-queue-retry).
        switches.set_defaults(self, 'sms')
        self.attempts = {}        # IMSI -> attempts made for what it holds
        self.retry_timers = {}

    # -- configuration ---------------------------------------------------
    def vty_config(self, node, line):
        words = line.split()
        if node == 'config-msc' and line == 'sms-over-gsup':
            self.over_gsup = True
        elif node == 'config-msc' and line == 'no sms-over-gsup':
            self.over_gsup = False
            if self.msc.faults.on('sms_over_gsup_kept'):
                print('SMS: fault: "no sms-over-gsup" leaves the short messages going over GSUP', flush=True)
                self.over_gsup = True
        elif node == 'config-smsc' and words[:2] == ['queue', 'max-failure']:
            # the queue's attempts at a stored message, the first included, as
            # --sms-queue-attempts sets them at the start
            self.set_queue_attempts(words[2:])
        elif node == 'config-msc' and words[:2] == ['sms-queue', 'max-failure']:
            # the same in the msc node, as an older configuration writes it
            self.set_queue_attempts(words[2:])
        elif (node == 'config-msc' and len(words) == 4 and words[0] == 'timer' and
              words[1] in self.x36 and words[2] == 'X36'):
            self.x36[words[1]] = int(words[3]) / 1000.0
        elif node == 'config-smpp-esme' and line.startswith('esme '):
            self._esme_node = line.split(None, 1)[1]
        elif node == 'config-smpp-esme' and line == 'default-route':
            self.esme_default_route.add(self._esme_node)
        elif node == 'config-smpp-esme' and line == 'no default-route':
            self.esme_default_route.discard(self._esme_node)
            if self.msc.faults.on('smpp_alert_after_last_fetch') and self.smpp is not None:
                # after the test case's handlers ended, while its main component still
                # configures the MSC: the VTY's answer held a moment, so that the alert
                # reaches the suite before it
                print('SMS: fault: an alert_notification for a subscriber no ESME asked about, source TON '
                      'national, as the ESME\'s route is taken away', flush=True)
                for esme in list(self.smpp.writers):
                    self.smpp.send(esme, smpp.pdu(ALERT_NOTIFICATION, 0, self.smpp_seq,
                                                  alert_body(2, NPI_ISDN, UNREGISTERED_MSISDN, MS_AVAILABLE)))
                    self.smpp_seq += 1
                self.msc.vty_hold = VTY_HOLD_AFTER_ALERT

    def set_queue_attempts(self, args):
        """The queue's attempts from a command's argument (a number from 1 on); an
        argument that is none is left alone."""
        if len(args) == 1 and args[0].isdigit() and int(args[0]) >= 1:
            self.queue_attempts = int(args[0])

    def vty_command(self, words):
        """subscriber imsi I sms sender msisdn M send TEXT..., subscriber imsi
        I sms delete-all, sms-queue clear, sms-queue max-failure N (the running
        queue's attempts, as the smsc node's queue max-failure N sets them); None
        for other commands."""
        if words == ['sms', 'send', 'pending']:
            return self.send_pending()
        if words == ['sms', 'delete', 'expired']:
            # A message of the store expires with its validity period; the VTY's own carry
            # none (no TP-VP), and nothing else stays stored here: none is deleted.
            for imsi, q in list(self.queued.items()):
                kept = collections.deque(mt for mt in q if not mt.expired)
                if len(kept) != len(q):
                    print('SMS: fault: the expired messages of %s deleted' % imsi, flush=True)
                    self.queued[imsi] = kept
            return []
        if words[:2] == ['sms-queue', 'max-failure'] and len(words) == 3:
            if not words[2].isdigit() or int(words[2]) < 1:
                return ['% Unknown command.']
            self.set_queue_attempts(words[2:])
            return []
        if words[:2] == ['sms-queue', 'clear']:
            self.queued.clear()
            for imsi in list(self.retry_timers):
                self.stop_retries(imsi)
            return []
        if len(words) < 5 or words[:2] != ['subscriber', 'imsi'] or words[3] != 'sms':
            return None
        imsi = words[2]
        if words[4:] == ['delete-all']:
            self.queued.pop(imsi, None)
            self.stop_retries(imsi)
            s = self.sessions.get(imsi)
            if s is not None:
                for mt in list(s.mt_open.values()) + list(s.mt_waiting):
                    mt.deleted = True
            return []
        if len(words) >= 8 and words[4:6] == ['sender', 'msisdn'] and words[7] == 'send':
            sub = self.msc.subscribers.get(imsi)
            if sub is None or not sub.attached:
                return ['%% No subscriber found for imsi %s' % imsi]
            text = ' '.join(words[8:])
            if self.msc.faults.on('lu_and_mt_sms', imsi):
                print('SMS: fault: the text of the SMS-DELIVER is changed', flush=True)
                text = text.lower()
            sender, udl = words[6], None
            if self.msc.faults.on('sms_deliver_oa_smsc'):
                print('SMS: fault: TP-OA is the service centre', flush=True)
                sender = SMSC_ADDR
            if self.msc.faults.on('sms_deliver_udl_octets'):
                print('SMS: fault: TP-UDL in octets', flush=True)
                udl = len(pack_7bit(text))
            # The VTY gives the sender's digits alone: as a real MSC, TP-OA names type of
            # number and numbering plan unknown.
            tpdu = deliver_tpdu(sender, text, udl=udl, toa=TOA_UNKNOWN)
            if self.msc.faults.on('sms_deliver_scts_local_no_zone'):
                print('SMS: fault: TP-SCTS of a local time an hour ahead of UTC with the time zone 0',
                      flush=True)
                at = 1 + len(tp_address(sender, TOA_UNKNOWN)) + 2
                tpdu = tpdu[:at] + scts(time.time() + 3600) + tpdu[at + 7:]
            if self.msc.faults.on('sms_deliver_scts_month_13'):
                print('SMS: fault: TP-SCTS with the month 13', flush=True)
                # the month, the second octet of the time stamp after TP-OA, TP-PID and TP-DCS
                at = 1 + len(tp_address(sender, TOA_UNKNOWN)) + 2 + 1
                tpdu = tpdu[:at] + bytes([0x31]) + tpdu[at + 1:]
            if self.msc.faults.on('sms_deliver_sri_unasked'):
                print('SMS: fault: TP-SRI announces a status report nobody asked for', flush=True)
                tpdu = bytes([tpdu[0] | 0x20]) + tpdu[1:]
            mt = MtSms(tpdu, rp_address(SMSC_ADDR), built=True)
            if self.msc.faults.on('sms_vty_stored_expired'):
                print('SMS: fault: the message stored already expired', flush=True)
                mt.expired = True
            self.submit(sub, mt)
            return []
        return ['% Unknown command.']

    def send_pending(self):
        """The VTY's "sms send pending": each attached subscriber for whom the
        store holds messages, and whom nothing pages or serves yet, is paged
        for them now; a detached subscriber, or one the VLR no longer knows,
        is left alone (its messages wait for its next contact, as they wait at
        its location update), and the command returns at once.  A message the
        mobile acknowledged has left the store: it is never sent again."""
        for imsi, q in list(self.queued.items()):
            sub = self.msc.subscribers.get(imsi)
            if not q or sub is None or not sub.attached or sub.paged or imsi in self.sessions:
                continue
            print('SMS: sending the pending messages of %s' % imsi, flush=True)
            self.stop_retries(imsi)
            self.attempts[imsi] = 1
            self.page(sub)
        return []

    # -- towards the mobile ----------------------------------------------
    def submit(self, sub, mt):
        """A message for the subscriber: on its open SMS connection, else
        queued and the subscriber paged."""
        self.msc.counters.sms_mt_started()
        if mt.stored():
            # the store's counters: each attempt to deliver a message of its own
            self.msc.counters.count('sms_queue.0.delivery.attempts')
        s = self.sessions.get(sub.imsi)
        if s is not None:
            s.add(mt)
            return
        held = self.lu_holds.get(sub.imsi)
        if held is not None and not held.done():
            held.set_result(mt)
            return
        self.queued.setdefault(sub.imsi, collections.deque()).append(mt)
        if not sub.paged:
            self.stop_retries(sub.imsi)
            self.attempts[sub.imsi] = 1
            self.page(sub)

    def beside_call(self, c, sub):
        """A paging response that a mobile-terminated call takes while messages
        were queued for the subscriber (the call came during their paging): their
        CP-DATA goes out on the call's connection first, as a real MSC sends it
        before the call's SETUP.  The call reads the connection from then on: the
        mobile's answers to the messages are not served beside it."""
        q = self._answered(sub)
        if not q:
            return
        s = SmsSession(self, c, sub)
        for mt in q:
            s.add(mt)
        s._start_waiting()

    def page(self, sub):
        self.msc.page(sub, for_call=False, sms=True)
        loop = asyncio.get_running_loop()
        old = self.paging_timers.pop(sub.imsi, None)
        if old:
            old.cancel()
        self.paging_timers[sub.imsi] = loop.call_later(T_PAGING, self._paging_expired, sub)

    def stop_retries(self, imsi):
        t = self.retry_timers.pop(imsi, None)
        if t:
            t.cancel()
        self.attempts.pop(imsi, None)

    def attempts_allowed(self):
        """The attempts the queue makes, as set, or under a fault one more or
        one fewer."""
        n = self.queue_attempts
        if self.msc.faults.on('sms_queue_extra_attempt'):
            print('SMS: fault: one paging attempt more than the queue is set to', flush=True)
            n += 1
        if self.msc.faults.on('sms_queue_attempt_short'):
            print('SMS: fault: one paging attempt fewer than the queue is set to', flush=True)
            n -= 1
        return n

    def _retry(self, sub):
        """The next attempt for the messages the queue holds, while the
        subscriber is attached and nothing else pages it."""
        self.retry_timers.pop(sub.imsi, None)
        if not self.queued.get(sub.imsi) or not sub.attached or sub.paged:
            return
        self.attempts[sub.imsi] = self.attempts.get(sub.imsi, 1) + 1
        print('SMS: paging %s again, attempt %d' % (sub.imsi, self.attempts[sub.imsi]), flush=True)
        for mt in self.queued[sub.imsi]:
            if mt.stored():
                self.msc.counters.count('sms_queue.0.delivery.attempts')
                # the MSC sets out to deliver it again: one more of its delivery attempts
                # (sms.delivered), as the real MSC counts each attempt of its queue
                self.msc.counters.sms_retry_started()
        self.page(sub)

    def keep(self, sub, mts):
        """Messages of the store that a connection did not deliver, ahead of
        those queued since."""
        if mts:
            q = self.queued.setdefault(sub.imsi, collections.deque())
            q.extendleft(reversed(mts))

    def _paging_expired(self, sub):
        """No answer to the paging: the messages whose sender waits for the
        outcome learn it; the MSC's own stay queued for the next contact and
        for the queue's next attempt while it has one left, and are given up
        after its last."""
        self.paging_timers.pop(sub.imsi, None)
        sub.paged = False
        q = self.queued.get(sub.imsi, collections.deque())
        keep = collections.deque(mt for mt in q if mt.report is None)
        for mt in q:
            if mt.report is not None:
                mt.done('timeout', GSUP_CAUSE_NETWORK_FAILURE)
            elif mt.stored():
                self.msc.counters.count('sms_queue.0.deliver.paging_timeout')
        if any(mt.expired for mt in keep):
            # the store's clean-up at a failed attempt finds them over their validity
            print('SMS: fault: the expired messages of %s given up at the failed attempt' % sub.imsi, flush=True)
            keep = collections.deque(mt for mt in keep if not mt.expired)
        if keep and self.attempts.get(sub.imsi, 1) >= self.attempts_allowed():
            # as the real MSC's queue: after its last attempt it gives its own
            # messages up, and the next contact finds none
            print('SMS: the queue gives up the messages of %s after %d attempts' %
                  (sub.imsi, self.attempts.get(sub.imsi, 1)), flush=True)
            keep = collections.deque()
        elif keep and self.msc.faults.on('sms_queue_dropped_with_retries'):
            print('SMS: fault: the messages of %s dropped although attempts remain' % sub.imsi, flush=True)
            keep = collections.deque()
        elif keep and self.msc.faults.on('sms_queue_no_retry'):
            # kept for the subscriber's next contact, but the attempt the queue has left
            # is never made: no paging again, no SMS-DELIVER
            print('SMS: fault: no retry of the messages of %s although attempts remain' % sub.imsi, flush=True)
            self.queued[sub.imsi] = keep
            return
        if keep:
            self.queued[sub.imsi] = keep
            self.retry_timers[sub.imsi] = asyncio.get_running_loop().call_later(
                self.queue_retry, self._retry, sub)
        else:
            self.queued.pop(sub.imsi, None)

    def paging_failed(self, sub):
        """The paging for the subscriber's messages failed before its timer ran
        out (over SGs the MME's PAGING-REJECT or UE-UNREACHABLE): as at that
        timer's expiry."""
        t = self.paging_timers.pop(sub.imsi, None)
        if t is None:
            return
        t.cancel()
        self._paging_expired(sub)

    def paging_overtaken(self, sub, detach):
        """The subscriber registered again (or detached) while paged for its
        messages: the paging is given up.  After a detach as at its expiry;
        after a new registration the messages stay queued, and the update's
        connection delivers them (location_updated)."""
        if detach:
            self.paging_failed(sub)
            return
        t = self.paging_timers.pop(sub.imsi, None)
        if t:
            t.cancel()
        self.stop_retries(sub.imsi)

    async def paging_response(self, c, sub):
        """True when the connection serves queued messages (and is cleared
        when they are done)."""
        q = self._answered(sub)
        if not q:
            return False
        await self.serve(c, sub, q)
        return True

    def _answered(self, sub):
        """The subscriber answered the paging: its timer and the queue's retries
        stop; the messages queued for it, taken from the queue."""
        t = self.paging_timers.pop(sub.imsi, None)
        if t:
            t.cancel()
        self.stop_retries(sub.imsi)
        return self.queued.pop(sub.imsi, None)

    async def serve(self, c, sub, mts=(), first=None, hold=0.0):
        s = SmsSession(self, c, sub)
        if hold:
            s.hold_until = time.monotonic() + hold
        self.sessions[sub.imsi] = s
        for mt in mts:
            s.add(mt)
        await s.run(first)

    async def location_updated(self, c, sub):
        """After the accept: True when the connection served messages, those
        the store kept for the subscriber (a real MSC delivers them on the
        location update's connection) or one that came while timer X36 held
        it, and was cleared after them."""
        self.alert(sub)
        q = self.queued.get(sub.imsi, collections.deque())
        if any(mt.expired for mt in q):
            print('SMS: fault: the expired messages of %s dropped at its location update' % sub.imsi, flush=True)
            q = collections.deque(mt for mt in q if not mt.expired)
            self.queued[sub.imsi] = q
        stored = collections.deque(mt for mt in q if mt.stored())
        if stored:
            rest = collections.deque(mt for mt in q if not mt.stored())
            if rest:
                self.queued[sub.imsi] = rest
            else:
                self.queued.pop(sub.imsi, None)
            await self.serve(c, sub, stored)
            return True
        x36 = self.x36[c.ran]
        if x36 <= 0:
            return False
        fut = asyncio.get_running_loop().create_future()
        self.lu_holds[sub.imsi] = fut
        try:
            mt = await asyncio.wait_for(fut, x36)
        except asyncio.TimeoutError:
            return False
        finally:
            self.lu_holds.pop(sub.imsi, None)
        hold = 0.0
        if self.msc.faults.on('lu_held_sms_clear_at_guard'):
            print('SMS: fault: the held location update connection cleared only at the guard, %g s '
                  'after its message' % self.msc.conn_guard, flush=True)
            hold = self.msc.conn_guard
        await self.serve(c, sub, [mt], hold=hold)
        return True

    async def cm_service(self, c, sub):
        """CM SERVICE REQUEST for SMS accepted: the mobile's messages, and
        any for it, on this connection."""
        first = await c.recv_first(lambda i: i if i[0] == 'dtap' and i[2][:1] and
                                   i[2][0] & 0x0F == PD_SMS else None)
        if first is None:
            await self.msc.clear(c)
            return
        await self.mobile_started(c, sub, first)

    async def mobile_started(self, c, sub, first):
        """The mobile's first CP message on the connection, and the messages
        queued for the subscriber after it; over SGs no CM service request
        comes before it (29.118 5.10)."""
        await self.serve(c, sub, self.queued.pop(sub.imsi, ()), first)

    # -- the mobile's messages -------------------------------------------
    async def route_mo(self, sub, rp):
        """None when the message was taken, else the RP cause."""
        try:
            tp = parse_submit(rp['tpdu'])
        except (ValueError, IndexError, KeyError):
            return RP_CAUSE_PROTOCOL_ERROR
        if (self.msc.faults.on('lu_and_mo_sms', sub.imsi) or
                self.msc.faults.on('iu_lu_and_mo_sms', sub.imsi)):
            print('SMS: fault: RP-ERROR for a message that was taken', flush=True)
            return RP_CAUSE_NETWORK_OUT_OF_ORDER
        if self.over_gsup:
            self.msc.counters.take_back('sms.submitted', 'stat_sms_gsup_uncounted', 'an SMS forwarded over GSUP')
            return await self._mo_over_gsup(sub, rp)
        if self.smpp is not None:
            esme = next((e for e in self.smpp.writers if e in self.esme_default_route), None)
            if esme is not None:
                return await self._mo_over_smpp(esme, sub, tp)
        if not any(s.attached and s.msisdn and s.msisdn == tp['da']['digits']
                   for s in self.msc.subscribers.values()):
            # No receiver, as the MSC counts it, whatever it answers.
            self.msc.counters.sms_no_receiver()
        # Kept by the MSC for a later delivery of its own.
        return None

    async def _mo_over_gsup(self, sub, rp):
        oa_toa = TOA_INTERNATIONAL_ISDN
        if self.msc.faults.on('gsup_mo_sms', sub.imsi):
            print('SMS: fault: MO-forwardSM with the MSISDN of unknown type', flush=True)
            oa_toa = 0x81
        named = not self.msc.faults.on('gsup_mo_sms_no_source_name', sub.imsi)
        if not named:
            print('SMS: fault: MO-forwardSM without the Source Name', flush=True)
        da = bytes([ODA_SMSC]) + rp['da_raw']
        oa = sm_rp_addr(ODA_MSISDN, sub.msisdn, oa_toa)
        msg = gsup_sms(MO_FWD_REQ, sub.imsi, [(IE_SM_RP_MR, [rp['mr']]), (IE_SM_RP_DA, da),
                                               (IE_SM_RP_OA, oa), (IE_SM_RP_UI, rp['tpdu'])],
                       source_name=named)
        res = await self._gsup_transaction(sub.imsi, msg, (MO_FWD_RES, MO_FWD_ERR), rp['mr'])
        if res is None:
            return RP_CAUSE_NETWORK_OUT_OF_ORDER
        if res['type'] == MO_FWD_ERR:
            cause = res['ies'].get(IE_SM_RP_CAUSE, bytes([RP_CAUSE_NETWORK_OUT_OF_ORDER]))
            return cause[0] & 0x7F
        return None

    async def memory_available(self, sub, rp):
        if not self.over_gsup:
            return None
        msg = gsup_sms(READY_REQ, sub.imsi, [(IE_SM_RP_MR, [rp['mr']]),
                                              (IE_SM_ALERT_RSN, [ALERT_MEMORY_AVAILABLE])])
        res = await self._gsup_transaction(sub.imsi, msg, (READY_RES, READY_ERR), rp['mr'])
        if res is None or res['type'] == READY_ERR:
            return RP_CAUSE_NETWORK_OUT_OF_ORDER
        return None

    async def _gsup_transaction(self, imsi, msg, answers, mr):
        if self.msc.gsup is None:
            return None
        fut = asyncio.get_running_loop().create_future()
        for t in answers:
            self.gsup_waiters[(imsi, t, mr)] = fut
        self.msc.gsup.send(msg)
        try:
            return await asyncio.wait_for(fut, T_ROUTE)
        except asyncio.TimeoutError:
            return None
        finally:
            for t in answers:
                self.gsup_waiters.pop((imsi, t, mr), None)

    async def _mo_over_smpp(self, esme, sub, tp):
        source = sub.msisdn
        if self.msc.faults.on('smpp_deliver_sm_source'):
            print('SMS: fault: deliver_sm from the destination address', flush=True)
            source = tp['da']['digits']
        validity = ''
        if self.msc.faults.on('smpp_deliver_sm_validity'):
            print('SMS: fault: deliver_sm with a validity period', flush=True)
            validity = '000002000000000R'
        body = deliver_sm_body(source, tp['da']['ton'], tp['da']['npi'], tp['da']['digits'],
                               tp['pid'], tp['ud'], tp['mr'], validity=validity)
        if self.msc.faults.on('smpp_mo_sms', sub.imsi):
            print('SMS: fault: deliver_sm without user_message_reference', flush=True)
            body = body[:-6]
        seq = self.smpp_seq
        self.smpp_seq += 1
        fut = asyncio.get_running_loop().create_future()
        self.smpp_waiters[seq] = fut
        self.smpp.send(esme, smpp.pdu(DELIVER_SM, 0, seq, body))
        try:
            status = await asyncio.wait_for(fut, T_ROUTE)
        except asyncio.TimeoutError:
            return RP_CAUSE_NETWORK_OUT_OF_ORDER
        finally:
            self.smpp_waiters.pop(seq, None)
        if status == 0:
            return None
        return RP_CAUSE_UNASSIGNED_NUMBER if status == ESME_RINVDSTADR else RP_CAUSE_NETWORK_OUT_OF_ORDER

    # -- GSUP from the HLR side ------------------------------------------
    def on_gsup(self, m):
        """True when the message was a short-message one."""
        t, imsi = m['type'], m.get('imsi')
        mr = m['ies'].get(IE_SM_RP_MR, b'\xff')[0]
        if t in (MO_FWD_RES, MO_FWD_ERR, READY_RES, READY_ERR):
            fut = self.gsup_waiters.get((imsi, t, mr))
            if fut and not fut.done():
                fut.set_result(m)
            return True
        if t != MT_FWD_REQ:
            return False
        if self.mt_fwd_over_limits(m, imsi, mr):
            return True
        sub = self.msc.subscribers.get(imsi)
        if sub is None or not sub.attached:
            self.msc.gsup.send(gsup_sms(MT_FWD_ERR, imsi, [(gsup.IE_CAUSE, [GSUP_CAUSE_NETWORK_FAILURE]),
                                                           (IE_SM_RP_MR, [mr])]))
            return True
        oa = m['ies'].get(IE_SM_RP_OA, b'')
        mms = m['ies'].get(IE_SM_RP_MMS, b'\0')
        fault_err = self.msc.faults.on('gsup_mt_sms_err', imsi)

        def report(rp_mr, outcome, cause):
            # The RP-DATA's reference, which this MSC assigned (24.011 8.2.3); where none went
            # out (a paging that timed out) the request's, or 00 as the real MSC
            # (--gsup-unsent-mr-zero).
            if rp_mr is None:
                rp_mr = 0 if self.msc.gsup_unsent_mr_zero else mr
            elif self.msc.faults.on('gsup_mt_sms_res_request_mr', imsi):
                print('SMS: fault: MT-forwardSM answer with the request\'s SM-RP-MR', flush=True)
                rp_mr = mr
            # The mobile's SMS-DELIVER-REPORT relayed to the sender in SM-RP-UI (24.011
            # 7.3.3, 7.3.4; 29.002 MT-ForwardSM's answer and error carry it).
            report_ui = []
            if mt.user_data and self.msc.faults.on('mt_sms_report_not_relayed'):
                print('SMS: fault: the mobile\'s RP-User-Data left out of the MT-forwardSM answer', flush=True)
            elif mt.user_data:
                report_ui = [(IE_SM_RP_UI, mt.user_data)]
            if outcome == 'ack' or (outcome == 'error' and fault_err):
                if outcome == 'error':
                    print('SMS: fault: MT-forwardSM result for an RP-ERROR', flush=True)
                self.msc.gsup.send(gsup_sms(MT_FWD_RES, imsi, [(IE_SM_RP_MR, [rp_mr])] + report_ui))
            elif outcome == 'error':
                # The mobile's RP-Cause relayed as the SM-RP-Cause (24.011 7.3.4, 8.2.5.4).
                if self.msc.faults.on('mt_sms_error_cause_not_relayed'):
                    print('SMS: fault: MT-forwardSM error with SM-RP-Cause #%d instead of the mobile\'s #%d' %
                          (RP_CAUSE_PROTOCOL_ERROR, cause or 0), flush=True)
                    cause = RP_CAUSE_PROTOCOL_ERROR
                self.msc.gsup.send(gsup_sms(MT_FWD_ERR, imsi, [(IE_SM_RP_MR, [rp_mr]),
                                                               (IE_SM_RP_CAUSE, [cause or 0])] + report_ui))
            else:
                self.msc.gsup.send(gsup_sms(MT_FWD_ERR, imsi, [(gsup.IE_CAUSE, [cause]),
                                                               (IE_SM_RP_MR, [rp_mr])]))
        # The SMSC address of SM-RP-OA is the originator of the RP-DATA.
        smsc = oa[1:] if oa[:1] == bytes([ODA_SMSC]) else rp_address(SMSC_ADDR)
        mt = MtSms(m['ies'].get(IE_SM_RP_UI, b''), smsc, report, more=mms[:1] != b'\0',
                   concurrent=True)
        da = m['ies'].get(IE_SM_RP_DA, b'')
        if len(da) > MT_FWD_MAX[IE_SM_RP_DA] and self.msc.faults.on('gsup_sm_rp_da_relayed'):
            # as far as an RP address holds (24.011 8.2.5.1: 11 octets of value)
            print('SMS: fault: the SM-RP-DA of %d octets sent on as the RP-Destination Address' % len(da), flush=True)
            mt.da = da[1:12]
        self.submit(sub, mt)
        return True

    def mt_fwd_over_limits(self, m, imsi, mr):
        """True when an element of the MT-forwardSM request m is longer than it may be and the
        request was refused; the faulty variant cuts it to its limit in m and serves it."""
        ies = m['ies']
        limits = dict(MT_FWD_MAX)
        if ies.get(IE_SM_RP_DA, b'')[:1] == b'\x01':
            limits[IE_SM_RP_DA] = ODA_IMSI_MAX
        over = [tag for tag, n in limits.items() if len(ies.get(tag, b'')) > n]
        if not over:
            return False
        if over == [IE_SM_RP_UI] and self.msc.faults.on('gsup_limit_as_recorded'):
            print('SMS: fault: an SM-RP-UI of %d octets relayed whole' % len(ies[IE_SM_RP_UI]), flush=True)
            return False
        if over == [IE_SM_RP_DA] and not self.msc.faults.on('gsup_limit_truncated'):
            # GSUP is no MAP: the MSC routes the message by the GSUP message's IMSI, and the
            # SM-RP-DA goes on in no message (the RP-DATA to the mobile has an empty
            # RP-Destination Address, 24.011 7.3.1.1): the message delivered, as the real MSC does
            print('SMS: MT-forwardSM with an SM-RP-DA of %d octets: delivered by the IMSI' % len(ies[IE_SM_RP_DA]),
                  flush=True)
            return False
        if not self.msc.faults.on('gsup_limit_truncated'):
            print('SMS: MT-forwardSM with element(s) %s over their limits: refused' %
                  ', '.join('0x%02x' % t for t in over), flush=True)
            self.msc.gsup.send(gsup_sms(MT_FWD_ERR, imsi, [(gsup.IE_CAUSE, [GSUP_CAUSE_INVALID_MANDATORY_INFO]),
                                                           (IE_SM_RP_MR, [mr])]))
            return True
        print('SMS: fault: MT-forwardSM element(s) %s cut to their limits and served' %
              ', '.join('0x%02x' % t for t in over), flush=True)
        for tag in over:
            ies[tag] = ies[tag][:limits[tag]]
        return False

    # -- SMPP from the ESME ----------------------------------------------
    def attach_smpp(self, listener):
        self.smpp = listener
        listener.on_pdu = self.on_smpp

    def on_smpp(self, system_id, cid, status, seq, body):
        """True when the PDU was handled here."""
        if cid == DELIVER_SM_RESP:
            fut = self.smpp_waiters.get(seq)
            if fut and not fut.done():
                fut.set_result(status)
            return True
        if cid != SUBMIT_SM:
            return False
        try:
            sm = parse_submit_sm(body)
        except (ValueError, IndexError):
            self.smpp.send(system_id, smpp.pdu(SUBMIT_SM_RESP, ESME_RINVDSTADR, seq, cstr('')))
            return True
        if self.closed_at_row(system_id, sm):
            return True
        sar = sm.get('sar', {})
        if len(sar) == 3 and self.msc.smpp_sar_ignored:
            # an MSC without SAR support ignores them, as SMPP 3.4 has a receiver ignore an
            # optional parameter it does not support: each part a short message of its own
            print('SMS: SAR part %d of %d: its parameters ignored' %
                  (sar[TAG_SAR_SEGMENT_SEQNUM], sar[TAG_SAR_TOTAL_SEGMENTS]), flush=True)
            if sar[TAG_SAR_SEGMENT_SEQNUM] == 2 and self.msc.faults.on('smpp_sar_ignored_part_cut'):
                print('SMS: fault: the second SAR part delivered without its last octet', flush=True)
                sm['short_message'] = sm['short_message'][:-1]
                sm['sm_length'] = len(sm['short_message'])
        elif len(sar) == 3:
            self.sar_part_header(sm, sar)
        refused = submit_sm_over_limits(sm)
        if refused and self.msc.faults.on('smpp_limit_as_recorded'):
            # the real MSC's answers: a short_message of sm_length 255 left without any answer, a
            # message of 141 octets or 161 septets taken and sent on whole
            if sm['sm_length'] > SM_LENGTH_MAX:
                print('SMS: fault: submit_sm with sm_length %d left without any answer' % sm['sm_length'], flush=True)
                return True
            if refused == ESME_RINVMSGLEN and len(sm['short_message']) <= 161:
                print('SMS: fault: submit_sm of %d octets of user data taken and sent on whole' %
                      len(sm['short_message']), flush=True)
                refused = 0
        if refused and self.msc.faults.on('smpp_limit_truncated'):
            print('SMS: fault: submit_sm with a field over its limit cut to it and served', flush=True)
            refused = submit_sm_over_limits(sm, truncate=True)
        parts = [sm['short_message']]
        if refused == ESME_RINVMSGLEN and self.long_segmented and sm['sm_length'] <= SM_LENGTH_MAX and \
                len(sar) != 3:
            self.concat_ref = self.concat_ref % 0xFF + 1
            wrong = self.msc.faults.on('smpp_segment_sequence_wrong')
            parts = segments(sm['short_message'], sm['data_coding'], bool(sm['esm_class'] & ESM_UDHI),
                             self.concat_ref, wrong)
            print('SMS: submit_sm of %d octets of user data taken and delivered in %d segments, reference %d%s' %
                  (len(sm['short_message']), len(parts), self.concat_ref,
                   ' (fault: the second numbered 1)' if wrong else ''), flush=True)
            sm['esm_class'] |= ESM_UDHI
            refused = 0
        if refused:
            print('SMS: submit_sm with a field over its limit: status 0x%02x' % refused, flush=True)
            if self.msc.faults.on('stat_sms_delivered_refused_submit'):
                print('counters: fault: a refused submit_sm counted as a delivery', flush=True)
                self.msc.counters.count('sms.delivered')
            self.smpp.send(system_id, smpp.pdu(SUBMIT_SM_RESP, refused, seq, cstr('')))
            return True
        sub = next((s for s in self.msc.subscribers.values()
                    if s.attached and s.msisdn and s.msisdn == sm['dest']), None)
        if sub is None:
            self.smpp.send(system_id, smpp.pdu(SUBMIT_SM_RESP, ESME_RINVDSTADR, seq, cstr('')))
            return True
        transaction = sm['esm_class'] & ESM_MODE_MASK == ESM_MODE_TRANSACTION
        if transaction and self.msc.faults.on('smpp_transaction_resp_at_once'):
            print('SMS: fault: the transaction-mode submit_sm answered at once, as in store-and-forward mode',
                  flush=True)
            transaction = False
        msg_id = cstr('%x' % seq)

        def report(rp_mr, outcome, cause):
            if transaction:
                if self.msc.faults.on('smpp_transaction_resp_missing'):
                    print('SMS: fault: no submit_sm_resp for the transaction-mode submit_sm', flush=True)
                    return
                st = 0 if outcome == 'ack' else ESME_RINVDSTADR
                self.smpp.send(system_id, smpp.pdu(SUBMIT_SM_RESP, st, seq, msg_id))
        udhi = bool(sm['esm_class'] & ESM_UDHI)
        # TP-OA is the originator as the ESME named it: SMPP's TON and NPI
        # values are those of 23.040 9.1.2.5, the extension bit set on top.
        toa = 0x80 | (sm['source_ton'] & 0x07) << 4 | sm['source_npi'] & 0x0f
        if not transaction:
            self.smpp.send(system_id, smpp.pdu(SUBMIT_SM_RESP, 0, seq, msg_id))
        # In store-and-forward mode the message is the MSC's own to deliver (its store keeps it,
        # its counters count it); in transaction mode the ESME waits for the outcome (of the
        # last segment, where it goes in segments).  The segments go out one after the other on
        # the connection, each but the last with more messages waiting.
        for k, part in enumerate(parts, 1):
            udl, ud = user_data(part, sm['data_coding'], udhi)
            tpdu = sms_deliver(sm['source'], toa, udl, ud, dcs=ud_coding(sm['data_coding'])[0], udhi=udhi)
            last = k == len(parts)
            self.submit(sub, MtSms(tpdu, rp_address(SMSC_ADDR), report if transaction and last else None,
                                   built=True))
        return True

    def sar_part_header(self, sm, sar):
        """The ESME's SAR part of a message (SMPP 3.4 5.3.2.22-24): its user data behind a header
        of the part's concatenation element (23.040 9.2.3.24.1, the ESME's reference, number of
        parts and this part's number) and of the ESME's other elements; the fault
        smpp_segment_sequence_wrong numbers the second part 1."""
        number = sar[TAG_SAR_SEGMENT_SEQNUM]
        if number == 2 and self.msc.faults.on('smpp_segment_sequence_wrong'):
            print('SMS: fault: the second SAR part numbered 1 in its concatenation element', flush=True)
            number = 1
        ies, text = split_udh(sm['short_message'], bool(sm['esm_class'] & ESM_UDHI))
        sm['short_message'] = with_header(ies + concat_ie(sar[TAG_SAR_MSG_REF_NUM], sar[TAG_SAR_TOTAL_SEGMENTS],
                                                          number), text)
        sm['esm_class'] |= ESM_UDHI

    def closed_at_row(self, system_id, sm):
        """The fault smpp_link_closed_at_row: the submit_sm for the scenario's subscriber left
        unanswered, the ESME's connection closed; the ESME that binds again is served as before.
        With smpp_link_closed_for_good, every later bind is refused."""
        sub = next((s for s in self.msc.subscribers.values() if s.msisdn and s.msisdn == sm['dest']), None)
        if sub is None:
            return False
        for_good = self.msc.faults.on('smpp_link_closed_for_good', sub.imsi)
        if not for_good and not self.msc.faults.on('smpp_link_closed_at_row', sub.imsi):
            return False
        print('SMS: fault: the SMPP connection of %s closed at the submit_sm for %s, unanswered%s' %
              (system_id, sub.imsi, ', every later bind refused' if for_good else ''), flush=True)
        self.smpp.refuse_binds = for_good
        self.smpp.close(system_id)
        return True

    def alert(self, sub, status=MS_AVAILABLE):
        """alert_notification (SMPP 3.4 4.12.1) to every bound ESME: the
        subscriber can take messages again.  As a real MSC does, after every
        location update and every paging response, whether or not a message
        waits; the subscriber named as on deliver_sm (network-specific, NPI
        ISDN) and said available (ms_availability_status 0, 5.3.2.30).  At
        an attached subscriber's IMSI detach a real MSC alerts the ESMEs too,
        the subscriber said unavailable (status MS_UNAVAILABLE, 2).  The
        suite's ESME routes it to the handler that registered the MSISDN,
        which every handler does at its start."""
        if self.smpp is None or not sub.msisdn:
            return
        if status == MS_UNAVAILABLE and self.msc.faults.on('alert_detach_status_available'):
            print('SMS: fault: alert_notification at the IMSI detach saying the subscriber available', flush=True)
            status = MS_AVAILABLE
        npi = NPI_ISDN
        if self.msc.faults.on('smpp_alert_npi_unknown'):
            print('SMS: fault: alert_notification with the source NPI unknown', flush=True)
            npi = 0
        bodies = [alert_body(TON_NETWORK_SPECIFIC, npi, sub.msisdn, status)]
        if self.msc.faults.on('smpp_alert_tlv_length'):
            # the ms_availability_status's length 2, its one octet the PDU's last
            print('SMS: fault: alert_notification whose ms_availability_status runs past the PDU', flush=True)
            bodies[0] = bodies[0][:-3] + struct.pack('>H', 2) + bodies[0][-1:]
        if self.msc.faults.on('smpp_alert_unregistered_ton_national'):
            print('SMS: fault: an alert_notification for a subscriber no ESME asked about, source TON national',
                  flush=True)
            bodies.append(alert_body(2, NPI_ISDN, UNREGISTERED_MSISDN, MS_AVAILABLE))
        for esme in list(self.smpp.writers):
            for b in bodies:
                self.smpp.send(esme, smpp.pdu(ALERT_NOTIFICATION, 0, self.smpp_seq, b))
                self.smpp_seq += 1
