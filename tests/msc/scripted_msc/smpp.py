"""The MSC's SMPP 3.4 listener for an ESME: each PDU is a 16-octet header
(command length, command id, status, sequence number, big-endian) and a
body.  Binds and enquire_link are answered; what on_pdu(system id, command
id, status, sequence number, body) takes (the short messages) goes there;
anything else gets a generic_nack with "invalid command id"."""
import asyncio
import struct

BIND_RECEIVER, BIND_TRANSMITTER, BIND_TRANSCEIVER = 0x01, 0x02, 0x09
UNBIND, ENQUIRE_LINK = 0x06, 0x15
GENERIC_NACK = 0x80000000
RESP = 0x80000000
ESME_ROK, ESME_RINVCMDID, ESME_RBINDFAIL = 0x00, 0x03, 0x0D
SYSTEM_ID = b'scripted-msc'


def pdu(command_id, status, seq, body=b''):
    return struct.pack('>IIII', 16 + len(body), command_id, status, seq) + body


class SmppListener:
    def __init__(self, log, on_pdu=None):
        self.log = log
        self.bound = []
        # Every bind refused from now on (a fault's MSC that will not take its ESME back).
        self.refuse_binds = False
        self.on_pdu = on_pdu
        self.writers = {}    # system id -> writer of its live session

    def send(self, system_id, out):
        w = self.writers.get(system_id)
        if w is None or w.is_closing():
            return
        self.log.record('smpp', 'tx', out)
        w.write(out)

    def close(self, system_id):
        """Closes the session of the ESME system_id, as an MSC that drops it does."""
        w = self.writers.pop(system_id, None)
        if w is not None:
            w.close()

    async def serve(self, reader, writer):
        system_id = None
        while True:
            try:
                hdr = await reader.readexactly(16)
                n, cid, status, seq = struct.unpack('>IIII', hdr)
                body = await reader.readexactly(max(0, n - 16))
            except (asyncio.IncompleteReadError, ConnectionError):
                break
            self.log.record('smpp', 'rx', hdr + body)
            if cid in (BIND_RECEIVER, BIND_TRANSMITTER, BIND_TRANSCEIVER) and self.refuse_binds:
                out = pdu(RESP | cid, ESME_RBINDFAIL, seq, SYSTEM_ID + b'\0')
            elif cid in (BIND_RECEIVER, BIND_TRANSMITTER, BIND_TRANSCEIVER):
                system_id = body.split(b'\0', 1)[0].decode(errors='replace')
                self.bound.append(system_id)
                self.writers[system_id] = writer
                out = pdu(RESP | cid, ESME_ROK, seq, SYSTEM_ID + b'\0')
            elif cid in (ENQUIRE_LINK, UNBIND):
                out = pdu(RESP | cid, ESME_ROK, seq)
            elif self.on_pdu is not None and self.on_pdu(system_id, cid, status, seq, body):
                continue
            elif cid & RESP:
                continue
            else:
                out = pdu(GENERIC_NACK, ESME_RINVCMDID, seq)
            self.log.record('smpp', 'tx', out)
            writer.write(out)
        if system_id is not None and self.writers.get(system_id) is writer:
            del self.writers[system_id]
        writer.close()
