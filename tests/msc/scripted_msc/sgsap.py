"""SGsAP of 3GPP TS 29.118, the VLR's side of the SGs interface towards the
MME: a message-type octet, then information elements, each an IEI octet, a
length octet and the value, carried in SCTP with payload
protocol identifier 0."""
import bcd
import dtap

# Message types
PAGING_REQUEST = 0x01
PAGING_REJECT = 0x02
SERVICE_REQUEST = 0x06
DOWNLINK_UNITDATA = 0x07
UPLINK_UNITDATA = 0x08
LU_REQUEST = 0x09
LU_ACCEPT = 0x0A
LU_REJECT = 0x0B
TMSI_REALLOC_COMPLETE = 0x0C
EPS_DETACH_INDICATION = 0x11
EPS_DETACH_ACK = 0x12
IMSI_DETACH_INDICATION = 0x13
IMSI_DETACH_ACK = 0x14
RESET_INDICATION = 0x15
RESET_ACK = 0x16
SERVICE_ABORT_REQUEST = 0x17
MM_INFORMATION_REQUEST = 0x1A
RELEASE_REQUEST = 0x1B
STATUS = 0x1D
UE_UNREACHABLE = 0x1F
NAMES = {PAGING_REQUEST: 'PAGING-REQUEST', PAGING_REJECT: 'PAGING-REJECT',
         SERVICE_REQUEST: 'SERVICE-REQUEST', DOWNLINK_UNITDATA: 'DOWNLINK-UNITDATA',
         UPLINK_UNITDATA: 'UPLINK-UNITDATA', LU_REQUEST: 'LOCATION-UPDATE-REQUEST',
         LU_ACCEPT: 'LOCATION-UPDATE-ACCEPT', LU_REJECT: 'LOCATION-UPDATE-REJECT',
         TMSI_REALLOC_COMPLETE: 'TMSI-REALLOCATION-COMPLETE',
         EPS_DETACH_INDICATION: 'EPS-DETACH-INDICATION', EPS_DETACH_ACK: 'EPS-DETACH-ACK',
         IMSI_DETACH_INDICATION: 'IMSI-DETACH-INDICATION', IMSI_DETACH_ACK: 'IMSI-DETACH-ACK',
         RESET_INDICATION: 'RESET-INDICATION', RESET_ACK: 'RESET-ACK',
         SERVICE_ABORT_REQUEST: 'SERVICE-ABORT-REQUEST', UE_UNREACHABLE: 'UE-UNREACHABLE',
         MM_INFORMATION_REQUEST: 'MM-INFORMATION-REQUEST', RELEASE_REQUEST: 'RELEASE-REQUEST',
         STATUS: 'STATUS'}

# Information element identifiers
IE_IMSI = 0x01
IE_VLR_NAME = 0x02
IE_TMSI = 0x03
IE_LAI = 0x04
IE_SGS_CAUSE = 0x08
IE_MME_NAME = 0x09
IE_EPS_LU_TYPE = 0x0A
IE_MOBILE_IDENTITY = 0x0E
IE_REJECT_CAUSE = 0x0F
IE_EPS_DETACH_TYPE = 0x10
IE_NON_EPS_DETACH_TYPE = 0x11
IE_NAS_CONTAINER = 0x16
IE_MM_INFORMATION = 0x17
IE_ERRONEOUS_MESSAGE = 0x1B
IE_SS_CODE = 0x1F
IE_SERVICE_INDICATOR = 0x20
IE_TAI = 0x23
IE_UE_EMM_MODE = 0x25

# SGs cause values
CAUSE_IMSI_DETACHED_EPS_NON_EPS = 0x02
CAUSE_IMSI_UNKNOWN = 0x03
CAUSE_UE_UNREACHABLE = 0x06
CAUSE_MT_CSFB_REJECTED_BY_USER = 0x0D
CAUSE_MISSING_MANDATORY_IE = 0x08
CAUSE_INVALID_MANDATORY_IE = 0x09
CAUSE_CONDITIONAL_IE_ERROR = 0x0A
CAUSE_SEMANTICALLY_INCORRECT = 0x0B
CAUSE_MESSAGE_UNKNOWN = 0x0C


def dns_name(text):
    """A host name as the MME and VLR name elements carry it (the DNS form of
    TS 23.003): each dot-separated label preceded by its length, without the
    root's zero octet."""
    out = b''
    for label in text.split('.'):
        out += bytes([len(label)]) + label.encode()
    return out


def dns_text(octets):
    labels, i = [], 0
    while i < len(octets):
        n = octets[i]
        if n == 0 or i + 1 + n > len(octets):
            break
        labels.append(octets[i + 1:i + 1 + n].decode(errors='replace'))
        i += 1 + n
    return '.'.join(labels)


def imsi_value(digits):
    """The IMSI element's value: the mobile identity of TS 24.008
    10.5.1.4 without its IEI and length."""
    return dtap.imsi_mi(digits)


def lai_value(mcc, mnc, lac):
    """Location area identifier (as TS 24.008 10.5.1.3): MCC digits
    2 and 1, MNC digit 3 (F for a two-digit MNC) and MCC digit 3, MNC digits
    2 and 1, then the LAC."""
    m3 = mnc[2] if len(mnc) == 3 else 'f'
    return bcd.encode(mcc[:2]) + bytes([(int(m3, 16) << 4) | int(mcc[2])]) + \
        bcd.encode(mnc[:2]) + lac.to_bytes(2, 'big')


def parse_lai(v):
    """(mcc, mnc, lac) of a location area identifier value."""
    if len(v) != 5:
        raise ValueError('location area identifier of %d octets' % len(v))
    mcc = '%d%d%d' % (v[0] & 0x0F, v[0] >> 4, v[1] & 0x0F)
    mnc = '%d%d' % (v[2] & 0x0F, v[2] >> 4) + ('' if v[1] >> 4 == 0x0F else '%d' % (v[1] >> 4))
    return mcc, mnc, int.from_bytes(v[3:5], 'big')


# The longest value (octets after the length octet) of each element of the MME's messages that
# 29.118 clause 8 gives a bound (the TLV lengths of its tables less the IEI and length octets):
# the IMSI 4 to 8 octets (9.4.6), the MME name 55 (9.4.14), the NAS message container 251
# (9.4.15), a one-octet type or indicator 1, a location or tracking area 5.
MAX_VALUE = {IE_IMSI: 8, IE_MME_NAME: 55, IE_NAS_CONTAINER: 251, IE_LAI: 5, IE_TAI: 5,
             IE_EPS_LU_TYPE: 1, IE_EPS_DETACH_TYPE: 1, IE_NON_EPS_DETACH_TYPE: 1, IE_SGS_CAUSE: 1,
             IE_SERVICE_INDICATOR: 1, IE_UE_EMM_MODE: 1}
# The mandatory elements of the MME's messages (29.118 8.6, 8.8, 8.11, 8.13, 8.16, 8.17, 8.19,
# 8.21, 8.22); the MME's RESET-INDICATION names the MME.
MANDATORY = {LU_REQUEST: (IE_IMSI, IE_MME_NAME, IE_EPS_LU_TYPE, IE_LAI),
             UPLINK_UNITDATA: (IE_IMSI, IE_NAS_CONTAINER),
             EPS_DETACH_INDICATION: (IE_IMSI, IE_MME_NAME, IE_EPS_DETACH_TYPE),
             IMSI_DETACH_INDICATION: (IE_IMSI, IE_MME_NAME, IE_NON_EPS_DETACH_TYPE),
             TMSI_REALLOC_COMPLETE: (IE_IMSI,), SERVICE_REQUEST: (IE_IMSI, IE_SERVICE_INDICATOR),
             PAGING_REJECT: (IE_IMSI, IE_SGS_CAUSE), UE_UNREACHABLE: (IE_IMSI, IE_SGS_CAUSE),
             RESET_INDICATION: (IE_MME_NAME,)}
# Of those, the elements the message table makes conditional, which the MME's message carries
# all the same: the MME name of the RESET-INDICATION, present when the MME sends it (29.118
# 8.16).  One that is too long is a syntactically incorrect conditional element, refused with
# "Conditional IE error" where a mandatory one gets "Invalid mandatory information" (29.118 7).
CONDITIONAL = {RESET_INDICATION: (IE_MME_NAME,)}


def limit_cause(m, iei):
    """The SGs cause of the STATUS refusing m for its over-long element iei (over_long)."""
    if iei in CONDITIONAL.get(m['type'], ()):
        return CAUSE_CONDITIONAL_IE_ERROR
    return CAUSE_INVALID_MANDATORY_IE


def missing_mandatory(m):
    """The IEI of the first mandatory element that the MME's message m lacks, None when it has
    them all (the UPLINK-UNITDATA without its NAS message container among them): 29.118 7 refuses
    it with an SGsAP-STATUS, SGs cause "Missing mandatory IE"."""
    for iei in MANDATORY.get(m['type'], ()):
        if iei not in m['ies']:
            return iei
    return None


def over_long(m):
    """(IEI, length, longest) of the first mandatory element of the MME's message m longer than
    29.118 allows, None when every one fits.  An optional element that is too long is
    syntactically incorrect and taken as absent (29.118 7): it is dropped from m."""
    mandatory = MANDATORY.get(m['type'], ())
    for iei, value in list(m['ies'].items()):
        longest = MAX_VALUE.get(iei)
        if longest is None or len(value) <= longest:
            continue
        if iei in mandatory:
            return iei, len(value), longest
        del m['ies'][iei]
    return None


def truncated(m, iei, longest):
    """m with the element cut to its longest value, as a VLR that copies it into a buffer of
    that size takes it (the fault of the limits test cases)."""
    m['ies'][iei] = m['ies'][iei][:longest]
    m.pop('imsi', None)
    if IE_IMSI in m['ies']:
        kind, digits = dtap.parse_mi(m['ies'][IE_IMSI])
        if kind == 'imsi':
            m['imsi'] = digits
    return m


def encode(msg_type, elements):
    out = bytes([msg_type])
    for iei, value in elements:
        if len(value) > 255:
            raise ValueError('SGsAP element 0x%02x of %d octets' % (iei, len(value)))
        out += bytes([iei, len(value)]) + bytes(value)
    return out


def decode(buf):
    """dict with type, ies (the first occurrence of each IEI) and, when it has
    one, the IMSI's digits; raises ValueError on a truncated element."""
    if not buf:
        raise ValueError('empty SGsAP message')
    m = {'type': buf[0], 'ies': {}}
    i = 1
    while i < len(buf):
        if i + 2 > len(buf):
            raise ValueError('SGsAP element header at octet %d runs past the message' % i)
        iei, n = buf[i], buf[i + 1]
        if i + 2 + n > len(buf):
            raise ValueError('SGsAP element 0x%02x runs past the message' % iei)
        m['ies'].setdefault(iei, bytes(buf[i + 2:i + 2 + n]))
        i += 2 + n
    if IE_IMSI in m['ies']:
        kind, digits = dtap.parse_mi(m['ies'][IE_IMSI])
        if kind == 'imsi':
            m['imsi'] = digits
    return m


# -- the VLR's messages ------------------------------------------------------
def reset_indication(vlr_name):
    """A VLR's reset names the VLR, and only the VLR."""
    return encode(RESET_INDICATION, [(IE_VLR_NAME, dns_name(vlr_name))])


def reset_ack(vlr_name=None, mme_name=None):
    """The VLR's acknowledgement of an MME's reset carries the VLR name."""
    ies = []
    if mme_name is not None:
        ies.append((IE_MME_NAME, dns_name(mme_name)))
    if vlr_name is not None:
        ies.append((IE_VLR_NAME, dns_name(vlr_name)))
    return encode(RESET_ACK, ies)


def lu_accept(imsi, lai, tmsi=None):
    """The location area accepted and, when the VLR assigns one, the new
    TMSI as mobile identity (TS 24.008 10.5.1.4, type 4, filler F)."""
    ies = [(IE_IMSI, imsi_value(imsi)), (IE_LAI, lai)]
    if tmsi is not None:
        ies.append((IE_MOBILE_IDENTITY, dtap.tmsi_mi(tmsi)))
    return encode(LU_ACCEPT, ies)


def mm_information_request(imsi, mm_information):
    """The MM INFORMATION for the mobile, its elements in the MM information element
    (29.118 9.4.12)."""
    return encode(MM_INFORMATION_REQUEST, [(IE_IMSI, imsi_value(imsi)), (IE_MM_INFORMATION, mm_information)])


def lu_reject(imsi, cause, lai=None):
    """The reject cause is a TS 24.008 10.5.3.6 value."""
    ies = [(IE_IMSI, imsi_value(imsi)), (IE_REJECT_CAUSE, [cause])]
    if lai is not None:
        ies.append((IE_LAI, lai))
    return encode(LU_REJECT, ies)


def detach_ack(msg_type, imsi):
    """EPS-DETACH-ACK and IMSI-DETACH-ACK carry the IMSI only."""
    return encode(msg_type, [(IE_IMSI, imsi_value(imsi))])


def release_request(imsi, cause=None):
    """The VLR has no use for the signalling connection: without a cause once
    its NAS messages are done (29.118 8.23), with one for signalling of a
    subscriber it does not serve over SGs."""
    ies = [(IE_IMSI, imsi_value(imsi))]
    if cause is not None:
        ies.append((IE_SGS_CAUSE, [cause]))
    return encode(RELEASE_REQUEST, ies)


def downlink_unitdata(imsi, nas):
    """A NAS message for the mobile (the CP messages of a short message,
    29.118 8.4), relayed by the MME."""
    return encode(DOWNLINK_UNITDATA, [(IE_IMSI, imsi_value(imsi)), (IE_NAS_CONTAINER, nas)])


def status(cause, erroneous, imsi=None):
    """The answer to a message the VLR cannot take, which it quotes."""
    ies = [(IE_IMSI, imsi_value(imsi))] if imsi else []
    ies += [(IE_SGS_CAUSE, [cause]), (IE_ERRONEOUS_MESSAGE, erroneous[:255])]
    return encode(STATUS, ies)


def paging_request(imsi, vlr_name, service, tmsi=None, lai=None, ss_code=None):
    """The paging of a subscriber whose location area the MME serves; the
    service indicator says for what (1 CS call, 2 SMS); an SS code only for
    a network-initiated SS (29.118 8.14)."""
    ies = [(IE_IMSI, imsi_value(imsi)), (IE_VLR_NAME, dns_name(vlr_name)),
           (IE_SERVICE_INDICATOR, [service])]
    if tmsi is not None:
        ies.append((IE_TMSI, tmsi))
    if lai is not None:
        ies.append((IE_LAI, lai))
    if ss_code is not None:
        ies.append((IE_SS_CODE, [ss_code]))
    return encode(PAGING_REQUEST, ies)


def service_abort_request(imsi):
    """The VLR gives up the paging it started."""
    return encode(SERVICE_ABORT_REQUEST, [(IE_IMSI, imsi_value(imsi))])


# -- the MME's messages, for the test's own MME --------------------------------
def lu_request(imsi, mme_name, lai, eps_lu_type=1, tai=None):
    ies = [(IE_IMSI, imsi_value(imsi)), (IE_MME_NAME, dns_name(mme_name)),
           (IE_EPS_LU_TYPE, [eps_lu_type]), (IE_LAI, lai)]
    if tai is not None:
        ies.append((IE_TAI, tai))
    return encode(LU_REQUEST, ies)


def tmsi_realloc_complete(imsi):
    return encode(TMSI_REALLOC_COMPLETE, [(IE_IMSI, imsi_value(imsi))])


def detach_indication(msg_type, imsi, mme_name, service_type):
    iei = IE_EPS_DETACH_TYPE if msg_type == EPS_DETACH_INDICATION else IE_NON_EPS_DETACH_TYPE
    return encode(msg_type, [(IE_IMSI, imsi_value(imsi)), (IE_MME_NAME, dns_name(mme_name)),
                             (iei, [service_type])])


def uplink_unitdata(imsi, nas):
    return encode(UPLINK_UNITDATA, [(IE_IMSI, imsi_value(imsi)), (IE_NAS_CONTAINER, nas)])


def service_request(imsi, service, emm_mode=1):
    """The MME reached the paged mobile, for service; UE EMM mode 1,
    EMM-CONNECTED (29.118 8.17)."""
    return encode(SERVICE_REQUEST, [(IE_IMSI, imsi_value(imsi)), (IE_SERVICE_INDICATOR, [service]),
                                    (IE_UE_EMM_MODE, [emm_mode])])


def paging_answer(msg_type, imsi, cause):
    """PAGING-REJECT or UE-UNREACHABLE with its SGs cause."""
    return encode(msg_type, [(IE_IMSI, imsi_value(imsi)), (IE_SGS_CAUSE, [cause])])


def mme_reset_indication(mme_name):
    return encode(RESET_INDICATION, [(IE_MME_NAME, dns_name(mme_name))])
