"""A copy of a capture in which every SCTP packet that carries data holds one DATA chunk
and nothing else, so that tshark names each message of a bundled packet on its own.

An SCTP sender bundles what it has ready into one packet: a SACK or a HEARTBEAT(-ACK)
with the next message, or several messages at once (RFC 9260 6.10).  tshark then names
the packet with all of them in one Info column ("SACK (Ack=7, Arwnd=106496)
Iu-ReleaseCommand"), and no field tells which piece of that text is which chunk's.  Here
each DATA (or I-DATA) chunk becomes a packet of its own with the original's link, IP and
SCTP headers and time, in the order of the chunks; chunks that carry no data are left
out of those packets.  Packets without data chunks, IP fragments, truncated packets and
link types not read here are copied as they are.

pcapng (Ethernet, Linux cooked v1 and v2, raw IP interfaces) and classic pcap are read;
the copy is pcapng."""
import struct

DATA_CHUNKS = (0, 64)  # DATA, I-DATA (RFC 8260)

# Link-layer header lengths, and where the EtherType of the payload is, by link type.
_ETHERNET, _SLL, _SLL2, _RAW, _RAW4, _RAW6 = 1, 113, 276, 101, 228, 229


def _crc32c_table():
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
        table.append(c)
    return table


_CRC32C = _crc32c_table()


def _crc32c(data):
    c = 0xFFFFFFFF
    for b in data:
        c = _CRC32C[(c ^ b) & 0xFF] ^ (c >> 8)
    return c ^ 0xFFFFFFFF


def _ip_offset(linktype, pkt):
    """(offset of the IP header, IP version) in a packet of that link type, or None."""
    if linktype == _ETHERNET:
        off, etype = 14, pkt[12:14]
        while etype in (b'\x81\x00', b'\x88\xa8') and len(pkt) >= off + 4:
            etype, off = pkt[off + 2:off + 4], off + 4
    elif linktype == _SLL:
        off, etype = 16, pkt[14:16]
    elif linktype == _SLL2:
        off, etype = 20, pkt[0:2]
    elif linktype in (_RAW, _RAW4, _RAW6):
        off = 0
        etype = {4: b'\x08\x00', 6: b'\x86\xdd'}.get(pkt[0] >> 4 if pkt else 0, b'')
    else:
        return None
    version = {b'\x08\x00': 4, b'\x86\xdd': 6}.get(etype)
    if version is None or len(pkt) < off + (20 if version == 4 else 40):
        return None
    return off, version


def split(linktype, pkt):
    """The packets to write for one captured packet: itself, or one per DATA chunk."""
    where = _ip_offset(linktype, pkt)
    if where is None:
        return [pkt]
    off, version = where
    if version == 4:
        ihl = (pkt[off] & 0x0F) * 4
        fragmented = struct.unpack_from('>H', pkt, off + 6)[0] & 0x3FFF
        if pkt[off + 9] != 132 or fragmented or ihl < 20:
            return [pkt]
        sctp = off + ihl
        end = off + struct.unpack_from('>H', pkt, off + 2)[0]
    else:
        if pkt[off + 6] != 132:  # extension headers before SCTP are not followed
            return [pkt]
        sctp = off + 40
        end = sctp + struct.unpack_from('>H', pkt, off + 4)[0]
    if end > len(pkt) or end < sctp + 12:
        return [pkt]  # truncated by the snap length, or not a whole SCTP header
    chunks, data, p = [], 0, sctp + 12
    while p + 4 <= end:
        ctype, _, clen = struct.unpack_from('>BBH', pkt, p)
        if clen < 4 or p + clen > end:
            return [pkt]
        padded = min(clen + (-clen % 4), end - p)
        chunks.append((ctype, pkt[p:p + padded]))
        data += ctype in DATA_CHUNKS
        p += padded
    if data == 0 or (data == 1 and len(chunks) == 1):
        return [pkt]
    out = []
    for ctype, chunk in chunks:
        if ctype not in DATA_CHUNKS:
            continue
        body = bytearray(pkt[sctp:sctp + 12] + chunk)
        body[8:12] = b'\0\0\0\0'
        body[8:12] = struct.pack('<I', _crc32c(bytes(body)))
        ip = bytearray(pkt[off:sctp])
        if version == 4:
            struct.pack_into('>H', ip, 2, len(ip) + len(body))
            ip[10:12] = b'\0\0'
            s = sum(struct.unpack('>%dH' % (len(ip) // 2), bytes(ip)))
            while s > 0xFFFF:
                s = (s & 0xFFFF) + (s >> 16)
            struct.pack_into('>H', ip, 10, ~s & 0xFFFF)
        else:
            struct.pack_into('>H', ip, 4, len(body))
        out.append(bytes(pkt[:off]) + bytes(ip) + bytes(body))
    return out


# The magic numbers of a classic pcap file: (its byte order, nanosecond time stamps).
CLASSIC = {b'\xd4\xc3\xb2\xa1': ('<', False), b'\xa1\xb2\xc3\xd4': ('>', False),
           b'\x4d\x3c\xb2\xa1': ('<', True), b'\xa1\xb2\x3c\x4d': ('>', True)}


def _classic(data, e, nano):
    """A classic pcap file read for its copy: (the copy's byte order, the section and
    interface blocks that open the copy, [(link type, 0, ts high, ts low, packet bytes,
    None)] of its packets, the times in the copy's nanoseconds)."""
    linktype = struct.unpack_from(e + 'I', data, 20)[0] & 0x0FFFFFFF
    items, pos = [], 24
    while pos + 16 <= len(data):
        sec, frac, incl, _ = struct.unpack_from(e + 'IIII', data, pos)
        t = sec * 1000000000 + (frac if nano else frac * 1000)
        items.append((linktype, 0, t >> 32, t & 0xFFFFFFFF, data[pos + 16:pos + 16 + incl], None))
        pos += 16 + incl
    return '<', [_section('<'), _interface('<', linktype)], items


def _pcapng(data, state=None):
    """A pcapng file read for its copy: (the byte order of its last section, no blocks to
    open the copy, [(link type, interface, ts high, ts low, packet bytes or None, raw
    block)] of its packet blocks and (None, None, ..., raw block) of its other blocks).
    state: where an earlier part of the file left off (its byte order and interfaces), kept
    for the next part, with the length of the whole blocks read ('used')."""
    state = {} if state is None else state
    pos, e, linktypes, items = 0, state.get('e', '<'), state.get('linktypes', []), []
    while pos + 12 <= len(data):
        btype = struct.unpack_from('<I', data, pos)[0]
        if btype == 0x0A0D0D0A:
            e = '<' if data[pos + 8:pos + 12] == b'\x4d\x3c\x2b\x1a' else '>'
            linktypes = []
        blen = struct.unpack_from(e + 'I', data, pos + 4)[0]
        if blen < 12 or pos + blen > len(data):
            break
        block = data[pos:pos + blen]
        btype = struct.unpack_from(e + 'I', block, 0)[0]
        if btype == 1:
            linktypes.append(struct.unpack_from(e + 'H', block, 8)[0])
        if btype == 6:
            iface, th, tl, cap = struct.unpack_from(e + 'IIII', block, 8)
            lt = linktypes[iface] if iface < len(linktypes) else None
            items.append((lt, iface, th, tl, block[28:28 + cap], block))
        elif btype in (2, 3):
            items.append((None, 0, 0, 0, None, block))  # an old or simple packet block: one frame
        else:
            items.append((None, None, None, None, None, block))
        pos += blen
    state.update(e=e, linktypes=linktypes, used=pos)
    return e, [], items


def _epb(e, iface, th, tl, pkt):
    pad = -len(pkt) % 4
    blen = 32 + len(pkt) + pad
    return (struct.pack(e + 'IIIIIII', 6, blen, iface, th, tl, len(pkt), len(pkt)) + pkt +
            b'\0' * pad + struct.pack(e + 'I', blen))


def rewrite(src, dst):
    """Writes the copy of capture src to dst; returns [(frame, chunk)] for each frame of
    the copy, the frame number of src it comes from and the data chunk's place in it (1,
    2, ... where the packet bundled several, else 0), or None when nothing had to change (dst
    is then not written)."""
    with open(src, 'rb') as f:
        data = f.read()
    e, out, items = _classic(data, *CLASSIC[data[:4]]) if data[:4] in CLASSIC else _pcapng(data)
    frames = []
    changed, _ = _copy(e, items, out, frames, 0)
    if not changed:
        return None
    with open(dst, 'wb') as f:
        f.write(b''.join(out))
    return frames


class Copy:
    """The copy of a pcapng capture that grows, made as it grows: feed() takes the capture's
    next bytes and gives the copy's next ones, the blocks that rewrite writes for its whole
    blocks (the rest waits for the next bytes); frames is rewrite's list for what was fed.
    Where rewrite changes nothing its copy is the capture itself, block for block: what feed()
    gives is then the capture."""

    def __init__(self):
        self.state, self.rest, self.frames, self.frame = {}, b'', [], 0
        self.changed = False  # a packet split: rewrite would return frames, not None

    def feed(self, data):
        data = self.rest + data
        e, out, items = _pcapng(data, self.state)
        self.rest = data[self.state['used']:]
        changed, self.frame = _copy(e, items, out, self.frames, self.frame)
        self.changed = self.changed or changed
        return b''.join(out)


def _copy(e, items, out, frames, frame):
    """rewrite's blocks of the items into out, their frames into frames, counting the frames
    from frame; (whether a packet was split, the frame count)."""
    changed = False
    for lt, iface, th, tl, pkt, block in items:
        if iface is None:
            out.append(block)
            continue
        frame += 1
        if pkt is None:
            frames.append((frame, 0))
            out.append(block)
            continue
        parts = split(lt, pkt) if lt is not None else [pkt]
        if len(parts) == 1 and parts[0] is pkt:
            frames.append((frame, 0))
            out.append(block if block is not None else _epb(e, iface, th, tl, pkt))
            continue
        changed = True
        for k, piece in enumerate(parts, 1):
            frames.append((frame, k if len(parts) > 1 else 0))
            out.append(_epb(e, iface, th, tl, piece))
    return changed, frame


def _section(e):
    body = struct.pack(e + 'IHHq', 0x1A2B3C4D, 1, 0, -1)
    blen = 12 + len(body)
    return struct.pack(e + 'II', 0x0A0D0D0A, blen) + body + struct.pack(e + 'I', blen)


def _interface(e, linktype):
    # if_tsresol 9: nanoseconds, to which a classic file's microseconds are scaled up.
    opts = struct.pack(e + 'HHB3x', 9, 1, 9) + struct.pack(e + 'HH', 0, 0)
    body = struct.pack(e + 'HHI', linktype, 0, 0) + opts
    blen = 12 + len(body)
    return struct.pack(e + 'II', 1, blen) + body + struct.pack(e + 'I', blen)
