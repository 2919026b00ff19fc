"""The IPA multiplex on TCP: a 2-octet big-endian length, a stream octet, the
payload.  Stream 0xEE carries an extension octet (CTRL 0x00, MGCP 0x01,
GSUP 0x05) in front of its payload, counted in the length.  Stream 0xFE is the
connection management (CCM): PING, PONG, the identity exchange."""
import asyncio
import itertools
import struct

STREAM_CCM = 0xFE
STREAM_SCCP = 0xFD
STREAM_EXT = 0xEE
EXT_CTRL = 0x00
EXT_MGCP = 0x01
EXT_GSUP = 0x05

CCM_PING = 0x00
CCM_PONG = 0x01
CCM_ID_GET = 0x04
CCM_ID_RESP = 0x05
CCM_ID_ACK = 0x06

TAG_SERNR = 0x00
TAG_UNITNAME = 0x01
TAG_UNIT = 0x08


def frame(stream, payload, ext=None):
    body = (bytes([ext]) if ext is not None else b'') + bytes(payload)
    return struct.pack('>HB', len(body), stream) + body


def id_get(tags):
    """ID_GET: per tag, a length octet 1 and the tag."""
    return bytes([CCM_ID_GET]) + b''.join(bytes([1, t]) for t in tags)


def parse_id_get(payload):
    tags, i = [], 1
    while i + 1 < len(payload):
        n = payload[i]
        if n >= 1:
            tags.append(payload[i + 1])
        i += 1 + n
    return tags


def id_resp(values, nul=True):
    """ID_RESP: per element, a 2-octet length (tag and text), the tag and the
    zero-terminated text.  values: list of (tag, text); without nul (a fault)
    the texts lack their NUL."""
    out = bytes([CCM_ID_RESP])
    for tag, text in values:
        data = text.encode() + b'\0'
        if not nul:
            data = data[:-1]
        out += struct.pack('>HB', len(data) + 1, tag) + data
    return out


def parse_id_resp(payload):
    out, i = {}, 1
    while i + 3 <= len(payload):
        n = struct.unpack('>H', payload[i:i + 2])[0]
        if n < 1 or i + 2 + n > len(payload):
            break
        out[payload[i + 2]] = payload[i + 3:i + 2 + n].rstrip(b'\0').decode(errors='replace')
        i += 2 + n
    return out


# How long a server waits for the client's answer to its ID_ACK before it
# drops the client, as the real STP in front of the MSC does.
ID_ACK_WAIT = 3.0

# Each link's number in the frame log, so that whoever reads the log can tell
# two peers' SCCP references apart (each side allocates its own).
_links = itertools.count(1)


class IpaLink:
    """One IPA connection; every frame goes through the frame log.

    The identity exchange as real peers run it: the server asks (ID_GET),
    the client identifies itself (ID_RESP), the server acknowledges (ID_ACK)
    and the client acknowledges too, with an ID_ACK of its own.  A client link
    (client=True) sends its ID_ACK right behind its ID_RESP, without waiting
    for the server's, as the real MSC's GSUP client does; a server link waits
    ID_ACK_WAIT seconds after its own for the client's and then drops the
    client.  Neither side answers an ID_ACK, which would never end."""

    def __init__(self, reader, writer, log, iface, client=False):
        self.reader, self.writer, self.log, self.iface = reader, writer, log, iface
        self.client = client
        # whether the texts of our ID_RESP end in their NUL (not under gsup_id_resp_unterminated)
        self.id_nul = True
        # the tags asked for that our ID_RESP leaves out (a fault; none by default)
        self.id_left_out = ()
        self.peer_identity = {}
        # Called once the peer's ID_RESP is acknowledged: the link is up for user frames.
        self.on_identified = None
        self.acked = asyncio.Event()
        self.ack_deadline = None
        self.link = next(_links)
        # whether the peer's ID_RESP is acknowledged (not under the fault ipa_id_ack_unsent)
        self.id_resp_acked = True

    async def recv(self):
        """(stream, ext, payload); ext is None off stream 0xEE.  None at EOF."""
        try:
            hdr = await self.reader.readexactly(3)
            n, stream = struct.unpack('>HB', hdr)
            body = await self.reader.readexactly(n)
        except (asyncio.IncompleteReadError, ConnectionError):
            return None
        self.log.record(self.iface, 'rx', hdr + body, link=self.link)
        if stream == STREAM_EXT and body:
            return stream, body[0], body[1:]
        return stream, None, body

    def send(self, stream, payload, ext=None):
        f = frame(stream, payload, ext)
        self.log.record(self.iface, 'tx', f, link=self.link)
        self.writer.write(f)

    def send_ccm(self, payload):
        self.send(STREAM_CCM, payload)

    def close(self):
        try:
            self.writer.close()
        except Exception:
            pass

    def handle_ccm(self, payload, identity):
        """Answers PING and ID_GET, acknowledges an ID_RESP; returns the CCM
        message type.  identity: dict tag -> text given in our ID_RESP."""
        if not payload:
            return None
        t = payload[0]
        if t == CCM_PING:
            self.send_ccm(bytes([CCM_PONG]))
        elif t == CCM_ID_GET:
            tags = parse_id_get(payload)
            self.send_ccm(id_resp([(tag, identity.get(tag, '')) for tag in tags if tag not in self.id_left_out],
                                  self.id_nul))
            if self.client:
                self.send_ccm(bytes([CCM_ID_ACK]))
        elif t == CCM_ID_RESP:
            self.peer_identity = parse_id_resp(payload)
            if self.id_resp_acked:
                self.send_ccm(bytes([CCM_ID_ACK]))
            if not self.client:
                self.ack_deadline = asyncio.get_running_loop().time() + ID_ACK_WAIT
            if self.on_identified is not None:
                self.on_identified()
        elif t == CCM_ID_ACK:
            self.ack_deadline = None
            self.acked.set()
        return t

    async def recv_before_deadline(self):
        """recv(), but None once a client has let ID_ACK_WAIT pass without
        answering our ID_ACK: the connection is then closed."""
        if self.ack_deadline is None:
            return await self.recv()
        left = self.ack_deadline - asyncio.get_running_loop().time()
        try:
            return await asyncio.wait_for(self.recv(), max(left, 0.0))
        except asyncio.TimeoutError:
            print('IPA %s: the peer sent no ID_ACK within %g s of ours (waiting for the '
                  "peer's second ID_ACK); connection dropped" % (self.iface, ID_ACK_WAIT), flush=True)
            self.close()
            return None

    async def frames(self, identity):
        """The user frames (stream, ext, payload) until the connection
        ends; the connection management is answered on the way."""
        while True:
            rx = await self.recv_before_deadline()
            if rx is None:
                return
            if rx[0] == STREAM_CCM:
                self.handle_ccm(rx[2], identity)
            else:
                yield rx
