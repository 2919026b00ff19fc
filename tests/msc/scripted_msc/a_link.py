"""The A interface over SCCPlite: a BSC's IPA link (ALink: its RESETs, its SCCP connections and
their inactivity timers, the CONFUSION for an over-long element, the BSSMAP PAGING in its unit
data) and one SCCP connection of it (AConn: what arrives on it queued for the procedure that
holds it, what the MSC sends).  The Iu links and connections (iu.py) build on these."""
import asyncio
import time

import auth
import bssmap
import cc as call_control
import dtap
import handover
import ie_faults
import ipa
import sccp
import stp

# How long the MSC waits for each answer before it clears the connection.
T_ANSWER = 5.0
# IPA identity this MSC gives on its A interface links.
A_IDENTITY = {ipa.TAG_UNITNAME: 'MSC-00-00-00-00-00-00', ipa.TAG_UNIT: '0/0/0'}


class Closed(Exception):
    """The connection went away while a procedure waited on it."""


class AConn:
    """One SCCP connection of a link: our and the BSC's local reference, the
    cell it was opened from, and a queue of what arrives on it."""

    # The radio access network, as the MSC's per-RAN timers name it.
    ran = 'geran'

    def __init__(self, link, ours, theirs, cell):
        self.link, self.ours, self.theirs, self.cell = link, ours, theirs, cell
        self.queue = asyncio.Queue()
        self.sub = None
        self.released = False
        # For a connection this MSC opens: the answer to its CR (CC or CREF),
        # and the cell a handover opened it to.
        self.confirm = None
        self.ho_cell = None
        # The first layer 3 message, and whether the connection is ciphered.
        self.request = None
        self.ciphered = False
        # N(SD) of the last uplink MM, CC or SS message (None before the first).
        self.n_sd = None
        # The N(SD) that the next uplink message of group and broadcast call control must carry,
        # each protocol's flow its own (absent before its first message, which carries 0).
        self.group_n_sd = {}
        # The classmarks the mobile gave on this connection (handover.note_classmarks).
        self.classmarks = {}
        # The codec types of the BSS's Codec List (BSS Supported) in its COMPLETE LAYER 3
        # (48.008 3.2.1.32), [] where it named none.
        self.bss_codecs = []
        # and the configurations it gives each AMR type of them (bssmap.codec_configs)
        self.bss_codec_configs = {}
        # When the connection last sent and received (the SCCP inactivity timers).
        self.last_tx = self.last_rx = time.monotonic()
        # Whether a LOCATION UPDATING ACCEPT or REJECT went out on it.
        self.lu_answered = False

    def send(self, bssap_pdu):
        # A scenario that changes one element of a BSSMAP message, whatever part of the MSC built it.
        bssap_pdu = ie_faults.element_faults(self.link.msc.faults, bssap_pdu,
                                             self.sub.imsi if getattr(self, 'sub', None) is not None else None)
        self.link.msc.counters.downlink(self, bssap_pdu)
        self.link.send_sccp(sccp.dt1(self.theirs, bssap_pdu))

    def repeated(self, l3):
        """Whether the uplink message l3 repeats the one before (24.007
        11.2.3.2.3.3): an MM, CC or SS message whose N(SD) is that of the last
        such message on the connection, the first layer 3 message included, as
        the mobile's revision reads it (bit 7 alone before R99, bits 7 and 8
        from R99 on: dtap.revision of the classmarks it gave); a group or
        broadcast call control message whose N(SD), bit 7, is not the next of
        its protocol's own flow, which starts at 0 (11.2.3.2.3); as a real MSC
        does, the MSC drops it."""
        if len(l3) < 2:
            return False
        pd = l3[0] & 0x0F
        if pd in (dtap.PD_GCC, dtap.PD_BCC):
            n_sd = (l3[1] >> 6) & 1
            if n_sd != self.group_n_sd.get(pd, 0):
                print('dropped a group or broadcast call message with N(SD) %d, its flow\'s next %d: %s' %
                      (n_sd, self.group_n_sd.get(pd, 0), bytes(l3).hex()), flush=True)
                return True
            self.group_n_sd[pd] = (n_sd + 1) % 2
            return False
        if pd not in dtap.N_SD_PDS:
            return False
        mask = 3 if dtap.revision(self.classmarks) >= dtap.REV_R99 else 1
        n_sd = (l3[1] >> 6) & 3
        if self.n_sd is not None and n_sd & mask == self.n_sd & mask:
            print('dropped an uplink message with the N(SD) %d of the one before: %s' % (n_sd & mask, bytes(l3).hex()),
                  flush=True)
            return True
        self.n_sd = n_sd
        return False

    def send_dtap(self, l3):
        l3 = bytes(l3)
        if len(l3) > 1 and l3[0] & 0x0F == dtap.PD_MM and l3[1] & 0x3F in (dtap.MM_LU_ACCEPT, dtap.MM_LU_REJECT):
            self.lu_answered = True
        if len(l3) > 1 and l3[0] & 0x0F == dtap.PD_MM and l3[1] & 0x3F == dtap.MM_LU_ACCEPT and \
                self.link.msc.faults.on('dtap_lu_accept_sapi3'):
            print('A: fault: LOCATION UPDATING ACCEPT on SAPI 3', flush=True)
            self.send(bssmap.dtap(l3, 0x03))
            return
        self.send(bssmap.dtap(l3))

    async def recv(self, timeout=T_ANSWER):
        """The next ('bssmap', msg) / ('dtap', dlci, l3) of the connection;
        None after timeout; raises Closed when the BSC released it."""
        try:
            item = await asyncio.wait_for(self.queue.get(), timeout)
        except asyncio.TimeoutError:
            return None
        if item is None:
            raise Closed()
        return item

    async def recv_first(self, want, timeout=T_ANSWER):
        """The first item for which want(item) gives a value, that value;
        other items are dropped; None after timeout."""
        loop = asyncio.get_running_loop()
        end = loop.time() + timeout
        while True:
            item = await self.recv(max(0.0, end - loop.time()))
            if item is None:
                return None
            got = want(item)
            if got is not None:
                return got

    async def clear(self, cause=bssmap.CAUSE_CALL_CONTROL):
        """The MSC's release of the connection once what it carried is done
        (Msc.clear); over SGs its own (sgs.SgsConn)."""
        await self.link.msc.clear(self, cause)

    async def recv_bssmap(self, msg_type, timeout=T_ANSWER):
        return await self.recv_first(
            lambda i: i[1] if i[0] == 'bssmap' and i[1][:1] == bytes([msg_type]) else None, timeout)

    async def authenticate(self, msc, imsi):
        """As the VTY's network node says (auth.py); the Iu side overrides
        it."""
        return await auth.authenticate(msc, self, imsi)

    async def start_security(self):
        return await auth.cipher(self)

    async def recv_dtap(self, pd, types, timeout=T_ANSWER):
        def want(i):
            if i[0] != 'dtap':
                return None
            m = dtap.decode(i[2])
            return m if m['pd'] == pd and m['type'] in types else None
        return await self.recv_first(want, timeout)


class ALink:
    """One BSC's IPA link to the MSC's A interface."""

    def __init__(self, msc, link, index):
        self.msc, self.link, self.index = msc, link, index
        self.reset_seen = False
        self.cr_before_reset = False
        # The MSC's own RESET is out, its RESET ACKNOWLEDGE not yet in (48.008 3.1.4.1.1).
        self.own_reset_pending = False
        # The MSC restarted with this link kept (Msc.restart_links_kept: as the STP in front of a
        # real MSC keeps the RAN's association while the MSC's process starts anew) and the peer
        # has not reset since: the new process knows none of its connections.
        self.restarted = False
        self.gone = False
        self.bsc_addr = self.msc_addr = None
        self.conns = {}
        # The location areas of the cells this peer's connections came from: a
        # paging goes to the peers that serve the subscriber's.
        self.lacs = set()

    def send_sccp(self, msg):
        if stp.msc_reachable(self.msc):
            if msg[:1] in (bytes([sccp.DT1]), bytes([sccp.IT])):
                c = next((k for k in self.conns.values() if k.theirs == msg[1:4]), None)
                if c is not None:
                    c.last_tx = time.monotonic()
            self.transmit(msg)

    # How the fault runs' log lines name the link under the SCCP (m3ua.py's: its association).
    link_kind = 'IPA connection'

    def transmit(self, msg):
        """One SCCP message onto the link: SCCPlite's IPA stream (m3ua.py sends it in M3UA DATA)."""
        self.link.send(ipa.STREAM_SCCP, msg)

    def close_link(self, for_good):
        """The link closed by the MSC (the faults of msc.ran_link_closed_at_row); for good, every
        later A link closed as soon as it is accepted."""
        self.msc.refuse_a_links = for_good
        self.link.close()

    async def inactivity(self):
        """The SCCP inactivity timers of the connections (Q.714 3.4, "sccp-timer ias|iar"
        of the cs7 instance): an INACTIVITY TEST on a connection that sent nothing for
        T(ias), and a connection that received nothing for T(iar) released (RLSD, cause
        expiration of receive inactivity timer); what it carried learns of the release
        as of the peer's."""
        while True:
            await asyncio.sleep(0.2)
            now = time.monotonic()
            for c in list(self.conns.values()):
                if c.theirs is None or c.released:
                    continue
                if now - c.last_rx >= self.msc.sccp_tiar:
                    print('%s link %d: T(iar) expired, connection released' % (c.ran, self.index), flush=True)
                    self.conns.pop(c.ours, None)
                    self.send_sccp(sccp.rlsd(c.theirs, c.ours, sccp.REL_RECEIVE_INACTIVITY))
                    c.released = True
                    c.queue.put_nowait(None)
                elif now - c.last_tx >= self.msc.sccp_tias:
                    self.send_sccp(sccp.it(c.theirs, c.ours))

    async def run(self):
        # SCCPlite: the MSC asks its new peer for its identity.
        self.link.send_ccm(ipa.id_get([ipa.TAG_UNITNAME]))
        if self.msc.reset_peers_at_link_start:
            self.link.on_identified = self.reset_known_peer
        await self.serve()

    async def serve(self):
        """The link's SCCP messages served, with its connections' inactivity timers, until it ends."""
        timers = asyncio.get_running_loop().create_task(self.inactivity())
        try:
            await self._frames()
        finally:
            timers.cancel()

    async def sccp_frames(self):
        """The SCCP messages the link carries (m3ua.py's: those of its DATA), until it ends."""
        async for stream, ext, payload in self.link.frames(A_IDENTITY):
            if stream == ipa.STREAM_SCCP:
                yield payload

    async def _frames(self):
        async for payload in self.sccp_frames():
            if not stp.msc_reachable(self.msc):
                print('A link %d: lost at the STP, the MSC\'s ASP is down' % self.index, flush=True)
            elif self.msc.a_delay:
                # Late by the same for all, so in their order (--a-delay).
                asyncio.get_running_loop().call_later(self.msc.a_delay, self.on_frame, payload)
            else:
                self.on_frame(payload)
        await asyncio.sleep(self.msc.a_delay)
        # Gone: nothing is paged or handed over to it; a BSC that comes back
        # resets anew.
        self.reset_seen = False
        self.gone = True
        for c in list(self.conns.values()):
            c.queue.put_nowait(None)
        self.conns.clear()

    def on_frame(self, payload):
        try:
            m = sccp.decode(payload)
            c = self.conns.get(m.get('dst'))
            if c is not None:
                c.last_rx = time.monotonic()
            if m['type'] != sccp.IT:
                self.on_sccp(m)
        except (ValueError, IndexError) as e:
            print('A link %d: dropped SCCP message %s: %s' % (self.index, payload.hex(), e), flush=True)

    def on_sccp(self, m):
        t = m['type']
        if t == sccp.UDT:
            self.on_udt(m)
        elif t == sccp.CR:
            self.on_cr(m)
        elif t == sccp.DT1:
            c = self.conns.get(m['dst'])
            if c:
                item = bssmap.decode_bssap(m['data'])
                over = handover.classmark_update_over_long(item[1]) if item[0] == 'bssmap' else None
                if over is not None:
                    item = self.classmark_update_over_long(c, item[1], *over)
                    if item is None:
                        return
                auth.note_classmark(c, item)
                handover.note_classmark_update(c, item)
                if item[0] == 'dtap':
                    l3 = self.msc.known_type(item[2], c.classmarks)
                    if l3 is None:
                        answer = self.msc.unknown_type_answer(item[2])
                        if answer is not None:
                            c.send(bssmap.dtap(answer, item[1]))
                        return
                    item = ('dtap', item[1], l3)
                if item[0] == 'dtap' and c.repeated(item[2]):
                    return
                self.msc.counters.uplink(c, item)
                if not self.msc.ss.on_item(c, item):
                    c.queue.put_nowait(item)
        elif t == sccp.RLSD:
            c = self.conns.pop(m['dst'], None)
            self.send_sccp(sccp.rlc(m['src'], m['dst']))
            if c:
                c.released = True
                c.queue.put_nowait(None)
        elif t == sccp.RLC:
            c = self.conns.pop(m['dst'], None)
            if c:
                c.released = True
                c.queue.put_nowait(None)
        elif t in (sccp.CC, sccp.CREF):
            c = self.conns.get(m['dst'])
            if c and c.confirm is not None and not c.confirm.done():
                c.confirm.set_result(m)

    def classmark_update_over_long(self, c, msg, at, n, most):
        """A CLASSMARK UPDATE msg on connection c whose classmark 2 or 3, its length at octet
        at, of n octets, is longer than 48.008 3.2.2.19 or 3.2.2.20 allows (most): taken, as the
        real MSC took it, the classmark read as far as 24.008 defines it and the octets behind
        ignored (24.008 8.5: a length beyond the defined one is no syntactical error), which
        the update then is.  Under the fault ran_limit_confusion_fields it is answered with a
        CONFUSION (48.008 3.1.19, the other answer the row allows) of a wrong field, None then."""
        if self.msc.faults.on('ran_limit_confusion_fields'):
            c.send(self.limit_confusion('CLASSMARK UPDATE with a classmark', at, n, most, msg))
            return None
        print('A: classmark of %d octets, at most %d: the octets behind ignored' % (n, most), flush=True)
        return ('bssmap', handover.classmark_update_cut(msg))

    def limit_confusion(self, what, at, n, most, msg):
        """The CONFUSION for the BSSMAP message msg whose element (what), at octet at, is of n
        octets, at most most: cause "Invalid message contents", its Diagnostics pointing at the
        element and quoting msg (48.008 3.1.19, 3.2.2.32).  Under ran_limit_confusion_fields one
        field wrong at a time, so that each is named: the cause for an element one octet too
        long, the Diagnostics' pointer for a longer one."""
        print('A: %s of %d octets, at most %d: CONFUSION' % (what, n, most), flush=True)
        if not self.msc.faults.on('ran_limit_confusion_fields'):
            return bssmap.confusion(bssmap.CAUSE_INVALID_MESSAGE_CONTENTS, at, msg)
        if n == most + 1:
            print('A: fault: CONFUSION with the cause protocol error', flush=True)
            return bssmap.confusion(bssmap.CAUSE_PROTOCOL_ERROR, at, msg)
        print('A: fault: CONFUSION pointing at the message type', flush=True)
        return bssmap.confusion(bssmap.CAUSE_INVALID_MESSAGE_CONTENTS, 1, msg)

    def optional_part_sent(self, msg, what, fault):
        """The MSC's CR or CC (what) as it goes on the link: with its optional part ended by the
        end of optional parameters octet, as the recordings' MSC sends every one, or without it
        under the fault named (sccp_cr_unended, sccp_cc_unended)."""
        if self.msc.faults.on(fault) and msg[-1] == sccp.PAR_EOP:
            print('%s link %d: fault: the %s without its end of optional parameters octet' %
                  (self.ran_name, self.index, what), flush=True)
            return msg[:-1]
        return msg

    async def connect(self, called, data, timeout=T_ANSWER):
        """A connection the MSC opens towards the BSC (a CR carrying the
        first BSSMAP message, Q.714 3.1): the connection once the BSC
        confirmed it, None when it refused or stayed silent."""
        ours = self.msc.new_local_ref()
        c = AConn(self, ours, None, {})
        c.confirm = asyncio.get_running_loop().create_future()
        self.conns[ours] = c
        self.send_sccp(self.optional_part_sent(sccp.cr(ours, called, data, self.msc_addr), 'CR', 'sccp_cr_unended'))
        try:
            m = await asyncio.wait_for(c.confirm, timeout)
        except asyncio.TimeoutError:
            m = None
        c.confirm = None
        if m is None or m['type'] != sccp.CC:
            self.conns.pop(ours, None)
            return None
        c.theirs = m['src']
        return c

    def reset_known_peer(self):
        """--reset-peers-at-link-start: the peer of the last link of this kind that went, taken
        to be this link's (one RAN at a time), reset by the MSC as soon as the link is up (its
        identity acknowledged), before the peer's own RESET comes, as a real MSC's RESET comes
        before the RAN's at an M3UA route's coming up."""
        gone = [link for link in self.msc.links if type(link) is type(self) and link.gone and
                link.bsc_addr is not None]
        if not gone or self.bsc_addr is not None or self.gone:
            return
        self.bsc_addr, self.msc_addr = gone[-1].bsc_addr, gone[-1].msc_addr
        self.reset_own()

    def reset_own(self):
        """The MSC's own RESET (48.008 3.1.4.1.1), sent as a real MSC sends it when the peer
        becomes reachable again: the MSC's ASP back in service at the STP (over M3UA, the
        route to the BSC's point code available again).  Cause equipment failure and no
        A-Interface Selector, as the real MSC's.  Until the BSC acknowledges it the peer is
        not ready: no paging goes to it, it is not counted active, its connections are
        refused."""
        if self.bsc_addr is None or self.gone:
            return
        self.reset_seen = False
        self.own_reset_pending = True
        print('%s link %d: the MSC\'s own RESET' % (self.ran_name, self.index), flush=True)
        call_control.bss_reset(self.msc, self)
        self.send_sccp(sccp.udt(self.bsc_addr, self.msc_addr, self.own_reset()))

    def own_reset(self):
        kermux = self.msc.faults.on('reset_kermux_unasked') or self.msc.faults.on('msc_reset_kermux_unasked')
        if kermux:
            print('A link %d: fault: the MSC\'s own RESET with Kermux Support, the MSC not multiplexing' % self.index,
                  flush=True)
        return bssmap.reset(bssmap.CAUSE_EQUIPMENT_FAILURE, kermux=kermux)

    def reset_ack_answer(self):
        """What the faulty variant sends for the peer's RESET ACKNOWLEDGE that it takes for a
        RESET: the RESET ACKNOWLEDGE of one."""
        return bssmap.reset_ack()

    def own_reset_collision_ignored(self):
        """The peer's RESET while the MSC's own is outstanding (a RESET collision) is
        acknowledged like any (48.008 3.1.4.1.3, 25.413 8.26.3.3: each side takes the other's
        reset); the faulty variant leaves it unanswered until its own is acknowledged."""
        if not self.own_reset_pending or not self.msc.faults.on(self.collision_fault):
            return False
        print('%s link %d: fault: the peer\'s RESET left unanswered, the MSC\'s own outstanding' %
              (self.ran_name, self.index), flush=True)
        return True

    # How the link's log lines name it, and the scenarios of its faulty collision: the peer's
    # RESET left unanswered, the peer's RESET ACKNOWLEDGE taken for a RESET.
    ran_name = 'A'
    collision_fault = 'reset_collision_unanswered'
    ack_taken_fault = 'reset_ack_taken_for_reset'

    def on_reset_ack(self, m=None):
        if m is not None and self.msc.faults.on(self.ack_taken_fault):
            # the acknowledgement of the MSC's own RESET taken for the peer's RESET, answered as one
            print('%s link %d: fault: the peer\'s RESET ACKNOWLEDGE taken for a RESET and acknowledged' %
                  (self.ran_name, self.index), flush=True)
            self.send_sccp(sccp.udt(m['calling'], m['called'], self.reset_ack_answer()))
        if not self.own_reset_pending:
            return
        if self.msc.faults.on('msc_reset_ack_ignored'):
            print('A link %d: fault: RESET ACKNOWLEDGE of the MSC\'s own RESET ignored' % self.index, flush=True)
            return
        self.own_reset_pending = False
        self.reset_seen = True

    def on_udt(self, m):
        kind = bssmap.decode_bssap(m['data'])
        if kind[0] != 'bssmap' or not kind[1]:
            return
        if kind[1][0] == bssmap.RESET_ACK:
            self.on_reset_ack(m)
            return
        if kind[1][0] == bssmap.RESET:
            if self.own_reset_collision_ignored():
                return
            self.reset_seen = True
            self.own_reset_pending = False
            if self.restarted and self.msc.faults.on('id_change_other_la_restart_reset_ignored'):
                print('A link %d: fault: the BSC\'s RESET after the MSC\'s restart acknowledged, its next '
                      'connection refused all the same' % self.index, flush=True)
            else:
                self.restarted = False
            self.bsc_addr, self.msc_addr = m['calling'], m['called']
            if self.msc.faults.on('cr_before_reset') and self.cr_before_reset:
                print('A link %d: fault: RESET after a CR left unanswered' % self.index, flush=True)
                return
            if self.msc.faults.on('reset_two') and self.msc.links_reset_acked:
                print('A link %d: fault: RESET of a second link left unanswered' % self.index,
                      flush=True)
                return
            self.msc.links_reset_acked.add(self.index)
            # The answer goes back to the resetting BSC: the addresses swap.
            selector = None
            if self.msc.faults.on('reset_ack_selector'):
                print('A link %d: fault: RESET ACKNOWLEDGE with an A-Interface Selector for RESET' % self.index,
                      flush=True)
                selector = 0x01
            # Kermux Support answered where the BSC named it and the MSC multiplexes.
            kermux = self.msc.kermux and bssmap.IE_KERMUX_SUPPORT in bssmap.elements(kind[1])
            if not kermux and self.msc.faults.on('reset_kermux_unasked'):
                print('A link %d: fault: RESET ACKNOWLEDGE with Kermux Support, the MSC not multiplexing' % self.index,
                      flush=True)
                kermux = True
            self.send_sccp(sccp.udt(m['calling'], m['called'], bssmap.reset_ack(selector, kermux)))
            call_control.bss_reset(self.msc, self)

    def on_cr(self, m):
        cell, l3, bss_codecs, confusion = {}, b'', [], None
        bss_configs = {}
        kind = bssmap.decode_bssap(m['data']) if m['data'] else None
        if kind and kind[0] == 'bssmap' and kind[1][:1] == bytes([bssmap.COMPLETE_LAYER_3]):
            ies = bssmap.elements(kind[1])
            cell = bssmap.parse_cell_id(ies.get(bssmap.IE_CELL_ID, b''))
            l3 = ies.get(bssmap.IE_L3_INFO, b'')
            # the codecs the BSS supports, where it names them (48.008 3.2.1.32)
            bss_codecs = bssmap.codec_types(ies.get(bssmap.IE_CODEC_LIST_BSS, b''))
            bss_configs = bssmap.codec_configs(ies.get(bssmap.IE_CODEC_LIST_BSS, b''))
            over = bssmap.cell_id_over_long(kind[1])
            if over is not None and self.msc.faults.on('ran_limit_confusion_fields'):
                confusion = self.limit_confusion('COMPLETE LAYER 3 INFORMATION with a Cell Identifier', *over,
                                                 kind[1])
            elif over is not None and (over[1] <= 2 * over[2] or self.msc.faults.on('ran_limit_truncated')):
                # the cell read from the form's first octets, the rest ignored, as the real MSC
                # serves one octet more (24.008 8.5's reading of a length beyond the defined one)
                print('A: Cell Identifier of %d octets, at most %d: the request served' % over[1:], flush=True)
            elif over is not None and over[1] > 2 * over[2]:
                # far longer than its form: the connection cleared at once without CONFUSION, as
                # the real MSC refuses it (48.008 3.1.19 leaves the erroneous message that opens a
                # connection to the receiver)
                print('A: Cell Identifier of %d octets, at most %d: the connection cleared without CONFUSION' %
                      over[1:], flush=True)
                confusion = b''
        c = self.accept(m, AConn, cell, l3, confusion)
        if c is not None:
            c.bss_codecs = bss_codecs
            c.bss_codec_configs = bss_configs

    def accept(self, m, conn_class, cell, l3, confusion=None):
        """A connection of conn_class for the CONNECTION REQUEST m, served
        from its first layer 3 message l3; with confusion (the CONFUSION for a
        content error of the message that opened it) refused instead."""
        if not self.reset_seen:
            # A BSC that has not reset may hold stale connections: refused.
            self.cr_before_reset = True
            if self.msc.faults.on('cr_before_reset_kept'):
                print('A link %d: fault: a CR before the RESET left open' % self.index, flush=True)
                return
            self.send_sccp(sccp.cref(m['src'], sccp.REF_SUBSYSTEM_FAILURE))
            return
        if self.restarted:
            self.refuse_unreset(m)
            return
        if not m['data']:
            self.send_sccp(sccp.cref(m['src'], sccp.REF_END_USER_ORIGINATED))
            return
        if self.msc.faults.on('cr_unconfirmed'):
            print('%s link %d: fault: a CONNECTION REQUEST neither confirmed nor refused' %
                  (self.ran_name, self.index), flush=True)
            return
        if cell.get('lac') is not None:
            self.lacs.add(cell['lac'])
        ours = self.msc.new_local_ref()
        c = conn_class(self, ours, m['src'], cell)
        c.repeated(l3)
        self.conns[ours] = c
        # As a real MSC does, the confirmation names the called address.
        self.send_sccp(self.optional_part_sent(sccp.cc(m['src'], ours, m['called']), 'CC', 'sccp_cc_unended'))
        asyncio.get_running_loop().create_task(self.msc.serve_connection(c, l3, confusion))
        return c

    def restart_kept(self):
        """The MSC restarted, this link kept (Msc.restart_links_kept): its connections are
        forgotten without a word on the link, as the crashed process lost them, and the peer's
        next connection is refused until it resets again (refuse_unreset)."""
        if self.gone:
            return
        self.restarted = True
        for c in list(self.conns.values()):
            c.released = True
            c.queue.put_nowait(None)
        self.conns.clear()

    def refuse_unreset(self, m):
        """The first connection of a peer that has not reset since the MSC restarted, as the
        real MSC's new process answers it: confirmed, cleared at once (cause equipment failure,
        its SCCP connection released without waiting for the CLEAR COMPLETE), then the MSC's own
        RESET of the peer (48.008 3.1.4.1.1); until the peer acknowledges it, its connections
        are refused."""
        self.restarted = False
        if self.bsc_addr is None:
            self.bsc_addr, self.msc_addr = m['calling'], m['called']
        ours = self.msc.new_local_ref()
        print('%s link %d: a connection of a peer not reset since the MSC restarted: cleared, and the '
              'peer reset' % (self.ran_name, self.index), flush=True)
        self.send_sccp(sccp.cc(m['src'], ours, m['called']))
        self.send_sccp(sccp.dt1(m['src'], self.unreset_clear()))
        self.send_sccp(sccp.rlsd(m['src'], ours))
        self.reset_own()

    def unreset_clear(self):
        return bssmap.clear_command(bssmap.CAUSE_EQUIPMENT_FAILURE)

    def page(self, sub, left=3):
        """BSSMAP PAGING in unit data to the BSC's address, for the location
        area of the subscriber's last cell; with --a-paging-repeat the same
        PAGING again while unanswered, as an MSC may (48.008 3.1.10)."""
        # 48.008 3.2.2.27: the high half of the discriminator octet is spare.
        spare = 0x80 if self.msc.faults.on('bssap_spare_bits') else 0
        if spare:
            print('A: fault: PAGING with a spare bit of the Cell Identifier List set', flush=True)
        self.send_sccp(sccp.udt(self.bsc_addr, self.msc_addr,
                                bssmap.paging(dtap.imsi_mi(sub.imsi), self.msc.paging_tmsi(sub),
                                              sub.lac or 0, spare)))
        repeat = self.msc.a_paging_repeat
        if repeat > 0 and left > 0:
            asyncio.get_running_loop().call_later(repeat, self.page_again, sub, left - 1)

    def page_again(self, sub, left):
        if sub.paged:
            print('A: paging %s again' % sub.imsi, flush=True)
            self.page(sub, left)
