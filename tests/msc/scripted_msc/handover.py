"""Inter-BSC handover of a call on the A interface (3GPP TS 48.008 3.1.5 and
TS 23.009 6.1): the neighbour cells of the MSC's configuration, the HANDOVER
REQUIRED of the serving BSC, the new SCCP connection that the MSC opens to
the target BSC with its HANDOVER REQUEST, the HANDOVER COMMAND relayed to
the serving BSC, and the switch of the call's media and connection once the
mobile has arrived.

The neighbours come from the VTY of the "msc" node:
    neighbor a cgi MCC MNC LAC CI ran-pc Z.N.S     a BSC, by point code
    neighbor a cgi MCC MNC LAC CI msc-ipa-name N   a cell of another MSC
    no neighbor a cgi MCC MNC LAC CI ...           removes the cell
A BSC is found by the point code it gave as calling address in its RESET.
A cell of another MSC is reached over the E interface that GSUP carries
(3GPP TS 29.002 inter-MSC messages, each BSSMAP message of TS 29.010 as an
AN-APDU): this MSC stays the anchor, hands the call out and takes it back
when the other MSC asks for a subsequent handover to one of its cells."""
import asyncio
import struct
import types

import auth
import bssmap
import cc as call_control
import dtap
import ie_faults
import gsup
import mncc
import sccp

# Message types (3.2.2.1) and elements (3.2.2) of the handover.
HANDOVER_REQUEST = 0x10
HANDOVER_REQUIRED = 0x11
HANDOVER_REQUEST_ACK = 0x12
HANDOVER_COMMAND = 0x13
HANDOVER_COMPLETE = 0x14
HANDOVER_SUCCEEDED = 0x15
HANDOVER_FAILURE = 0x16
HANDOVER_REQUIRED_REJECT = 0x1A
HANDOVER_DETECT = 0x1B

IE_ENCRYPTION_INFO = 0x0A
IE_CM1 = 0x1D
IE_CM2 = 0x12
IE_CM3 = 0x13
IE_CHOSEN_ENC_ALG = 0x2C

CAUSE_HANDOVER_SUCCESSFUL = 0x0B
CAUSE_EQUIPMENT_FAILURE = 0x20
CAUSE_NO_RADIO_RESOURCE = 0x21
CAUSE_INVALID_CELL = 0x27

# Elements that are not type-length-value: their whole length, identifier
# included (3.2.2: CIC, response request, chosen channel, chosen encryption
# algorithm, downlink DTX flag, talker flag, speech version, Kc128, classmark
# 1, current channel type 1).
FIXED_LENGTH = {0x01: 3, 0x1B: 1, 0x21: 2, 0x2C: 2, 0x19: 2, 0x35: 1, 0x40: 2, 0x83: 17, IE_CM1: 2, 0x31: 2}

# Cell identification discriminators of a Cell Identifier List (3.2.2.27)
# and the octets of one entry.
DISC_CGI, DISC_LAC_CI, DISC_CI, DISC_LAI, DISC_LAC = 0, 1, 2, 4, 5
ENTRY_LEN = {DISC_CGI: 7, DISC_LAC_CI: 4, DISC_CI: 2, DISC_LAI: 5, DISC_LAC: 2}

# How long the MSC waits for the target BSC's answers.
T_TARGET = 5.0
# How long it waits for the target's HANDOVER REQUEST ACKNOWLEDGE (or HANDOVER FAILURE) after
# its HANDOVER REQUEST before it gives the handover up: no 3GPP value, 10 s as the real MSC
# waits (MSC_Settings.mp_msc_ho_request_ack_guard; check_settings_defaults.py compares them).
# The fault ho_request_ack_wait_long waits three times as long.
T_REQUEST_ACK = 10.0
# How long a call may stay with the other MSC before it comes back.
T_REMOTE = 30.0

# GSUP inter-MSC messages and their elements.
E_PREPARE_HANDOVER_REQUEST, E_PREPARE_HANDOVER_ERROR, E_PREPARE_HANDOVER_RESULT = 0x34, 0x35, 0x36
E_PREPARE_SUBSEQUENT_HANDOVER_REQUEST, E_PREPARE_SUBSEQUENT_HANDOVER_ERROR = 0x38, 0x39
E_PREPARE_SUBSEQUENT_HANDOVER_RESULT = 0x3A
E_SEND_END_SIGNAL_REQUEST = 0x3C
E_PROCESS_ACCESS_SIGNALLING_REQUEST = 0x40
E_FORWARD_ACCESS_SIGNALLING_REQUEST = 0x44
E_CLOSE = 0x47
E_ABORT = 0x4B
E_TYPES = range(0x34, 0x4C)
IE_SOURCE_NAME = 0x60
IE_DESTINATION_NAME = 0x61
IE_AN_APDU = 0x62
MSG_CLASS_INTER_MSC = 4
AN_PROTO_48006 = 1
# The name this MSC gives itself on the E interface (an IPA unit name with
# its terminating zero, as the other MSC's name comes).
LOCAL_NAME = b'MSC-00-00-00-00-00-00\0'


def request_classmarks(m):
    """The classmark that the first layer 3 message of a connection gives
    (its decoded form, dtap.decode): classmark 1 of a LOCATION UPDATING
    REQUEST or an IMSI DETACH INDICATION (24.008 9.2.15, 9.2.12), classmark 2
    of a CM SERVICE REQUEST, a CM RE-ESTABLISHMENT REQUEST (9.2.9, 9.2.4) or a
    PAGING RESPONSE (44.018 9.1.25), as {'cm1': ...} or {'cm2': ...}."""
    raw = m['raw'] if m else b''
    kind = (m['pd'], m['type']) if m else None
    if kind == (dtap.PD_MM, dtap.MM_LU_REQUEST) and len(raw) > 8:
        return {'cm1': raw[8:9]}
    if kind == (dtap.PD_MM, dtap.MM_IMSI_DETACH) and len(raw) > 2:
        return {'cm1': raw[2:3]}
    if kind in ((dtap.PD_MM, dtap.MM_CM_SERV_REQUEST), (dtap.PD_MM, dtap.MM_CM_REEST_REQUEST),
                (dtap.PD_RR, dtap.RR_PAGING_RESPONSE)) \
            and len(raw) > 4 + raw[3]:
        return {'cm2': raw[4:4 + raw[3]]}
    return {}


def note_classmarks(c, found):
    """What the mobile gave of its classmarks on connection c (its request,
    a CLASSMARK UPDATE), each the newest of its kind: kept with the
    connection and, once the connection names its subscriber, with the
    subscriber, as a real MSC's VLR keeps them from one connection to the
    next (a HANDOVER REQUEST relays them, 48.008 3.2.1.8)."""
    c.classmarks.update(found)
    if c.sub is not None:
        c.sub.classmarks.update(found)


def note_classmark_update(c, item):
    """A CLASSMARK UPDATE on connection c (48.008 3.2.1.29): its classmark 2
    and classmark 3."""
    if item[0] != 'bssmap' or item[1][:1] != bytes([bssmap.CLASSMARK_UPDATE]):
        return
    if c.link.msc.faults.on('ho_classmark_update_ignored', c.sub.imsi if c.sub else None):
        print('handover: fault: the classmarks of a CLASSMARK UPDATE not kept', flush=True)
        return
    try:
        ies = elements(item[1])
    except ValueError:
        return
    note_classmarks(c, {k: ies[iei] for k, iei in (('cm2', IE_CM2), ('cm3', IE_CM3)) if iei in ies})


# The classmarks of a CLASSMARK UPDATE, each the value part of the mobile's (48.008 3.2.2.19,
# 3.2.2.20): the classmark 2 of 3 octets (24.008 10.5.1.6), the classmark 3 of at most 34 octets
# with its identifier and length (10.5.1.7), 32 of value.
CM2_MAX = 3
CM3_MAX = 32
CLASSMARK_MAX = {IE_CM2: CM2_MAX, IE_CM3: CM3_MAX}


def classmark_update_over_long(msg):
    """Of a CLASSMARK UPDATE's BSSMAP message msg whose Classmark Information Type 2 or 3 is
    longer than it may be: the first such element's length octet in the message (1 the message
    type), its length and the longest it may be; None for any other message."""
    if msg[:1] != bytes([bssmap.CLASSMARK_UPDATE]):
        return None
    i = 1
    while i + 1 < len(msg):
        most = CLASSMARK_MAX.get(msg[i])
        if most is not None and msg[i + 1] > most:
            return i + 1, msg[i + 1], most
        i += 2 + msg[i + 1]
    return None


def classmark_update_cut(msg):
    """The CLASSMARK UPDATE msg with its over-long classmark cut to its longest."""
    at, n, most = classmark_update_over_long(msg)
    return msg[:at] + bytes([most]) + msg[at + 1:at + 1 + most] + msg[at + 1 + n:]


def bind_classmarks(c, sub):
    """Connection c names subscriber sub: what it gave before is the
    subscriber's now."""
    sub.classmarks.update(c.classmarks)


def _classmarks(call):
    """The classmarks the mobile of the call gave last: what its subscriber
    holds, what the call's connection gave over it."""
    cms = dict(call.sub.classmarks)
    cms.update(call.c.classmarks)
    return cms


def elements(msg, start=1):
    """The elements of a BSSMAP message after its type, the first of each
    identifier; raises ValueError on a truncated element."""
    out, i = {}, start
    while i < len(msg):
        iei = msg[i]
        if iei in FIXED_LENGTH:
            n = FIXED_LENGTH[iei]
            value = msg[i + 1:i + n]
        else:
            if i + 2 > len(msg):
                raise ValueError('element 0x%02x without length' % iei)
            n = 2 + msg[i + 1]
            value = msg[i + 2:i + n]
        if i + n > len(msg):
            raise ValueError('element 0x%02x runs past the message' % iei)
        out.setdefault(iei, bytes(value))
        i += n
    return out


def plmn(mcc, mnc):
    """MCC and MNC digits as the three octets of 24.008 10.5.1.3 (a two-digit
    MNC has the filler F in place of its third digit)."""
    if len(mcc) != 3 or len(mnc) not in (2, 3) or not (mcc + mnc).isdigit():
        raise ValueError('MCC %r, MNC %r' % (mcc, mnc))
    d = [int(x) for x in mcc]
    m = [int(x) for x in mnc] + ([0xF] if len(mnc) == 2 else [])
    return bytes([(d[1] << 4) | d[0], (m[2] << 4) | d[2], (m[1] << 4) | m[0]])


def point_code(text):
    """An ITU point code in 3-8-3 notation ("0.24.1" is 193)."""
    parts = [int(p) for p in text.split('.')]
    if len(parts) != 3 or not (0 <= parts[0] < 8 and 0 <= parts[1] < 256 and 0 <= parts[2] < 8):
        raise ValueError('point code %r' % text)
    return (parts[0] << 11) | (parts[1] << 3) | parts[2]


def cgi(cell):
    """(plmn, lac, ci) as the seven octets of a CGI."""
    return bytes(cell[0]) + struct.pack('>HH', cell[1], cell[2])


def parse_cell_list(v):
    """The cells of a Cell Identifier List, each a dict with the parts its
    discriminator gives (plmn, lac, ci)."""
    if not v:
        return []
    disc = v[0] & 0x0F
    n = ENTRY_LEN.get(disc)
    if n is None:
        return []
    cells = []
    for i in range(1, len(v) - n + 1, n):
        e = v[i:i + n]
        if disc == DISC_CGI:
            cells.append({'plmn': e[:3], 'lac': struct.unpack('>H', e[3:5])[0],
                          'ci': struct.unpack('>H', e[5:7])[0]})
        elif disc == DISC_LAC_CI:
            cells.append({'lac': struct.unpack('>H', e[:2])[0], 'ci': struct.unpack('>H', e[2:4])[0]})
        elif disc == DISC_CI:
            cells.append({'ci': struct.unpack('>H', e)[0]})
        elif disc == DISC_LAI:
            cells.append({'plmn': e[:3], 'lac': struct.unpack('>H', e[3:5])[0]})
        else:
            cells.append({'lac': struct.unpack('>H', e)[0]})
    return cells


class Neighbours:
    """The neighbour cells of the MSC's configuration: (plmn, lac, ci) to
    ('ran-pc', point code) or ('msc', IPA name)."""

    def __init__(self):
        self.cells = {}

    def configure(self, node, line):
        """A line of the "msc" node; others are not ours.  Returns an error
        text for the VTY, or None."""
        words = line.split()
        if node != 'config-msc':
            return None
        remove = words[:1] == ['no']
        if remove:
            words = words[1:]
        if words[:3] != ['neighbor', 'a', 'cgi']:
            return None
        try:
            cell = (plmn(words[3], words[4]), int(words[5]), int(words[6]))
            if remove:
                self.cells.pop(cell, None)
            elif words[7:8] == ['ran-pc'] and len(words) == 9:
                self.cells[cell] = ('ran-pc', point_code(words[8]))
            elif words[7:8] == ['msc-ipa-name'] and len(words) == 9:
                self.cells[cell] = ('msc', words[8])
            else:
                return '% Unknown neighbor target'
        except (IndexError, ValueError) as e:
            return '%% Invalid neighbor: %s' % e
        return None

    def lookup(self, wanted):
        """The first cell of the list that a neighbour entry covers:
        (cell, target), or None."""
        for w in wanted:
            for cell, target in self.cells.items():
                if all(cell[k] == w[key] for k, key in ((0, 'plmn'), (1, 'lac'), (2, 'ci')) if key in w):
                    return cell, target
        return None


# -- messages the MSC sends -----------------------------------------------

def _classmark_elements(cms):
    """The classmark elements of a HANDOVER REQUEST from the mobile's
    classmarks: its classmark 2 (3.2.2.19), else its classmark 1 (3.2.2.30,
    a fixed-length element); its classmark 3 apart (3.2.2.20)."""
    if 'cm2' in cms:
        first = bssmap.tlv(IE_CM2, cms['cm2'])
    elif 'cm1' in cms:
        first = bytes([IE_CM1]) + cms['cm1']
    else:
        print('handover: the mobile gave no classmark', flush=True)
        first = b''
    return first, (bssmap.tlv(IE_CM3, cms['cm3']) if 'cm3' in cms else b'')


def handover_request(channel_type, cms, serving, target, cause, aoip=None, codecs=b'\x80',
                     call_id=None, imsi=None, msc_chosen=None, ciphering=None):
    """HANDOVER REQUEST (3.2.1.8), elements in the order of its table: the
    encryption information of the ciphering the serving BSS runs (ciphering,
    as _ciphering gives it: permitted algorithms and key, 3.2.2.10), else
    permitting only "no encryption" without a key, the classmark the mobile
    gave last (cms, as _classmarks gives them), the serving and the target cell as CGIs, the
    cause the serving BSC gave, the mobile's classmark 3 where it gave one,
    the subscriber's IMSI (as the real MSC names it to the new BSS), the
    media gateway's address for the new BSS, the MSC's preferred codecs and
    the call identifier; with ciphering the serving BSS's chosen algorithm
    (3.2.2.44) after the classmark 3 and, where A5/4 is permitted, the Kc128
    (3.2.2.109) after the call identifier; msc_chosen a Speech Codec (MSC
    Chosen), which the table puts after the later releases' elements (none of
    them sent here).  codecs None leaves the codec list out."""
    cm, cm3 = _classmark_elements(cms)
    encryption, chosen, kc128 = [0x01], b'', b''
    if ciphering is not None:
        permitted, kc, alg, key128 = ciphering
        encryption = bytes([permitted]) + kc
        chosen = bytes([IE_CHOSEN_ENC_ALG, alg])
        if permitted & 0x10 and key128 is not None:
            kc128 = auth.kc128_element(key128)
    body = (bytes([HANDOVER_REQUEST]) + bssmap.tlv(bssmap.IE_CHANNEL_TYPE, channel_type) +
            bssmap.tlv(IE_ENCRYPTION_INFO, encryption) + cm +
            bssmap.tlv(bssmap.IE_CELL_ID, b'\x00' + cgi(serving)) +
            bssmap.tlv(bssmap.IE_CELL_ID, b'\x00' + cgi(target)) +
            bssmap.tlv(bssmap.IE_CAUSE, cause) + cm3 + chosen)
    if imsi is not None:
        body += bssmap.tlv(bssmap.IE_IMSI, dtap.imsi_mi(imsi))
    if aoip is not None:
        body += bssmap.aoip_tla(aoip[0], aoip[1])
    if codecs is not None:
        body += bssmap.tlv(bssmap.IE_CODEC_LIST_MSC, codecs)
    if call_id is not None:
        body += bytes([bssmap.IE_CALL_ID]) + struct.pack('<I', call_id)
    body += kc128
    if msc_chosen is not None:
        body += bssmap.tlv(bssmap.IE_SPEECH_CODEC, msc_chosen)
    return bssmap.bssmap(body)


def _first_codec(codecs):
    """The first codec element (3.2.2.103) of a codec list."""
    for _, element, _ in bssmap.SPEECH_VERSIONS.values():
        if codecs.startswith(element):
            return element
    return codecs[:1]


def handover_command(l3, target):
    """HANDOVER COMMAND (3.2.1.11) with the target BSC's RR HANDOVER COMMAND
    as layer 3 information, and the Cell Identifier of the target cell
    (target, as the HANDOVER REQUIRED asked for it: its CGI), which 3.2.1.11
    lets the MSC add and the real MSC adds."""
    return bssmap.bssmap(bytes([HANDOVER_COMMAND]) + bssmap.tlv(bssmap.IE_L3_INFO, l3) +
                         bssmap.tlv(bssmap.IE_CELL_ID, b'\x00' + cgi(target)))


def handover_succeeded():
    return bssmap.bssmap(bytes([HANDOVER_SUCCEEDED]))


def handover_required_reject(cause):
    return bssmap.bssmap(bytes([HANDOVER_REQUIRED_REJECT]) + bssmap.tlv(bssmap.IE_CAUSE, [cause]))


def e_message(msg_type, imsi, source, destination, bssap=None):
    """An inter-MSC message: IMSI, message class, source and destination
    name, and the BSSAP message as AN-APDU when there is one."""
    ies = [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)), (gsup.IE_MSG_CLASS, [MSG_CLASS_INTER_MSC]),
           (IE_SOURCE_NAME, source), (IE_DESTINATION_NAME, destination)]
    if bssap is not None:
        ies.append((IE_AN_APDU, bytes([AN_PROTO_48006]) + bssap))
    return gsup.encode(msg_type, ies)


def e_bssmap(m):
    """The BSSMAP message of an inter-MSC message's AN-APDU, or None."""
    apdu = m['ies'].get(IE_AN_APDU, b'')
    if len(apdu) < 2 or apdu[0] != AN_PROTO_48006:
        return None
    try:
        kind = bssmap.decode_bssap(apdu[1:])
    except ValueError:
        return None
    return kind[1] if kind[0] == 'bssmap' and kind[1] else None


def on_gsup(msc, m):
    """An inter-MSC message from GSUP, for the handover that waits on that
    subscriber: True when it was one."""
    if m['type'] not in E_TYPES:
        return False
    queue = msc.e_queues.get(m.get('imsi'))
    if queue is None:
        print('handover: inter-MSC message 0x%02x for no handover' % m['type'], flush=True)
    else:
        queue.put_nowait(m)
    return True


async def _e_recv(queue, types, timeout):
    """The next inter-MSC message of one of these types; None after timeout
    or on an abort."""
    loop = asyncio.get_running_loop()
    end = loop.time() + timeout
    while True:
        try:
            m = await asyncio.wait_for(queue.get(), max(0.0, end - loop.time()))
        except asyncio.TimeoutError:
            return None
        if m['type'] in types:
            return m
        if m['type'] == E_ABORT:
            return None


# -- the procedure ----------------------------------------------------------

def link_by_pc(msc, pc):
    """The A link whose BSC reset from point code pc, the newest one: a BSC
    that reconnected is on its last link, and the links of earlier test
    cases stay in the list after they closed."""
    for link in reversed(msc.links):
        if link.reset_seen and link.bsc_addr is not None and \
                sccp.parse_address(link.bsc_addr).get('pc') == pc:
            return link
    return None


async def _connect(old, link, pc, target_cell, data):
    """A new SCCP connection to the BSC at point code pc, opened with data
    (Q.714 3.2); the connection once confirmed, None when refused or
    unanswered."""
    new = await link.connect(sccp.address(pc=pc), data, T_TARGET)
    if new is not None:
        # The VTY goes on showing the cell the subscriber was last seen in
        # (no message of the new BSC names one); the next handover starts
        # from the cell this one went to.
        new.cell, new.ho_cell = old.cell, target_cell
    return new


async def recv_request_ack(msc, call, new):
    """The target's answer to the HANDOVER REQUEST on its connection new: its HANDOVER REQUEST
    ACKNOWLEDGE or HANDOVER FAILURE, None after T_REQUEST_ACK.  The fault ho_failure_ignored
    takes a HANDOVER FAILURE for nothing and waits on for the acknowledgement until then; the
    fault ho_request_ack_wait_long waits three times as long."""
    loop = asyncio.get_running_loop()
    wait = T_REQUEST_ACK
    if msc.faults.on('ho_request_ack_wait_long', call.sub.imsi):
        wait = 3 * T_REQUEST_ACK
        print('handover: fault: the wait for the HANDOVER REQUEST ACKNOWLEDGE runs %.1f s' % wait, flush=True)
    end = loop.time() + wait
    while True:
        ack = await recv_types(new, [HANDOVER_REQUEST_ACK, HANDOVER_FAILURE], max(0.0, end - loop.time()))
        if ack and ack[0] == HANDOVER_FAILURE and msc.faults.on('ho_failure_ignored', call.sub.imsi):
            print('handover: fault: the HANDOVER FAILURE ignored, the acknowledgement awaited until the MSC\'s '
                  'own timer', flush=True)
            continue
        return ack


async def recv_types(conn, types, timeout=T_TARGET):
    """The next BSSMAP message of one of these types on the connection;
    None after timeout or when the BSC released it."""
    want = {bytes([t]) for t in types}
    try:
        return await conn.recv_first(
            lambda i: i[1] if i[0] == 'bssmap' and i[1][:1] in want else None, timeout)
    except Exception:  # the connection went away
        return None


# What _target_answer gives when the serving BSS told that the mobile went back to it.
REVERTED = b'reverted'


async def _reverted(conn):
    """The serving BSS's HANDOVER FAILURE on its connection conn once the HANDOVER COMMAND is
    out: the mobile could not reach the target and is back on its old channel (3.1.5.3.2).  It
    is taken out of the connection's queue where it stands; whatever else the connection
    carried meanwhile stays there in its order, for the call once the handover has ended."""
    while True:
        q = conn.queue._queue
        for item in list(q):
            if item and item[0] == 'bssmap' and item[1][:1] == bytes([HANDOVER_FAILURE]):
                q.remove(item)
                return item[1]
        await asyncio.sleep(0.05)


async def _target_answer(call, new, types):
    """As recv_types on the target's connection, REVERTED where the serving BSS's HANDOVER
    FAILURE came first (_reverted); call control's messages that
    come meanwhile are served with the call still on the old BSS (a DISCONNECT
    request sends the DISCONNECT there), as a real MSC serves them until the
    HANDOVER COMPLETE has reached it: behind an STP path (--a-delay) a request
    that call control sent after that COMPLETE may come first."""
    loop = asyncio.get_running_loop()
    target = loop.create_task(recv_types(new, types))
    back = loop.create_task(_reverted(call.c))
    try:
        while True:
            cc = loop.create_task(call.mncc_queue.get())
            done, _ = await asyncio.wait({target, cc, back}, return_when=asyncio.FIRST_COMPLETED)
            if cc in done:
                m = cc.result()
                print('handover: MNCC message 0x%x served on the old BSS during the handover' % m['type'],
                      flush=True)
                await call_control.dispatch_mncc(call, m)
            else:
                cc.cancel()
            if target in done:
                return target.result()
            if back in done and call.msc.faults.on('ho_reverted_target_kept', call.sub.imsi):
                # as an MSC that waits for the target's HANDOVER COMPLETE until its own timer
                print('handover: fault: HANDOVER FAILURE of the serving BSS ignored, the target awaited',
                      flush=True)
                back = loop.create_future()
            elif back in done:
                print('handover: HANDOVER FAILURE of the serving BSS: the mobile back on its old channel',
                      flush=True)
                target.cancel()
                return REVERTED
    finally:
        back.cancel()


def _ack_elements(ack):
    """The elements of a HANDOVER REQUEST ACKNOWLEDGE; none for anything
    else, or for one that does not parse."""
    if not ack or ack[0] != HANDOVER_REQUEST_ACK:
        return {}
    try:
        return elements(ack)
    except ValueError as e:
        print('handover: HANDOVER REQUEST ACKNOWLEDGE not understood: %s' % e, flush=True)
        return {}


def _ack_address_wrong(msc, call, ack_ies):
    """An AoIP Transport Layer Address of the acknowledgement of a length 3.2.2.102 does not
    give (6 octets for IPv4, 18 for IPv6): a content error of the target's message (48.008
    3.1.19), the call cannot be moved there, and the handover is given up (True).  The fault
    ho_ack_limit_truncated cuts it to the longest form it reaches and goes on with it."""
    tla = ack_ies.get(bssmap.IE_AOIP_TLA)
    if bssmap.IE_L3_INFO not in ack_ies or tla is None or len(tla) in bssmap.AOIP_TLA_LENGTHS:
        return False
    if msc.faults.on('ho_ack_limit_truncated', call.sub.imsi):
        print('handover: fault: HANDOVER REQUEST ACKNOWLEDGE with an AoIP address of %d octets cut and used'
              % len(tla), flush=True)
        ack_ies.update(bssmap.assignment_elements_cut({bssmap.IE_AOIP_TLA: tla}))
        return False
    print('handover: HANDOVER REQUEST ACKNOWLEDGE with an AoIP address of %d octets: the handover given up'
          % len(tla), flush=True)
    return True


# The full-rate codec in an SDP: GSM's static payload type (RFC 3551 6).
GSM_FR_SDP = (3, 'GSM/8000')
# The octets of a Layer 3 Information the fault ho_ack_l3_cut keeps.
L3_CUT = 200


def _ack_l3_cut(msc, call, ack, ack_ies):
    """The elements of the acknowledgement as the fault ho_ack_l3_cut reads them, as an MSC
    that keeps the RR HANDOVER COMMAND in a buffer of L3_CUT octets: a longer one cut to it,
    and one whose length runs over the message's other elements or its end (the
    acknowledgement not understood) read as far as the message goes, then cut, the handover
    carried out with it (the call's media left where they are).  Sound, the elements as
    parsed."""
    if not ack or ack[0] != HANDOVER_REQUEST_ACK or ack[1:2] != bytes([bssmap.IE_L3_INFO]) or \
            not msc.faults.on('ho_ack_l3_cut', call.sub.imsi):
        return ack_ies
    l3 = bytes(ack[3:3 + ack[2]])
    if len(l3) <= L3_CUT and ack_ies:
        return ack_ies
    print('handover: fault: a Layer 3 Information of %d octets (%d in the message) relayed cut to %d'
          % (ack[2], len(l3), L3_CUT), flush=True)
    cut = dict(ack_ies)
    cut[bssmap.IE_L3_INFO] = l3[:L3_CUT]
    return cut


def _ho_codec(msc, call, ack_ies):
    """The codec the call's media take at the target, for the MDCX: the codec type of the first
    Speech Codec Element of the target's Speech Codec (Chosen) (3.2.2.104; the octets behind an
    element whose type defines its length ignored), full rate as GSM's static payload type, as
    the real MSC's MDCX after a handover names it; None for the call's own SDP (AMR).  The fault
    ho_ack_codec_kept ignores the target's choice and names the codec the call had before the
    handover."""
    chosen = ack_ies.get(bssmap.IE_SPEECH_CODEC)
    if not chosen:
        return None
    codec_type = chosen[0] & 0x0F
    if msc.faults.on('ho_ack_codec_kept', call.sub.imsi):
        print('handover: fault: the target\'s Speech Codec (Chosen) ignored, the MDCX naming the call\'s '
              'codec before the handover', flush=True)
        codec_type = call.chosen_codec
    if msc.faults.on('ho_mdcx_call_codec', call.sub.imsi):
        print('handover: fault: the MDCX after the handover naming the call\'s own codec, not the target\'s '
              'Speech Codec (Chosen)', flush=True)
        return None
    return GSM_FR_SDP if codec_type == 0 else None


def _cgi_of(conn):
    return (conn.cell.get('plmn', b'\x62\xf2\x24'), conn.cell.get('lac', 0), conn.cell.get('ci', 0))


def _request(call, serving, target_cell, required_ies, inter_msc=False):
    """The HANDOVER REQUEST for the call, from serving to target_cell: to a
    BSC, or relayed to another MSC (inter_msc), each with the AoIP address of
    the call's RAN side at the gateway (3.2.1.8: mandatory on AoIP) and the
    call's channel type.  The relayed one leaves the address out where
    --ho-relayed-no-aoip asks: the other MSC's BSS gets the other MSC's own."""
    codecs = call.codecs
    aoip = call.ran_side
    if inter_msc and call.msc.ho_relayed_no_aoip:
        aoip = None
    if call.msc.faults.on('ho_inter_bsc', call.sub.imsi) or \
            call.msc.faults.on('ho_inter_msc_out_no_codec_list', call.sub.imsi) or \
            call.msc.faults.on('ho_addr_row_no_codec_list', call.sub.imsi):
        print('handover: fault: HANDOVER REQUEST without codec list', flush=True)
        codecs = None
    call_id = call.callref
    msc_chosen = None
    if call.msc.ho_request_msc_chosen_codec and call.codecs:
        msc_chosen = _first_codec(call.codecs)
    if call.msc.faults.on('ies_ho_request_call_id_other'):
        print('handover: fault: HANDOVER REQUEST naming another Call Identifier than the assignment', flush=True)
        call_id += 1
    return ie_faults.handover_request(call.msc.faults, handover_request(
        call.channel_type, _classmarks(call), serving, target_cell,
        required_ies.get(bssmap.IE_CAUSE, b'\x0c'), aoip=aoip, codecs=codecs,
        call_id=call_id, imsi=call.sub.imsi, msc_chosen=msc_chosen, ciphering=_ciphering(call.c, call)),
        inter_msc)


def _ciphering(c, call=None):
    """The ciphering connection c runs, which a handover of its call carries
    on (48.008 3.2.1.8): (permitted algorithms, Kc, the algorithm identifier
    the BSS chose, Kc128 or None) as auth.cipher left them, or None in
    clear."""
    if not getattr(c, 'ciphered', False) or getattr(c, 'kc', None) is None:
        return None
    chosen = c.cipher_chosen
    if call is not None and call.msc.faults.on('ho_chosen_alg_strongest', call.sub.imsi):
        print('handover: fault: HANDOVER REQUEST naming the strongest permitted algorithm, not the BSS\'s', flush=True)
        chosen = auth.best_algorithm(c.cipher_permitted)
    return c.cipher_permitted, c.kc, chosen, getattr(c, 'kc128', None)


def _carry_ciphering(old, new):
    """The handed-over call's new connection runs the ciphering of the old
    one: the target BSS took it from the HANDOVER REQUEST."""
    for name in ('ciphered', 'cipher_permitted', 'cipher_chosen', 'kc', 'kc128'):
        if hasattr(old, name):
            setattr(new, name, getattr(old, name))


async def _out_to_msc(call, ies, target_cell, name, serving):
    """The handover to a cell of another MSC, and the call's way back when
    that MSC asks for it (29.002 8.4, 29.010: the BSSMAP messages relayed).
    False when the call is lost on the way."""
    msc, old, imsi = call.msc, call.c, call.sub.imsi
    remote = name.encode() + b'\0'
    queue = msc.e_queues[imsi] = asyncio.Queue()
    named = remote
    if msc.faults.on('ho_inter_msc_out', imsi):
        print('handover: fault: the other MSC named without its terminating zero', flush=True)
        named = remote[:-1]
    try:
        _send_prepare(msc, imsi, e_message(E_PREPARE_HANDOVER_REQUEST, imsi, LOCAL_NAME, named,
                                           _request(call, serving, target_cell, ies, inter_msc=True)))
        res = await _e_recv(queue, [E_PREPARE_HANDOVER_RESULT, E_PREPARE_HANDOVER_ERROR], T_TARGET)
        if res and msc.faults.on('ho_inter_msc_result_ignored'):
            print('handover: fault: the other MSC\'s E PREPARE HANDOVER RESULT taken for no answer', flush=True)
            res = None
        ack = e_bssmap(res) if res and res['type'] == E_PREPARE_HANDOVER_RESULT else None
        ack_ies = _ack_elements(ack)
        if bssmap.IE_L3_INFO not in ack_ies:
            old.send(handover_required_reject(CAUSE_EQUIPMENT_FAILURE))
            return True
        old.send(handover_command(ie_faults.handover_command_l3(msc.faults, ack_ies[bssmap.IE_L3_INFO]),
                                  target_cell))
        forwarded = _forward_call(call, res)
        got = await _e_recv(queue, [E_PROCESS_ACCESS_SIGNALLING_REQUEST, E_SEND_END_SIGNAL_REQUEST], T_TARGET)
        if got and got['type'] == E_PROCESS_ACCESS_SIGNALLING_REQUEST:
            old.send(ie_faults.handover_succeeded(msc.faults, handover_succeeded()))
            if msc.faults.on('ho_succeeded_to_new_side', imsi):
                print('handover: fault: HANDOVER SUCCEEDED relayed to the other MSC, the new side', flush=True)
                msc.gsup.send(e_message(E_FORWARD_ACCESS_SIGNALLING_REQUEST, imsi, LOCAL_NAME, remote,
                                        handover_succeeded()))
            got = await _e_recv(queue, [E_SEND_END_SIGNAL_REQUEST], T_TARGET)
        if not got:
            msc.gsup.send(e_message(E_ABORT, imsi, LOCAL_NAME, remote))
            _end_forwarded(call, forwarded)
            return True
        if msc.faults.on('stat_ho_number_call_as_mo_setup'):
            # The real MSC's: its call to the handover number counted as a second attempt.
            print('counters: fault: the call to the handover number counted as a call attempt', flush=True)
            msc.counters.count('call.mo_setup')
        # The mobile is with the other MSC: the old BSC lets go, the call stays counted with
        # the other MSC (away) until it comes back or is lost.
        call.sub.conn = None
        away = call.counted_away = types.SimpleNamespace()
        _calls_follow(msc, old, away)
        await msc.clear(old, CAUSE_HANDOVER_SUCCESSFUL)
        back = await _back_from_msc(call, queue, remote, target_cell)
        _end_forwarded(call, forwarded)
        if not back:
            msc.counters.finish(away)
        return back
    finally:
        msc.e_queues.pop(imsi, None)


def _send_prepare(msc, imsi, request):
    """The E PREPARE HANDOVER REQUEST to the other MSC (29.002 8.4.1: MSC-A asks MSC-B to
    prepare the handover, the HANDOVER REQUEST relayed in its AN-APDU)."""
    if msc.faults.on('ho_inter_msc_request_unsent', imsi):
        # as an MSC that finds no route to the other MSC and waits for its answer all the same
        print('handover: fault: no E PREPARE HANDOVER REQUEST sent to the other MSC', flush=True)
        return
    msc.gsup.send(request)


def _forward_call(call, res):
    """The call towards the handover number the other MSC gave in its E PREPARE HANDOVER
    RESULT (29.002 8.4.1, the Handover Number; 23.009 4.3.2: MSC-A sets up the circuit to
    MSC-B by it), as a real MSC sets it up: an MNCC SETUP indication for a call reference of
    its own, the handover number called, the subscriber calling with its MSISDN as in the
    call it forwards, with the bearer capability call control gave the call in its CALL
    PROCEEDING request (as the recordings of TC_ho_inter_msc_out and _csd show it), none where
    it gave none.  The call reference, None without a handover number."""
    msc, sub = call.msc, call.sub
    number = (res or {}).get('ies', {}).get(gsup.IE_MSISDN)
    if not number:
        return None
    callref = msc.next_callref
    msc.next_callref += 1
    calling = sub.msisdn
    if msc.faults.on('ho_inter_msc_setup_no_calling', sub.imsi):
        print('handover: fault: the call to the handover number without calling number', flush=True)
        calling = None
    bcap = getattr(call, 'cc_bcap', None)
    if bcap and bcap.get('data') and msc.faults.on('ho_inter_msc_setup_bcap_user_rate', sub.imsi):
        print("handover: fault: the call to the handover number with another user rate than call control's",
              flush=True)
        bcap = dict(bcap, data=dict(bcap['data'], user_rate=bcap['data'].get('user_rate', 0) + 1))
    msc.mncc.send(mncc.signal(mncc.SETUP_IND, callref, called=gsup.msisdn_digits(number), calling=calling,
                              imsi=sub.imsi, bcap=bcap))
    return callref


def _end_forwarded(call, callref):
    """The call towards the handover number cleared once the call came back or was lost
    on the way, as a real MSC ends it: a DISC indication of its own, normal clearing."""
    if callref is None:
        return
    if call.msc.faults.on('ho_forwarded_disc_missing', call.sub.imsi):
        print('handover: fault: the call to the handover number left up, no DISC indication', flush=True)
        return
    cause = 16
    if call.msc.faults.on('ho_forwarded_disc_cause'):
        print('handover: fault: the call to the handover number ended with cause 31', flush=True)
        cause = 31
    call.msc.mncc.send(mncc.signal(mncc.DISC_IND, callref, cause=cause))


async def _back_from_msc(call, queue, remote, remote_cell):
    """The other MSC's HANDOVER REQUIRED towards one of this MSC's BSCs:
    True when the call came back, False when the other MSC gave up on it."""
    msc, imsi = call.msc, call.sub.imsi
    while True:
        if msc.faults.on('ho_back_request_ignored', imsi):
            # as an MSC that keeps no call for the other MSC to hand back: given up at once
            print('handover: fault: no hand-back from the other MSC taken, the call given up', flush=True)
            return False
        m = await _e_recv(queue, [E_PREPARE_SUBSEQUENT_HANDOVER_REQUEST], T_REMOTE)
        required = e_bssmap(m) if m else None
        if required is None or required[0] != HANDOVER_REQUIRED:
            msc.gsup.send(e_message(E_CLOSE, imsi, LOCAL_NAME, remote))
            return False
        ies = elements(required)
        found = msc.neighbours.lookup(parse_cell_list(ies.get(bssmap.IE_CELL_ID_LIST, b'')))
        link = link_by_pc(msc, found[1][1]) if found and found[1][0] == 'ran-pc' else None
        new = None
        if link is not None:
            new = await _connect(call.c, link, found[1][1], found[0], _request(call, remote_cell, found[0], ies))
        ack = await recv_request_ack(msc, call, new) if new else None
        ack_ies = _ack_elements(ack)
        if bssmap.IE_L3_INFO not in ack_ies:
            msc.gsup.send(e_message(E_PREPARE_SUBSEQUENT_HANDOVER_ERROR, imsi, LOCAL_NAME, remote))
            if new:
                await msc.clear(new, bssmap.CAUSE_CALL_CONTROL)
            continue
        msc.gsup.send(e_message(E_PREPARE_SUBSEQUENT_HANDOVER_RESULT, imsi, LOCAL_NAME, remote,
                                handover_command(ie_faults.handover_command_l3(msc.faults,
                                                                               ack_ies[bssmap.IE_L3_INFO]),
                                                 found[0])))
        got = await recv_types(new, [HANDOVER_DETECT, HANDOVER_COMPLETE, HANDOVER_FAILURE])
        if got and got[0] == HANDOVER_DETECT:
            if msc.ho_back_succeeded_over_e:
                # The old BSS of the hand-back is the other MSC's: it hears that the mobile
                # reached the target cell (48.008 3.2.1.13), here as early as the DETECT.
                msc.gsup.send(e_message(E_FORWARD_ACCESS_SIGNALLING_REQUEST, imsi, LOCAL_NAME, remote,
                                        handover_succeeded()))
            got = await recv_types(new, [HANDOVER_COMPLETE, HANDOVER_FAILURE])
        if not got or got[0] != HANDOVER_COMPLETE:
            await msc.clear(new, bssmap.CAUSE_CALL_CONTROL)
            continue
        # Back.  As a real MSC: the HANDOVER SUCCEEDED for the other MSC's BSS, the old one,
        # and the E CLOSE, on which the other MSC releases that BSS itself (23.009).  An older
        # release (--ho-back-clear-over-e) tells it to clear its BSS in a CLEAR COMMAND first.
        clear_cause = None
        if msc.ho_back_clear_over_e:
            clear_cause = CAUSE_HANDOVER_SUCCESSFUL
        if msc.faults.on('ho_back_clear_cause_call_control'):
            print('HO: fault: the other MSC told to clear its BSS for call control', flush=True)
            clear_cause = bssmap.CAUSE_CALL_CONTROL
        if clear_cause is None and not msc.ho_back_succeeded_over_e:
            succeeded = ie_faults.handover_succeeded(msc.faults, handover_succeeded(),
                                                     'ho_back_succeeded_talker_priority')
            msc.gsup.send(e_message(E_FORWARD_ACCESS_SIGNALLING_REQUEST, imsi, LOCAL_NAME, remote, succeeded))
        if clear_cause is not None:
            msc.gsup.send(e_message(E_FORWARD_ACCESS_SIGNALLING_REQUEST, imsi, LOCAL_NAME, remote,
                                    bssmap.clear_command(clear_cause)))
        close_name = LOCAL_NAME
        if msc.faults.on('ho_inter_msc_close_other_name'):
            print('handover: fault: E CLOSE with another Source Name than the dialogue began with', flush=True)
            close_name = b'MSC-00-00-00-00-00-01\0'
        msc.gsup.send(e_message(E_CLOSE, imsi, close_name, remote))
        await call.media_to(ack_ies)
        _carry_ciphering(call.c, new)
        call.c, new.sub, call.sub.conn = new, call.sub, new
        msc.counters.moved(call.counted_away, new)
        return True


async def _media_follow(call, ack_ies):
    """The call's RAN side at the gateway to the new BSS's AoIP address of its HANDOVER REQUEST
    ACKNOWLEDGE (an MDCX); the fault leaves the media at the old BSS."""
    if call.msc.faults.on('ho_media_not_moved'):
        print('handover: fault: no MDCX towards the new BSS, the media left at the old one', flush=True)
        return
    await call.media_to(ack_ies, _ho_codec(call.msc, call, ack_ies))
    if ack_ies.get(bssmap.IE_SPEECH_CODEC):
        call.chosen_codec = ack_ies[bssmap.IE_SPEECH_CODEC][0] & 0x0F


async def on_required(call, required):
    """A HANDOVER REQUIRED on the call's connection: the handover is run to
    its end, or refused, before the call goes on.  False when the call was
    lost on the way."""
    msc, old = call.msc, call.c
    serving = old.ho_cell or _cgi_of(old)
    if old.ho_cell and msc.faults.on('ies_ho_request_serving_cell_stale'):
        # The real MSC's: the cell the call's first connection was opened in.
        print('handover: fault: HANDOVER REQUEST naming the first connection\'s cell as serving', flush=True)
        serving = _cgi_of(old)
    try:
        ies = elements(required)
    except ValueError as e:
        print('handover: HANDOVER REQUIRED not understood: %s' % e, flush=True)
        old.send(handover_required_reject(bssmap.CAUSE_PROTOCOL_ERROR))
        return True
    # The cells in the serving BSS's order of preference: the first of them a neighbour covers
    # (48.008 3.1.5.1.1, 3.2.1.9); the faulty variant looks at the first cell alone.
    cells = parse_cell_list(ies.get(bssmap.IE_CELL_ID_LIST, b''))
    if len(cells) > 1 and msc.faults.on('ho_unknown_first_cell_refused'):
        print('handover: fault: only the first of %d cells of the HANDOVER REQUIRED looked up' % len(cells),
              flush=True)
        cells = cells[:1]
    found = msc.neighbours.lookup(cells)
    if found is None and msc.faults.on('ho_unknown_cell_unanswered', call.sub.imsi):
        print('handover: fault: HANDOVER REQUIRED for no neighbour left unanswered', flush=True)
        return True
    if found is None:
        # 48.008 leaves the cause to the MSC: invalid cell, or as the real MSC no radio resource.
        cause = CAUSE_NO_RADIO_RESOURCE if msc.ho_reject_no_radio_resource else CAUSE_INVALID_CELL
        old.send(handover_required_reject(ie_faults.handover_required_reject_cause(msc.faults, 'unknown cell',
                                                                                   cause)))
        return True
    if found[1][0] == 'msc':
        return await _out_to_msc(call, ies, found[0], found[1][1], serving)
    target_cell, (_, pc) = found
    link = link_by_pc(msc, pc)
    if link is None:
        print('handover: no BSC at point code %d has reset' % pc, flush=True)
        old.send(handover_required_reject(CAUSE_EQUIPMENT_FAILURE))
        return True
    new = await _connect(old, link, pc, target_cell, _request(call, serving, target_cell, ies))
    if new is None:
        old.send(handover_required_reject(CAUSE_EQUIPMENT_FAILURE))
        return True
    ack = await recv_request_ack(msc, call, new)
    ack_ies = _ack_l3_cut(msc, call, ack, _ack_elements(ack))
    wrong = _ack_address_wrong(msc, call, ack_ies)
    if wrong:
        ack_ies = {}
    if bssmap.IE_L3_INFO not in ack_ies:
        # an acknowledgement not understood (an element running over the next or past the
        # message's end: 48.008 3.1.19) is the target's answer too, the handover given up
        refusal = 'target failure' if wrong or (ack and ack[0] in (HANDOVER_FAILURE, HANDOVER_REQUEST_ACK)) \
            else 'target silent'
        reject = handover_required_reject(ie_faults.handover_required_reject_cause(msc.faults, refusal,
                                                                                   CAUSE_EQUIPMENT_FAILURE))
        if refusal == 'target silent' and msc.ho_silent_target_no_reject:
            # The serving BSS's own timer (T7) tells it the handover did not come.
            reject = None
        if not msc.ho_failure_reject_after_clear and reject:
            old.send(reject)
        if ack and ack[0] == HANDOVER_FAILURE and msc.faults.on('ho_failure_kept', call.sub.imsi):
            print('handover: fault: the target connection kept after its HANDOVER FAILURE', flush=True)
            return True
        if msc.ho_failure_sccp_release:
            msc.release_sccp(new)
        else:
            await msc.clear(new, bssmap.CAUSE_CALL_CONTROL)
        if msc.ho_failure_reject_after_clear and reject:
            # well after the clear, as a loaded path delivers it: the target's handler has
            # seen its connection end by then
            await asyncio.sleep(1.0)
            old.send(reject)
        return True
    old.send(ie_faults.handover_command(msc.faults, handover_command(
        ie_faults.handover_command_l3(msc.faults, ack_ies[bssmap.IE_L3_INFO]), target_cell),
        cgi(old.ho_cell or _cgi_of(old))))
    # The mobile is seen on the new channel (DETECT, 3.1.5.2.2), then there
    # (COMPLETE): only then the old BSC's resources go.  The media follow it
    # at the DETECT, as the real MSC's MDCX does (before the COMPLETE), or at
    # the COMPLETE when no DETECT came.
    moved = False
    before = (call.ran_remote, call.chosen_codec)
    got = await _target_answer(call, new, [HANDOVER_DETECT, HANDOVER_COMPLETE, HANDOVER_FAILURE])
    if got and got[0] == HANDOVER_DETECT:
        old.send(ie_faults.handover_succeeded(msc.faults, handover_succeeded()))
        await _media_follow(call, ack_ies)
        moved = True
        got = await _target_answer(call, new, [HANDOVER_COMPLETE, HANDOVER_FAILURE])
    if not got or got[0] != HANDOVER_COMPLETE:
        # The mobile stays on the old channel (3.1.5.3.2), the media back with it where they
        # had followed it to the target.
        if got == REVERTED and moved and before[0]:
            call.chosen_codec = before[1]
            back = GSM_FR_SDP if before[1] == 0 else None
            if msc.faults.on('ho_reverted_codec_target', call.sub.imsi):
                print('handover: fault: the MDCX moving the media back to the serving BSS naming the '
                      'target\'s codec', flush=True)
                back = _ho_codec(msc, call, ack_ies)
            await call.media_to({bssmap.IE_AOIP_TLA: bssmap.aoip_tla(*before[0])[2:]}, back)
        await msc.clear(new, bssmap.CAUSE_CALL_CONTROL)
        return True
    if not moved:
        await _media_follow(call, ack_ies)
    _carry_ciphering(call.c, new)
    call.c, new.sub, call.sub.conn = new, call.sub, new
    _calls_follow(msc, old, new)
    await msc.clear(old, CAUSE_HANDOVER_SUCCESSFUL)
    return True


def _calls_follow(msc, old, new):
    """The call counters follow the call: the old BSS's CLEAR COMMAND after a
    successful handover ends no call; the call counts as it ends on new (a
    connection, or the holder of a call with another MSC).  The fault ends it
    at that CLEAR, incomplete."""
    if msc.faults.on('stat_ho_old_clear_ends_call'):
        print('counters: fault: the old BSS\'s CLEAR COMMAND after the handover ends the call', flush=True)
        return
    msc.counters.moved(old, new)
