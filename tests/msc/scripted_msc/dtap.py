"""Mobile layer 3 of 3GPP TS 24.008: the mobility-management and call-control
messages of this MSC's scenarios.  Uplink message types carry the send
sequence number N(SD) in bits 7 and 8; they are masked off on reading."""
import struct

import bcd
import ttcn_tables

PD_CC = 0x3
PD_MM = 0x5
PD_RR = 0x6
PD_SS = 0xB
# The protocols whose uplink messages share one N(SD) counter, modulo 4
# (24.007 11.2.3.2.3): the MSC drops a message that repeats the last N(SD).
N_SD_PDS = (PD_CC, PD_MM, PD_SS)
# Group and broadcast call control, whose N(SD) is bit 7 alone (modulo 2), and
# the short messages' CP layer, which numbers nothing (24.011 8.1.3).
PD_GCC, PD_BCC, PD_SMS = 0x0, 0x1, 0x9
# A mobile's revision level (24.008 10.5.1.5, 10.5.1.6: bits 7 and 6 of a
# classmark's first octet): phase 1, phase 2 (R98 and older), R99 or later.
REV_PHASE_1, REV_PHASE_2, REV_R99 = 0, 1, 2

# MM message types, 10.4
MM_IMSI_DETACH = 0x01
MM_AUTH_REQUEST = 0x12
MM_AUTH_RESPONSE = 0x14
MM_LU_ACCEPT = 0x02
MM_LU_REJECT = 0x04
MM_LU_REQUEST = 0x08
MM_TMSI_REALLOC_CMD = 0x1A
MM_TMSI_REALLOC_COMPLETE = 0x1B
MM_CM_SERV_ACCEPT = 0x21
MM_CM_REEST_REQUEST = 0x28
MM_CM_SERV_REJECT = 0x22
MM_CM_SERV_REQUEST = 0x24
# CM service type location services (24.008 10.5.3.3)
CM_SERVICE_LCS = 11
MM_INFO = 0x32
MM_STATUS = 0x31
RR_PAGING_RESPONSE = 0x27

# CC message types
CC_ALERTING = 0x01
CC_CALL_PROCEEDING = 0x02
CC_SETUP = 0x05
CC_CALL_CONFIRMED = 0x08
CC_EMERG_SETUP = 0x0E
CC_CONNECT = 0x07
CC_CONNECT_ACK = 0x0F
CC_HOLD = 0x18
CC_HOLD_ACK = 0x19
CC_HOLD_REJECT = 0x1A
CC_DISCONNECT = 0x25
CC_RELEASE = 0x2D
CC_RELEASE_COMPLETE = 0x2A
CC_STOP_DTMF = 0x31
CC_STOP_DTMF_ACK = 0x32
CC_STATUS_ENQUIRY = 0x34
CC_START_DTMF = 0x35
CC_START_DTMF_ACK = 0x36
CC_STATUS = 0x3D
IEI_KEYPAD = 0x2C

# Reject causes, 10.5.3.6
CAUSE_ILLEGAL_MS = 0x03
CAUSE_IMSI_UNKNOWN_IN_VLR = 0x04
CAUSE_IMEI_NOT_ACCEPTED = 0x05
CAUSE_NETWORK_FAILURE = 0x11
CAUSE_CONGESTION = 0x16
CAUSE_PLMN_NOT_ALLOWED = 0x0B
CAUSE_INVALID_MANDATORY_INFO = 0x60
# The MM causes as the suite's checks tell them apart, read from the lists they judge by
# (handler/MSC_Causes.ttcn), so that the scripted MSC maps what the checks expect mapped: those
# 24.008 10.5.3.6 defines, those only the mobile sends (its AUTHENTICATION FAILURE's, Annex
# G.3), and those of the cell or area, which an HLR hardly decides.
_CAUSES_MODULE = 'handler/MSC_Causes.ttcn'
MM_CAUSES_DEFINED = frozenset(int(r[0]) for r in ttcn_tables.rows(_CAUSES_MODULE, 'c_mm_cause_names'))
MM_CAUSES_MOBILE_OWN = frozenset(ttcn_tables.integers(_CAUSES_MODULE, 'c_mm_causes_mobile_own'))
MM_CAUSES_CELL_AREA = frozenset(ttcn_tables.integers(_CAUSES_MODULE, 'c_mm_causes_cell_area'))


def in_network_reject(cause):
    """Whether a network's LOCATION UPDATING REJECT, CM SERVICE REJECT or SGs reject may carry
    the MM cause: one 10.5.3.6 defines, but none the mobile alone sends.  An HLR's error of
    another cause (the mobile's own, GMM's #28 or #40) is mapped (hlr_causes.hlr_reject_cause)."""
    return cause in MM_CAUSES_DEFINED and cause not in MM_CAUSES_MOBILE_OWN


def hlr_cause_use(cause):
    """What the reject after an HLR error of this cause does with it, as MSC_Causes
    f_hlr_cause_use says: 'relayed', 'relayed-or-17' (a cause of the cell or area) or
    'mapped' (no network's reject carries it)."""
    if not in_network_reject(cause):
        return 'mapped'
    return 'relayed-or-17' if cause in MM_CAUSES_CELL_AREA else 'relayed'

CAUSE_SEMANTICALLY_INCORRECT = 0x5F

MI_IMSI = 1
MI_IMEI = 2
MI_TMSI = 4

IEI_MOBILE_ID = 0x17
IEI_BEARER_CAP = 0x04
IEI_CALLING_BCD = 0x5C
IEI_CALLED_BCD = 0x5E
IEI_USER_USER = 0x7E
IEI_REDIRECTING_BCD = 0x74
IEI_CONNECTED_NUMBER = 0x4C
IEI_CC_CAUSE = 0x08
IEI_AUTN = 0x20
IEI_RES_EXT = 0x21


def parse_mi(v):
    """Mobile identity value (10.5.1.4): ('imsi', digits), ('imei', digits),
    ('tmsi', 4 octets) or ('other', digits)."""
    if not v:
        return (None, None)
    kind = v[0] & 0x07
    if kind == MI_TMSI:
        return ('tmsi', bytes(v[1:5]))
    # the first digit sits beside the type; an even count ends in the filler
    digits = '%x' % (v[0] >> 4) + bcd.decode(v[1:])
    return ({MI_IMSI: 'imsi', MI_IMEI: 'imei'}.get(kind, 'other'), digits)


def imsi_mi(digits):
    """IMSI mobile identity value: first digit with odd/even and type 1, the
    rest in TBCD with a 0xF filler for an even count."""
    odd = len(digits) % 2 == 1
    out = bytes([(int(digits[0], 16) << 4) | (0x08 if odd else 0) | MI_IMSI])
    return out + bcd.encode(digits[1:])


def tmsi_mi(tmsi):
    return bytes([0xF0 | MI_TMSI]) + bytes(tmsi)


def lai(plmn, lac):
    return bytes(plmn) + struct.pack('>H', lac)


def revision(classmarks):
    """The revision level the mobile's classmark 2 names, else its classmark 1
    (values of handover.request_classmarks); R99 where neither is known."""
    cm = classmarks.get('cm2') or classmarks.get('cm1')
    return (cm[0] >> 5) & 0x03 if cm else REV_R99


def reserved_type_bits(l3, rev):
    """The bits of an uplink message's type octet that its protocol and the
    mobile's revision leave reserved, where the message sets them (0 for none;
    24.007 11.2.3.2.1, 11.2.3.2.2): bit 8 of an MM, CC or SS message of a
    mobile older than R99, whose N(SD) is bit 7 alone (an R99 mobile's bits 7
    and 8 are its N(SD)); bit 8 of a group or broadcast call control message,
    whose N(SD) is bit 7 (11.2.3.2.3); bits 7 and 8 of a CP message, which no
    sequence number uses.  A message with a reserved bit set is of an unknown
    type (24.008 8.4, 24.011 9.2.3)."""
    if len(l3) < 2:
        return 0
    pd = l3[0] & 0x0F
    if pd in N_SD_PDS:
        mask = 0x80 if rev < REV_R99 else 0
    elif pd in (PD_GCC, PD_BCC):
        mask = 0x80
    elif pd == PD_SMS:
        mask = 0xC0
    else:
        mask = 0
    return l3[1] & mask


def decode(l3):
    """dict with pd, type (N(SD) masked) and the fields this MSC reads."""
    if len(l3) < 2:
        raise ValueError('layer 3 message of %d octets' % len(l3))
    pd = l3[0] & 0x0F
    m = {'pd': pd, 'ti': l3[0] >> 4, 'type': l3[1] & 0x3F, 'raw': bytes(l3)}
    if pd == PD_MM and m['type'] == MM_LU_REQUEST:
        m['lu_type'] = l3[2] & 0x0F
        m['cksn'] = (l3[2] >> 4) & 0x07
        m['lai'] = bytes(l3[3:8])
        n = l3[9]
        m['mi'] = parse_mi(l3[10:10 + n])
        m['mi_len'] = n
    elif pd == PD_MM and m['type'] == MM_AUTH_RESPONSE:
        # 9.2.3: SRES or the first 4 octets of RES, then the rest of a
        # longer RES in its own element
        m['res'] = bytes(l3[2:6])
        if len(l3) > 7 and l3[6] == IEI_RES_EXT:
            m['res'] += bytes(l3[8:8 + l3[7]])
    elif pd == PD_MM and m['type'] == MM_CM_SERV_REQUEST:
        m['service'] = l3[2] & 0x0F
        m['cksn'] = (l3[2] >> 4) & 0x07
        n = l3[3]
        m['cm2'] = bytes(l3[4:4 + n])
        i = 4 + n
        m['mi'] = parse_mi(l3[i + 1:i + 1 + l3[i]])
        m['mi_len'] = l3[i]
    elif pd == PD_MM and m['type'] == MM_CM_REEST_REQUEST:
        # 9.2.4: the key sequence number in the low half of the octet after the type
        m['cksn'] = l3[2] & 0x07
    elif pd == PD_MM and m['type'] == MM_IMSI_DETACH:
        # MS classmark 1, then the mobile identity (10.2.12).
        m['mi'] = parse_mi(l3[4:4 + l3[3]])
    elif pd == PD_RR and m['type'] == RR_PAGING_RESPONSE:
        m['cksn'] = l3[2] & 0x07
        n = l3[3]
        i = 4 + n
        m['mi'] = parse_mi(l3[i + 1:i + 1 + l3[i]])
    elif pd == PD_CC and m['type'] in (CC_SETUP, CC_EMERG_SETUP):
        # A mobile without a bearer capability asks for speech (10.5.4.5:
        # information transfer capability 0).
        m['itc'] = 0
        i = 2
        while i + 1 < len(l3):
            iei = l3[i]
            if iei & 0x80:   # type 1 or 2 element: one octet
                i += 1
                continue
            n = l3[i + 1]
            m.setdefault('lengths', {})[iei] = n
            if iei == IEI_CALLED_BCD:
                m['called'] = bcd.decode(l3[i + 3:i + 2 + n])
            elif iei == IEI_BEARER_CAP and n >= 1:
                m['itc'] = l3[i + 2] & 0x07
                m['bcap'] = bytes(l3[i + 2:i + 2 + n])
            elif iei == IEI_USER_USER and n >= 1:
                # 10.5.4.25: the protocol discriminator, then the information
                m['useruser'] = (l3[i + 2], bytes(l3[i + 3:i + 2 + n]))
            i += 2 + n
    elif pd == PD_CC and m['type'] == CC_START_DTMF and len(l3) >= 4 and l3[2] == IEI_KEYPAD:
        # 10.5.4.17: the key as an IA5 character
        m['key'] = chr(l3[3] & 0x7F)
    elif pd == PD_CC and m['type'] == CC_DISCONNECT and len(l3) > 3:
        m['cause'] = parse_cc_cause(l3[3:3 + l3[2]])
    elif pd == PD_CC and m['type'] in (CC_RELEASE, CC_RELEASE_COMPLETE) and len(l3) > 4 and l3[2] == IEI_CC_CAUSE:
        m['cause'] = parse_cc_cause(l3[4:4 + l3[3]])
    return m


# The longest values of the request's elements: an IMSI's mobile identity carries at most 15
# digits in 8 octets (10.5.1.4, 23.003 2.2), an IMEISV's 16 in 9; classmark 2 is 3 octets
# (10.5.1.6).
MI_IMSI_MAX = 8
MI_MAX = 9
CM2_LEN = 3


def over_long(m):
    """The element of a LOCATION UPDATING REQUEST or CM SERVICE REQUEST longer than
    its clause allows, as (name, its octets, the most allowed), else None: the
    mandatory element's content error that 24.008 8.5 answers with #96."""
    if m['pd'] != PD_MM or m['type'] not in (MM_LU_REQUEST, MM_CM_SERV_REQUEST):
        return None
    most = MI_IMSI_MAX if m['mi'][0] == 'imsi' else MI_MAX
    if m['mi_len'] > most:
        return ('mobile identity', m['mi_len'], most)
    if m['type'] == MM_CM_SERV_REQUEST and len(m['cm2']) > CM2_LEN:
        return ('classmark 2', len(m['cm2']), CM2_LEN)
    return None


def cut_to_limits(m):
    """The request m with its over-long elements cut to their longest values:
    what an MSC that copies them into buffers of that size goes on with."""
    m = dict(m)
    if m['mi'][0] == 'imsi':
        m['mi'] = ('imsi', m['mi'][1][:2 * MI_IMSI_MAX - 1])
    if 'cm2' in m:
        m['cm2'] = m['cm2'][:CM2_LEN]
    return m


# The longest values of the mobile's SETUP's elements (9.3.23.2), by identifier: the called
# party BCD number 41 octets (10.5.4.7: 43 with identifier and length, 80 digits), mandatory;
# the calling and called party subaddresses 21 (10.5.4.10, 10.5.4.8: 23), the user-user 33
# (10.5.4.25: 35 in a SETUP), optional.  A mandatory element beyond its limit is answered with
# #96 "Invalid mandatory information" (24.008 8.5), an optional one with #100 "Invalid
# information element contents".
SETUP_LIMITS = {IEI_CALLED_BCD: ('called party BCD number', 41, CAUSE_INVALID_MANDATORY_INFO),
                0x5D: ('calling party subaddress', 21, 0x64),
                0x6D: ('called party subaddress', 21, 0x64),
                0x7E: ('user-user', 33, 0x64)}


def setup_over_long(m):
    """The element of the mobile's SETUP longer than its clause allows, as (name, its
    octets, the most allowed, the cause of the RELEASE COMPLETE that refuses it, its element
    identifier), else None."""
    if m.get('pd') != PD_CC or m.get('type') != CC_SETUP:
        return None
    for iei, n in sorted(m.get('lengths', {}).items()):
        if iei in SETUP_LIMITS and n > SETUP_LIMITS[iei][1]:
            name, most, cause = SETUP_LIMITS[iei]
            return (name, n, most, cause, iei)
    return None


# The digits of a number in call control's SETUP indication: its text of 33 characters, the
# last the NUL.
SETUP_IND_DIGITS = 32


def cut_setup_to_limits(m):
    """The SETUP m with its called number cut to the 32 digits of call control's SETUP
    indication, an over-long user-user left out (the subaddresses are not relayed): what an
    MSC that copies the number into the indication's buffer without looking at its length
    goes on with."""
    m = dict(m)
    if 'called' in m:
        m['called'] = m['called'][:SETUP_IND_DIGITS]
    if m.get('lengths', {}).get(IEI_USER_USER, 0) > SETUP_LIMITS[IEI_USER_USER][1]:
        # an optional element it cannot use taken as not present (24.008 8.7.1)
        m.pop('useruser', None)
    return m


def parse_cc_cause(v):
    """The value of a cause (10.5.4.11): after octet 3, and octet 3a when
    octet 3's extension bit announces it; None if it is cut short."""
    i = 1 if v and v[0] & 0x80 else 2
    return v[i] & 0x7F if len(v) > i else None


def mm(msg_type, body=b''):
    return bytes([PD_MM, msg_type]) + bytes(body)


def lu_accept(plmn, lac, tmsi=None):
    body = lai(plmn, lac)
    if tmsi is not None:
        body += bytes([IEI_MOBILE_ID, 5]) + tmsi_mi(tmsi)
    return mm(MM_LU_ACCEPT, body)


def lu_reject(cause):
    return mm(MM_LU_REJECT, [cause])


def auth_request(rand, autn=None, cksn=0):
    """AUTHENTICATION REQUEST (9.2.2): the key sequence number beside a
    spare half octet, RAND, and AUTN for UMTS authentication."""
    body = bytes([cksn & 0x07]) + bytes(rand)
    if autn is not None:
        body += bytes([IEI_AUTN, len(autn)]) + bytes(autn)
    return mm(MM_AUTH_REQUEST, body)


def cm_serv_accept():
    return mm(MM_CM_SERV_ACCEPT)


def cm_serv_reject(cause):
    return mm(MM_CM_SERV_REJECT, [cause])


def cc_mt(ti, msg_type, body=b''):
    """Network to mobile: ti as the mobile sends it (flag and value), the
    flag inverted (24.007 11.2.3.1.3): flag 1 on a call the mobile
    originated, flag 0 on one the network set up."""
    return bytes([(((ti & 0x0F) ^ 0x08) << 4) | PD_CC, msg_type]) + bytes(body)


# Presentation indicator of a calling number (10.5.4.9 octet 3a)
PRESENTATION_ALLOWED = 0
PRESENTATION_RESTRICTED = 1


# Radio channel requirement of a bearer capability (10.5.4.5 octet 3, bits 7 and 6): towards
# the mobile the bits are spare, set to 0 and 1; the mobile's dual-rate codings.
RADIO_NW_TO_MS, RADIO_DUAL_HR, RADIO_DUAL_FR = 0x01, 0x02, 0x03
# The speech versions (10.5.4.5 octets 3a etc.) a mobile-terminated SETUP offers: FR3, HR3,
# OHR3, FR2, FR1, HR1, as the real MSC offers them.
MT_SPEECH_VERSIONS = (0x04, 0x05, 0x0B, 0x02, 0x00, 0x01)


def bearer_cap(itc, speech_versions=(), data_octets=b'', radio=RADIO_NW_TO_MS):
    """A bearer capability's contents (10.5.4.5): octet 3 with the information
    transfer capability, circuit mode, GSM coding and the radio channel requirement
    (towards the mobile coded 01), then for speech the speech versions (octets 3a etc.,
    each closing bit 8 but the last's clear), for data the octets 4 on."""
    octet3 = ((radio & 0x03) << 5) | (itc & 0x07)
    if itc == 0 and speech_versions:
        return bytes([octet3]) + bytes(v & 0x0F for v in speech_versions[:-1]) + \
            bytes([0x80 | (speech_versions[-1] & 0x0F)])
    return bytes([0x80 | octet3]) + bytes(data_octets)


# Octets 4 to 6c of a data bearer capability left as a cleared structure gives them: each
# octet 0 but for the extension bits that end its group (10.5.4.5) -- an access identity,
# layer 1 identity and intermediate rate of 00, signalling access protocol 0.
UNINITIALISED_DATA_OCTETS = bytes([0x80, 0x80, 0x00, 0x00, 0x00, 0x80])


def data_bearer_cap(itc, d, intermediate_rate=None):
    """A data call's bearer capability towards the mobile (10.5.4.5) from call control's data
    fields d (mncc.BCAP_DATA_FIELDS): octet 3 (radio channel requirement 01), octet 4
    (unstructured, full duplex, point-to-point, on demand), 5 (access identity 00, the rate
    adaption and signalling access protocol, I.440/450 where call control gives none), 6
    (layer 1 identity 01, default protocol, the synchrony), 6a (stop bits, no in-band
    negotiation, data bits, user rate), 6b (the
    intermediate rate, no network independent clock, the parity) and 6c (connection element,
    modem type).  The intermediate rate of V.110 is 16 kbit/s (11) for 9.6 kbit/s, 8 kbit/s
    (10) below it, unless intermediate_rate gives another."""
    if intermediate_rate is None:
        intermediate_rate = 0x3 if d.get('user_rate') == 0x5 else 0x2
    # Call control's "none" (0) is no signalling access protocol of 10.5.4.5, where 0 is
    # reserved: I.440/450 (1), as the real MSC codes it whatever call control gave.
    octets = [0x80 | 0x38,
              0x80 | ((d.get('rate_adaptation', 1) & 0x03) << 3) | ((d.get('sig_access') or 1) & 0x07),
              0x20 | (d.get('async', 1) & 0x01),
              (0x40 if d.get('nr_stop_bits') == 2 else 0) | (0 if d.get('nr_data_bits') == 7 else 0x10) |
              (d.get('user_rate', 0) & 0x0F),
              ((intermediate_rate & 0x03) << 5) | (d.get('parity', 3) & 0x07),
              0x80 | ((d.get('transp', 0) & 0x03) << 5) | (d.get('modem_type', 0) & 0x1F)]
    return bearer_cap(itc, data_octets=bytes(octets))


def bcap_octets(bcap):
    """The mobile's bearer capability taken apart (10.5.4.5): its information transfer
    capability, radio channel requirement, speech versions in its order and the octets
    from 4 on."""
    if not bcap:
        return 0, RADIO_NW_TO_MS, [0], b''
    itc, radio = bcap[0] & 0x07, (bcap[0] >> 5) & 0x03
    versions, i = [], 1
    if not bcap[0] & 0x80:
        while i < len(bcap):
            versions.append(bcap[i] & 0x0F)
            i += 1
            if bcap[i - 1] & 0x80:
                break
    return itc, radio, versions, bytes(bcap[i:])


def call_proceeding(ti, bcap=None):
    """CALL PROCEEDING (9.3.3), with a bearer capability where the network
    specifies one."""
    body = bytes([IEI_BEARER_CAP, len(bcap)]) + bcap if bcap else b''
    return cc_mt(ti, CC_CALL_PROCEEDING, body)


def cc_setup_mt(ti, calling, ton=1, plan=1, presentation=PRESENTATION_ALLOWED, screening=0,
                radio=RADIO_NW_TO_MS, speech_versions=MT_SPEECH_VERSIONS, called=None, called_type=(1, 1),
                bcap=None, useruser=None, redirecting=None):
    """SETUP to the mobile (9.3.23.1): speech, the radio channel requirement
    coded towards the mobile (10.5.4.5 octet 3: 01), the speech versions FR3,
    HR3, OHR3, FR2, FR1, HR1 (octets 3a), and the calling number with the
    type, plan and presentation call control gave (10.5.4.9); octet 3a only
    when presentation is not simply allowed.  A number whose presentation is
    restricted (24.081 CLIR) is not shown: the element carries no digits.  called, where
    given, is a Called Party BCD Number after it, of called_type's type and plan (10.5.4.7),
    which the network may repeat.  bcap, where given, is a data call's bearer capability
    (data_bearer_cap()) in place of the speech one.  useruser, where given, is call control's
    user-user information, its protocol discriminator and octets (10.5.4.25), in a User-user
    element after the numbers.  redirecting, where given, is the number a forwarded call came
    from, its digits and (type, plan, presentation, screening), in a Redirecting Party BCD
    Number after the called one (10.5.4.21a).  A calling number None is left out of the SETUP
    (the element is optional, 9.3.23.1)."""
    if bcap is None:
        bcap = bearer_cap(0, speech_versions, radio=radio)
    # (an empty bcap: a SETUP without Bearer Capability)
    body = bytes([IEI_BEARER_CAP, len(bcap)]) + bcap if bcap else b''
    if calling is not None:
        number = party_number('' if presentation == PRESENTATION_RESTRICTED else calling, (ton, plan, presentation,
                                                                                            screening))
        body += bytes([IEI_CALLING_BCD, len(number)]) + number
    if called is not None:
        called_number = bytes([0x80 | ((called_type[0] & 0x07) << 4) | (called_type[1] & 0x0F)]) + bcd.encode(called)
        body += bytes([IEI_CALLED_BCD, len(called_number)]) + called_number
    if redirecting is not None:
        digits, kind = redirecting
        number = party_number(digits, kind)
        body += bytes([IEI_REDIRECTING_BCD, len(number)]) + number
    if useruser is not None:
        proto, info = useruser
        body += bytes([IEI_USER_USER, 1 + len(info), proto & 0xFF]) + info
    return cc_mt(ti, CC_SETUP, body)


def party_number(digits, kind):
    """The contents of a number in the calling number's form (the calling, redirecting and
    connected numbers, 10.5.4.9, 10.5.4.21a, 10.5.4.13): octet 3 of kind's type and plan, octet
    3a of its presentation and screening only when presentation is not simply allowed, then the
    digits in BCD."""
    ton, plan, presentation, screening = kind
    octet3 = ((ton & 0x07) << 4) | (plan & 0x0F)
    if presentation == 0 and screening == 0:
        number = bytes([0x80 | octet3])
    else:
        number = bytes([octet3, 0x80 | ((presentation & 0x03) << 5) | (screening & 0x03)])
    return number + bcd.encode(digits)


def cc_connect(ti, connected=None):
    """CONNECT to the calling mobile (9.3.5.1), with call control's connected number, its
    digits and (type, plan, presentation, screening), where given (10.5.4.13, 24.081 3)."""
    body = b''
    if connected is not None:
        number = party_number(*connected)
        body = bytes([IEI_CONNECTED_NUMBER, len(number)]) + number
    return cc_mt(ti, CC_CONNECT, body)


def cc_cause(value, location=0x2, diagnostic=b''):
    """Cause (10.5.4.11): coding standard GSM, location (default: public
    network serving the local user), the value with the extension bit, and
    the diagnostic octets after it."""
    return bytes([2 + len(diagnostic), 0xE0 | location, 0x80 | value]) + bytes(diagnostic)


def cc_cause_overwritten(timer_name):
    """The cause element of a newer MSC release at a timer's expiry: the
    timer's digits as diagnostic written over the value octet, so that
    "303" reads as cause #51 with the extension bit clear."""
    diag = timer_name.lstrip('T').encode() + b'\0'
    return bytes([1 + len(diag), 0xE0]) + diag


def release_complete(ti, cause):
    return cc_mt(ti, CC_RELEASE_COMPLETE, bytes([IEI_CC_CAUSE]) + cc_cause(cause))


def cc_cause_without_ext_bit(value):
    """The cause element of a recent MSC release's STATUS: location user,
    coding GSM, octet 3's extension bit left at 0, and the value with its own
    bit, "02 60 9E" for #30, which a reader that knows octet 3a (10.5.4.11)
    takes for an octet 3a without a value octet after it."""
    return bytes([2, 0x60, 0x80 | value])


def status(ti, cause, state, without_ext_bit=False):
    """STATUS (9.3.27): the cause, then the call state (10.5.4.6) coded
    for GSM PLMNs; without_ext_bit, the cause as a recent release writes it."""
    element = cc_cause_without_ext_bit(cause) if without_ext_bit else cc_cause(cause)
    return cc_mt(ti, CC_STATUS, element + bytes([0xC0 | state]))


def start_dtmf_ack(ti, key):
    return cc_mt(ti, CC_START_DTMF_ACK, bytes([IEI_KEYPAD, ord(key) & 0x7F]))


def disconnect(ti, cause=16, diagnostic=b'', location=None):
    """DISCONNECT with the cause, of the location given (cc_cause's own where None)."""
    if location is None:
        return cc_mt(ti, CC_DISCONNECT, cc_cause(cause, diagnostic=diagnostic))
    return cc_mt(ti, CC_DISCONNECT, cc_cause(cause, location, diagnostic))


def release(ti, cause=16, location=0x2):
    return cc_mt(ti, CC_RELEASE, bytes([IEI_CC_CAUSE]) + cc_cause(cause, location))


# The uplink side, for the test's own mobile.
def lu_request(plmn, lac, imsi):
    mi = imsi_mi(imsi)
    return mm(MM_LU_REQUEST, bytes([0x70 | 0x02]) + lai(plmn, lac) + bytes([0x53, len(mi)]) + mi)


def tmsi_realloc_complete():
    return mm(MM_TMSI_REALLOC_COMPLETE)


def paging_response(mi):
    return bytes([PD_RR, RR_PAGING_RESPONSE, 0x07, 3, 0x57, 0x58, 0xA6, len(mi)]) + mi


def cm_serv_request(mi, service=1):
    return mm(MM_CM_SERV_REQUEST, bytes([0x70 | service, 3, 0x57, 0x58, 0xA6, len(mi)]) + mi)
