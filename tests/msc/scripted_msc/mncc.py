"""The MNCC socket of the MSC, interface version 8: a sequenced-packet Unix
socket on which every message is one C structure in host byte order
(x86-64 layout).  The MSC greets a new client with its HELLO and, as a real
one does, writes every message into a buffer of its message size (the size of
the signal structure, which the HELLO announces as mncc_size) and sends the
whole buffer, so RTP and HELLO messages arrive padded with zeros.

Real MSC releases differ in that size (set_msg_size, scripted_msc.py
--mncc-size): older ones 1876 octets; newer ones 1896, their signal structure
carrying the low-layer compatibility (a length octet and 16 octets) and the
high-layer compatibility (a length octet and 3 octets) from offset 1874, after
the SDP text, with the same offsets before it.  This MSC sends both elements
empty, as an MSC does for a call whose SETUP carried neither.  What it
receives may end anywhere after the NUL of the SDP text."""
import asyncio
import ipaddress
import os
import socket
import struct

VERSION = 8
MSG_SIZE = 1876          # sizeof(signal structure), announced as mncc_size
MSG_SIZES = (1876, 1896)
DATA_FRAME_SIZE = 8


def set_msg_size(size):
    """The message size of the MSC release played, one of MSG_SIZES."""
    global MSG_SIZE
    if size not in MSG_SIZES:
        raise ValueError('no MSC release has an MNCC message size of %d octets' % size)
    MSG_SIZE = size

SETUP_REQ, SETUP_IND, SETUP_RSP, SETUP_CNF = 0x101, 0x102, 0x103, 0x104
SETUP_COMPL_REQ, SETUP_COMPL_IND, CALL_CONF_IND, CALL_PROC_REQ = 0x105, 0x106, 0x107, 0x108
ALERT_REQ, ALERT_IND = 0x10A, 0x10B
DISC_REQ, DISC_IND, REL_REQ, REL_IND, REL_CNF = 0x10E, 0x10F, 0x110, 0x111, 0x112
START_DTMF_IND, START_DTMF_RSP, START_DTMF_REJ = 0x115, 0x116, 0x117
STOP_DTMF_IND, STOP_DTMF_RSP = 0x118, 0x119
REJ_REQ, REJ_IND = 0x127, 0x128
HOLD_IND, HOLD_CNF, HOLD_REJ = 0x11F, 0x120, 0x121
RTP_CREATE, RTP_CONNECT, RTP_FREE = 0x204, 0x205, 0x206
SOCKET_HELLO = 0x400
# Frame types of the speech codecs, which an RTP message names as its payload message type
FRAME_FR, FRAME_EFR, FRAME_HR, FRAME_AMR = 0x300, 0x301, 0x302, 0x303

# Signal structure offsets
O_FIELDS, O_BCAP, O_CALLED, O_CALLING, O_REDIRECTING, O_CONNECTED, O_CAUSE = 8, 12, 104, 156, 208, 260, 312
O_SIGNAL, O_EMERGENCY, O_IMSI, O_LCHAN_TYPE, O_GCR, O_SDP = 796, 812, 816, 832, 834, 850
O_KEYPAD, O_USERUSER = 800, 380
F_BEARER_CAP, F_CALLED, F_CALLING, F_REDIRECTING, F_CONNECTED, F_CAUSE, F_EMERGENCY = \
    0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100
F_USERUSER = 0x40
F_KEYPAD = 0x1000
# Type of number and numbering plan of a subscriber's MSISDN: international,
# E.164 (23.003 3.3; 24.008 10.5.4.7 codes)
INTERNATIONAL_E164 = (1, 1)
# The same of a number the mobile dialled as its CC SETUP codes it: unknown type, ISDN/telephony
# plan (24.008 10.5.4.7)
UNKNOWN_E164 = (0, 1)

# RTP structure offsets
R_ADDR, R_PAYLOAD_TYPE, R_PAYLOAD_MSG_TYPE, R_SDP, RTP_SIZE = 8, 136, 140, 144, 1168


def pad(struct_octets):
    return bytes(struct_octets) + bytes(MSG_SIZE - len(struct_octets))


def hello():
    return pad(struct.pack('<8I', SOCKET_HELLO, VERSION, MSG_SIZE, DATA_FRAME_SIZE,
                           O_CALLED, O_SIGNAL, O_EMERGENCY, O_LCHAN_TYPE))


# The text of a gsm_mncc_number: a char array of 33 octets, the digits ended by a NUL where
# fewer than 33.
NUMBER_TEXT = 33
# The information of a gsm_mncc_useruser, after its protocol discriminator (a C int): a char
# array of 129 octets, 128 of them information and the NUL that ends it where fewer.
USERUSER_TEXT = 129


def _number(digits, ton=0, plan=1):
    """gsm_mncc_number: type, plan, presentation, screening, 33-octet text."""
    return struct.pack('<4i', ton, plan, 0, 0) + digits.encode()[:NUMBER_TEXT].ljust(NUMBER_TEXT, b'\0') + b'\0' * 3


# Radio channel requirement of a bearer capability as the MNCC structure names it (24.008
# 10.5.4.5 octet 3 as the mobile codes it): full rate only, dual rate with half or full
# rate preferred.
RADIO_FR_ONLY, RADIO_DUAL_HR, RADIO_DUAL_FR = 1, 2, 3


# The data part of the bearer capability, ten ints after the speech versions, in the
# structure's order.
BCAP_DATA_FIELDS = ('rate_adaptation', 'sig_access', 'async', 'nr_stop_bits', 'nr_data_bits',
                    'user_rate', 'parity', 'interm_rate', 'transp', 'modem_type')
O_BCAP_DATA = O_BCAP + 52


def bearer_cap(transfer=0, radio=RADIO_FR_ONLY, speech_ver=(0,), data=None):
    """A bearer capability as the structure carries it: the information transfer
    capability, the radio channel requirement and the speech versions (24.008 codes),
    at most eight; for a data bearer its data part, a dict of BCAP_DATA_FIELDS."""
    return {'transfer': transfer, 'radio': radio, 'speech_ver': list(speech_ver)[:8],
            'data': dict(data or {})}


def signal(msg_type, callref, called=None, calling=None, imsi='', cause=None,
           speech=False, transfer=0, emergency=False, keypad=None, calling_type=INTERNATIONAL_E164,
           connected=None, bcap=None, sdp='', called_type=UNKNOWN_E164, cause_location=1, useruser=None):
    """bcap (bearer_cap()) is the bearer capability; speech=True gives the one of a
    full-rate-only mobile with FR1 and the information transfer capability transfer;
    cause_location the location the cause names (1, the local private network); useruser
    (protocol discriminator, information octets) the user-user, its information cut to the
    structure's 128 octets."""
    m = bytearray(MSG_SIZE)
    fields = 0
    struct.pack_into('<II', m, 0, msg_type, callref)
    if keypad is not None:
        # the key as a C int holding its character
        struct.pack_into('<i', m, O_KEYPAD, ord(keypad))
        fields |= F_KEYPAD
    if speech and bcap is None:
        bcap = bearer_cap(transfer)
    if bcap is not None:
        # transfer, mode (circuit), coding (GSM), radio, speech_ctm, then the speech
        # versions closed by -1 where fewer than eight
        struct.pack_into('<5i', m, O_BCAP, bcap['transfer'], 0, 0, bcap['radio'], 0)
        vers = bcap['speech_ver'] + ([-1] if len(bcap['speech_ver']) < 8 else [])
        struct.pack_into('<%di' % len(vers), m, O_BCAP + 20, *vers)
        if bcap.get('data'):
            struct.pack_into('<10i', m, O_BCAP_DATA, *(bcap['data'].get(f, 0) for f in BCAP_DATA_FIELDS))
        fields |= F_BEARER_CAP
    if emergency:
        struct.pack_into('<i', m, O_EMERGENCY, 1)
        fields |= F_EMERGENCY
    if called is not None:
        m[O_CALLED:O_CALLED + 52] = _number(called, *called_type)
        fields |= F_CALLED
    if calling is not None:
        m[O_CALLING:O_CALLING + 52] = _number(calling, *calling_type)
        fields |= F_CALLING
    if connected is not None:
        m[O_CONNECTED:O_CONNECTED + 52] = _number(connected, *INTERNATIONAL_E164)
        fields |= F_CONNECTED
    if cause is not None:
        struct.pack_into('<6i', m, O_CAUSE, cause_location, 3, 0, 0, cause, 0)
        fields |= F_CAUSE
    if useruser is not None:
        info = bytes(useruser[1])[:USERUSER_TEXT - 1]
        struct.pack_into('<i', m, O_USERUSER, useruser[0])
        m[O_USERUSER + 4:O_USERUSER + 4 + len(info)] = info
        fields |= F_USERUSER
    struct.pack_into('<I', m, O_FIELDS, fields)
    m[O_IMSI:O_IMSI + 16] = imsi.encode()[:15].ljust(16, b'\0')
    _put_sdp(m, O_SDP, sdp)
    return bytes(m)


# The SDP text's array in the signal and the RTP structure, with its terminating zero.
SDP_LEN = 1024


def _put_sdp(m, offset, sdp):
    text = sdp.encode()[:SDP_LEN - 1]
    m[offset:offset + len(text)] = text


def rtp(msg_type, callref, ip='0.0.0.0', port=0, payload_type=0, payload_msg_type=0, sdp=''):
    """gsm_mncc_rtp in front of the padding: sockaddr_storage with the
    address, then payload type, payload message type and the SDP text."""
    m = bytearray(RTP_SIZE)
    struct.pack_into('<II', m, 0, msg_type, callref)
    a = ipaddress.ip_address(ip)
    if a.version == 4:
        struct.pack_into('<H', m, R_ADDR, socket.AF_INET)
        struct.pack_into('>H', m, R_ADDR + 2, port)
        m[R_ADDR + 4:R_ADDR + 8] = a.packed
    else:
        struct.pack_into('<H', m, R_ADDR, socket.AF_INET6)
        struct.pack_into('>H', m, R_ADDR + 2, port)
        m[R_ADDR + 8:R_ADDR + 24] = a.packed
    struct.pack_into('<II', m, R_PAYLOAD_TYPE, payload_type, payload_msg_type)
    _put_sdp(m, R_SDP, sdp)
    return pad(m)


def _text(b):
    return bytes(b).split(b'\0', 1)[0].decode(errors='replace')


def decode(buf):
    if len(buf) < 8:
        raise ValueError('MNCC message of %d octets' % len(buf))
    msg_type, callref = struct.unpack_from('<II', buf, 0)
    m = {'type': msg_type, 'callref': callref, 'len': len(buf)}
    if msg_type in (RTP_CREATE, RTP_CONNECT, RTP_FREE):
        if len(buf) < RTP_SIZE:
            raise ValueError('RTP message of %d octets' % len(buf))
        fam = struct.unpack_from('<H', buf, R_ADDR)[0]
        m['port'] = struct.unpack_from('>H', buf, R_ADDR + 2)[0]
        if fam == socket.AF_INET6:
            m['ip'] = str(ipaddress.ip_address(bytes(buf[R_ADDR + 8:R_ADDR + 24])))
        else:
            m['ip'] = str(ipaddress.ip_address(bytes(buf[R_ADDR + 4:R_ADDR + 8])))
        m['payload_type'], m['payload_msg_type'] = struct.unpack_from('<II', buf, R_PAYLOAD_TYPE)
        m['sdp'] = _text(buf[R_SDP:R_SDP + SDP_LEN])
    elif msg_type == SOCKET_HELLO:
        m['version'] = callref
    elif len(buf) >= O_SDP:
        fields = struct.unpack_from('<I', buf, O_FIELDS)[0]
        m['fields'] = fields
        if fields & F_BEARER_CAP:
            transfer, _, _, radio, _ = struct.unpack_from('<5i', buf, O_BCAP)
            vers = list(struct.unpack_from('<8i', buf, O_BCAP + 20))
            vers = vers[:vers.index(-1)] if -1 in vers else vers
            m['transfer'] = transfer
            data = dict(zip(BCAP_DATA_FIELDS, struct.unpack_from('<10i', buf, O_BCAP_DATA)))
            m['bcap'] = bearer_cap(transfer, radio, vers, data if any(data.values()) else None)
        if fields & F_CALLED:
            m['called'] = _text(buf[O_CALLED + 16:O_CALLED + 16 + NUMBER_TEXT])
            m['called_ton'], m['called_plan'] = struct.unpack_from('<2i', buf, O_CALLED)
        if fields & F_CALLING:
            m['calling'] = _text(buf[O_CALLING + 16:O_CALLING + 16 + NUMBER_TEXT])
            m['calling_ton'], m['calling_plan'], m['calling_pres'], m['calling_screen'] = \
                struct.unpack_from('<4i', buf, O_CALLING)
        # a forwarded call's redirecting number (SETUP request) and the answering party's
        # connected number (SETUP response): digits and (type, plan, presentation, screening)
        for name, flag, offset in (('redirecting', F_REDIRECTING, O_REDIRECTING),
                                   ('connected', F_CONNECTED, O_CONNECTED)):
            if fields & flag:
                m[name] = _text(buf[offset + 16:offset + 16 + NUMBER_TEXT])
                m[name + '_kind'] = struct.unpack_from('<4i', buf, offset)
        if fields & F_USERUSER:
            m['uu_proto'] = struct.unpack_from('<i', buf, O_USERUSER)[0]
            m['useruser'] = bytes(buf[O_USERUSER + 4:O_USERUSER + 4 + USERUSER_TEXT]).split(b'\0', 1)[0]
        if fields & F_KEYPAD:
            m['keypad'] = chr(struct.unpack_from('<i', buf, O_KEYPAD)[0] & 0x7F)
        if fields & F_CAUSE:
            m['cause'] = struct.unpack_from('<i', buf, O_CAUSE + 16)[0]
        m['imsi'] = _text(buf[O_IMSI:O_IMSI + 16])
        m['sdp'] = _text(buf[O_SDP:O_SDP + SDP_LEN])
    return m


class MnccServer:
    """Listens on path; the client that connected last is the call control.
    on_message(decoded) gets every message from it."""

    def __init__(self, path, log, on_message):
        self.path, self.log, self.on_message = path, log, on_message
        self.conn = None
        self.srv = None
        # The task that accepts call control's connections, and whether it stops for good (a
        # fault's MSC whose socket no call control reaches again).
        self.accepting = None
        self.refusing = False

    def listen(self):
        """Binds the listening socket; raises OSError when it cannot, so
        that the MSC's start-up sees the failure instead of a task."""
        try:
            os.unlink(self.path)
        except FileNotFoundError:
            pass
        srv = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        try:
            srv.bind(self.path)
            srv.listen(4)
        except OSError:
            srv.close()
            raise
        srv.setblocking(False)
        self.srv = srv

    async def run(self):
        loop = asyncio.get_running_loop()
        if self.srv is None:
            self.listen()
        self.accepting = asyncio.current_task()
        try:
            while True:
                conn, _ = await loop.sock_accept(self.srv)
                conn.setblocking(False)
                self.conn = conn
                loop.create_task(self._serve(conn))
        except asyncio.CancelledError:
            if not self.refusing:
                raise
        # (refusing: the accept given up first, so that no reader is left on the closed socket;
        # close_client took the path already)
        self.srv.close()
        print('MNCC: the socket %s listens no more' % self.path, flush=True)

    def close_client(self, listen_again=True):
        """Closes call control's connection, as an MSC that drops its MNCC client: the serving
        task sees the end and forgets it.  Without listen_again the socket stops listening and
        its path goes, so that no call control connects again."""
        if not listen_again:
            self.refusing = True
            if self.accepting is not None:
                self.accepting.cancel()
            # the path goes before the client's connection ends, so that a call control that
            # connects again at once finds no socket, not the listener's backlog of one about to
            # close (the accepting task closes the listener when it sees its cancellation)
            try:
                os.unlink(self.path)
            except FileNotFoundError:
                pass
        if self.conn is not None:
            try:
                self.conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    async def _serve(self, conn):
        loop = asyncio.get_running_loop()
        self._send_on(conn, hello())
        while True:
            try:
                buf = await loop.sock_recv(conn, 65536)
            except OSError:
                buf = b''
            if not buf:
                break
            self.log.record('mncc', 'rx', buf)
            try:
                m = decode(buf)
            except ValueError as e:
                print('MNCC: dropped: %s' % e, flush=True)
                continue
            if m['type'] != SOCKET_HELLO:
                await self.on_message(m)
        if self.conn is conn:
            self.conn = None
        conn.close()

    def _send_on(self, conn, msg):
        self.log.record('mncc', 'tx', msg)
        try:
            conn.send(msg)
        except OSError as e:
            print('MNCC: send failed: %s' % e, flush=True)

    def send(self, msg):
        if self.conn is None:
            print('MNCC: no call control connected; dropped message type 0x%x' %
                  struct.unpack_from('<I', msg)[0], flush=True)
            return
        self._send_on(self.conn, msg)


def closed_at_row(msc, req, sub):
    """The faults mncc_link_closed_at_row and mncc_link_closed_for_good: call control's SETUP
    request for the scenario's subscriber left unanswered and its connection closed; call control
    that connects again is greeted and served as before, or, for good, the socket listens no
    more.  True where a fault took the request."""
    for_good = msc.faults.on('mncc_link_closed_for_good', sub.imsi)
    if not for_good and not msc.faults.on('mncc_link_closed_at_row', sub.imsi):
        return False
    print('MNCC: fault: the connection of call control closed at the SETUP request for %s, unanswered%s' %
          (sub.imsi, ', the socket listening no more' if for_good else ''), flush=True)
    msc.mncc.close_client(listen_again=not for_good)
    return True
