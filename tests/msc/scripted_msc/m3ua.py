"""The A interface over M3UA (RFC 4666) on SCTP, as the signalling transfer point in front of the
MSC serves it to a BSC's ASP (--a-m3ua-port): an SCTP server of one-to-one sockets, one
association per BSC, payload protocol identifier 3, management on stream 0 and DATA on stream 1.

What the STP of the recordings answers, and nothing beyond: ASPUP with ASPUP_ACK and a NTFY
"AS inactive", ASPAC with ASPAC_ACK (the ASP's routing contexts) and a NTFY "AS active", BEAT
with BEAT_ACK (its heartbeat data), ASPIA with ASPIA_ACK and ASPDN with ASPDN_ACK.  Once the
ASP is active for its AS the MSC's own BSSMAP RESET follows, as the recorded MSC's at its route's
coming up (M3uaALink.route_available).  The SCCP
message in the protocol data of the ASP's DATA goes to the same A-link logic that SCCPlite
feeds (a_link.ALink: the octets are the same, only the transport differs); the MSC's SCCP
messages go back in DATA from the MSC's point code to the BSC's (the OPC of the ASP's DATA),
SI 3 (SCCP), NI 0, MP 0, SLS 0 and without routing context, as the recorded STP sends them.  The
DAVA of the recordings goes to the MSC's own ASP, not to the BSC, and is not played."""
import asyncio
import struct

import a_link
import sccp
import sctp_assoc

# RFC 4666 3.1.2: message classes and types.
CLASS_MGMT, CLASS_TRANSFER, CLASS_ASPSM, CLASS_ASPTM = 0, 1, 3, 4
MGMT_NTFY = 1
TRANSFER_DATA = 1
ASPSM_UP, ASPSM_DN, ASPSM_BEAT, ASPSM_UP_ACK, ASPSM_DN_ACK, ASPSM_BEAT_ACK = 1, 2, 3, 4, 5, 6
ASPTM_AC, ASPTM_IA, ASPTM_AC_ACK, ASPTM_IA_ACK = 1, 2, 3, 4
NAMES = {(CLASS_MGMT, MGMT_NTFY): 'NTFY', (CLASS_TRANSFER, TRANSFER_DATA): 'DATA',
         (CLASS_ASPSM, ASPSM_UP): 'ASPUP', (CLASS_ASPSM, ASPSM_DN): 'ASPDN',
         (CLASS_ASPSM, ASPSM_BEAT): 'BEAT', (CLASS_ASPSM, ASPSM_UP_ACK): 'ASPUP_ACK',
         (CLASS_ASPSM, ASPSM_DN_ACK): 'ASPDN_ACK', (CLASS_ASPSM, ASPSM_BEAT_ACK): 'BEAT_ACK',
         (CLASS_ASPTM, ASPTM_AC): 'ASPAC', (CLASS_ASPTM, ASPTM_IA): 'ASPIA',
         (CLASS_ASPTM, ASPTM_AC_ACK): 'ASPAC_ACK', (CLASS_ASPTM, ASPTM_IA_ACK): 'ASPIA_ACK'}
# RFC 4666 3.2: parameter tags.
TAG_HEARTBEAT_DATA = 0x0009
TAG_ROUTING_CONTEXT = 0x0006
TAG_STATUS = 0x000D
TAG_PROTOCOL_DATA = 0x0210
# RFC 4666 3.8.2: status type "AS state change", information "AS inactive" and "AS active".
STATUS_AS_STATE_CHANGE = 1
AS_INACTIVE, AS_ACTIVE = 2, 3

PPID_M3UA = 3
STREAM_MGMT, STREAM_DATA = 0, 1
SI_SCCP = 3
# The network indicator, message priority and link selection of the STP's DATA, as recorded.
NI, MP, SLS = 0, 0, 0
# The MSC's point code (the suite's peer_pc of each BSC).
MSC_PC = 187
# The STP's routing keys: the routing context of a BSC's AS and the point code it routes (as the
# recorded STP is configured: the suite's rctx 0 and own_pc 193 of its first RAN).
AS_POINT_CODES = {0: 193}

# Linux: SOL_SCTP's SCTP_SNDINFO ancillary data of a send (RFC 6458 5.3.4), the stream and the
# payload protocol identifier of the message.
SOL_SCTP = 132
SCTP_SNDINFO = 2


def message(msg_class, msg_type, params=b''):
    return struct.pack('>BBBBI', 1, 0, msg_class, msg_type, 8 + len(params)) + params


def param(tag, value):
    value = bytes(value)
    return struct.pack('>HH', tag, 4 + len(value)) + value + b'\0' * (-len(value) % 4)


def decode(buf):
    """(class, type, {tag: value}); raises ValueError for what is no M3UA message."""
    if len(buf) < 8 or buf[0] != 1:
        raise ValueError('no M3UA message of version 1')
    msg_class, msg_type, n = buf[2], buf[3], struct.unpack('>I', buf[4:8])[0]
    if n < 8 or n > len(buf):
        raise ValueError('M3UA length %d of %d octets' % (n, len(buf)))
    params, i = {}, 8
    while i + 4 <= n:
        tag, m = struct.unpack('>HH', buf[i:i + 4])
        if m < 4 or i + m > n:
            raise ValueError('M3UA parameter 0x%04x of length %d' % (tag, m))
        params[tag] = bytes(buf[i + 4:i + m])
        i += m + (-m % 4)
    return msg_class, msg_type, params


def protocol_data(opc, dpc, payload):
    return param(TAG_PROTOCOL_DATA, struct.pack('>IIBBBB', opc, dpc, SI_SCCP, NI, MP, SLS) + bytes(payload))


def notify(info):
    return message(CLASS_MGMT, MGMT_NTFY, param(TAG_STATUS, struct.pack('>HH', STATUS_AS_STATE_CHANGE, info)))


class Association(sctp_assoc.Association):
    """One BSC's SCTP association: its ASP's state, answered as it goes, and the SCCP messages
    of its DATA, queued for the link that reads them (sccp_frames)."""

    iface = 'm3ua'

    def __init__(self, sock, log, index):
        super().__init__(sock, log, index)
        self.active = False
        # The BSC's point code: its AS's (AS_POINT_CODES), then the OPC of its last DATA.
        self.bsc_pc = None
        # Called with the routing context of an ASPAC once the ASP is active.
        self.on_active = None

    def received(self, data):
        try:
            self.on_message(*decode(data))
        except (ValueError, struct.error) as e:
            print('M3UA association %d: dropped %s: %s' % (self.index, data.hex(), e), flush=True)

    def on_message(self, msg_class, msg_type, params):
        kind = (msg_class, msg_type)
        rctx = params.get(TAG_ROUTING_CONTEXT)
        rctx = param(TAG_ROUTING_CONTEXT, rctx) if rctx is not None else b''
        if kind == (CLASS_TRANSFER, TRANSFER_DATA) and self.active and TAG_PROTOCOL_DATA in params:
            pd = params[TAG_PROTOCOL_DATA]
            self.bsc_pc = struct.unpack('>I', pd[:4])[0]
            self.queue.put_nowait(pd[12:])
        elif kind == (CLASS_ASPSM, ASPSM_UP):
            self.active = False
            self.send(message(CLASS_ASPSM, ASPSM_UP_ACK))
            self.send(notify(AS_INACTIVE))
        elif kind == (CLASS_ASPTM, ASPTM_AC):
            self.active = True
            self.send(message(CLASS_ASPTM, ASPTM_AC_ACK, rctx))
            self.send(notify(AS_ACTIVE))
            if self.on_active is not None:
                self.on_active(struct.unpack('>I', params[TAG_ROUTING_CONTEXT][:4])[0]
                               if TAG_ROUTING_CONTEXT in params else None)
        elif kind == (CLASS_ASPSM, ASPSM_BEAT):
            self.send(message(CLASS_ASPSM, ASPSM_BEAT_ACK, param(TAG_HEARTBEAT_DATA,
                                                                 params.get(TAG_HEARTBEAT_DATA, b''))))
        elif kind == (CLASS_ASPTM, ASPTM_IA):
            self.active = False
            self.send(message(CLASS_ASPTM, ASPTM_IA_ACK, rctx))
        elif kind == (CLASS_ASPSM, ASPSM_DN):
            self.active = False
            self.send(message(CLASS_ASPSM, ASPSM_DN_ACK))
        else:
            print('M3UA association %d: %s not served%s' % (self.index, NAMES.get(kind, 'class %d type %d' % kind),
                                                           '' if self.active else ', the ASP not active'), flush=True)

    def send(self, msg, stream=STREAM_MGMT):
        if self.closed:
            print('M3UA association %d closed; dropped %s' % (self.index, msg.hex()), flush=True)
            return
        self.log.record('m3ua', 'tx', msg, assoc=self.index)
        info = struct.pack('=HH', stream, 0) + struct.pack('>I', PPID_M3UA) + struct.pack('=Ii', 0, 0)
        try:
            self.sock.sendmsg([msg], [(SOL_SCTP, SCTP_SNDINFO, info)])
        except OSError as e:
            print('M3UA association %d: send failed: %s' % (self.index, e), flush=True)

    def send_sccp(self, msg):
        """An SCCP message of the MSC to the BSC, in DATA on the data stream."""
        if self.bsc_pc is None or not self.active:
            print('M3UA association %d: no active ASP with a point code; dropped %s' % (self.index, msg.hex()),
                  flush=True)
            return
        self.send(message(CLASS_TRANSFER, TRANSFER_DATA, protocol_data(MSC_PC, self.bsc_pc, msg)), STREAM_DATA)

    def close(self):
        """Closed by the MSC's side: the link that reads it ends too."""
        super().close()
        self.queue.put_nowait(None)


class M3uaALink(a_link.ALink):
    """A BSC's A link over its M3UA association: the SCCP of its DATA served as an IPA link's
    (ALink), what the MSC sends going back in DATA."""

    link_kind = 'SCTP association of the M3UA ASP'

    def __init__(self, msc, assoc, index, server):
        super().__init__(msc, assoc, index)
        self.server = server
        assoc.on_active = self.route_available

    def route_available(self, rctx):
        """The BSC's ASP active for its AS (routing context rctx): the MSC's route to the BSC's
        point code is available, and the MSC resets the BSC with a RESET of its own, as the
        recorded MSC does at every start of the association, before the BSC's RESET (ALink.reset_own;
        a RESET of the BSC crossing it is acknowledged as any).  None where the routing context
        names no known AS: the MSC then waits for the BSC's RESET."""
        pc = AS_POINT_CODES.get(rctx)
        if pc is None:
            return
        self.link.bsc_pc = pc
        self.bsc_addr, self.msc_addr = sccp.address(pc=pc), sccp.address(pc=MSC_PC)
        self.reset_own()

    def transmit(self, msg):
        self.link.send_sccp(msg)

    async def sccp_frames(self):
        while True:
            payload = await self.link.queue.get()
            if payload is None:
                return
            yield payload

    async def run(self):
        await self.serve()

    def close_link(self, for_good):
        if for_good:
            self.server.stop_listening()
        self.link.close()


class M3uaServer:
    """The STP's SCTP server for the BSCs' ASPs: an A link (M3uaALink) per association."""

    def __init__(self, msc, log):
        self.msc, self.log = msc, log
        self.listener = None
        self.associations = 0

    def listen(self, host, port):
        """Binds the listening socket; raises OSError where the kernel has no SCTP."""
        self.listener = sctp_assoc.listen(host, port)
        return self.listener.getsockname()[1]

    def stop_listening(self):
        """Every new association refused from now on (the fault m3ua_link_closed_for_good)."""
        if self.listener is not None:
            self.listener.close()
            self.listener = None

    async def run(self):
        loop = asyncio.get_running_loop()
        async for conn, _ in sctp_assoc.accepted(self):
            assoc = Association(conn, self.log, self.associations)
            self.associations += 1
            assoc.start(loop)
            link = M3uaALink(self.msc, assoc, len(self.msc.links), self)
            self.msc.links.append(link)
            loop.create_task(link.run())
