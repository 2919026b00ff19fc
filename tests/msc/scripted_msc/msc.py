"""The MSC's core: its VLR, the A interface over SCCPlite and the procedures
of the scenarios (location update, CM service, the mobile-originated call,
clearing), with the HLR (GSUP), call control (MNCC) and the media gateway
(MGCP) behind it."""
import asyncio
import collections
import os
import ipaddress
import struct
import time

import asci
import auth
import auth_mm
import bssmap
import call_waiting
import cancel
import cc as call_control
import counters
import dtap
import dtap_faults
import gsup
import handover
import ie_faults
import imei
import ipa
import mgcp
import mncc
import ranap
import reestablish
import sgs
import sccp
import silent
import ussd
import sms
import stp
import switches
import timer_faults

# How long the MSC waits for each answer before it clears the connection.
T_ANSWER = 5.0
# The causes of a call whose paging a new registration or a detach gave up (24.008 Annex H):
# #41 temporary failure, #20 subscriber absent.
CAUSE_TEMPORARY_FAILURE, CAUSE_SUBSCRIBER_ABSENT = 41, 20
# Seconds by which --assignment-before-setup-ind holds back a call's MNCC SETUP
# indication after its ASSIGNMENT REQUEST, so that the BSC has that first.
SETUP_IND_AFTER_ASSIGNMENT = 0.3
# How long after sending the RAN side's CRCX a real MSC's SETUP indication follows (55 ms seen).
SETUP_IND_AFTER_CN_CRCX = 0.05
# The RTP payload type and encoding each speech version of a bearer capability (24.008
# 10.5.4.5 octet 3a) is offered as: GSM FR (RFC 3551), HR (RFC 5993), EFR, the AMR of FR3,
# HR3 and OHR3, the AMR-WB of FR5, OFR and OHR AMR-WB (RFC 4867).
SPEECH_VERSION_FORMATS = {0x0: (3, 'GSM/8000'), 0x1: (111, 'GSM-HR-08/8000'), 0x2: (110, 'GSM-EFR/8000'),
                          0x4: (112, 'AMR/8000'), 0x5: (112, 'AMR/8000'), 0xB: (112, 'AMR/8000'),
                          0x6: (113, 'AMR-WB/16000'), 0x8: (113, 'AMR-WB/16000'), 0xD: (113, 'AMR-WB/16000')}
# The cause a call is given up with when call control's codecs have none in common with the
# MSC's for the mobile (24.008 Annex H: #88 incompatible destination).
CAUSE_INCOMPATIBLE_DESTINATION = 88
# MCC 262, MNC 42 as the PLMN identity of TS 24.008 10.5.1.3
OWN_PLMN = b'\x62\xf2\x24'
# IPA identity this MSC gives on its A interface links.
A_IDENTITY = {ipa.TAG_UNITNAME: 'MSC-00-00-00-00-00-00', ipa.TAG_UNIT: '0/0/0'}


class Subscriber:
    def __init__(self, imsi):
        self.imsi = imsi
        self.msisdn = ''
        self.tmsi = None
        self.lac = self.ci = None
        # The radio access of its last location update ('geran', 'utran'): an MT call
        # goes there.
        self.ran = 'geran'
        self.attached = False
        self.paged = False
        # The paging was answered over SGs for a call: the mobile comes to
        # the A interface by CS fallback.
        self.csfb = False
        self.conn = None
        # What the mobile gave of its classmarks, the newest of each
        # ('cm1', 'cm2', 'cm3': their value parts; handover.note_classmarks).
        self.classmarks = {}
        # Expired from the VTY while in use: released when its connection ends.
        self.expire_pending = False
        # Withdrawn by the HLR's Cancel Location since its last location update.
        self.cancelled = False
        # Purged at the HLR after its IMSI detach: while detached, the VLR
        # holds no record of it.
        self.purged = False
        # Expired from the VTY (at once, or when its connection ended).
        self.expired = False
        # What the last paging was for, as its RANAP Paging Cause names it.
        self.paging_for = None

    def vlr_name(self):
        """The subscriber as the VLR names it in its VTY answers."""
        name = 'IMSI-%s' % self.imsi
        if self.msisdn:
            name += ':MSISDN-%s' % self.msisdn
        if self.tmsi:
            name += ':TMSI-0x%s' % self.tmsi.hex().upper()
        return name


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
        # The classmarks the mobile gave on this connection (handover.note_classmarks).
        self.classmarks = {}
        # The codec types of the BSS's Codec List (BSS Supported) in its COMPLETE LAYER 3
        # (48.008 3.2.1.32), [] where it named none.
        self.bss_codecs = []
        # When the connection last sent and received (the SCCP inactivity timers).
        self.last_tx = self.last_rx = time.monotonic()
        # Whether a LOCATION UPDATING ACCEPT or REJECT went out on it.
        self.lu_answered = False

    def send(self, bssap_pdu):
        self.link.msc.counters.downlink(self, bssap_pdu)
        self.link.send_sccp(sccp.dt1(self.theirs, bssap_pdu))

    def repeated(self, l3):
        """Whether the uplink message l3 repeats the one before (24.007
        11.2.3.2.3.3): an MM, CC or SS message whose N(SD) is that of the last
        such message on the connection, the first layer 3 message included;
        as a real MSC does, the MSC drops it."""
        if len(l3) < 2 or l3[0] & 0x0F not in dtap.N_SD_PDS:
            return False
        n_sd = (l3[1] >> 6) & 3
        if n_sd == self.n_sd:
            print('dropped an uplink message with the N(SD) %d of the one before: %s' % (n_sd, bytes(l3).hex()),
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
            self.link.send(ipa.STREAM_SCCP, msg)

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
        timers = asyncio.get_running_loop().create_task(self.inactivity())
        try:
            await self._frames()
        finally:
            timers.cancel()

    async def _frames(self):
        async for stream, ext, payload in self.link.frames(A_IDENTITY):
            if stream == ipa.STREAM_SCCP and not stp.msc_reachable(self.msc):
                print('A link %d: lost at the STP, the MSC\'s ASP is down' % self.index, flush=True)
            elif stream == ipa.STREAM_SCCP and self.msc.a_delay:
                # Late by the same for all, so in their order (--a-delay).
                asyncio.get_running_loop().call_later(self.msc.a_delay, self.on_frame, payload)
            elif stream == ipa.STREAM_SCCP:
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

    async def connect(self, called, data, timeout=T_ANSWER):
        """A connection the MSC opens towards the BSC (a CR carrying the
        first BSSMAP message, Q.714 3.1): the connection once the BSC
        confirmed it, None when it refused or stayed silent."""
        ours = self.msc.new_local_ref()
        c = AConn(self, ours, None, {})
        c.confirm = asyncio.get_running_loop().create_future()
        self.conns[ours] = c
        self.send_sccp(sccp.cr(ours, called, data, self.msc_addr))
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
        return bssmap.reset(bssmap.CAUSE_EQUIPMENT_FAILURE)

    def own_reset_collision_ignored(self):
        """The peer's RESET while the MSC's own is outstanding (a RESET collision) is
        acknowledged like any (48.008 3.1.4.1.3, 25.413 8.26.3.3: each side takes the other's
        reset); the faulty variant leaves it unanswered until its own is acknowledged."""
        if not self.own_reset_pending or not self.msc.faults.on(self.collision_fault):
            return False
        print('%s link %d: fault: the peer\'s RESET left unanswered, the MSC\'s own outstanding' %
              (self.ran_name, self.index), flush=True)
        return True

    # How the link's log lines name it, and the scenario of its faulty collision.
    ran_name = 'A'
    collision_fault = 'reset_collision_unanswered'

    def on_reset_ack(self):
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
            self.on_reset_ack()
            return
        if kind[1][0] == bssmap.RESET:
            if self.own_reset_collision_ignored():
                return
            self.reset_seen = True
            self.own_reset_pending = False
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
            self.send_sccp(sccp.udt(m['calling'], m['called'], bssmap.reset_ack(selector, kermux)))
            call_control.bss_reset(self.msc, self)

    def on_cr(self, m):
        cell, l3, bss_codecs, confusion = {}, b'', [], None
        kind = bssmap.decode_bssap(m['data']) if m['data'] else None
        if kind and kind[0] == 'bssmap' and kind[1][:1] == bytes([bssmap.COMPLETE_LAYER_3]):
            ies = bssmap.elements(kind[1])
            cell = bssmap.parse_cell_id(ies.get(bssmap.IE_CELL_ID, b''))
            l3 = ies.get(bssmap.IE_L3_INFO, b'')
            # the codecs the BSS supports, where it names them (48.008 3.2.1.32)
            bss_codecs = bssmap.codec_types(ies.get(bssmap.IE_CODEC_LIST_BSS, b''))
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

    def accept(self, m, conn_class, cell, l3, confusion=None):
        """A connection of conn_class for the CONNECTION REQUEST m, served
        from its first layer 3 message l3; with confusion (the CONFUSION for a
        content error of the message that opened it) refused instead."""
        if not self.reset_seen:
            # A BSC that has not reset may hold stale connections: refused.
            self.cr_before_reset = True
            self.send_sccp(sccp.cref(m['src'], sccp.REF_SUBSYSTEM_FAILURE))
            return
        if not m['data']:
            self.send_sccp(sccp.cref(m['src'], sccp.REF_END_USER_ORIGINATED))
            return
        if cell.get('lac') is not None:
            self.lacs.add(cell['lac'])
        ours = self.msc.new_local_ref()
        c = conn_class(self, ours, m['src'], cell)
        c.repeated(l3)
        self.conns[ours] = c
        # As a real MSC does, the confirmation names the called address.
        self.send_sccp(sccp.cc(m['src'], ours, m['called']))
        asyncio.get_running_loop().create_task(self.msc.serve_connection(c, l3, confusion))
        return c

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


# The uptime the VTY names as this MSC starts (Msc.started).
UPTIME_AT_START = 60.0


class Msc:
    def __init__(self, faults, log, mgw=None, hlr=None):
        self.faults, self.log = faults, log
        # When this MSC "started", for the VTY's uptime; restart() moves it.  It has run a
        # minute before anyone connects, as an MSC the suite meets has: a restart shows as
        # an uptime that went back even in the first second of a run.
        self.started = time.monotonic() - UPTIME_AT_START
        # The VTY sessions open (vty.py adds and drops them), which a crash closes.
        self.vty_sessions = set()
        # "mncc guard-timeout" of the msc node: call control's answers in a call's set-up
        # (0: none).  A call that is up knows no such wait.
        self.mncc_guard = 180.0
        self.subscribers = {}
        self.next_ref = 0x100
        self.next_tmsi = 0x1001
        self.next_callref = 0x80000001
        self.links = []
        self.links_reset_acked = set()
        self.assign_tmsi = True
        # The switches of the command line (switches.py), at their defaults until
        # scripted_msc.py applies what it was given.
        switches.set_defaults(self)
        self.policy = auth.Policy()
        self.imei_mode = imei.Mode()
        self.config = []
        self.gsup = gsup.GsupClient(hlr[0], hlr[1], log, self.on_gsup,
                                    lambda direction, octets: self.counters.gsup(direction, octets)) if hlr else None
        self.gsup_waiters = {}
        self.mgcp = mgcp.MgcpClient(mgw, log) if mgw else None
        self.mncc = None
        self.calls = {}
        # The references of the calls that ended last, for call control's release request
        # that crosses the MSC's own release (on_mncc).
        self.ended_calls = collections.deque(maxlen=64)
        # Timer X2 of the msc node ("timer mgw X2 S"): how long the MSC waits for
        # a call's RTP streams at the media gateway.
        self.mgw_x2 = 30.0
        # The SCCP connections' inactivity timers, T(ias) and T(iar) (Q.714 3.4), in seconds.
        self.sccp_tias, self.sccp_tiar = 420.0, 900.0
        # "kermux on" of the msc node: a call's speech on A multiplexed at the gateway
        # (the RESET ACKNOWLEDGE's Kermux Support, X-KERMUX at the RAN side's connection,
        # the ASSIGNMENT REQUEST's Kermux CID).
        self.kermux = False
        self.ctrl_vars = {}
        # Its own counters, as its StatsD reports give them (stp.StatsReporter).
        self.counters = counters.Counters(self)
        # Call waiting (node network, "call-waiting", on as the MSC starts; call_waiting.py).
        self.call_waiting = True
        # What waits for a subscriber's answer to a paging: IMSI -> coroutine
        # function of the connection, which then holds it.
        self.paging_waiters = {}
        # What gives a pending paging up where the subscriber registers again
        # (identity_change): IMSI -> function of the cause the call ends with.
        self.paging_aborts = {}
        self.ss = ussd.SsService(self)
        self.sgs = None          # the SGs interface (sgs.py), when it listens
        self.neighbours = handover.Neighbours()
        self.e_queues = {}       # IMSI: the inter-MSC messages of its handover
        self.asci = asci.GroupCalls(self)
        self.sms = sms.SmsCentre(self)
        self.utran = None        # the Iu side's settings (iu.Settings)

    # -- identities ------------------------------------------------------
    def new_local_ref(self):
        self.next_ref += 1
        return struct.pack('>I', self.next_ref)[1:]

    def new_tmsi(self):
        """The next TMSI of the VLR's range (23.003 2.4: the two top bits 00, 01 or 10)."""
        if self.faults.on('tmsi_same_for_all'):
            print('VLR: fault: the same TMSI for every subscriber', flush=True)
            return struct.pack('>I', self.next_tmsi)
        self.next_tmsi += 1
        if self.faults.on('tmsi_all_ones'):
            print('VLR: fault: the all-ones TMSI, which is no valid TMSI', flush=True)
            return b'\xff\xff\xff\xff'
        if self.faults.on('tmsi_sgsn_range'):
            print('VLR: fault: a TMSI with both top bits set, of the SGSN\'s range', flush=True)
            return struct.pack('>I', 0xC0000000 | self.next_tmsi)
        return struct.pack('>I', self.next_tmsi)

    def subscriber(self, imsi):
        if imsi not in self.subscribers:
            self.subscribers[imsi] = Subscriber(imsi)
        return self.subscribers[imsi]

    def by_identity(self, mi):
        kind, value = mi
        if kind == 'imsi':
            s = self.subscribers.get(value)
        elif kind == 'tmsi':
            s = next((s for s in self.subscribers.values() if s.tmsi == value), None)
        else:
            s = None
        # One the HLR withdrew while a connection still held it is no subscriber of the VLR's
        # any more for a new request, as one withdrawn without a connection (cancel.py).
        return s if s and s.attached and not cancel.withdrawn(s) else None

    # -- A interface -----------------------------------------------------
    async def serve_a_link(self, reader, writer):
        a = ALink(self, ipa.IpaLink(reader, writer, self.log, 'a'), len(self.links))
        self.links.append(a)
        await a.run()

    async def serve_connection(self, c, l3, confusion=None):
        try:
            if confusion is None:
                await self._serve_connection(c, l3)
            else:
                await self._refuse_connection(c, l3, confusion)
        except (Closed, auth_mm.Released):
            pass
        finally:
            self.counters.finish(c)
            self.conn_ended(c.sub, c)

    def conn_ended(self, sub, c):
        """The subscriber's connection c is over: an expiry from the VTY or the HLR's
        cancellation that waited for it takes effect now."""
        if sub is None or sub.conn is not c:
            return
        sub.conn = None
        if sub.expire_pending:
            sub.expire_pending = False
            sub.attached = False
            sub.expired = True
            cancel.forgotten(self, sub)

    async def _refuse_connection(self, c, l3, confusion):
        """A connection whose first BSSMAP message has a content error (48.008 3.1.19): it
        counts for its request as any, gets the CONFUSION (none where confusion is empty) and is
        cleared, the request never served."""
        auth_mm.opened(c)
        self.counters.initial(c, l3)
        if confusion:
            c.send(confusion)
        await self.clear(c, bssmap.CAUSE_PROTOCOL_ERROR)

    async def _serve_connection(self, c, l3):
        auth_mm.opened(c)
        try:
            m = dtap.decode(l3)
        except (ValueError, IndexError):
            m = None
        if m is None:
            if self.faults.on('cl3_no_payload'):
                print('A: fault: connection without a request kept', flush=True)
                return
            await self.clear(c, bssmap.CAUSE_PROTOCOL_ERROR)
            return
        c.request = m
        handover.note_classmarks(c, handover.request_classmarks(m))
        if self.first_n_sd_wrong(l3, c.classmarks):
            # As a real MSC does: the connection's first MM message must carry N(SD) 0 (24.007
            # 11.2.3.2.3: the send state variable starts at 0); another is taken for a repeat of
            # one never received, dropped, and the connection, left without a request, cleared.
            await self.clear(c)
            return
        if self.known_type(l3, c.classmarks) is None:
            # A first message of an unknown type is no request the MSC could serve.
            await self.clear(c)
            return
        self.counters.initial(c, l3)
        over = dtap.over_long(m)
        if over is not None and self.faults.on('dtap_limit_truncated'):
            print('%s: fault: %s of %d octets cut to %d and the request served' % ((c.ran.upper(),) + over),
                  flush=True)
            m = c.request = dtap.cut_to_limits(m)
        elif over is not None and self.faults.on('dtap_limit_unanswered', m['mi'][1][:15]):
            print('%s: fault: %s of %d octets, at most %d: no answer, the connection kept' %
                  ((c.ran.upper(),) + over), flush=True)
            return
        elif over is not None and over[0] == 'mobile identity' and not self.initial_undecodable_reject:
            # An identity longer than an IMSI names no subscriber: the connection is released
            # without a reject, as the real MSC does ("detailed error handling procedures in the
            # network are implementation dependent", 24.008 8.1).
            print('%s: %s of %d octets, at most %d: the connection released without a reject' %
                  ((c.ran.upper(),) + over), flush=True)
            await self.clear(c)
            return
        elif over is not None:
            # A mandatory element longer than its clause allows is a content error: the
            # request is refused with #96 "Invalid mandatory information" (24.008 8.5).
            print('%s: %s of %d octets, at most %d: refused with #96' % ((c.ran.upper(),) + over), flush=True)
            if m['type'] == dtap.MM_LU_REQUEST:
                c.send_dtap(dtap.lu_reject(dtap.CAUSE_INVALID_MANDATORY_INFO))
            else:
                c.send_dtap(dtap.cm_serv_reject(dtap.CAUSE_INVALID_MANDATORY_INFO))
            await self.clear(c)
            return
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_LU_REQUEST and m['mi'][0] in ('tmsi', 'imei', 'other'):
            m = await imei.lu_identity(self, c, m)
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_LU_REQUEST and m['mi'][0] == 'imsi':
            await self.location_update(c, m)
        elif m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_CM_SERV_REQUEST:
            await self.cm_service(c, m)
        elif m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_IMSI_DETACH:
            sub = self.by_identity(m['mi'])
            if sub is not None and m['mi'][0] == 'tmsi' and self.faults.on('imsi_detach_tmsi_ignored'):
                print('A: fault: IMSI DETACH by the TMSI of %s not taken' % sub.imsi, flush=True)
                sub = None
            self.counters.detached(sub)
            if sub is not None:
                self.identity_change(sub, c, detach=True)
                # Detached: the VLR purges the subscriber at the HLR, for
                # the circuit-switched domain (29.002 19.1.4), and holds its
                # record no more.
                sub.attached = False
                if self.gsup:
                    self.gsup.send(gsup.purge_ms_req(sub.imsi))
                    if self.faults.on('purge_ms_ps_after_cs', sub.imsi):
                        # a second purge, for the domain an MSC's VLR does not serve: no step
                        # waits for it, the handler's end sweep judges it
                        print('A: fault: a PURGE MS for the PS domain after the CS one', flush=True)
                        self.gsup.send(gsup.purge_ms_req(sub.imsi, domain=gsup.CN_DOMAIN_PS))
                    if self.faults.on('purge_ms_ps_unowned'):
                        # the purge of another subscriber, one of no handler of the test case (as a
                        # VLR purges those an earlier test case left), for the PS domain: the GSUP
                        # emulation answers it as the HLR and the handler's end judges it
                        print('A: fault: a PURGE MS for the PS domain of a subscriber of no handler', flush=True)
                        self.gsup.send(gsup.purge_ms_req('262420000054999', domain=gsup.CN_DOMAIN_PS))
                    sub.purged = True
                # A real MSC tells the ESMEs too, right after the purge and before it
                # clears the connection: an alert_notification saying the subscriber
                # unavailable (SMPP 3.4 5.3.2.30).
                self.sms.alert(sub, sms.MS_UNAVAILABLE)
            await self.clear(c)
        elif m['pd'] == dtap.PD_MM and m['type'] == reestablish.MM_CM_REEST_REQUEST:
            await reestablish.on_request(self, c, l3)
        elif m['pd'] == dtap.PD_RR and m['type'] == dtap.RR_PAGING_RESPONSE:
            sub = self.by_identity(m['mi'])
            if sub is not None and sub.paged:
                sub.paged = False
                c.csfb, sub.csfb = sub.csfb, False
                c.sub = sub
                sub.conn = c
                handover.bind_classmarks(c, sub)
                if await self.mm_common(c, sub):
                    # A real MSC alerts the ESMEs at every paging response, whatever
                    # the paging was for (a call, a message, the VTY's).
                    self.sms.alert(sub)
                waiter = self.paging_waiters.pop(sub.imsi, None)
                if waiter is not None:
                    self.sms.beside_call(c, sub)
                    await waiter(c)
                    return
                if await self.sms.paging_response(c, sub):
                    return
            # Nothing else waits for the subscriber (the paging came from the VTY),
            # and a response that answers no paging is not kept either.
            await self.clear(c)
        else:
            await self.clear(c)

    def restart(self, why, close_vty=False):
        """A crash and the restart that follows, as the handler's last look
        at the MSC sees them: the uptime begins again, and with close_vty the
        VTY sessions of the crashed process are closed.  The rest of this
        MSC's state stays: what a restarted MSC forgets is no test case's
        concern here."""
        print('MSC: fault: restarted, %s' % why, flush=True)
        self.started = time.monotonic()
        if close_vty:
            for close in list(self.vty_sessions):
                close()

    def first_n_sd_wrong(self, l3, classmarks):
        """Whether the first layer 3 message l3 of a connection, an MM, CC or SS one, carries
        another N(SD) than 0: bits 7 and 8 of an R99 mobile's, bit 7 of an older one's (bit 8
        reserved, dtap.reserved_type_bits) (24.007 11.2.3.2.3)."""
        if len(l3) < 2 or l3[0] & 0x0F not in dtap.N_SD_PDS:
            return False
        n_sd = (l3[1] >> 6) & (3 if dtap.revision(classmarks) >= dtap.REV_R99 else 1)
        if n_sd == 0:
            return False
        print('dropped the connection\'s first message, its N(SD) %d not 0: %s' % (n_sd, bytes(l3).hex()), flush=True)
        return True

    def known_type(self, l3, classmarks):
        """An uplink message as the MSC reads it: l3 itself, or None for a
        message of an unknown type, whose type octet sets a bit that its
        protocol and the mobile's revision (its classmarks) leave reserved
        (dtap.reserved_type_bits), which the MSC ignores (24.008 8.4).  The
        fault msg_type_reserved_bit_read reads it as the message with that bit
        cleared, as an MSC that takes bits 7 and 8 for N(SD) whatever the
        protocol and the revision."""
        bits = dtap.reserved_type_bits(l3, dtap.revision(classmarks))
        if not bits:
            return l3
        if self.faults.on('msg_type_reserved_bit_read'):
            print('fault: the message type 0x%02x read with its reserved bits 0x%02x cleared' % (l3[1], bits),
                  flush=True)
            return bytes([l3[0], l3[1] & ~bits & 0xFF]) + bytes(l3[2:])
        print('dropped an uplink message of an unknown type, its reserved bits 0x%02x set: %s' %
              (bits, bytes(l3).hex()), flush=True)
        return None

    def identity_change(self, sub, c, detach=False):
        """The subscriber registers again (a location update, whatever identity
        it gave) or detaches on connection c while something the MSC began for
        it is under way: that ends, as at its radio connection's loss, with its
        release.  Its other connection is released as at the BSC's CLEAR
        REQUEST (its call towards call control and the gateway, its SS session
        towards the HLR, its silent call; a short message not acknowledged is
        kept for the next contact); a paging it has not answered is given up,
        the call it was for released towards call control (#20 subscriber
        absent after a detach, #41 temporary failure after a new
        registration), the short messages it was for kept (delivered on the
        new registration's connection).  The fault
        identity_change_abort plays an MSC that aborts there."""
        old = sub.conn
        busy = old is not None and old is not c and not old.released
        if not (busy or sub.paged):
            return
        if self.faults.on('identity_change_abort'):
            self.restart('aborted at the %s of %s while something was under way' %
                         ('detach' if detach else 'new registration', sub.imsi), close_vty=True)
        if (busy and not detach and old.cell.get('lac') != c.cell.get('lac') and
                self.faults.on('id_change_other_la_crash')):
            print('MSC: fault: gone (a crash) at the update of %s from another location area while its '
                  'connection serves something' % sub.imsi, flush=True)
            os._exit(3)
        if busy:
            print('MSC: %s registers again: its other connection released' % sub.imsi, flush=True)
            old.queue.put_nowait(('bssmap', bytes([bssmap.CLEAR_REQUEST])))
        if sub.paged:
            print('MSC: %s registers again: its paging given up' % sub.imsi, flush=True)
            sub.paged = False
            self.paging_waiters.pop(sub.imsi, None)
            abort = self.paging_aborts.pop(sub.imsi, None)
            if abort is not None and not detach and self.faults.on('id_change_paging_timer_lost'):
                print('MSC: fault: the paging of %s moved to its new registration without its timer: its '
                      'call never released' % sub.imsi, flush=True)
                abort(None)
            elif abort is not None:
                abort(CAUSE_SUBSCRIBER_ABSENT if detach else CAUSE_TEMPORARY_FAILURE)
            self.sms.paging_overtaken(sub, detach)

    def release_sccp(self, c):
        """The SCCP connection released without CLEAR COMMAND (Q.714 3.3): a
        connection whose BSS holds nothing, the target of a failed handover."""
        if c.released:
            return
        c.link.conns.pop(c.ours, None)
        c.link.send_sccp(sccp.rlsd(c.theirs, c.ours))
        c.released = True

    async def clear(self, c, cause=bssmap.CAUSE_CALL_CONTROL):
        """CLEAR COMMAND, CLEAR COMPLETE, then the release of the SCCP
        connection (48.008 3.1.9, Q.714 3.3)."""
        if c.released:
            return
        # A connection that CS fallback brought says so (48.008 3.2.1.21),
        # for the BSS to send the mobile back to E-UTRAN.
        csfb = getattr(c, 'csfb', False)
        if csfb and self.faults.on('sgsap_lu_and_mt_call', c.sub.imsi if c.sub else None):
            print('A: fault: CLEAR COMMAND of a CS fallback connection without the CSFB Indication',
                  flush=True)
            csfb = False
        cause, csfb = self.clear_faults(c, cause, csfb)
        if self.faults.on('clear_cause_length_past_end'):
            print('A: fault: CLEAR COMMAND with a Cause of length 4, 1 octet after it', flush=True)
            c.send(bssmap.bssmap(bytes([bssmap.CLEAR_COMMAND, bssmap.IE_CAUSE, 4, cause])))
        else:
            c.send(bssmap.clear_command(cause, csfb=csfb))
        await c.recv_bssmap(bssmap.CLEAR_COMPLETE)
        if c.released:
            return
        c.link.conns.pop(c.ours, None)
        c.link.send_sccp(sccp.rlsd(c.theirs, c.ours))
        c.released = True
        self.gone_after(c)

    def gone_after(self, c):
        """The fault msc_gone_after_row: the MSC is gone once the connection of its scenario's
        subscriber is released, as a crash leaves it: every socket closed, nothing answered."""
        if c.sub is not None and self.faults.on('msc_gone_after_row', c.sub.imsi):
            print('MSC: fault: gone after the release of %s\'s connection' % c.sub.imsi, flush=True)
            os._exit(3)

    def clear_faults(self, c, cause, csfb):
        """The CLEAR COMMAND as the faults of scenarios_causes.py play it:
        the old BSS released with "radio interface message failure" after a
        handover, a transaction's end with "equipment failure", a CSFB
        Indication on a connection that CS fallback did not bring."""
        if cause == handover.CAUSE_HANDOVER_SUCCESSFUL and self.faults.on('ho_old_bss_cause'):
            print('A: fault: CLEAR COMMAND to the old BSS with cause 0x00', flush=True)
            cause = bssmap.CAUSE_RADIO_INTERFACE_MESSAGE_FAILURE
        if cause == bssmap.CAUSE_CALL_CONTROL and self.faults.on('clear_cause'):
            print('A: fault: CLEAR COMMAND with cause equipment failure at the end of a transaction',
                  flush=True)
            cause = bssmap.CAUSE_EQUIPMENT_FAILURE
        if not csfb and self.faults.on('clear_csfb_indication'):
            print('A: fault: CLEAR COMMAND with a CSFB Indication without CS fallback', flush=True)
            csfb = True
        return cause, csfb

    async def location_update(self, c, m):
        imsi = m['mi'][1]
        sub = self.subscriber(imsi)
        self.identity_change(sub, c)
        # A subscriber that expired is known anew from its next update on.
        sub.expired = False
        c.sub = sub
        sub.conn = c
        if not self.keep_classmark3:
            # What the VLR held of the mobile's classmarks starts anew with its update
            # (--keep-classmark3 keeps the classmark 3, as a real MSC's VLR does).
            sub.classmarks.pop('cm3', None)
        handover.bind_classmarks(c, sub)
        if not await imei.lu_before_hlr(self, c, sub):
            return
        if not await self.mm_common(c, sub):
            c.send_dtap(dtap.lu_reject(auth.reject_cause(c)))
            await self.clear(c)
            return
        plmn = c.cell.get('plmn', OWN_PLMN)
        if plmn != OWN_PLMN and not self.faults.on('iu_lu_foreign_plmn', imsi):
            # A cell of another network: refused without asking the HLR
            # (TS 24.008 4.4.4.7, cause #11).
            c.send_dtap(dtap.lu_reject(dtap.CAUSE_PLMN_NOT_ALLOWED))
            await self.clear(c)
            return
        if plmn != OWN_PLMN:
            print('A: fault: location update of %s in the foreign PLMN %s' % (imsi, plmn.hex()),
                  flush=True)
        res = await self.hlr_update_location(sub)
        lac = c.cell.get('lac', 0)
        if c.link.conns.get(c.ours) is not c:
            # The BSC released the connection while the HLR was asked (TC_lu_disconnect): the
            # update ends with it, and no reject goes out on a connection that is gone, as the
            # real MSC's recording shows.
            print('A: connection released during the update of %s: nothing sent' % imsi, flush=True)
            return
        if res is None:
            c.send_dtap(dtap.lu_reject(auth.hlr_reject_cause(self, imsi, res)))
            await self.clear(c)
            return
        if res['type'] == gsup.UL_ERR and not (self.faults.on('lu_imsi_reject', imsi) or
                                               self.faults.on('iu_lu_imsi_reject', imsi)):
            c.send_dtap(dtap.lu_reject(auth.hlr_reject_cause(self, imsi, res)))
            await self.clear(c)
            return
        if res['type'] == gsup.UL_ERR:
            print('A: fault: LU ACCEPT after the HLR refused %s' % imsi, flush=True)
        hlr_number = res['ies'].get(gsup.IE_HLR_NUMBER, b'')
        if len(hlr_number) > gsup.HLR_NUMBER_MAX and not self.faults.on('gsup_limit_truncated'):
            # a result the VLR cannot store whole is a failed answer (29.010 4: #17)
            print('GSUP: HLR Number of %d octets, at most %d: the update rejected' %
                  (len(hlr_number), gsup.HLR_NUMBER_MAX), flush=True)
            c.send_dtap(dtap.lu_reject(dtap.CAUSE_NETWORK_FAILURE))
            await self.clear(c)
            return
        if len(hlr_number) > gsup.HLR_NUMBER_MAX:
            print('GSUP: fault: HLR Number of %d octets cut to %d and taken' % (len(hlr_number), gsup.HLR_NUMBER_MAX),
                  flush=True)
        if self.faults.on('iu_multi_lu_reject_one', imsi):
            print('Iu: fault: location update of %s rejected' % imsi, flush=True)
            c.send_dtap(dtap.lu_reject(dtap.CAUSE_NETWORK_FAILURE))
            await self.clear(c)
            return
        if not await imei.lu_after_hlr(self, c, sub):
            return
        tmsi = self.new_tmsi() if self.assign_tmsi else None
        if tmsi and self.faults.on('lu_imsi_noauth_tmsi', imsi):
            print('A: fault: LU ACCEPT without TMSI for %s' % imsi, flush=True)
            tmsi = None
        if self.lu_delay:
            await asyncio.sleep(self.lu_delay)
        if self.faults.on('lu_accept_old_lai'):
            # the LAI the mobile gave, its last one, instead of the serving cell's
            print('A: fault: LU ACCEPT with the LAI of the request', flush=True)
            plmn, lac = m['lai'][:3], int.from_bytes(m['lai'][3:5], 'big')
        c.send_dtap(dtap.lu_accept(plmn, lac, tmsi))
        sub.attached = True
        cancel.located(sub)
        auth_mm.reachable(self, sub)
        if self.sgs:
            self.sgs.left_for_a(sub)
        if sub.lac is not None and auth_mm.deviates(self, auth_mm.KEEPS_OLD_CELL, c):
            print('A: fault: the VLR keeps the old cell of %s' % imsi, flush=True)
        else:
            sub.lac, sub.ci = c.cell.get('lac'), c.cell.get('ci')
        sub.ran = c.ran
        if tmsi:
            done = await auth_mm.await_mobile(self, c, [dtap.MM_TMSI_REALLOC_COMPLETE],
                                              auth_mm.timer(self, c, 'T3250'),
                                              'the TMSI in the LOCATION UPDATING ACCEPT')
            # Unconfirmed, the new TMSI is not used (24.008 4.3.1.5), and at
            # T3250's expiry the update is aborted and the connection released.
            sub.tmsi = tmsi if done else None
            if not done:
                await self.clear(c)
                return
        if await self.sms.location_updated(c, sub):
            return
        if c.ran != 'utran' and self.faults.on('common_id_late_other_imsi'):
            # a COMMON ID no step awaits, naming another subscriber, as from a connection's
            # record reused uncleared
            print('A: fault: a second COMMON ID with another IMSI at the end of the update', flush=True)
            c.send(bssmap.common_id(dtap.imsi_mi('262420000054998')))
        await self.clear(c)

    async def mm_common(self, c, sub, security=True):
        """Authentication and security where the RAN needs them (Iu always
        does), then the subscriber's IMSI to the RAN (48.008 3.1.17, 25.413
        8.15); False when the first two fail.  security False leaves the
        ciphering out (a group call's set-up on A)."""
        if not await c.authenticate(self, sub.imsi):
            return False
        if security and not await c.start_security():
            return False
        # A mobile that CS fallback brought from E-UTRAN: the PLMN it used
        # there, for the BSS's way back (48.008 3.2.1.68).
        plmn = self.sgs.last_eutran_plmn(sub) if self.sgs and getattr(c, 'csfb', False) else None
        c.send(bssmap.common_id(dtap.imsi_mi(sub.imsi), plmn))
        return True

    async def hlr_update_location(self, sub, timeout=10.0):
        """UpdateLocation: answers the HLR's InsertSubscriberData on the way;
        the result or error, None when the HLR is silent."""
        domain = gsup.CN_DOMAIN_CS
        if self.faults.on('gsup_ul_ps_domain', sub.imsi):
            print('GSUP: fault: UpdateLocation request with CN Domain PS', flush=True)
            domain = gsup.CN_DOMAIN_PS
        return await self.hlr_request(sub.imsi, gsup.ul_req(sub.imsi, domain), timeout)

    async def hlr_request(self, imsi, msg, timeout=10.0):
        """msg to the HLR; its result or error for the IMSI, None when the
        HLR is silent."""
        if not self.gsup:
            return None
        fut = asyncio.get_running_loop().create_future()
        self.gsup_waiters[imsi] = fut
        self.gsup.send(msg)
        try:
            return await asyncio.wait_for(fut, timeout)
        except asyncio.TimeoutError:
            return None
        finally:
            self.gsup_waiters.pop(imsi, None)

    async def on_gsup(self, m):
        imsi = m.get('imsi')
        if handover.on_gsup(self, m):
            return
        if self.sms.on_gsup(m):
            return
        if cancel.on_gsup(self, m):
            return
        if m['type'] == gsup.ISD_REQ and imsi and len(m['ies'][gsup.IE_IMSI]) > gsup.IMSI_MAX:
            if not self.faults.on('gsup_limit_truncated'):
                # no subscriber's: refused, the IMSI quoted as it came for the HLR to match
                print('GSUP: IMSI of %d octets, at most %d: INSERT DATA ERROR' %
                      (len(m['ies'][gsup.IE_IMSI]), gsup.IMSI_MAX), flush=True)
                self.gsup.send(gsup.isd_err(imsi, gsup.CAUSE_INVALID_MANDATORY_INFO, m['ies'][gsup.IE_IMSI]))
                return
            print('GSUP: fault: IMSI of %d octets cut to %d and taken' % (len(m['ies'][gsup.IE_IMSI]), gsup.IMSI_MAX),
                  flush=True)
            # the 15 digits an IMSI has at most (23.003 2.2), the filler's place dropped
            imsi = gsup.tbcd_digits(m['ies'][gsup.IE_IMSI][:gsup.IMSI_MAX])[:2 * gsup.IMSI_MAX - 1]
        if m['type'] == gsup.ISD_REQ and imsi:
            msisdn = m['ies'].get(gsup.IE_MSISDN)
            if msisdn is not None and len(msisdn) > gsup.MSISDN_MAX and self.faults.on('gsup_limit_as_recorded'):
                print('GSUP: fault: MSISDN of %d octets kept cut to 15 digits' % len(msisdn), flush=True)
                msisdn = bytes([8]) + msisdn[1:9]
                self.subscriber(imsi).msisdn = gsup.msisdn_digits(msisdn)[:15]
                msisdn = None
            if msisdn is not None and len(msisdn) > gsup.MSISDN_MAX:
                if not self.faults.on('gsup_limit_truncated'):
                    print('GSUP: MSISDN of %d octets, at most %d: INSERT DATA ERROR' % (len(msisdn), gsup.MSISDN_MAX),
                          flush=True)
                    self.gsup.send(gsup.isd_err(imsi, gsup.CAUSE_INVALID_MANDATORY_INFO))
                    return
                print('GSUP: fault: MSISDN of %d octets cut to %d and taken' % (len(msisdn), gsup.MSISDN_MAX),
                      flush=True)
                # the digits that fit, behind their length
                msisdn = bytes([gsup.MSISDN_MAX - 1]) + msisdn[1:gsup.MSISDN_MAX]
            if msisdn:
                self.subscriber(imsi).msisdn = gsup.msisdn_digits(msisdn)
            res = gsup.isd_res(imsi)
            if self.faults.on('gsup_isd_res_length_past_end', imsi):
                print('GSUP: fault: INSERT DATA RESULT whose Message Class claims 4 octets where 1 follows',
                      flush=True)
                res = res[:-2] + bytes([4]) + res[-1:]
            if self.faults.on('gsup_isd_res_not_in_type', imsi):
                print('GSUP: fault: INSERT DATA RESULT with a Cause, which the message type does not have',
                      flush=True)
                res = res + bytes([gsup.IE_CAUSE, 1, 17])
            self.gsup.send(res)
        elif m['type'] in ussd.GSUP_TYPES:
            self.ss.on_gsup(m)
        elif m['type'] in (gsup.PURGE_RES, gsup.PURGE_ERR):
            # The HLR's answer to a purge, which nothing waits for.
            print('GSUP: %s for %s' % (gsup.NAMES[m['type']], imsi), flush=True)
        elif m['type'] in (gsup.UL_RES, gsup.UL_ERR, gsup.SAI_RES, gsup.SAI_ERR) + imei.HLR_ANSWERS:
            fut = self.gsup_waiters.get(imsi)
            if fut and not fut.done():
                fut.set_result(m)

    async def cm_service(self, c, m):
        sub = self.by_identity(m['mi'])
        if sub is None:
            # The VLR identifies before it authenticates: an unknown
            # subscriber is rejected at once, on UTRAN as on GERAN.
            if m['mi'][0] == 'imsi' and self.faults.on('cmserv_imsi_unknown', m['mi'][1]):
                print('A: fault: UpdateLocation for the unknown %s' % m['mi'][1], flush=True)
                # and the reject only once the HLR answered or 2 s passed
                await self.hlr_update_location(self.subscriber(m['mi'][1]), timeout=2.0)
            # #4 IMSI unknown in VLR (24.008 4.5.1.1, Annex G.1)
            cause = cancel.unknown_subscriber_cause(self, m['mi'])
            if self.faults.on('cmserv_reject_cause'):
                print('A: fault: CM SERVICE REJECT #17 for the unknown %s' % (m['mi'],), flush=True)
                cause = dtap.CAUSE_NETWORK_FAILURE
            if m['mi'][0] == 'imei':
                # An emergency call by IMEI refused before any subscriber procedure,
                # with #5 IMEI not accepted (24.008 4.5.1.5), as a real MSC refuses it.
                cause = dtap.CAUSE_IMEI_NOT_ACCEPTED
                self.counters.uncounted(c, 'cm_service_request.rejected', 'stat_cm_serv_reject_early_uncounted',
                                        'the CM SERVICE REJECT of an emergency call by IMEI')
            c.send_dtap(dtap.cm_serv_reject(cause))
            await self.clear(c)
            return
        c.sub = sub
        sub.conn = c
        handover.bind_classmarks(c, sub)
        refused = self.asci.refusal_cause(sub, m['service'])
        if m['service'] == dtap.CM_SERVICE_LCS:
            # Location services are a service option this MSC does not offer: #32
            # (24.008 4.5.1.1), refused as a real MSC refuses it, before the COMMON ID.
            refused = asci.CAUSE_SERVICE_OPTION_NOT_SUPPORTED
        if refused is not None:
            self.counters.uncounted(c, 'cm_service_request.rejected', 'stat_cm_serv_reject_early_uncounted',
                                    'the CM SERVICE REJECT of a refused group call or LCS')
            c.send_dtap(dtap.cm_serv_reject(refused))
            await self.clear(c)
            return
        # The subscriber is known: its IMSI goes to the BSC first (48.008
        # 3.1.17), as a real MSC sends it before the accept.  A voice group or
        # broadcast call is accepted by CM SERVICE ACCEPT whatever the ciphering
        # (24.008 4.5.1.1; 43.068 and 43.069 leave the ciphering of its set-up
        # unspecified): its connection is not ciphered (asci.ciphers_set_up).
        security = not (m['service'] in (asci.CM_VGCS, asci.CM_VBS) and c.ran == 'geran') or \
            self.asci.ciphers_set_up()
        if not await self.mm_common(c, sub, security):
            self.counters.uncounted(c, 'cm_service_request.rejected', 'stat_cm_serv_reject_hlr_uncounted',
                                    "the CM SERVICE REJECT after the HLR's error or timeout")
            c.send_dtap(dtap.cm_serv_reject(auth.reject_cause(c)))
            await self.clear(c)
            return
        # A real MSC alerts the ESMEs at every accepted CM service request too.
        self.sms.alert(sub)
        if m['service'] in (asci.CM_VGCS, asci.CM_VBS):
            # The group call service gives its own CM SERVICE ACCEPT.
            await self.asci.serve(c, sub, m['service'])
            return
        if not c.ciphered:
            # A completed ciphering stands for the acceptance (24.008 4.5.1.1).
            c.send_dtap(dtap.cm_serv_accept())
        if m['service'] == ussd.CM_SERVICE_SS:
            await self.ss.serve(c)
            return
        if m['service'] == sms.CM_SERVICE_SMS:
            await self.sms.cm_service(c, sub)
            return
        setup = await auth.wait_setup(c, sub, self.ss.setup_or_stray, timeout=self.conn_guard)
        if not isinstance(setup, dict):
            # Nothing asked for on the accepted connection, only a stray SS
            # message (answered by the SS service), or the BSC's clear request.
            await self.clear(c)
            return
        over = dtap.setup_over_long(setup)
        if over is not None and self.faults.on('dtap_limit_truncated'):
            print('%s: fault: SETUP %s of %d octets cut to %d and the call set up' % ((c.ran.upper(),) + over[:3]),
                  flush=True)
            setup = dtap.cut_setup_to_limits(setup)
        elif over is not None and over[4] != dtap.IEI_CALLED_BCD and not self.faults.on('setup_limit_cause_swapped'):
            # An optional element longer than its clause allows: taken as not present (24.008
            # 8.7.1) and the call set up, as the real MSC of the recordings did; user-user
            # information is then not relayed to call control.
            print('%s: SETUP %s of %d octets, at most %d: taken as not present' % ((c.ran.upper(),) + over[:3]),
                  flush=True)
            setup = dict(setup)
            if over[4] == dtap.IEI_USER_USER:
                setup.pop('useruser', None)
        elif over is not None:
            # The called number longer than its clause allows: the call is refused with the
            # clause's cause (24.008 8.5 for the mandatory called number; under the fault an
            # optional element too, with the other cause), the transaction released and with it
            # the connection.
            cause = over[3]
            if self.faults.on('setup_limit_cause_swapped'):
                # the other of the two causes: #100 for the mandatory number, #96 for the rest
                cause = dtap.CAUSE_INVALID_MANDATORY_INFO + 0x64 - cause
                print('%s: fault: RELEASE COMPLETE #%d for the SETUP' % (c.ran.upper(), cause), flush=True)
            print('%s: SETUP %s of %d octets, at most %d: RELEASE COMPLETE #%d' % ((c.ran.upper(),) + over[:3] +
                                                                                   (cause,)), flush=True)
            c.send_dtap(dtap.release_complete(setup['ti'], cause))
            await self.clear(c)
            return
        await self.mo_call(c, sub, setup)

    # -- the mobile-originated call ----------------------------------------
    async def mo_call(self, c, sub, setup):
        await self.run_call(MoCall(self, c, sub, setup))

    async def run_call(self, call):
        """A call known by its reference while it runs."""
        self.calls[call.callref] = call
        try:
            await call.run()
        finally:
            self.calls.pop(call.callref, None)
            self.ended_calls.append(call.callref)

    async def on_mncc(self, m):
        call = self.calls.get(m['callref'])
        # (a waiting call, call_waiting.py, has no assignment of its own)
        if call and self.assignment_failure_rel_ind_at_once and getattr(call, 'released_towards_cc', False):
            # released towards call control, its connection still being cleared
            await call.after_release(m)
        elif (call and self.assignment_failure_rel_ind_at_once and getattr(call, 'assigning', False) and
              not call.assigned):
            # acted on once the BSS answered the assignment: after a failure, for a call
            # released meanwhile
            call.held_mncc.append(m)
        elif call and m['type'] == mncc.REL_REQ and call_control.told_released(call):
            self.release_crossed(m)
        elif call:
            call.mncc_queue.put_nowait(m)
        elif m['type'] == mncc.SETUP_REQ:
            asyncio.get_running_loop().create_task(self.mt_call(m))
        elif self.assignment_failure_rel_ind_at_once:
            self.unknown_callref(m)
        elif m['type'] == mncc.REL_REQ and m['callref'] in self.ended_calls:
            self.release_crossed(m)

    def release_crossed(self, m):
        """Call control's release request for a call the MSC released towards it
        meanwhile (its REL indication crossed the request, the call being cleared or
        gone): answered by a REL indication, as the real MSC of the recordings answers
        it (TC_cc_t313_expiry, where the mobile's RELEASE came first)."""
        print('MNCC: REL request for the call %x released before: REL indication' % m['callref'], flush=True)
        self.mncc.send(mncc.signal(mncc.REL_IND, m['callref'], cause=call_control.CAUSE_INVALID_TI))

    def unknown_callref(self, m):
        """A message of call control for a call reference that names no call (one
        released since): answered as a real MSC answers it, by the release of that
        reference, cause #81 "invalid transaction identifier value" (24.008 Annex H, as
        8.3.1 answers a message of an unknown transaction); a release request by the
        release confirmation, a release or reject by nothing."""
        t, ref = m['type'], m['callref']
        if t in (mncc.REL_IND, mncc.REL_CNF, mncc.REJ_REQ, mncc.REJ_IND):
            return
        answer = mncc.REL_CNF if t == mncc.REL_REQ else mncc.REL_IND
        print('MNCC: message 0x%x for the unknown call reference %x: release #81' % (t, ref), flush=True)
        self.mncc.send(mncc.signal(answer, ref, cause=call_control.CAUSE_INVALID_TI))

    # -- the mobile-terminated call ----------------------------------------
    async def mt_call(self, req):
        sub = self.subscribers.get(req.get('imsi', '')) or next(
            (s for s in self.subscribers.values() if s.msisdn and s.msisdn == req.get('called')), None)
        if sub is None or not sub.attached:
            # 24.008 Annex H: cause 20 "subscriber absent"
            self.mncc.send(mncc.signal(mncc.REL_IND, req['callref'], cause=20))
            return
        if not self.bearer_carried(req, sub):
            return
        if not self.numbers_fit(req, sub):
            return
        active = call_waiting.busy_call(self, sub)
        if active is not None:
            await call_waiting.mt_call(self, sub, req, active)
            return
        await self.run_call(MtCall(self, sub, req))

    # The information transfer capabilities (24.008 Table 10.5.102) of the bearers this MSC
    # carries: speech, and data as unrestricted digital information or over 3.1 kHz audio,
    # on A facsimile group 3 too, as the real MSC of the recordings carries them; the table
    # reserves 4, 6 and 7.
    ITC_CARRIED = {'geran': (0, 1, 2, 3), 'utran': (0, 1, 2)}
    ITC_RESERVED = (4, 6, 7)
    # The capabilities a real MSC of the recordings paged for and sent a SETUP without Bearer
    # Capability (the fault mt_bearer_itc_as_recorded): "other ITC" (5), released after the
    # mobile's ALERTING with #47, and the reserved ones.
    ITC_SENT_WITHOUT_BCAP = (4, 5, 6, 7)

    def itc_carried(self, ran):
        return self.ITC_CARRIED.get(ran, self.ITC_CARRIED['geran'])

    def bearer_carried(self, req, sub):
        """Whether the MSC sets up the call call control asked for with its bearer capability:
        one it does not carry is refused before any paging with MNCC REL indication #65
        "bearer service not implemented", one of a capability the table reserves #100
        "invalid information element contents" (24.008 10.5.4.11); the mobile hears of
        neither.  Under the fault mt_bearer_itc_as_recorded "other ITC" and a reserved one are
        paged for and sent to the mobile in a SETUP without Bearer Capability, as the real MSC
        of the recordings did.  Under the fault mt_setup_bearer_uninitialised an unsupported one is set up
        as a real MSC did, its bearer capability's octets of a structure nobody filled."""
        itc = (req.get('bcap') or {}).get('transfer', 0)
        if itc in self.itc_carried(sub.ran):
            return True
        if itc in self.ITC_SENT_WITHOUT_BCAP and self.faults.on('mt_bearer_itc_as_recorded', sub.imsi):
            print('CC: fault: call of information transfer capability %d paged, its SETUP without a bearer '
                  'capability' % itc, flush=True)
            return True
        if itc not in self.ITC_RESERVED and self.faults.on('mt_setup_bearer_uninitialised', sub.imsi):
            print('CC: fault: call of information transfer capability %d set up, its bearer uninitialised' % itc,
                  flush=True)
            return True
        cause = (call_control.CAUSE_INVALID_IE_CONTENTS if itc in self.ITC_RESERVED
                 else call_control.CAUSE_BEARER_NOT_IMPLEMENTED)
        print('MNCC: no bearer of information transfer capability %d: call released, cause %d' % (itc, cause),
              flush=True)
        self.mncc.send(mncc.signal(mncc.REL_IND, req['callref'], cause=cause))
        return False

    # The most digits of the calling number the SETUP to the mobile carries: a Calling Party BCD
    # Number of 14 octets, 11 of them digits where the element has no octet 3a (presentation
    # allowed, user-provided), 10 where it has one (24.008 10.5.4.9).  A number field of MNCC
    # holds 32 digits and its NUL (mncc.NUMBER_TEXT); one filled to its end has no NUL.  The most
    # user-user information the SETUP carries: a User-user element of 35 octets in the SETUP,
    # its protocol discriminator and 32 octets (10.5.4.25); MNCC's field holds 128 and its NUL.
    # The most digits of a forwarded call's redirecting number: a Redirecting Party BCD Number of
    # 19 octets, 15 of them digits (10.5.4.21a); of the connected number the CONNECT to the
    # calling mobile carries: a Connected Number of 14 octets, this MSC keeping to the 10 octets
    # of digits an element with octet 3a has (10.5.4.13; without it 11 would fit).
    CALLING_DIGITS_MAX = 22
    CALLING_DIGITS_MAX_3A = 20
    SETUP_USERUSER_MAX = 32
    REDIRECTING_DIGITS_MAX = 30
    CONNECTED_DIGITS_MAX = 20

    def numbers_fit(self, req, sub):
        """Whether the MSC can relay call control's calling, called and redirecting numbers and
        its user-user information whole to the mobile: a redirecting number beyond what its
        element carries, user-user information beyond what the SETUP's User-user element
        carries, or a field of the structure without its NUL, is invalid contents of the SETUP
        request, the call released with MNCC REL indication #100 "invalid information element
        contents" (24.008 10.5.4.11) before any paging.  A calling number of a field with its
        NUL but longer than the Calling Party BCD Number carries is left out of the SETUP (the
        element is optional, 9.3.23.1; 24.081 1 presents the number where it can), as the real
        MSC of the recordings does.  Under the fault mncc_limit_truncated the fields are cut to
        those limits and the call set up, as an MSC that copies them into buffers of those sizes
        does; under mncc_limit_as_recorded a calling number filling its field without NUL is
        left without any answer, as the real MSC of the recordings left it."""
        calling = req.get('calling', '')
        calling_most = self.CALLING_DIGITS_MAX
        if req.get('calling_pres', 0) != 0 or req.get('calling_screen', 0) != 0:
            calling_most = self.CALLING_DIGITS_MAX_3A
        truncated = self.faults.on('mncc_limit_truncated', sub.imsi)
        if calling_most < len(calling) < mncc.NUMBER_TEXT and not truncated:
            print('MNCC: calling number of the SETUP request longer than the SETUP carries: left out', flush=True)
            req['calling'] = None
            calling = ''
        if len(calling) >= mncc.NUMBER_TEXT and self.faults.on('mncc_limit_as_recorded', sub.imsi):
            print('MNCC: fault: calling number without its NUL: the SETUP request left unanswered', flush=True)
            return False
        fields = {'calling': (calling, calling_most),
                  'called': (req.get('called', ''), mncc.NUMBER_TEXT - 1),
                  'useruser': (req.get('useruser', b''), self.SETUP_USERUSER_MAX),
                  'redirecting': (req.get('redirecting', ''), self.REDIRECTING_DIGITS_MAX)}
        over = [what for what, (value, most) in fields.items() if len(value) > most]
        if not over:
            return True
        if truncated:
            print('MNCC: fault: %s of the SETUP request cut to its limit' % ' and '.join(over), flush=True)
            for what in over:
                value, most = fields[what]
                req[what] = value[:most]
            return True
        print('MNCC: %s of the SETUP request beyond its limit: call released, cause %d' %
              (' and '.join(over), call_control.CAUSE_INVALID_IE_CONTENTS), flush=True)
        self.mncc.send(mncc.signal(mncc.REL_IND, req['callref'], cause=call_control.CAUSE_INVALID_IE_CONTENTS))
        return False

    # -- VTY and CTRL --------------------------------------------------------
    def vty_config(self, node, line):
        """The answer lines of a configuration command (none: accepted)."""
        self.config.append((node, line))
        self.asci.vty_config(node, line)
        # Kept in the frame log too, so that a test can see what the suite
        # left configured.
        self.log.record('vty', 'config', line.encode(), node=node)
        self.sms.vty_config(node, line)
        refused = self.neighbours.configure(node, line) or \
            (self.utran.configure(node, line) if self.utran else None)
        if refused:
            return [refused]
        words = line.split()
        if node == 'config-cs7' and words[:1] == ['sccp-timer'] and len(words) == 3 and \
                words[1] in ('ias', 'iar') and words[2].isdigit():
            setattr(self, 'sccp_t' + words[1], float(words[2]))
        if node == 'config-msc' and words in (['kermux', 'on'], ['kermux', 'off']):
            self.kermux = words[1] == 'on'
        if node == 'config-msc' and words[:3] == ['timer', 'mgw', 'X2'] and len(words) == 4:
            self.mgw_x2 = float(words[3])
        if node == 'config-msc' and words[:2] == ['mncc', 'guard-timeout'] and len(words) == 3:
            self.mncc_guard = float(words[2])
        if node == 'config-msc' and line == 'assign-tmsi':
            self.assign_tmsi = True
        elif node == 'config-msc' and line == 'no assign-tmsi':
            self.assign_tmsi = False
        refused = self.policy.configure(node, line) or sgs.configure(self.faults, node, line)
        if refused:
            return [refused]
        self.imei_mode.configure(node, line)
        auth_mm.configure(self, node, line)
        refused = call_waiting.configure(self, node, line)
        return [refused] if refused else []

    def vty_enable_command(self, line):
        words = line.split()
        stats = getattr(self, 'stats', None)
        answer = stats.vty_command(words) if stats is not None else None
        if answer is not None:
            return answer
        answer = self.sms.vty_command(words)
        if answer is None:
            answer = silent.vty_command(self, words)
        if answer is not None:
            return answer
        if words[:2] == ['subscriber', 'imsi'] and len(words) == 4 and words[3] == 'paging':
            sub = self.subscribers.get(words[2])
            if sub is None or not sub.attached:
                return ['%% No subscriber found for imsi %s' % words[2]]
            self.page(sub)
            return ['% paging subscriber']
        if words[:2] == ['subscriber', 'imsi'] and len(words) == 4 and words[3] == 'expire':
            return [self.vty_expire(words[2])]
        return []

    def vty_expire(self, imsi):
        """The VLR forgets the subscriber: at once, or, while a connection or
        a paging uses it, when that ends."""
        sub = self.subscribers.get(imsi)
        if sub is None or not sub.attached:
            return '%% No subscriber found for imsi %s' % imsi
        if sub.conn is not None or sub.paged:
            sub.expire_pending = True
            return '%% Subscriber %s is still in use, should be released soon' % sub.vlr_name()
        sub.attached = False
        sub.expired = True
        return '%% VLR released subscriber %s' % sub.vlr_name()

    def paging_tmsi(self, sub):
        """The TMSI a paging names: the one allocated (48.008 3.1.10; 25.413
        8.15.2), or none."""
        if self.faults.on('paging_no_tmsi'):
            print('PAGING: fault: no TMSI', flush=True)
            return None
        if self.faults.on('paging_wrong_tmsi') and sub.tmsi is not None:
            print('PAGING: fault: another TMSI', flush=True)
            return bytes(b ^ 0xFF for b in sub.tmsi)
        return sub.tmsi

    def paging_cause(self, sub):
        """The RANAP Paging Cause (25.413 9.2.3.3) for what the subscriber is paged for:
        "terminating conversational call" for a call, "terminating low priority
        signalling" for a short message or a supplementary service; none for a call where
        --iu-paging-cause-calls-none plays the real MSC (the element is optional)."""
        cause = sub.paging_for
        if self.iu_paging_cause_calls_none and cause == ranap.PAGING_CONVERSATIONAL_CALL:
            return None
        if self.faults.on('paging_cause_wrong') and cause != ranap.PAGING_CONVERSATIONAL_CALL:
            print('PAGING: fault: the Paging Cause of a call for signalling', flush=True)
            return ranap.PAGING_CONVERSATIONAL_CALL
        return cause

    def peers_reachable_again(self):
        """The MSC's ASP back in service at the STP: each BSC and RNC that had reset is reset
        by the MSC (ALink.reset_own, IuLink.reset_own), as a real MSC resets each peer whose
        route comes up."""
        for link in self.links:
            link.reset_own()

    def page(self, sub, for_call=True, sms=False):
        """Paging in the link's own protocol on the links that have reset and
        serve the subscriber's location area, as a real MSC pages (on every
        link that has reset where none is known to serve it); over SGs instead
        when the subscriber's MME serves it.  for_call tells a call from a
        short message or a supplementary service (the RANAP Paging Cause); sms
        a short message from the others (the SGs service indicator, which names
        a network-initiated SS a CS call)."""
        sub.paging_for = (ranap.PAGING_CONVERSATIONAL_CALL if for_call
                          else ranap.PAGING_LOW_PRIORITY_SIGNALLING)
        if self.sgs and self.sgs.page(sub, sgs.SERVICE_SMS if sms else sgs.SERVICE_CS_CALL):
            return
        sub.paged = True
        links = [link for link in self.links if link.reset_seen and link.bsc_addr is not None]
        serving = [link for link in links if sub.lac in link.lacs]
        for link in serving or links:
            link.page(sub)

    def vty_show(self, what):
        words = what.split()
        if len(words) >= 3 and words[0] == 'subscriber' and words[1] == 'imsi':
            sub = self.subscribers.get(words[2])
            if sub is None or ((sub.purged or sub.expired) and not sub.attached):
                # purged after its detach, or expired: the VLR holds no record of it
                return ['%% No subscriber found for imsi %s' % words[2]]
            out = ['    IMSI: %s' % sub.imsi,
                   '    MSISDN: %s' % (sub.msisdn or '(none)'),
                   '    TMSI: %s' % (sub.tmsi.hex().upper() if sub.tmsi else 'none')]
            if sub.lac is not None:
                out.append('    LAC / cell ID: %d / %d' % (sub.lac, sub.ci or 0))
            if len(words) >= 4 and words[3] == 'conn' and sub.conn is not None:
                cell = sub.conn.cell
                out += ['    Connection:',
                        '      RAN: GERAN-A link %d' % sub.conn.link.index,
                        '      LAC / cell ID: %d / %d' % (cell.get('lac', 0), cell.get('ci', 0))]
            return out
        if words == ['uptime']:
            up = int(time.monotonic() - self.started)
            return ['MSC has been running for %dd %dh %dm %ds' %
                    (up // 86400, up // 3600 % 24, up // 60 % 60, up % 60)]
        if words[:2] == ['subscriber', 'cache']:
            return ['  Subscriber %s' % s.imsi for s in self.subscribers.values()]
        return ['% Unknown command.']

    def ctrl_get(self, var):
        if var == 'subscriber-list-active-v1':
            # One line per attached subscriber: IMSI, a comma, MSISDN.
            swapped = self.faults.on('ctrl_subscr_list_swapped')
            if swapped:
                print('CTRL: fault: subscriber list with MSISDN and IMSI swapped', flush=True)
            keeps_expired = self.faults.on('ctrl_subscr_list_keeps_expired')
            if keeps_expired:
                print('CTRL: fault: expired subscribers left in the subscriber list', flush=True)
            lines = []
            for s in self.subscribers.values():
                if s.attached or (keeps_expired and s.expired):
                    lines.append('%s,%s\n' % ((s.msisdn, s.imsi) if swapped else (s.imsi, s.msisdn)))
            return ''.join(lines)
        if self.sgs:
            value = self.sgs.ctrl_get(var)
            if value is not None:
                return value
        return self.ctrl_vars.get(var)

    def ctrl_set(self, var, value):
        """True for a SET done, or the reason of its ERROR."""
        if var == 'subscriber-expire':
            return self.ctrl_expire(value)
        self.ctrl_vars[var] = value
        return True

    def ctrl_expire(self, imsi):
        """CTRL subscriber-expire, the IMSI as the value: the VLR forgets the
        attached subscriber as the VTY's expire does (once its connection or
        paging ends, if one uses it); an IMSI it does not hold is an error."""
        sub = self.subscribers.get(imsi)
        if (sub is None or not sub.attached) and self.faults.on('ctrl_expire_unknown_ok'):
            print('CTRL: fault: subscriber-expire answered with success for the unknown %s' % imsi, flush=True)
            return True
        if sub is None or not sub.attached:
            return 'No such subscriber'
        if self.faults.on('ctrl_expire_kept'):
            print('CTRL: fault: subscriber-expire answered without expiring %s' % imsi, flush=True)
            return True
        self.vty_expire(imsi)
        return True


def _bcap_groups(bcap):
    """The octet groups of a bearer capability (24.008 10.5.4.5): each
    group ends with the octet whose extension bit is set (3 with 3a..., 4,
    5 with 5a..., 6 with 6a to 6d...)."""
    groups, cur = [], []
    for b in bcap:
        cur.append(b)
        if b & 0x80:
            groups.append(cur)
            cur = []
    return groups + ([cur] if cur else [])


def _data_channel(bcap):
    """The channel type of a data call for the mobile's bearer capability:
    its connection element (octet 6c) and user rate (octet 6a)."""
    groups = _bcap_groups(bcap)
    six = groups[3] if len(groups) > 3 else []
    user_rate = six[1] & 0x0F if len(six) > 1 else 5
    transparent = ((six[3] >> 5) & 0x03) == 0 if len(six) > 3 else True
    return bssmap.data_channel(transparent, user_rate)


def _mncc_bearer_data(bcap):
    """The data part of the bearer capability as call control gets it from the mobile's
    bearer capability (24.008 10.5.4.5 octets 5 to 6c): the codes of 24.008, but the stop
    and data bits, which the MNCC structure counts (octet 6a bit 7: 1 or 2 stop bits, bit
    5: 7 or 8 data bits).  An octet the mobile left out gives 0, as a real MSC's cleared
    structure does."""
    groups = _bcap_groups(bcap)
    five = groups[2] if len(groups) > 2 else []
    six = groups[3] if len(groups) > 3 else []
    d = dict.fromkeys(mncc.BCAP_DATA_FIELDS, 0)
    if five:
        d['sig_access'], d['rate_adaptation'] = five[0] & 0x07, (five[0] >> 3) & 0x03
    if six:
        d['async'] = six[0] & 0x01
    if len(six) > 1:
        d['user_rate'] = six[1] & 0x0F
        d['nr_data_bits'] = 7 + ((six[1] >> 4) & 0x01)
        d['nr_stop_bits'] = 1 + ((six[1] >> 6) & 0x01)
    if len(six) > 2:
        d['parity'], d['interm_rate'] = six[2] & 0x07, (six[2] >> 5) & 0x03
    if len(six) > 3:
        d['modem_type'], d['transp'] = six[3] & 0x1F, (six[3] >> 5) & 0x03
    return d


class MoCall:
    """Call set-up towards call control and the media gateway (24.008 5.2.1,
    the MNCC primitives of 24.007 and the A interface assignment of 48.008
    3.1.1), then the release by either side."""

    # Whether call control knows the call before the MSC tells it anything (it set it up).
    CC_STARTS = False

    def __init__(self, msc, c, sub, setup):
        self.msc, self.c, self.sub, self.setup = msc, c, sub, setup
        # call control heard of the call: only then is it owed the call's release
        self.indicated = self.CC_STARTS
        self.ti = setup['ti'] & 0x07
        self.callref = msc.next_callref
        msc.next_callref += 1
        self.mncc_queue = asyncio.Queue()
        self.ep = 'rtpbridge/*@' + mgcp.DOMAIN
        self.whole_call_dlcx = []
        self.call_id = '%X' % (self.callref & 0xFFFFFFF)
        # (endpoint, connection id) at the media gateway, the RAN side's first
        self.conns = []
        self.clear_requested = False
        # The BSS's RTP address the RAN side connection sends to (media_to).
        self.ran_remote = None
        # What the mobile asked for: speech, or data with its bearer capability.
        self.itc = setup.get('itc', 0)
        _, self.bc_radio, self.bc_versions, self.bc_data = dtap.bcap_octets(setup.get('bcap', b''))
        self.channel_type, self.codecs = bssmap.speech_channel(self.bc_radio, self.radio_versions())
        if self.itc != 0:
            self.channel_type, self.codecs = _data_channel(setup.get('bcap', b'')), bssmap.CSDATA_CODECS
        self.ran_side = None     # the gateway's RTP address for the BSS
        self.kermux_cid = None   # the Kermux CID the gateway gave the BSS side ("kermux on")
        self.cn_side = None      # and towards call control
        self.assigning = False   # the connections are created, the ASSIGNMENT REQUEST sent
        self.assigned = False    # ASSIGNMENT COMPLETE came
        self.rtp_create_asked = False
        self.rtp_created = False  # RTP CREATE answered
        self.crcx_refused = False  # the gateway's answer to the last CRCX was an error
        self.released_towards_cc = False  # call control got the call's REL indication
        # call control's messages held until the assignment's outcome
        # (--assignment-failure-rel-ind-at-once)
        self.held_mncc = []
        # The codec type the BSS chose at the last ASSIGNMENT COMPLETE (48.008 3.2.2.104).
        self.chosen_codec = None
        # (cause, what) where the call is refused over a peer's IPv6 address (refuses_ipv6).
        self.ipv6_refusal = None

    def refuses_ipv6(self, what, ip):
        """Whether the call is given up over a peer's IPv6 address ip (what names whose): as
        an MSC that carries IPv4 media alone (--ipv4-only-media) with cause #79 "service or
        option not implemented", which says so (24.008 10.5.4.11); under the fault
        call_ipv6_released with #47 "resources unavailable", as an MSC that cannot encode it
        releases the call.  Records the cause for the release that follows."""
        if ':' not in ip:
            return False
        if self.msc.faults.on('call_ipv6_released', self.sub.imsi):
            print('A: fault: the call released over %s %s, cause 47' % (what, ip), flush=True)
            self.ipv6_refusal = (47, 'fault: released over %s' % what)
        elif self.msc.ipv4_only_media:
            print('A: %s %s: IPv4 media only, call refused, cause 79' % (what, ip), flush=True)
            self.ipv6_refusal = (call_control.CAUSE_SERVICE_NOT_IMPLEMENTED, 'IPv4 media only: %s' % what)
        else:
            return False
        return True

    def gateway_fmtp(self, fmt):
        """The format parameters the gateway gave the encoding of fmt ('AMR/8000') in its answer
        for the connection towards call control, as an SDP to call control relays them; None
        where it gave none."""
        params = getattr(self, 'cn_fmtp', {}).get(mgcp.encoding_name(fmt))
        return mgcp.relayed_fmtp(params, self.msc.faults) if params else None

    def radio_versions(self):
        """The mobile's speech versions that its BSS can carry: of the bearer capability's,
        those whose codec the Codec List (BSS Supported) of the connection's COMPLETE LAYER 3
        names (48.008 3.2.1.32), all where it named none.  The MSC offers, asks for and
        re-assigns only these."""
        bss = getattr(self.c, 'bss_codecs', None) if self.c is not None else None
        if not bss:
            return self.bc_versions
        if self.msc.faults.on('bss_codec_list_ignored'):
            print('A: fault: the BSS\'s Codec List (BSS Supported) %s ignored' % bss, flush=True)
            return self.bc_versions
        return [v for v in self.bc_versions if bssmap.version_codec_type(v) in bss]

    async def cc_sdp_relayed_at_alert(self):
        """The fault sdp_fmtp_cut_at_alert: call control's SDP of its ALERT request relayed to the
        gateway at once, as the real MSC relays it (its address and codecs, on the connection
        towards call control), each a=fmtp without its last character, before the RAN side's
        MDCX, which the fault holds back until then."""
        if not self.msc.faults.on('sdp_fmtp_cut_at_alert', self.sub.imsi):
            return
        formats = mgcp.formats_of(getattr(self, 'cc_sdp', ''))
        far = mgcp.parse_response('200 0 OK\r\n\r\n' + getattr(self, 'cc_sdp', ''))['rtp']
        if formats and far and self.cn_side is not None and len(self.conns) > 1:
            cut = [(pt, enc, params[:-1] if params else params) for pt, enc, params in formats]
            print('SDP: fault: call control\'s SDP relayed at its ALERT request, each a=fmtp cut: %s' % cut,
                  flush=True)
            ep, cid = self.conns[-1]
            await self.msc.mgcp.command('MDCX', ep, [('C', self.call_id), ('I', cid), ('M', 'sendrecv')],
                                        mgcp.offer(far[0], far[1], cut, self.msc.faults))
        held, self.held_ran_mdcx = getattr(self, 'held_ran_mdcx', None), None
        if held:
            await self.msc.mgcp.command('MDCX', *held)

    async def media_to(self, ies):
        """The call's RAN side at the gateway to the BSS that completed the
        assignment (or acknowledged a handover): its AoIP address in ies,
        when it gave one; False where the call is refused over it
        (refuses_ipv6)."""
        if bssmap.IE_AOIP_TLA in ies and self.conns:
            ip, port = bssmap.parse_aoip_tla(ies[bssmap.IE_AOIP_TLA])
            if self.refuses_ipv6('the radio network\'s address', ip):
                return False
            if ':' in ip and self.msc.faults.on('mdcx_ipv6_truncated'):
                # as an MSC whose media address holds four octets
                cut = str(ipaddress.ip_address(ipaddress.ip_address(ip).packed[:4]))
                print('MGCP: fault: the radio network\'s address %s cut to %s' % (ip, cut), flush=True)
                ip = cut
            self.ran_remote = (ip, port)
            ep, cid = self.conns[0]
            mode = 'sendrecv'
            if self.msc.faults.on('mgcp_mdcx_recvonly'):
                print('MGCP: fault: MDCX of the RAN side with mode recvonly', flush=True)
                mode = 'recvonly'
            if self.c.ran == 'utran' and self.msc.iu_rtp_iufp:
                # The connection facing the RNC carries the Iu user plane framed in RTP
                # (25.415, 29.414), as the real MSC names it.
                sdp = mgcp.sdp(ip, port, pt=96, fmt='VND.3GPP.IUFP/16000', faults=self.msc.faults)
            else:
                sdp = mgcp.sdp(ip, port, faults=self.msc.faults)
            if self.iu_codec_gsm_fr():
                print('MGCP: fault: MDCX of the RNC side naming GSM full rate', flush=True)
                sdp = mgcp.sdp(ip, port, 3, 'GSM/8000', faults=self.msc.faults)
            if self.msc.faults.on('mgcp_sdp_bounded'):
                print('SDP: fault: the MDCX of the RAN side with a bounded session, t=3000000000 3000003600',
                      flush=True)
                sdp = sdp.replace('t=0 0\r\n', 't=3000000000 3000003600\r\n')
            params = [('C', self.call_id), ('I', cid), ('M', mode)]
            if self.kermux_cid is not None:
                # the BSS's own Kermux CID, from its ASSIGNMENT COMPLETE
                params.append((mgcp.KERMUX, str(ies.get(bssmap.IE_KERMUX_CID, b'\x00')[:1][0])))
            if (self.msc.faults.on('sdp_fmtp_cut_at_alert', self.sub.imsi) and not getattr(self, 'cc_sdp', '')
                    and not self.assigned):
                # held until call control's SDP is relayed (cc_sdp_relayed_at_alert)
                self.held_ran_mdcx = (ep, params, sdp)
                return True
            await self.msc.mgcp.command('MDCX', ep, params, sdp)
        return True

    async def crcx(self, ran_side=True):
        """The gateway's RTP address of the new connection; None when the
        gateway refused the CRCX (crcx_refused) or left it unanswered, or the
        call is refused over its address (refuses_ipv6)."""
        codec = 'AMR'
        if self.iu_codec_gsm_fr():
            codec = 'GSM'
        elif ran_side and self.c.ran == 'utran' and self.msc.iu_rtp_iufp:
            # the connection facing the RNC names the Iu user plane that frames the AMR, as
            # the real MSC's options do (29.414, 25.415)
            codec = 'VND.3GPP.IUFP'
        params = [('C', self.call_id), ('L', mgcp.lco(self.msc.faults, codec)), ('M', 'recvonly')]
        kermux = ran_side and self.msc.kermux and self.c.ran != 'utran'
        if kermux:
            # The gateway picks the multiplex's CID for the BSS side (any: "*").
            params.append((mgcp.KERMUX, '*'))
        r = await self.msc.mgcp.command('CRCX', self.ep, params)
        self.crcx_refused = r is not None and r['code'] >= 300
        if r is None or r['code'] >= 300:
            return None
        asked = self.ep
        self.ep = r['params'].get('Z', self.ep)
        if not self.answer_fits(r, asked):
            return None
        conn = (self.ep, r['params'].get('I', ''))
        self.last_conn = conn
        if kermux and r['params'].get(mgcp.KERMUX, '').isdigit():
            self.kermux_cid = int(r['params'][mgcp.KERMUX])
        if ran_side:
            self.conns.insert(0, conn)
        else:
            self.conns.append(conn)
            # the gateway's format parameters of the connection towards call control, which
            # the SDPs to call control relay
            self.cn_fmtp = {mgcp.encoding_name(enc): params for _, enc, params in mgcp.formats_of(r.get('sdp', ''))
                            if params}
        if r['rtp'] is not None and self.refuses_ipv6('the media gateway\'s address', r['rtp'][0]):
            return None
        return r['rtp']

    def answer_fits(self, r, asked):
        """Whether the gateway's CRCX answer r to a CRCX at the endpoint asked is one the call
        can use whole: its connection id hexadecimal of at most 32 characters (RFC 3435 2.1.3),
        its endpoint's local name of at most 256 (2.1.1 bounds the gateway's at 255; the MSC of
        the recordings kept 256 whole, mgcp.LOCAL_NAME_KEPT), its c= address one of IPv4 or IPv6
        (RFC 4566 5.7), its m= port at most 65535 (5.14).  One that does not is not used cut:
        the call's connections at the endpoint are deleted by a DLCX of the call, which needs
        no connection id (RFC 3435 2.3.9), at the endpoint asked where the answer's cannot be
        named, as the call is released (release_all); the caller gives the CRCX up.  Under the
        fault mgcp_limit_truncated the id is cut to 32 characters, the local name to 255, the
        address to the 45 an IPv6 text has at most, the port to 16 bits, and the call goes on
        with them; under mgcp_limit_as_recorded the address and a port of too many digits are
        read as the real MSC read them (mgcp.as_recorded) and the other values leave the
        connection to the gateway."""
        cut = mgcp.over_limit(r, mgcp.LOCAL_NAME_MAX)
        if cut and self.msc.faults.on('mgcp_limit_truncated', self.sub.imsi):
            bad = cut
            print('MGCP: fault: CRCX answer with %s, used cut' % bad, flush=True)
            mgcp.cut_to_limit(r)
            self.ep = r['params'].get('Z', self.ep)
            return True
        bad = mgcp.over_limit(r)
        if not bad:
            return True
        if self.msc.faults.on('mgcp_limit_as_recorded', self.sub.imsi):
            # as the real MSC of the recordings: an address cut to the 45 characters of an IPv6
            # text and a port of more digits than any saturated at 65535, the call set up with
            # them; any other value the call released without a DLCX of what the gateway made
            if mgcp.as_recorded(r):
                print('MGCP: fault: CRCX answer with %s, used as read' % bad, flush=True)
                return True
            print('MGCP: fault: CRCX answer with %s: the call released, its connection left' % bad, flush=True)
            return False
        print('MGCP: CRCX answer with %s: the call\'s connections deleted, the call released' % bad, flush=True)
        if mgcp.endpoint_over(r):
            self.ep = asked
        self.whole_call_dlcx.append(self.ep)
        return False

    def setup_indication(self):
        if self.setup.get('type') == dtap.CC_EMERG_SETUP:
            # Routed to the configured number, flagged as emergency; the
            # mobile's EMERGENCY SETUP carried no bearer capability to pass on.
            emergency = not self.msc.faults.on('mncc_emergency_unflagged')
            if not emergency:
                print('MNCC: fault: emergency call not flagged', flush=True)
            return mncc.signal(mncc.SETUP_IND, self.callref, called=self.msc.emergency_number,
                               calling=self.sub.msisdn, imsi=self.sub.imsi, emergency=emergency,
                               sdp=self.setup_indication_sdp())
        calling, calling_type = self.sub.msisdn, mncc.INTERNATIONAL_E164
        if self.msc.faults.on('mncc_calling_ton_unknown'):
            # as a real MSC release: the MSISDN's type and plan left unknown
            calling_type = (0, 0)
        if self.msc.faults.on('mncc_calling_other'):
            calling = self.setup.get('called', '')
        # The mobile's bearer capability, as it offered it (24.008 10.5.4.5).
        radio = self.bc_radio
        if self.msc.faults.on('mncc_setup_bcap_half_rate'):
            print('MNCC: fault: SETUP indication bearer capability with half rate preferred', flush=True)
            radio = mncc.RADIO_DUAL_HR
        data = _mncc_bearer_data(self.setup.get('bcap', b'')) if self.itc != 0 else None
        if data and self.msc.faults.on('mncc_setup_bcap_user_rate_none'):
            print('MNCC: fault: SETUP indication bearer capability with user rate none', flush=True)
            data['user_rate'] = 0
        bcap = mncc.bearer_cap(self.itc, radio, self.bc_versions if self.itc == 0 else [], data)
        called_type = mncc.UNKNOWN_E164
        if self.msc.faults.on('mncc_called_international'):
            print('MNCC: fault: SETUP indication called number of international type', flush=True)
            called_type = mncc.INTERNATIONAL_E164
        # The mobile's user-user information, relayed whole as a real MSC relays it.
        useruser = self.setup.get('useruser')
        if useruser is not None and self.msc.faults.on('mncc_setup_useruser_cut'):
            print('MNCC: fault: SETUP indication with the user-user cut by an octet', flush=True)
            useruser = (useruser[0], useruser[1][:-1])
        return mncc.signal(mncc.SETUP_IND, self.callref, called=self.setup.get('called', ''),
                           calling=calling, imsi=self.sub.imsi, bcap=bcap, calling_type=calling_type,
                           called_type=called_type, sdp=self.setup_indication_sdp(), useruser=useruser)

    def setup_indication_sdp(self):
        """The call's media offered to call control in its SETUP indication, once the core
        network side's connection has its RTP address (else none): that address with the
        speech codecs of the mobile's bearer capability in its order, as a real MSC offers
        them, of them those the BSS supports where it named them (radio_versions); a data
        call's none."""
        if self.cn_side is None or self.itc != 0:
            return ''
        if self.msc.faults.on('mncc_setup_ind_sdp_empty'):
            print('MNCC: fault: SETUP indication with an empty SDP beside a known RTP address', flush=True)
            return ''
        formats = []
        for v in self.radio_versions():
            f = SPEECH_VERSION_FORMATS.get(v)
            if f is not None and f not in formats:
                formats.append(f)
        formats = [(pt, fmt, self.gateway_fmtp(fmt)) for pt, fmt in formats or [(3, 'GSM/8000')]]
        return mgcp.offer(self.cn_side[0], self.cn_side[1], formats, self.msc.faults)

    def indicate(self):
        """The MNCC SETUP indication: call control now knows the call."""
        self.msc.mncc.send(self.setup_indication())
        self.indicated = True

    async def run(self):
        if self.msc.crcx_before_setup_ind and not await self.crcx_before_setup_ind():
            return
        if self.msc.setup_ind_after_cn_crcx and self.msc.crcx_order == 'cn-first':
            # The SETUP indication once the core network side's connection gave the call its
            # RTP address (start_assignment), as a real MSC.
            if await self.start_assignment():
                await self.serve()
            return
        if self.msc.assignment_failure_rel_ind_at_once:
            # The channel asked for, call control told at once: a BSS that refuses the
            # channel at once has the call released towards call control a few ms after it
            # heard of it, before it answered.
            if await self.start_assignment():
                self.indicate()
                await self.serve()
            return
        if not self.msc.assignment_before_setup_ind:
            self.indicate()
            if self.msc.faults.on('ran_released_before_assignment'):
                print('A: fault: the call released right after the SETUP indication, no ASSIGNMENT REQUEST',
                      flush=True)
                await self.release_in_setup(47, 'released before its assignment')
                await self.msc.clear(self.c)
                await self.release_all()
                return
            if await self.start_assignment():
                await self.serve()
            return
        # The channel first, call control told after it (--assignment-before-setup-ind): 3GPP
        # fixes no order between the A interface and call control.  A call that did not get
        # as far as its assignment is nothing call control needs to hear of.
        if not await self.start_assignment():
            return
        await asyncio.sleep(SETUP_IND_AFTER_ASSIGNMENT)
        self.indicate()
        await self.serve()

    async def crcx_before_setup_ind(self):
        """The RAN side's connection at the gateway right after the mobile's SETUP,
        before call control hears of the call (--crcx-before-setup-ind, as a real MSC
        release): refused, the call is released towards the mobile at once (CC RELEASE
        #47, the connection cleared) and nothing is owed to call control, which never
        heard of it; False then."""
        self.assigning = True
        self.ran_side = await self.crcx()
        if self.ran_side is not None and mgcp.usable(self.ran_side):
            return True
        await self._release_before_indication('the RAN side')
        return False

    async def _release_before_indication(self, side):
        """The call released before call control heard of it, whose CRCX for side the
        gateway refused, left unanswered or gave no usable address: towards the mobile
        alone (CC RELEASE #47, the connection cleared)."""
        print('A: the %s CRCX before the SETUP indication failed or is unusable: call released towards '
              'the mobile' % side, flush=True)
        cause = self.ipv6_refusal[0] if self.ipv6_refusal else call_control.CAUSE_RESOURCES_UNAVAILABLE
        self.c.send_dtap(dtap.release(self.ti, cause, location=0x1))
        await self.msc.clear(self.c)
        await self.release_all()

    async def start_assignment(self):
        """The call's connections at the media gateway, in the order of the
        MSC release played (Msc.crcx_order), and the ASSIGNMENT REQUEST;
        False when the call went instead."""
        c, msc = self.c, self.msc
        self.assigning = True
        ran_crcx_made = False
        if msc.crcx_order == 'cn-first':
            self.cn_side = await self.crcx(ran_side=False)
            if msc.setup_ind_after_cn_crcx and not self.indicated:
                if not await self._indicate_with_cn_side():
                    return False
                ran_crcx_made = True
            elif self.cn_side is None:
                await self.bearer_failed()
                return False
        if not ran_crcx_made:
            self.ran_side = self.ran_side or await self.crcx()
        ran_side = self.ran_side
        if ran_side is None:
            await self.bearer_failed()
            return False
        if not mgcp.usable(ran_side):
            # Nothing a BSS could send its media to: the call is released
            # before it is established (24.008 5.4.2), cause 47 "resources
            # unavailable", and the BSS let go first.
            print('A: gateway address %s:%d unusable, call released' % ran_side, flush=True)
            c.send_dtap(dtap.release(self.ti, 47))
            msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=47))
            await msc.clear(c)
            await self.release_all()
            return False
        if msc.faults.on('lu_and_mo_call', self.sub.imsi):
            print('A: fault: ASSIGNMENT REQUEST without AoIP address', flush=True)
            c.send(bssmap.bssmap(bytes([bssmap.ASSIGNMENT_REQUEST]) +
                                 bssmap.tlv(bssmap.IE_CHANNEL_TYPE, [0x01, 0x08, 0x01])))
        else:
            kermux_cid = self.kermux_cid
            if kermux_cid is not None and msc.faults.on('ass_req_kermux_cid_other'):
                print('A: fault: ASSIGNMENT REQUEST naming another Kermux CID than the gateway\'s', flush=True)
                kermux_cid = (kermux_cid + 1) % 256
            c.send(ie_faults.assignment_request(msc.faults, bssmap.assignment_request(
                ran_side[0], ran_side[1], self.callref, self.channel_type, self.codecs,
                kermux_cid=kermux_cid)))
        return True

    async def _indicate_with_cn_side(self):
        """--setup-ind-after-cn-crcx: the core network side's connection made, call control
        hears of the call while the RAN side's CRCX is pending, as a real MSC tells it once
        the RTP address is known.  A core network side the gateway refused, left unanswered
        or gave no usable address releases the call before call control heard of it:
        towards the mobile alone (CC RELEASE #47, the connection cleared)."""
        if self.cn_side is None or not mgcp.usable(self.cn_side):
            if self.cn_side is not None:
                # An answer without a usable address counts as a failed CRCX, as a
                # real MSC takes it: it sends no DLCX for that connection (RFC 3435
                # obliges the call agent to none; the suite's wait for it ends at
                # its bound).
                self.conns.remove(self.last_conn)
            await self._release_before_indication('core network side')
            return False
        ran_crcx = asyncio.ensure_future(self.crcx())
        await asyncio.sleep(SETUP_IND_AFTER_CN_CRCX)
        self.indicate()
        self.ran_side = await ran_crcx
        return True

    async def bearer_failed(self):
        """A CRCX of the call failed: the call cannot be set up.  After the
        gateway's error nothing is left to wait for, and the call is released
        at once towards the mobile and call control, cause 47 "resources
        unavailable" (24.008 5.4), its connection cleared; an unanswered CRCX
        has taken the command's wait by then.  A call refused over the
        gateway's IPv6 address is released with the cause of its refusal."""
        if self.ipv6_refusal:
            await self.release_in_setup(*self.ipv6_refusal)
            await self.msc.clear(self.c)
            await self.release_all()
            return
        if self.crcx_refused and self.msc.faults.on('crcx_error_ignored'):
            print('MGCP: fault: the CRCX error ignored until timer X2 (%g s) expires' % self.msc.mgw_x2,
                  flush=True)
            await asyncio.sleep(self.msc.mgw_x2)
        if self.crcx_refused and self.msc.faults.on('crcx_error_cc_unreleased'):
            print('MGCP: fault: the call whose CRCX was refused released towards the mobile alone, '
                  'call control never told', flush=True)
            self.c.send_dtap(dtap.release(self.ti, 47, location=0x1))
            await self.msc.clear(self.c)
            await self.release_all()
            return
        await self.release_in_setup(47, 'CRCX failed')
        await self.msc.clear(self.c)
        await self.release_all()

    async def answer_rtp_create(self, released=False):
        """The answer to call control's RTP CREATE, once it was asked for and
        the core network side's connection is ready: at ASSIGNMENT COMPLETE
        where both connections came first, after that side's CRCX
        otherwise; for a call released towards call control (released) at
        once, while the connection still holds it."""
        if not self.rtp_create_asked or self.rtp_created or self.cn_side is None:
            return
        if self.msc.crcx_order == 'cn-first' and not self.assigned and not released:
            return
        self.rtp_created = True
        side = self.cn_side
        if self.msc.faults.on('mncc_rtp_create_ran_side') and self.ran_side is not None:
            print('MNCC: fault: RTP CREATE answered with the RAN side\'s connection', flush=True)
            side = self.ran_side
        # AMR (RFC 4867) as the SDP names it, in the frame type of AMR
        frame_type = mncc.FRAME_AMR
        if self.msc.faults.on('mncc_rtp_create_frame_type'):
            print('MNCC: fault: RTP CREATE answer with the frame type of GSM full rate for its AMR SDP', flush=True)
            frame_type = mncc.FRAME_FR
        pt, fmt = 112, 'AMR/8000'
        if self.iu_codec_gsm_fr():
            print('MNCC: fault: RTP CREATE answer of an Iu call with GSM full rate, not AMR', flush=True)
            pt, fmt, frame_type = 3, 'GSM/8000', mncc.FRAME_FR
        sdp = mgcp.sdp(side[0], side[1], pt, fmt, faults=self.msc.faults, fmtp=self.gateway_fmtp(fmt))
        if self.msc.faults.on('mncc_rtp_create_sdp_unspecified'):
            print('MNCC: fault: RTP CREATE answer whose SDP names 0.0.0.0 port 0 beside the right address',
                  flush=True)
            sdp = mgcp.sdp('0.0.0.0', 0, pt, fmt, faults=self.msc.faults)
        self.msc.mncc.send(mncc.rtp(mncc.RTP_CREATE, self.callref, side[0], side[1], pt, frame_type, sdp=sdp))

    def iu_codec_gsm_fr(self):
        """The fault that gives an Iu call GSM full rate in place of UTRAN's AMR (26.103)."""
        return self.c.ran == 'utran' and self.msc.faults.on('rab_call_codec_gsm_fr')

    async def release_in_setup(self, cause, why):
        """The call given up before it was connected: released towards the
        mobile and call control (24.008 5.4.2), which is owed it once it heard
        of the call; the caller ends the call."""
        print('A: %s: call released, cause %d' % (why, cause), flush=True)
        self.c.send_dtap(dtap.release(self.ti, cause, location=0x1))
        if not self.indicated:
            # (--setup-ind-after-cn-crcx, --assignment-before-setup-ind: call control has not
            # heard of the call yet)
            return
        stale_imsi = ''
        if self.msc.faults.on('mncc_rel_ind_stale_imsi'):
            print('MNCC: fault: REL indication of the call released in set-up with another subscriber\'s IMSI',
                  flush=True)
            stale_imsi = '001010000000001'
        self.msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=cause, imsi=stale_imsi))
        self.released_towards_cc = True
        held, self.held_mncc = self.held_mncc, []
        for m in held:
            await self.after_release(m)

    async def after_release(self, m):
        """Call control's message for the call released towards it, whose
        connection is still being cleared (--assignment-failure-rel-ind-at-once),
        as a real MSC answers it: an RTP CREATE with the core network side's
        RTP address the call still holds, anything else with the release #81
        of the call reference (Msc.unknown_callref)."""
        if m['type'] == mncc.RTP_CREATE and self.cn_side is not None and not self.rtp_created:
            self.rtp_create_asked = True
            await self.answer_rtp_create(released=True)
            return
        self.msc.unknown_callref(m)

    async def serve(self):
        c, msc = self.c, self.msc
        loop = asyncio.get_running_loop()
        ran = loop.create_task(c.recv(timeout=60.0))
        cc = loop.create_task(self.mncc_queue.get())
        while True:
            done, _ = await asyncio.wait({ran, cc}, return_when=asyncio.FIRST_COMPLETED,
                                         timeout=60.0)
            if not done:
                break
            if ran in done and cc not in done:
                # A RAN event may take call control's messages itself while it is served
                # (a handover's wait for the target): the call's own wait gives way.  Nothing
                # ran since the wait returned, so the wait has taken no message yet.
                cc.cancel()
            if cc in done:
                # The next wait for call control starts only once this message is served:
                # one started before it would take the next message while this one awaits
                # the gateway, and a RAN event served after it would then cancel it with
                # that message taken (a SETUP response lost behind the RTP CONNECT of a
                # re-assigned call).
                if not await call_control.dispatch_mncc(self, cc.result()):
                    break
            if ran in done:
                try:
                    item = ran.result()
                except Closed:
                    if self.indicated and not self.released_towards_cc and self.c.released:
                        # The connection went without a clearing (the SCCP release at
                        # T(iar)): as at the BSC's clear request, no mobile is left, and
                        # call control hears of the release at once, #47.
                        msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=47))
                        self.released_towards_cc = True
                    break
                if item is not None and not call_waiting.on_ran(self, item) and \
                        not await call_control.dispatch_ran(self, item):
                    break
                # A handover may have moved the call to another connection.
                ran = loop.create_task(self.c.recv(timeout=60.0))
            cc = loop.create_task(self.mncc_queue.get())
        ran.cancel()
        cc.cancel()
        if self.clear_requested:
            # The BSC asked for the clear (48.008 3.1.9.2): it is answered at
            # once, before the media gateway's connections go.
            await msc.clear(self.c)
        if call_control.keeps_connection(self):
            await self.release_all()
            # nothing ends the kept transaction, not even the BSC's CLEAR REQUEST: the
            # connection stays until the BSC releases it itself
            while not self.c.released:
                try:
                    await self.c.recv(timeout=60.0)
                except Closed:
                    break
            await msc.clear(self.c)
        else:
            # The CLEAR COMMAND first and the DLCX right after it, as a real MSC sends
            # them: the connection's clearing waits for no answer of the gateway's, and a
            # gateway that never answers the DLCX delays it by nothing.
            clearing = loop.create_task(msc.clear(self.c))
            await asyncio.sleep(0)
            await self.release_all()
            await clearing
        msc.conn_ended(self.sub, self.c)

    async def on_mncc(self, m):
        """One message from call control; False ends the call."""
        c, t = self.c, m['type']
        if t in (mncc.CALL_PROC_REQ, mncc.ALERT_REQ, mncc.SETUP_RSP) and m.get('transfer', self.itc) != self.itc:
            # Call control may not change what the mobile asked for.
            await self.release_in_setup(47, 'Unexpected Information Transfer Capability %d from MNCC, '
                                        'transaction has %d' % (m['transfer'], self.itc))
            return False
        if t == mncc.RTP_CREATE:
            self.rtp_create_asked = True
            if not self.assigning and not await self.start_assignment():
                return False
            await self.answer_rtp_create()
        elif t == mncc.RTP_CONNECT:
            if self.refuses_ipv6('call control\'s address', m['ip']):
                await self.release_in_setup(*self.ipv6_refusal)
                return False
            if self.cn_side is None:
                # The connection towards call control is not at the gateway
                # yet: the MDCX for it would come before its CRCX, which the
                # gateway refuses.
                await self.release_in_setup(47, 'RTP CONNECT before the RTP CREATE was answered')
                return False
            ep, cid = self.conns[-1]
            sdp = mgcp.sdp(m['ip'], m['port'], faults=self.msc.faults)
            formats = mgcp.formats_of(getattr(self, 'cc_sdp', ''))
            if formats:
                # The far end's codecs as call control's SDP gave them, their format
                # parameters relayed (a real MSC names call control's codec here).
                sdp = mgcp.offer(m['ip'], m['port'], [(pt, enc, mgcp.relayed_fmtp(params, self.msc.faults))
                                                      for pt, enc, params in formats], self.msc.faults)
            await self.msc.mgcp.command('MDCX', ep, [('C', self.call_id), ('I', cid), ('M', 'sendrecv')], sdp)
        elif t == mncc.CALL_PROC_REQ:
            c.send_dtap(dtap_faults.call_proceeding(dtap.call_proceeding(self.ti, self.call_proceeding_bcap(m)),
                                                    self.msc.faults))
        elif t == mncc.ALERT_REQ:
            if m.get('sdp'):
                self.cc_sdp = m['sdp']
            if not self.reassign_for(m.get('sdp', '')):
                await self.release_in_setup(CAUSE_INCOMPATIBLE_DESTINATION, 'no codec in common with the far end')
                return False
            c.send_dtap(dtap_faults.alerting(dtap.cc_mt(self.ti, dtap.CC_ALERTING), self.msc.faults))
            await self.cc_sdp_relayed_at_alert()
        elif t == mncc.SETUP_RSP:
            c.send_dtap(dtap.cc_connect(self.ti, self.connected_shown(m)))
        return True

    def connected_shown(self, m):
        """The connected number of call control's SETUP response as the CONNECT to the calling
        mobile shows it (24.081 3; 24.008 10.5.4.13): whole, its digits and kind; none where
        call control gave none, or one longer than the Connected Number carries or a field
        without its NUL, which is left out (the element is optional, 9.3.5.1) and never cut.
        Under the fault mncc_limit_truncated it is cut to the element's digits, as an MSC that
        copies it into a buffer of that size does."""
        number = m.get('connected')
        if number is None:
            return None
        if len(number) <= self.msc.CONNECTED_DIGITS_MAX:
            return number, m['connected_kind']
        if self.msc.faults.on('mncc_limit_truncated', self.sub.imsi):
            print('MNCC: fault: connected number of the SETUP response cut to its limit', flush=True)
            return number[:self.msc.CONNECTED_DIGITS_MAX], m['connected_kind']
        print('MNCC: connected number of the SETUP response beyond its limit: left out of the CONNECT', flush=True)
        return None

    def reassign_for(self, sdp):
        """The far end's SDP (call control's, in its ALERT request) against the codec the BSS
        chose: where that codec is not among the SDP's, a second ASSIGNMENT REQUEST asks the
        BSS for the SDP's codecs the mobile offered, in the SDP's order, so that no
        transcoding is needed; as a real MSC, its channel type and codec list built as the
        first assignment's are.  The MSC matches the SDP's codecs with its own by encoding
        name and clock rate.  False where the call cannot go on with the far end's codecs."""
        if not sdp or not self.assigned or self.chosen_codec is None or self.itc != 0:
            return True
        codecs = bssmap.sdp_codecs(sdp)
        if bssmap.CODEC_TYPE_SDP.get(self.chosen_codec) in [name for name, _ in codecs]:
            return True
        own = bssmap.SDP_CODEC_VERSIONS
        if self.msc.faults.on('reass_codec_clock_rate_lost') or self.msc.faults.on('sdp_codec_clock_rate_lost'):
            # as a release whose own codec list lost the clock rate: nothing the far end offers matches
            print('A: fault: the MSC\'s codecs without their clock rate, none matches the far end\'s SDP', flush=True)
            own = {(name, None): v for (name, _), v in own.items()}
        versions = []
        for codec in codecs:
            versions += [v for v in own.get(codec, []) if v in self.radio_versions() and v not in versions]
        if not versions:
            # Nothing in common with the far end: the call given up, as the release whose
            # codecs lost their clock rate gives it up (sdp_codec_clock_rate_lost); else the
            # call stays on its channel, and the gateway transcodes.
            return not self.msc.faults.on('sdp_codec_clock_rate_lost')
        channel, codec_list = bssmap.speech_channel(self.bc_radio, versions)
        if self.msc.faults.on('reass_wrong_codec'):
            print('A: fault: the re-assignment asks for the first assignment\'s codecs again', flush=True)
            channel, codec_list = self.channel_type, self.codecs
        print('A: re-assignment for the far end\'s codecs %s' % codecs, flush=True)
        self.c.send(bssmap.assignment_request(self.ran_side[0], self.ran_side[1], self.callref, channel,
                                              codec_list))
        return True

    def call_proceeding_bcap(self, m):
        """The bearer capability of the CALL PROCEEDING (24.008 9.3.3, 5.2.1.4.2):
        call control's, where its CALL PROCEEDING request gave one: its information
        transfer capability and, for speech, its speech versions; a data call's octets
        from 4 on as the mobile gave them; the radio channel requirement coded towards
        the mobile."""
        given = m.get('bcap')
        if given is None:
            return None
        if self.msc.faults.on('cc_call_proc_no_bcap'):
            print('CC: fault: CALL PROCEEDING without call control\'s bearer capability', flush=True)
            return None
        return dtap.bearer_cap(given['transfer'], given['speech_ver'], self.bc_data)

    def relayed(self, cause, fault, instead):
        """The cause one side cleared with, for the other side (24.008 5.4.3,
        5.4.4); under the fault a cause of the MSC's own instead."""
        if cause is None:
            cause = 16
        if self.msc.faults.on(fault):
            print('CC: fault: cause %d instead of the relayed %d' % (instead, cause), flush=True)
            return instead
        return cause

    def stop_t310(self):
        pass

    async def on_ran(self, item):
        c, msc = self.c, self.msc
        if item[0] == 'reest':
            return await reestablish.take_over(self, item[1])
        if item[0] == 'bssmap':
            t = item[1][:1]
            if t == bytes([bssmap.ASSIGNMENT_COMPLETE]):
                if msc.faults.on('lu_and_mt_call', self.sub.imsi):
                    await self.release_in_setup(47, 'fault: the call given up at ASSIGNMENT COMPLETE')
                    return False
                ies = bssmap.elements(item[1])
                wrong = bssmap.assignment_element_wrong(ies)
                if wrong and wrong[0] == 'Speech Codec (Chosen)' and wrong[1] > bssmap.SPEECH_CODEC_CHOSEN_MAX:
                    # the first Speech Codec Element read, the octets behind it ignored, as the
                    # real MSC set the call up (24.008 8.5's reading of a length beyond the defined one)
                    print('A: ASSIGNMENT COMPLETE with a %s of %d octets: its first element used' % wrong, flush=True)
                    ies = bssmap.assignment_elements_cut(ies)
                elif wrong and msc.faults.on('ran_limit_truncated'):
                    print('A: fault: ASSIGNMENT COMPLETE with a %s of %d octets cut and used' % wrong, flush=True)
                    ies = bssmap.assignment_elements_cut(ies)
                elif wrong:
                    # a content error of the BSS's message (48.008 3.1.19): neither the address
                    # nor the codec can be used, the assignment failed, the call has no bearer
                    await self.release_in_setup(call_control.CAUSE_RESOURCES_UNAVAILABLE,
                                                'ASSIGNMENT COMPLETE with a %s of %d octets' % wrong)
                    return False
                if bssmap.IE_SPEECH_CODEC in ies and ies[bssmap.IE_SPEECH_CODEC]:
                    self.chosen_codec = ies[bssmap.IE_SPEECH_CODEC][0] & 0x0F
                if not await self.media_to(ies):
                    await self.release_in_setup(*self.ipv6_refusal)
                    return False
                if not self.assigned:
                    self.assigned = True
                    held, self.held_mncc = self.held_mncc, []
                    for m in held:
                        self.mncc_queue.put_nowait(m)
                    if self.cn_side is None:
                        self.cn_side = await self.crcx(ran_side=False)
                        if self.cn_side is None and self.ipv6_refusal:
                            await self.release_in_setup(*self.ipv6_refusal)
                            return False
                    await self.answer_rtp_create()
            elif t == bytes([bssmap.CLEAR_REQUEST]):
                # The radio connection is going: the call is released towards
                # call control at once, cause 47 "resources unavailable"; a
                # ringing mobile-terminated call's with #18 "no user
                # responding", as its called user never answered (24.008
                # Annex H).  Towards the mobile the call is cleared with a
                # RELEASE of the same cause before the CLEAR COMMAND, as a real
                # MSC does (5.4.2 lets the network clear with RELEASE; with
                # no time left for a DISCONNECT's in-band phase).
                self.clear_requested = True
                cause = 47
                if getattr(self, 'ringing', False):
                    cause = 18
                    if msc.faults.on('mt_ringing_clear_cause_47'):
                        print('MNCC: fault: the ringing call the BSC cleared released with #47', flush=True)
                        cause = 47
                if call_control._st(self).state != call_control.N19_RELEASE_REQUEST:
                    c.send_dtap(dtap.release(self.ti, cause, location=0x1))
                msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=cause))
                return False
            elif t == bytes([handover.HANDOVER_REQUIRED]):
                return await handover.on_required(self, item[1])
            return True
        m = dtap.decode(item[2])
        if m['pd'] != dtap.PD_CC:
            return True
        if m['type'] == dtap.CC_CONNECT_ACK:
            msc.mncc.send(mncc.signal(mncc.SETUP_COMPL_IND, self.callref))
        elif m['type'] == dtap.CC_DISCONNECT:
            self.stop_t310()
            msc.mncc.send(mncc.signal(mncc.DISC_IND, self.callref,
                                      cause=self.relayed(m.get('cause'), 'ms_cause_not_relayed', 31)))
        elif m['type'] == dtap.CC_RELEASE:
            self.stop_t310()
            await self.release_gateway_first()
            stale_imsi = ''
            if msc.faults.on('mncc_rel_ind_stale_imsi'):
                # a message structure reused without clearing it: another call's subscriber left in it
                print('MNCC: fault: REL indication with another subscriber\'s IMSI', flush=True)
                stale_imsi = '001010000000001'
            location = 1
            if msc.faults.on('mncc_cause_location_reserved'):
                # a location code point the cause's coding does not list
                print('MNCC: fault: REL indication with cause location 6', flush=True)
                location = 6
            msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref,
                                      cause=self.relayed(m.get('cause'), 'ms_cause_not_relayed', 31),
                                      imsi=stale_imsi, cause_location=location))
            # (call control's release request that crosses it: Msc.release_crossed)
            call_control._st(self).mncc_told = True
            c.send_dtap(dtap.cc_mt(self.ti, dtap.CC_RELEASE_COMPLETE))
            return False
        elif m['type'] == dtap.CC_RELEASE_COMPLETE:
            await self.release_gateway_first()
            msc.mncc.send(mncc.signal(mncc.REL_CNF, self.callref, cause=16))
            return False
        return True

    async def release_gateway_first(self):
        """With --release-gateway-first the call's connections at the media gateway
        are deleted, their DLCX answered, before call control and the mobile hear of
        the release: 3GPP fixes no order between the gateway and the other sides."""
        if self.msc.release_gateway_first:
            await self.release_all()

    async def release_all(self):
        # Every connection's DLCX at once, as the real MSC sends them, each
        # then waiting for its own answer: a gateway that leaves the first
        # unanswered delays the second by nothing.
        conns, self.conns = self.conns, []
        # an endpoint whose connection the call cannot name (answer_fits): the call's there
        whole, self.whole_call_dlcx = self.whole_call_dlcx, []
        conns = [(ep, cid) for ep, cid in conns if ep not in whole] + [(ep, None) for ep in whole]
        call_id = self.call_id
        if self.msc.faults.on('mgcp_dlcx_other_call_id'):
            call_id = '%X' % (int(call_id, 16) + 1)
            print('MGCP: fault: DLCX with the call id %s, not the call\'s %s' % (call_id, self.call_id),
                  flush=True)
        await asyncio.gather(*(self.msc.mgcp.command('DLCX', ep, [('C', call_id)] + ([('I', cid)] if cid else []))
                               for ep, cid in conns))


class MtCall(MoCall):
    """A call that call control sets up towards a subscriber (24.008
    5.2.2): paging, SETUP to the mobile on the answering connection, the
    assignment once call control asks for its RTP stream, the mobile's
    CONNECT as SETUP confirmation; the release as for a mobile-originated
    call."""

    CC_STARTS = True

    # How long the subscriber may take to answer the paging.
    T_PAGING = 10.0

    def stop_t310(self):
        if self.t310 is not None:
            self.t310.cancel()
            self.t310 = None

    def t310_expired(self):
        """No ALERTING nor CONNECT in time (24.008 5.2.2.3.2): the calling
        side, through call control, cleared with #18 "no user responding", the
        mobile with #102 "recovery on timer expiry", its diagnostic the timer
        number in IA5 (Table 10.5.123)."""
        self.t310 = None
        self.t310_cleared = True
        print('CC: T310 expired', flush=True)
        mncc_cause = 18
        if self.msc.faults.on('t310_mncc_cause'):
            print('MNCC: fault: DISC indication of T310 with #102', flush=True)
            mncc_cause = 102
        self.msc.mncc.send(mncc.signal(mncc.DISC_IND, self.callref, cause=mncc_cause))
        if self.msc.faults.on('t310_cause_overwritten'):
            # as a real MSC release: the diagnostic written over the value octet
            print('CC: fault: T310 cause value overwritten by its diagnostic', flush=True)
            self.c.send_dtap(dtap.cc_mt(self.ti, dtap.CC_DISCONNECT, bytes([5, 0xE0, 0x33, 0x31, 0x30, 0x00])))
            return
        self.c.send_dtap(dtap.disconnect(self.ti, 102, diagnostic=b'310'))

    def __init__(self, msc, sub, req):
        super().__init__(msc, None, sub, {'ti': 0})
        # The network's own transaction: TI value 0, which the mobile's
        # messages carry with flag 1.
        self.ti = 0x08
        msc.next_callref -= 1
        self.callref = req['callref']
        self.call_id = '%X' % (self.callref & 0xFFFFFFF)
        self.calling = req.get('calling', '')
        # Call control's user-user information (its protocol discriminator and octets), which
        # the SETUP to the mobile carries (24.008 9.3.23.1, 10.5.4.25).
        self.useruser = (req['uu_proto'], req['useruser']) if 'useruser' in req else None
        # A forwarded call's redirecting number, which the SETUP to the mobile carries (24.008
        # 9.3.23.1, 10.5.4.21a).
        self.redirecting = (req['redirecting'], req['redirecting_kind']) if 'redirecting' in req else None
        # Call control's bearer capability: a data call's is the SETUP's to the mobile.
        self.req_bcap = req.get('bcap')
        # The number call control called, which a real MSC repeats in the SETUP to the mobile.
        self.called = req.get('called', '')
        self.called_type = (req.get('called_ton', 1), req.get('called_plan', 1))
        # The bearer call control asked for: a data bearer service's SETUP carries it.
        self.req_bcap = req.get('bcap')
        # as call control gave it: type of number, plan, presentation, screening
        self.calling_type = (req.get('calling_ton', 1), req.get('calling_plan', 1),
                             req.get('calling_pres', 0), req.get('calling_screen', 0))
        self.t310 = None
        # The mobile's ALERTING or CONNECT came: the call reached the alerting phase.
        self.alerted = False
        # The mobile rings: its ALERTING came, its CONNECT not yet.
        self.ringing = False
        # The mobile confirms without a bearer capability of its own: the channel is the one
        # of the SETUP's offer, dual rate.
        self.bc_radio, self.bc_versions = dtap.RADIO_DUAL_FR, list(dtap.MT_SPEECH_VERSIONS)
        self.channel_type, self.codecs = bssmap.speech_channel(self.bc_radio, self.bc_versions)
        if self.req_bcap and self.req_bcap.get('transfer', 0) != 0 and self.req_bcap.get('data'):
            # A data call: the channel of the data bearer the SETUP to the mobile offers.
            self.itc = self.req_bcap['transfer']
            offered = dtap.data_bearer_cap(self.itc, self.req_bcap['data'])
            self.channel_type, self.codecs = _data_channel(offered), bssmap.CSDATA_CODECS

    async def run(self):
        loop = asyncio.get_running_loop()
        answered = loop.create_future()
        ended = asyncio.Event()

        async def on_paging_response(c):
            answered.set_result(c)
            await ended.wait()
        self.msc.paging_waiters[self.sub.imsi] = on_paging_response
        if not (self.sub.paged and self.sub.imsi in self.msc.sms.paging_timers):
            # (A short message's paging already pending answers for the call too: a real
            # MSC sends no second PAGING.)
            self.msc.page(self.sub)
        ended_by = []

        def abort(cause):
            # the subscriber registered again or detached (Msc.identity_change)
            if not answered.done():
                ended_by.append(cause)
                answered.set_result(None)
        self.msc.paging_aborts[self.sub.imsi] = abort
        try:
            self.c = await asyncio.wait_for(answered, self.T_PAGING)
        except asyncio.TimeoutError:
            self.msc.paging_waiters.pop(self.sub.imsi, None)
            # 24.008 Annex H: cause 18 "no user responding"
            self.msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=18))
            return
        finally:
            if self.msc.paging_aborts.get(self.sub.imsi) is abort:
                del self.msc.paging_aborts[self.sub.imsi]
        if self.c is None and ended_by[0] is None:
            # (the fault id_change_paging_timer_lost) nothing ends the call but call control
            while True:
                m = await self.mncc_queue.get()
                if m['type'] in (mncc.REL_REQ, mncc.DISC_REQ):
                    self.msc.mncc.send(mncc.signal(mncc.REL_CNF, self.callref, cause=16))
                    return
        if self.c is None:
            self.msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=ended_by[0]))
            return
        try:
            call_control.mt_setup(self)
            await self.serve()
        finally:
            self.stop_t310()
            ended.set()

    async def on_ran(self, item):
        if item[0] == 'dtap':
            m = dtap.decode(item[2])
            if m['pd'] == dtap.PD_CC and m['type'] == dtap.CC_CALL_CONFIRMED:
                self.msc.mncc.send(mncc.signal(mncc.CALL_CONF_IND, self.callref))
                # The bearer is set up at once (24.008 5.2.2.3.2 leaves the
                # network to choose; a real MSC assigns here) and call control
                # gets the RTP stream without asking; T310 then waits for
                # ALERTING or CONNECT.
                self.rtp_create_asked = True
                # From CALL CONFIRMED to ALERTING or CONNECT (24.008 Table 11.4).
                t310 = timer_faults.seconds(self.msc.faults, 'T310', call_control.TIMERS['T310'], self.sub.imsi)
                self.t310 = asyncio.get_running_loop().call_later(t310, self.t310_expired)
                if not self.assigning and not await self.start_assignment():
                    return False
                return True
            if m['pd'] == dtap.PD_CC and m['type'] == dtap.CC_ALERTING:
                self.stop_t310()
                self.alerted = True
                self.ringing = True
                self.msc.mncc.send(mncc.signal(mncc.ALERT_IND, self.callref))
                if (self.req_bcap or {}).get('transfer', 0) == 5 and \
                        self.msc.faults.on('mt_bearer_itc_as_recorded', self.sub.imsi):
                    await self.release_in_setup(call_control.CAUSE_RESOURCES_UNAVAILABLE,
                                                'fault: the call of information transfer capability 5 ringing')
                    return False
                return True
            if (m['pd'] == dtap.PD_CC and m['type'] == dtap.CC_RELEASE_COMPLETE and not self.alerted and
                    self.msc.mt_refused_rej_ind and not getattr(self, 't310_cleared', False)):
                # Refused before it reached the alerting phase (24.008 5.2.2.3.1): call
                # control hears of a rejected call (--mt-refused-rej-ind, as a real MSC),
                # with the mobile's cause relayed.  The mobile's answer to the MSC's own
                # clearing at T310's expiry is no refusal: call control, which released
                # the call after its DISC indication, gets its REL confirmation.
                self.stop_t310()
                self.msc.mncc.send(mncc.signal(mncc.REJ_IND, self.callref,
                                              cause=self.relayed(m.get('cause'), 'ms_cause_not_relayed', 31)))
                return False
            if m['pd'] == dtap.PD_CC and m['type'] == dtap.CC_CONNECT:
                self.stop_t310()
                self.alerted = True
                self.ringing = False
                # not active yet: call control's SETUP COMPLETE request makes it so (cc.py)
                connected = self.sub.msisdn
                if self.msc.faults.on('setup_cnf_no_connected'):
                    print('MNCC: fault: SETUP confirmation without the connected number', flush=True)
                    connected = None
                self.msc.mncc.send(mncc.signal(mncc.SETUP_CNF, self.callref, connected=connected))
                return True
        return await super().on_ran(item)

