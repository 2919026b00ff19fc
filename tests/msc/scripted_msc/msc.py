"""The MSC's core: the state its parts share, its links and their connections, a connection's
first message dispatched to the procedure it asks for, and a connection's clearing.  Its
procedures are parts of Msc, each in a module of its own: the VLR and the location update
(vlr.py), the CM service (cm_service.py), the calls (calls.py, mo_call.py, mt_call.py), the
paging (paging.py), the VTY and CTRL commands (vty_ctrl.py); the A interface is a_link.py."""
import collections
import os
import struct
import time

from a_link import ALink, Closed
import asci
import auth
import auth_mm
import bssmap
import calls
import cm_service
import counters
import dtap
import gsup
import handover
import imei
import ipa
import mgcp
import paging
import reestablish
import sccp
import sms
import switches
import ussd
import vlr
import vty_ctrl


# The uptime the VTY names as this MSC starts (Msc.started).
UPTIME_AT_START = 60.0


class Msc(vlr.Vlr, cm_service.CmService, calls.Calls, paging.Paging, vty_ctrl.VtyCtrl):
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
        # Every new A link closed as soon as it is accepted (the fault ran_link_closed_for_good).
        self.refuse_a_links = False
        self.assign_tmsi = True
        # The switches of the command line (switches.py), at their defaults until
        # scripted_msc.py applies what it was given.
        switches.set_defaults(self)
        self.policy = auth.Policy()
        self.imei_mode = imei.Mode()
        self.config = []
        self.gsup = (gsup.GsupClient(hlr[0], hlr[1], log, self.on_gsup,
                                     lambda direction, octets, m=None: self.counters.gsup(direction, octets, m))
                     if hlr else None)
        if self.gsup is not None and faults.on('gsup_id_resp_unterminated'):
            # as an MSC that gives the HLR its name without the terminating NUL
            print('GSUP: fault: the ID_RESP texts without their NUL', flush=True)
            self.gsup.id_nul = False
        if self.gsup is not None and faults.on('gsup_id_resp_unit_id_missing'):
            # as an MSC that answers the HLR's ID_GET with its unit name alone
            print('GSUP: fault: the ID_RESP without the unit id the ID_GET asked for', flush=True)
            self.gsup.id_left_out = (ipa.TAG_UNIT,)
        self.gsup_waiters = {}
        # An HLR request whose IMSI did not decode was dropped, the next not yet come (vlr.on_gsup).
        self.gsup_dropped_undecodable = False
        self.mgcp = mgcp.MgcpClient(mgw, log, self) if mgw else None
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
        # MM information (node network, "mm info 1"; off as the MSC starts; mm_info.py).
        self.mm_info = False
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

    # -- SCCP references -------------------------------------------------
    def new_local_ref(self):
        self.next_ref += 1
        return struct.pack('>I', self.next_ref)[1:]

    # -- A interface -----------------------------------------------------
    async def serve_a_link(self, reader, writer):
        if self.refuse_a_links:
            print('A: fault: the new A link closed at once', flush=True)
            writer.close()
            return
        link = ipa.IpaLink(reader, writer, self.log, 'a')
        if self.faults.on('ipa_id_ack_unsent'):
            print("A: fault: the BSC's ID_RESP left without the MSC's ID_ACK", flush=True)
            link.id_resp_acked = False
        a = ALink(self, link, len(self.links))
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
        if self.ran_link_closed_at_row(c, m) or self.restarted_at_row(m):
            return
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
        elif over is not None and over[0] == 'classmark 2' and not self.faults.on('dtap_limit_cause_unrelated'):
            # A classmark 2 longer than the 3 octets the MSC knows: the octets beyond them
            # ignored (24.007 11.4.2) and the request served, as the real MSC does.
            print('%s: %s of %d octets, at most %d: the octets beyond ignored' % ((c.ran.upper(),) + over),
                  flush=True)
            m = c.request = dtap.cut_to_limits(m)
        elif over is not None and self.faults.on('dtap_limit_cause_unrelated'):
            # the reject of a cause that names no fault of the message
            print('%s: fault: %s of %d octets, at most %d: refused with #17' % ((c.ran.upper(),) + over), flush=True)
            if m['type'] == dtap.MM_LU_REQUEST:
                c.send_dtap(dtap.lu_reject(dtap.CAUSE_NETWORK_FAILURE))
            else:
                c.send_dtap(dtap.cm_serv_reject(dtap.CAUSE_NETWORK_FAILURE))
            await self.clear(c)
            return
        elif over is not None and m['type'] == dtap.MM_LU_REQUEST and not self.initial_undecodable_reject:
            # An identity longer than an IMSI names no subscriber: the connection is released
            # without a reject, as the real MSC does ("detailed error handling procedures in the
            # network are implementation dependent", 24.008 8.1).
            print('%s: %s of %d octets, at most %d: the connection released without a reject' %
                  ((c.ran.upper(),) + over), flush=True)
            await self.clear(c)
            return
        elif over is not None and not self.initial_undecodable_reject:
            # The CM SERVICE REQUEST of such an identity: refused with #95 "Semantically
            # incorrect message", as the real MSC does, which 24.008 8.1 leaves it for an
            # initial message.
            print('%s: %s of %d octets, at most %d: refused with #95' % ((c.ran.upper(),) + over), flush=True)
            c.send_dtap(dtap.cm_serv_reject(dtap.CAUSE_SEMANTICALLY_INCORRECT))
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
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_LU_REQUEST and self.faults.on('lu_refused_at_once'):
            # the update refused before any procedure, the HLR never asked
            print('%s: fault: LOCATION UPDATING REJECT #17 at once' % c.ran.upper(), flush=True)
            c.send_dtap(dtap.lu_reject(dtap.CAUSE_NETWORK_FAILURE))
            await self.clear(c)
            return
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_LU_REQUEST and self.faults.on('lu_never_served'):
            # the update taken and left: the HLR never asked, the mobile never answered
            print('%s: fault: LOCATION UPDATING REQUEST left unserved' % c.ran.upper(), flush=True)
            return
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_LU_REQUEST and self.faults.on('lu_released_at_once'):
            # the connection of the update released at once, without a reject or a CLEAR
            print('%s: fault: the connection of the LOCATION UPDATING REQUEST released at once' % c.ran.upper(),
                  flush=True)
            self.release_sccp(c)
            return
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_LU_REQUEST and m['mi'][0] == 'imsi' and \
                self.faults.on('lu_imsi_identity_asked'):
            # the update's IMSI misread as an identity of no known type: the VLR asks for it
            print('%s: fault: the IMSI of the LOCATION UPDATING REQUEST misread, asked for by IDENTITY '
                  'REQUEST' % c.ran.upper(), flush=True)
            m = dict(m, mi=('other', m['mi'][1]))
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_LU_REQUEST and m['mi'][0] in ('tmsi', 'imei', 'other'):
            m = await imei.lu_identity(self, c, m)
        if m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_LU_REQUEST and m['mi'][0] == 'imsi':
            await self.location_update(c, m)
        elif m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_CM_SERV_REQUEST:
            await self.cm_service(c, m)
        elif m['pd'] == dtap.PD_MM and m['type'] == dtap.MM_IMSI_DETACH:
            await self.imsi_detach(c, m)
        elif m['pd'] == dtap.PD_MM and m['type'] == reestablish.MM_CM_REEST_REQUEST:
            await reestablish.on_request(self, c, l3)
        elif m['pd'] == dtap.PD_RR and m['type'] == dtap.RR_PAGING_RESPONSE:
            await self.paging_response(c, m)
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

    def restart_links_kept(self, why):
        """A crash and the restart that follows behind an STP, as the real MSC's supervisor
        starts it again: the uptime begins again, the VTY sessions and the connection to the HLR
        of the crashed process are closed (the GSUP client connects anew), and the RAN links stay
        up, as the STP in front of the MSC keeps each RAN's association; the new process knows
        none of their connections and refuses each peer's next one until the peer resets again
        (ALink.restart_kept, refuse_unreset)."""
        self.restart(why, close_vty=True)
        for link in self.links:
            link.restart_kept()
        if self.gsup is not None and self.gsup.link is not None:
            self.gsup.link.close()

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
        if not bits and len(l3) >= 2 and l3[0] & 0x0F in (dtap.PD_GCC, dtap.PD_BCC) and l3[1] & 0x40 and \
                self.faults.on('group_call_n_sd_reserved'):
            print('fault: bit 7 of a group or broadcast call message, its N(SD), taken for reserved: %s' %
                  bytes(l3).hex(), flush=True)
            return None
        if not bits:
            return l3
        if self.faults.on('msg_type_reserved_bit_read'):
            print('fault: the message type 0x%02x read with its reserved bits 0x%02x cleared' % (l3[1], bits),
                  flush=True)
            return bytes([l3[0], l3[1] & ~bits & 0xFF]) + bytes(l3[2:])
        print('dropped an uplink message of an unknown type, its reserved bits 0x%02x set: %s' %
              (bits, bytes(l3).hex()), flush=True)
        return None

    def unknown_type_answer(self, l3):
        """What the MSC answers an uplink message of an unknown type (known_type) with: nothing,
        the message ignored (24.008 8.4; 24.011 9.2.3 for a CP message).  Under the fault
        cp_error_cause_wrong a CP message's is answered with a CP-ERROR on the mobile's
        transaction whose CP-Cause is #98 "Message not compatible with the short message
        protocol state", where a type 24.011 does not define calls for #97.  The answer's
        octets, None for none."""
        if len(l3) < 2 or l3[0] & 0x0F != dtap.PD_SMS or not self.faults.on('cp_error_cause_wrong'):
            return None
        print('fault: CP message of an unknown type 0x%02x answered with CP-ERROR #98' % l3[1], flush=True)
        return bytes([(l3[0] & 0x70) | 0x80 | dtap.PD_SMS, 0x10, 98])

    # -- clearing --------------------------------------------------------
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

    def ran_link_closed_at_row(self, c, m):
        """The faults ran_link_closed_at_row and iu_link_closed_at_row: the request of the
        scenario's subscriber left unanswered and the IPA connection of its BSC or RNC closed, as
        an MSC that drops a peer does; the peer that connects again is served as a new one (it
        resets the interface first).  With ran_link_closed_for_good every later A link is closed
        as soon as it is accepted.  m3ua_link_closed_at_row and _for_good do the same with the
        SCTP association of a BSC's M3UA ASP (m3ua.py), for good the STP listening no more.  True
        where a fault took the request."""
        mi = m.get('mi')
        imsi = mi[1][:15] if mi else None
        for_good = (self.faults.on('ran_link_closed_for_good', imsi) or
                    self.faults.on('m3ua_link_closed_for_good', imsi))
        if not (for_good or self.faults.on('ran_link_closed_at_row', imsi) or
                self.faults.on('iu_link_closed_at_row', imsi) or self.faults.on('m3ua_link_closed_at_row', imsi)):
            return False
        print('%s: fault: the %s of link %d closed at the request of %s, unanswered%s' %
              (c.ran.upper(), c.link.link_kind, c.link.index, imsi,
               ', every later one refused or closed at once' if for_good else ''), flush=True)
        c.link.close_link(for_good)
        return True

    def restarted_at_row(self, m):
        """The faults ran_restart_links_kept_at_row and iu_restart_links_kept_at_row: at the first
        request of the scenario's subscriber the MSC crashes and restarts behind its STP
        (restart_links_kept), the request lost with the crashed process.  True where it did."""
        mi = m.get('mi')
        imsi = mi[1][:15] if mi else None
        if not (self.faults.on('ran_restart_links_kept_at_row', imsi) or
                self.faults.on('iu_restart_links_kept_at_row', imsi)):
            return False
        self.restart_links_kept('crashed at the request of %s' % imsi)
        return True

    def gone_after(self, c):
        """The fault msc_gone_after_row: the MSC is gone once the connection of its scenario's
        subscriber is released, as a crash leaves it: every socket closed, nothing answered.
        msc_restarted_after_row and msc_restarted_late are the same crash, run under a supervisor
        that starts the MSC again (with-scripted-msc --restart-after)."""
        if c.sub is not None and (self.faults.on('msc_gone_after_row', c.sub.imsi) or
                                  self.faults.on('msc_restarted_after_row', c.sub.imsi) or
                                  self.faults.on('msc_restarted_late', c.sub.imsi)):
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

    # -- the peers -------------------------------------------------------
    def peers_reachable_again(self):
        """The MSC's ASP back in service at the STP: each BSC and RNC that had reset is reset
        by the MSC (ALink.reset_own, IuLink.reset_own), as a real MSC resets each peer whose
        route comes up."""
        for link in self.links:
            link.reset_own()
