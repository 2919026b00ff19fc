"""The MSC's own StatsD counters as a real MSC counts them, per procedure,
reported by stp.StatsReporter as "<prefix>msc.0.<group>.<name>" (counters:
each one's increase since the last report) and "<prefix>net.0.msc.<gauge>".

Each counts where the MSC's procedure decides, as its own descriptions of the
counters say:
- loc_update_type.<type>: a LOCATION UPDATING REQUEST by its updating type
  (24.008 10.5.3.5; the reserved value under none), an IMSI DETACH
  INDICATION as "detach", as the request comes, whatever its outcome;
  loc_update_resp.completed: the ACCEPT without a new TMSI, or the TMSI
  REALLOCATION COMPLETE after one with; .failed: the REJECT, or the
  connection released before the update completed (T3250, T3270).
- cm_service_request, paging_resp, cm_re_establish_request: once for the
  connection, by the request that opened it; .accepted when the access is
  accepted (the CM SERVICE ACCEPT, the ciphering's completion that stands for
  it, or the MSC going on with the connection: an assignment, a CC, SMS or SS
  message), .rejected when the MSC ends the connection before that (its CM
  SERVICE REJECT, AUTHENTICATION REJECT or CLEAR COMMAND).  A second request
  on the connection counts neither way.
- sms.submitted: an RP-DATA from the mobile; .delivered: an MT short message
  the MSC takes to deliver, before its paging, and again at each retry of its
  SMS queue (its "Total MT SMS delivery attempts"); .rp_err_mem / .rp_err_other: its RP-ERROR with
  cause 22 / another; .no_receiver: an SMS-SUBMIT whose destination is no
  attached subscriber and has no SMPP route, as the MSC routes it (sms.py),
  whatever it answers; not the RP-ERROR #1 that relays an ESME's refusal.
  A CM SERVICE ABORT leaves the request decided neither way; a paging
  response is accepted at the MSC's COMMON ID too, with nothing pending.
  Over SGs each short message the mobile sends counts as an accepted CM
  service request (sgs_sms_submitted).
- call.mo_setup / .mt_setup: the SETUP (or EMERGENCY SETUP) of the mobile /
  to it; .mt_connect: the mobile's CONNECT to a call to it that the MSC has not
  released (one crossing its DISCONNECT or RELEASE connects nothing; the fault
  stat_mt_connect_while_releasing counts it).  The queue of the connection
  gets the CONNECT before the call has read what came before it, which may
  make the MSC release the call (an Iu call whose RAB cannot carry its
  bearer): it counts once the MSC took it (its CONNECT ACKNOWLEDGE, the
  mobile's own release after it, the connection's end), not where the MSC's
  own release comes first; .mo_connect_ack:
  the mobile's CONNECT ACKNOWLEDGE; .active: a call connected, at the mobile's
  CONNECT ACKNOWLEDGE of its own call or the MSC's CONNECT ACKNOWLEDGE of a
  call to the mobile; .complete / .incomplete: an active call left its state
  by a DISCONNECT (either side) / any other way (its connection released or
  lost without a CC message too).  A call never active counts neither; one
  handed over or re-established counts as it ends on its new connection.
- nc_ss.mo_requests: an SS message of the mobile on a TI (its flag included)
  without a transaction; .mt_established: the MSC's REGISTER to the mobile of a session the
  HLR opened (not that of the VTY's USSD notification);
  the GSUP side's (ussd.py): .mo_established, the REGISTER forwarded to the
  HLR, .mt_requests, the HLR's PROCESS_SS_REQUEST opening a session for a
  subscriber the VLR holds.
- bssmap.cipher_mode_complete / .cipher_mode_reject: the BSS's answer.
- vlr.0.detach.imsi_det_req: an IMSI DETACH INDICATION of a subscriber the
  VLR holds (detached()); .t3212_timeout: an
  implicit detach (auth_mm.py); .gsup_cancel_req: the HLR's LOCATION CANCEL
  REQUEST of an attached subscriber (cancel.py).
- the gauges active_calls and active_nc_ss: the calls active now, the SS
  transactions open now.

The faults of scenarios_stats.py move one under another procedure's name, or
not at all, or twice; the stat_* faults without "_as_" play where the real
MSC does not count as its description says (uncounted(): a reject or an SMS
the MSC leaves out)."""

import dtap
import gsup

PD_CC, PD_MM, PD_RR, PD_SMS, PD_SS = 3, 5, 6, 9, 11
MM_CM_SERV_ABORT = 0x23
LU_TYPES = {0: 'normal', 1: 'periodic', 2: 'attach'}

# The VLR's counters of detaches, by what detached the subscriber (reported under their own
# group, "<prefix>vlr.0.detach.<why>"): the mobile's IMSI DETACH INDICATION, the expiry of
# its mobile reachable timer (the implicit detach of 24.008 4.4.2), the HLR's LOCATION
# CANCEL REQUEST.
VLR_NAMES = ['vlr.0.detach.%s' % n for n in ('imsi_det_req', 't3212_timeout', 'gsup_cancel_req')]

# The VLR's counters of its GSUP messages, "<prefix>vlr.0.gsup.<rx|tx>.<message>", by GSUP
# message type and direction, as the real MSC names them: its SendAuthInfo requests count
# under tx.send_auth_info.res, the HLR's answer to its PURGE MS under rx.purge_no_subscr (the
# VLR forgot the subscriber as it purged it), and rx.auth_tuples counts the authentication
# tuples that the HLR's SendAuthInfo results carried.  The other GSUP messages (SMS, SS, the
# E interface) move none.
GSUP_NAMES = {
    ('tx', 0x04): 'upd_loc.req', ('rx', 0x05): 'upd_loc.err', ('rx', 0x06): 'upd_loc.res',
    ('tx', 0x08): 'send_auth_info.res', ('rx', 0x09): 'send_auth_info.err', ('rx', 0x0A): 'send_auth_info.res',
    ('tx', 0x0B): 'auth_fail.rep', ('tx', 0x0C): 'purge_ms.req', ('rx', 0x0E): 'purge_no_subscr',
    ('rx', 0x10): 'ins_sub_data.req', ('tx', 0x12): 'ins_sub_data.res',
    ('rx', 0x1C): 'cancel.req', ('tx', 0x1E): 'cancel.res',
    ('tx', 0x30): 'check_imei.req', ('rx', 0x31): 'check_imei.err', ('rx', 0x32): 'check_imei.res',
}
GSUP_SAI_RES, GSUP_IE_AUTH_TUPLE = 0x0A, 0x03
# The counters of the MSC's own store of short messages (those of the VTY and of SMPP in
# store-and-forward mode, sms.py), "<prefix>sms_queue.0.<name>": each attempt to deliver one
# (its first paging and each retry), each acknowledged by the mobile, each whose paging expired.
SMS_QUEUE_NAMES = ['sms_queue.0.delivery.attempts', 'sms_queue.0.deliver.ack',
                   'sms_queue.0.deliver.paging_timeout']
GSUP_COUNTER_NAMES = (['vlr.0.gsup.%s.%s' % (d, n) for (d, _), n in sorted(GSUP_NAMES.items())] +
                      ['vlr.0.gsup.rx.auth_tuples'])

NAMES = (['loc_update_type.%s' % t for t in ('attach', 'normal', 'periodic', 'detach')] +
         ['loc_update_resp.completed', 'loc_update_resp.failed'] +
         ['%s.%s' % (r, o) for r in ('cm_service_request', 'paging_resp', 'cm_re_establish_request')
          for o in ('accepted', 'rejected')] +
         ['sms.%s' % n for n in ('submitted', 'delivered', 'no_receiver', 'rp_err_mem', 'rp_err_other')] +
         ['call.%s' % n for n in ('mo_setup', 'mo_connect_ack', 'mt_setup', 'mt_connect', 'active',
                                  'complete', 'incomplete')] +
         ['nc_ss.%s' % n for n in ('mo_requests', 'mo_established', 'mt_requests', 'mt_established')] +
         ['bssmap.cipher_mode_reject', 'bssmap.cipher_mode_complete'] +
         VLR_NAMES + sorted(set(GSUP_COUNTER_NAMES)) + SMS_QUEUE_NAMES)


# The gauges, each reported as its largest value since the last report (sample()): the calls
# active now, the SS transactions open now.
GAUGES = ('active_calls', 'active_nc_ss')


def full_name(name):
    """A counter's name as the MSC reports it after the StatsD prefix."""
    return name if name.startswith(('vlr.', 'sms_queue.')) else 'msc.0.' + name

CIPHER_MODE_COMPLETE, CIPHER_MODE_REJECT, CLEAR_COMMAND, ASSIGNMENT_REQUEST, COMMON_ID = 0x55, 0x59, 0x20, 0x01, 0x2F


class ConnCounts:
    """What one connection has open: the request whose outcome is due, the
    location update ("open", or "tmsi" once accepted with a new TMSI), the
    calls and SS transactions by (TI, allocated by the mobile), and the
    counts a fault leaves out (uncounted())."""

    def __init__(self):
        self.pending = None
        self.lu = None
        self.calls = {}
        self.connects = set()
        self.ss = {}
        self.skip = set()
        # the network transactions of the VTY's USSD notifications (Counters.vty_notify_ti)
        self.vty_notify_tis = set()


class Counters:
    def __init__(self, msc):
        self.msc = msc
        self.counts = {name: 0 for name in NAMES}
        self.peak = {}

    def reset(self):
        for name in self.counts:
            self.counts[name] = 0

    def _current(self, links):
        calls = ss = 0
        for link in links:
            for c in link.conns.values():
                st = getattr(c, 'stat', None)
                if st is not None:
                    calls += sum(1 for active in st.calls.values() if active)
                    ss += len(st.ss)
        if self.msc.faults.on('stat_active_calls_uncounted'):
            # as an MSC whose gauge of the active calls never moves
            calls = 0
        if self.msc.faults.on('stat_active_nc_ss_uncounted'):
            ss = 0
        return dict(zip(GAUGES, (calls, ss)))

    def sample(self):
        """Keeps each gauge's largest value since the last report."""
        for k, v in self._current(self.msc.links).items():
            self.peak[k] = max(self.peak.get(k, 0), v)

    def gauges(self, links):
        """Each gauge as the real MSC reports it: the largest value of the
        reporting period, a call that ended since the last report still
        counted; the period starts anew at the current values."""
        now = self._current(links)
        out = {k: max(v, self.peak.get(k, 0)) for k, v in now.items()}
        self.peak = dict(now)
        return out

    def count(self, name):
        faults = self.msc.faults
        if name == 'cm_service_request.accepted' and faults.on('stat_cm_serv_as_paging_resp'):
            print('counters: fault: an accepted CM SERVICE REQUEST also counted as an accepted paging response',
                  flush=True)
            self.counts['paging_resp.accepted'] += 1
        if name.startswith('bssmap.cipher_mode_') and faults.on('stat_cipher_complete_uncounted'):
            print('counters: fault: a CIPHER MODE COMPLETE or REJECT not counted', flush=True)
            return
        if name == 'loc_update_type.periodic' and faults.on('lu_counter_periodic_as_normal'):
            print('MM: fault: a periodic location update counted as normal', flush=True)
            name = 'loc_update_type.normal'
        if name == 'vlr.0.detach.imsi_det_req' and faults.on('vlr_detach_counted_as_t3212'):
            print('VLR: fault: an IMSI detach counted as the expiry of the mobile reachable timer', flush=True)
            name = 'vlr.0.detach.t3212_timeout'
        if name == 'vlr.0.detach.t3212_timeout' and faults.on('vlr_t3212_counted_as_detach'):
            print('VLR: fault: the expiry of the mobile reachable timer counted as an IMSI detach', flush=True)
            name = 'vlr.0.detach.imsi_det_req'
        if name == 'loc_update_type.detach' and faults.on('lu_counter_detach_uncounted'):
            print('MM: fault: an IMSI detach not counted', flush=True)
            return
        if name == 'call.complete' and faults.on('call_counter_complete_stuck'):
            print('counters: fault: a completed call not counted', flush=True)
            return
        n = 1
        if name == 'call.mo_setup' and faults.on('call_counter_mo_setup_twice'):
            print('counters: fault: a mobile-originated call attempt counted twice', flush=True)
            n = 2
        self._add(name, n)

    def _add(self, name, n):
        """The count moves, and the frame log keeps the move as the StatsD line
        of it (iface "statsd"), when it came: what the comparison with a real
        MSC's recorded counts adds up per test case."""
        self.counts[name] += n
        self.msc.log.record('statsd', 'tx', ('%s:%d|c' % (full_name(name), n)).encode())

    def gsup(self, direction, payload, m=None):
        """A GSUP message the MSC sent ('tx') or received ('rx') and decoded (m), its octets.
        A received one whose IMSI element is longer than an IMSI can be (29.002 17.7.8) names no
        subscriber: the MSC's GSUP layer drops it as it decodes it, uncounted, as the real MSC
        counts (no rx.ins_sub_data.req for the rows gsup-isd-imsi-9 and -255 of TC_gsup_limits);
        the fault gsup_limit_truncated takes it cut, and so counts it."""
        if not payload:
            return
        kind = payload[0]
        if direction == 'rx' and m is not None and len(m['ies'].get(gsup.IE_IMSI, b'')) > gsup.IMSI_MAX and \
                not self.msc.faults.on('gsup_limit_truncated'):
            if not self.msc.faults.on('stat_gsup_undecodable_counted'):
                return
            print('counters: fault: a GSUP message whose IMSI does not decode counted', flush=True)
        name = GSUP_NAMES.get((direction, kind))
        if name == 'send_auth_info.err' and self.msc.faults.on('stat_sai_err_as_res'):
            print("counters: fault: the HLR's SendAuthInfo error counted as a result", flush=True)
            name = 'send_auth_info.res'
        if name is not None:
            self.count('vlr.0.gsup.%s.%s' % (direction, name))
        if direction == 'rx' and kind == GSUP_SAI_RES:
            i = 1
            while i + 2 <= len(payload):
                if payload[i] == GSUP_IE_AUTH_TUPLE:
                    self.count('vlr.0.gsup.rx.auth_tuples')
                i += 2 + payload[i + 1]

    def uncounted(self, c, name, fault, what):
        """With the fault on, the next count of name on connection c is left
        out, as the real MSC leaves out what a test then names."""
        if self.msc.faults.on(fault):
            print('counters: fault: %s not counted as %s' % (what, name), flush=True)
            self._state(c).skip.add(name)

    def take_back(self, name, fault, what):
        """With the fault on, a count already made is taken back: the real
        MSC counts the event at a later step that this one does not reach."""
        if self.msc.faults.on(fault):
            print('counters: fault: %s not counted as %s' % (what, name), flush=True)
            self._add(name, -1)

    def _count_on(self, st, name):
        if name in st.skip:
            st.skip.discard(name)
            return
        self.count(name)

    @staticmethod
    def _state(c):
        st = getattr(c, 'stat', None)
        if st is None:
            st = c.stat = ConnCounts()
        return st

    def _resolve(self, st, accepted):
        if st.pending is not None:
            self._count_on(st, '%s.%s' % (st.pending, 'accepted' if accepted else 'rejected'))
        st.pending = None

    def _calls_end(self, st):
        self._connects_taken(st)
        for active in st.calls.values():
            if active:
                self.count('call.incomplete')
        st.calls.clear()

    def finish(self, c):
        """The connection is gone: what the MSC did not decide on it counts
        neither way, its active calls end incomplete (a connection lost without
        any CC message: an SCCP release at inactivity, a BSS RESET); the fault
        leaves them uncounted."""
        st = self._state(c)
        st.pending = st.lu = None
        if any(st.calls.values()) and self.msc.faults.on('stat_lost_call_uncounted'):
            print('counters: fault: an active call lost with its connection not counted', flush=True)
            st.calls.clear()
        self._calls_end(st)
        st.ss.clear()

    def moved(self, old, new):
        """A handover: the calls of the old connection go on on the new one."""
        src, dst = self._state(old), self._state(new)
        dst.calls.update(src.calls)
        src.calls.clear()

    def release(self, c):
        """The MSC releases the connection (CLEAR COMMAND, on Iu its IU
        RELEASE COMMAND): the request not accepted is rejected, the location
        update not completed failed."""
        st = self._state(c)
        self._resolve(st, False)
        if st.lu is not None:
            st.lu = None
            self._count_on(st, 'loc_update_resp.failed')
        self._calls_end(st)
        st.ss.clear()

    def initial(self, c, l3):
        """The request that opened the connection, the one it counts for."""
        st = self._state(c)
        if len(l3) < 2:
            return
        pd, mt = l3[0] & 0x0F, l3[1] & 0x3F
        if pd == PD_RR and l3[1] == dtap.RR_PAGING_RESPONSE:
            st.pending = 'paging_resp'
        elif pd == PD_MM and mt == dtap.MM_CM_SERV_REQUEST:
            st.pending = 'cm_service_request'
        elif pd == PD_MM and mt == dtap.MM_CM_REEST_REQUEST:
            st.pending = 'cm_re_establish_request'
        elif not (pd == PD_MM and mt in (dtap.MM_LU_REQUEST, dtap.MM_IMSI_DETACH)):
            # no initial message (an SS REGISTER, say): dropped before any transaction of it
            # exists, it counts nothing, as the real MSC counts it
            return
        self.l3(c, l3, False)

    def uplink(self, c, item):
        """What the BSS or RNC sends on the connection, as its queue gets it."""
        if item[0] == 'dtap':
            self.l3(c, item[2], False)
            return
        msg = item[1] if item[0] == 'bssmap' else None
        if not msg:
            return
        if msg[0] == CIPHER_MODE_COMPLETE:
            self.count('bssmap.cipher_mode_complete')
            self.ciphered(c)
        elif msg[0] == CIPHER_MODE_REJECT:
            self.count('bssmap.cipher_mode_reject')

    def ciphered(self, c):
        """The access accepted: the ciphering completed, or (a silent call)
        the MSC took the subscriber."""
        self._resolve(self._state(c), True)

    def downlink(self, c, bssap_pdu):
        """What the MSC sends on the connection, BSSAP as it goes out."""
        pdu = bytes(bssap_pdu)
        if len(pdu) >= 3 and pdu[0] == 0x01:
            self.l3(c, pdu[3:], True)
        elif len(pdu) >= 3 and pdu[0] == 0x00 and pdu[2] == CLEAR_COMMAND:
            self.release(c)
        elif len(pdu) >= 3 and pdu[0] == 0x00 and pdu[2] == ASSIGNMENT_REQUEST:
            self._resolve(self._state(c), True)
        elif len(pdu) >= 3 and pdu[0] == 0x00 and pdu[2] == COMMON_ID:
            # The MSC accepted the subscriber's access: a paging response is accepted even
            # when nothing is pending for it and the connection is released at once.
            st = self._state(c)
            if st.pending == 'paging_resp' and self.msc.faults.on('stat_paging_resp_common_id_uncounted'):
                print('counters: fault: a paging response accepted by COMMON ID not counted so', flush=True)
            elif st.pending == 'paging_resp':
                self._resolve(st, True)

    @staticmethod
    def _lu_accept_tmsi(l3):
        """The LOCATION UPDATING ACCEPT's Mobile Identity (IEI 17 after the
        LAI, 24.008 9.2.13) is a TMSI, which the mobile confirms."""
        return len(l3) >= 10 and l3[7] == 0x17 and l3[9] & 0x07 == 4

    def l3(self, c, l3, from_msc):
        if len(l3) < 2:
            return
        st = self._state(c)
        pd, mt = l3[0] & 0x0F, l3[1] & 0x3F
        ti, flag = (l3[0] >> 4) & 0x07, bool(l3[0] & 0x80)
        mo = from_msc == flag
        if pd == PD_MM and not from_msc:
            if mt == dtap.MM_LU_REQUEST and len(l3) >= 3 and not self._lu_identity_decodes(l3) and \
                    not self.msc.faults.on('stat_lu_undecodable_counted'):
                # an update whose identity never decodes names nobody: no update, of no type,
                # as the real MSC counts it
                pass
            elif mt == dtap.MM_LU_REQUEST and len(l3) >= 3:
                if not self._lu_identity_decodes(l3):
                    print('counters: fault: an update whose identity does not decode counted', flush=True)
                st.lu = 'open'
                kind = LU_TYPES.get(l3[2] & 0x03)
                if kind is not None:
                    self.count('loc_update_type.' + kind)
            elif mt == dtap.MM_IMSI_DETACH:
                # whatever it names; vlr.0.detach.imsi_det_req only of a subscriber the VLR
                # holds (detached())
                self.count('loc_update_type.detach')
            elif mt == MM_CM_SERV_ABORT and st.pending == 'cm_service_request':
                # the mobile gave its request up: the MSC decides it neither way
                st.pending = None
            elif mt == dtap.MM_TMSI_REALLOC_COMPLETE and st.lu == 'tmsi':
                st.lu = None
                self.count('loc_update_resp.completed')
        elif pd == PD_MM:
            if mt == 0x02 and st.lu is not None:
                if self._lu_accept_tmsi(l3):
                    st.lu = 'tmsi'
                else:
                    st.lu = None
                    self.count('loc_update_resp.completed')
            elif mt == 0x04 and st.lu is not None:
                st.lu = None
                self._count_on(st, 'loc_update_resp.failed')
            elif mt == 0x21:
                self._resolve(st, True)
            elif mt in (0x22, 0x11):
                self._resolve(st, False)
        elif pd in (PD_CC, PD_SS, PD_SMS):
            if from_msc:
                self._resolve(st, True)
            if pd == PD_CC:
                self._cc(st, mt, (ti, mo), mo, from_msc)
            elif pd == PD_SS:
                self._ss(st, mt, (ti, mo), mo, from_msc, len(l3))
            else:
                self._sms(st, l3, from_msc)

    def _cc(self, st, mt, key, mo, from_msc):
        if mt in (0x05, 0x0E):
            st.calls.setdefault(key, False)
            self.count('call.mo_setup' if mo else 'call.mt_setup')
        elif mt == 0x07 and not mo and not from_msc and self.msc.faults.on('stat_mt_connect_while_releasing'):
            if key not in st.calls:
                print('counters: fault: the CONNECT of a call already released counted', flush=True)
            self.count('call.mt_connect')
        elif mt == 0x07 and not mo and not from_msc and key in st.calls:
            # counted once the MSC took it; one that crossed its release connects nothing
            st.connects.add(key)
        elif mt == 0x0F and mo and not from_msc:
            self.count('call.mo_connect_ack')
            self._active(st, key)
        elif mt == 0x0F and not mo and from_msc:
            self._connect_answered(st, key, True)
            self._active(st, key)
        elif mt in (0x25, 0x2D, 0x2A):
            self._connect_answered(st, key, not from_msc)
        if mt == 0x25 and key in st.calls:
            # DISCONNECT: the active call leaves its state completed
            if st.calls.pop(key):
                self.count('call.complete')
        elif mt in (0x2D, 0x2A) and key in st.calls:
            # RELEASE or RELEASE COMPLETE without a DISCONNECT before
            if st.calls.pop(key):
                self.count('call.incomplete')

    def _connect_answered(self, st, key, taken):
        """The mobile's CONNECT of the call, where one waits: counted where the
        MSC took it, dropped where the MSC released the call instead."""
        if key in st.connects:
            st.connects.discard(key)
            if taken:
                self.count('call.mt_connect')

    def _connects_taken(self, st):
        """The CONNECTs still waiting when the connection goes: nothing of the
        MSC refused them."""
        for _ in st.connects:
            self.count('call.mt_connect')
        st.connects.clear()

    def _active(self, st, key):
        """The MSC connects the call: the mobile acknowledged its CONNECT, or
        the MSC acknowledged the mobile's to a call to it."""
        if key in st.calls and not st.calls[key]:
            st.calls[key] = True
            self.count('call.active')
            self.sample()

    def vty_notify_ti(self, c, ti):
        """The network transaction ti on c is the VTY's USSD notification's (ussd.py), whose
        REGISTER the MSC does not count as a session the HLR opened."""
        self._state(c).vty_notify_tis.add(ti)

    @staticmethod
    def _lu_identity_decodes(l3):
        """The LOCATION UPDATING REQUEST's mobile identity (its LV at octet 10, 24.008 9.2.15)
        within the message and no longer than its type allows: an IMSI 8 octets, any other 9."""
        if len(l3) < 11 or l3[9] < 1 or len(l3) < 10 + l3[9]:
            return False
        return l3[9] <= (dtap.MI_IMSI_MAX if l3[10] & 0x07 == dtap.MI_IMSI else dtap.MI_MAX)

    def _ss(self, st, mt, key, mo, from_msc, size=None):
        if key not in st.ss:
            # a REGISTER of the MSC too short to hold its Facility (its length wrapped): the
            # REGISTER to the mobile its counter counts all the same
            if from_msc and not mo and mt == 0x3B and size is not None and size < 5 and \
                    self.msc.faults.on('stat_ss_register_cut_uncounted'):
                print('counters: fault: a REGISTER to the mobile cut short not counted', flush=True)
                return
            # every SS message of the mobile on a TI (its flag included) without a
            # transaction, also a late answer on a network-initiated one released already
            if not from_msc and not mo and self.msc.faults.on('stat_ss_late_answer_uncounted'):
                print('counters: fault: an SS message of the mobile on a released network-initiated '
                      'transaction not counted', flush=True)
                return
            if not from_msc:
                self.count('nc_ss.mo_requests')
            elif from_msc and not mo and mt == 0x3B:
                # the sessions the HLR opens: the VTY's USSD notification (ussd.py vty_notify,
                # which marks its transaction) is none, and the real MSC counts nothing for it
                if key[0] in st.vty_notify_tis:
                    st.vty_notify_tis.discard(key[0])
                    if not self.msc.faults.on('stat_vty_notify_counted'):
                        return
                    print('counters: fault: the REGISTER of the VTY\'s USSD notification counted', flush=True)
                self.count('nc_ss.mt_established')
            else:
                return
            st.ss[key] = True
            self.sample()
        if mt == 0x2A:
            del st.ss[key]

    def detached(self, sub):
        """An IMSI DETACH INDICATION: the VLR's detach counter moves only for a
        subscriber it holds (sub, None for an unknown IMSI or TMSI or an IMEI)."""
        if sub is None and self.msc.faults.on('stat_detach_unknown_counted'):
            print('VLR: fault: the IMSI detach of an unknown subscriber counted as a detach', flush=True)
            sub = True
        if sub is not None:
            self.count('vlr.0.detach.imsi_det_req')

    def ss_forwarded(self):
        """The mobile's REGISTER forwarded to the HLR (a PROCESS_SS_REQUEST
        that opens a session)."""
        self.count('nc_ss.mo_established')

    def ss_mt_request(self, known):
        """The HLR's PROCESS_SS_REQUEST for a session the MSC does not know, of a
        subscriber the VLR holds (known); one for an unknown IMSI, which the MSC
        refuses (cause 2), counts nothing."""
        if not known and self.msc.faults.on('stat_ss_mt_request_unknown_counted'):
            print('counters: fault: a PROCESS_SS_REQUEST for an unknown subscriber counted', flush=True)
            known = True
        if known:
            self.count('nc_ss.mt_requests')

    def _sms(self, st, l3, from_msc):
        if l3[1] != 0x01 or len(l3) < 4:
            return
        mti = l3[3] & 0x07
        cause = l3[6] & 0x7F if len(l3) >= 7 else None
        if not from_msc:
            if mti == 0:
                self._count_on(st, 'sms.submitted')
            elif mti == 4:
                self.count('sms.rp_err_mem' if cause == 22 else 'sms.rp_err_other')
        elif mti == 1 and self.msc.faults.on('stat_sms_delivered_at_rp_data'):
            print('counters: fault: an RP-DATA to the mobile counted as a delivery', flush=True)
            self.count('sms.delivered')
        elif mti == 5 and cause == 1 and self.msc.faults.on('stat_sms_rp_error_as_no_receiver'):
            print('counters: fault: an RP-ERROR #1 of the MSC counted as no receiver', flush=True)
            self.count('sms.no_receiver')

    def sgs_sms_submitted(self, nas):
        """The mobile's NAS message over SGs, where no CM SERVICE REQUEST comes
        before its short message (29.118 5.10): a CP-DATA with an RP-DATA on a
        transaction the mobile opened counts as an accepted CM service request, one
        for each short message, as the real MSC's recordings count it."""
        if (len(nas) >= 4 and nas[0] & 0x0F == PD_SMS and not nas[0] & 0x80 and nas[1] == 0x01 and
                nas[3] & 0x07 == 0):
            if self.msc.faults.on('stat_sgs_sms_uncounted'):
                print('counters: fault: a short message over SGs not counted as a CM service request', flush=True)
                return
            self.count('cm_service_request.accepted')

    def sms_mt_started(self):
        """The MSC takes an MT short message to deliver (before its paging): one
        delivery attempt, however it ends and however often its CP-DATA goes."""
        if self.msc.faults.on('stat_sms_delivered_at_rp_data'):
            return
        self.count('sms.delivered')

    def sms_retry_started(self):
        """The SMS queue's next attempt at a stored short message: one delivery attempt more,
        as the MSC counts each time it sets out to deliver it (its "Total MT SMS delivery
        attempts").  The fault stat_sms_retry_uncounted counts the message once, whatever its
        attempts, as the counter's name would suggest."""
        if self.msc.faults.on('stat_sms_retry_uncounted'):
            print("counters: fault: the SMS queue's retry not counted as a delivery attempt", flush=True)
            return
        self.sms_mt_started()

    def sms_no_receiver(self):
        """An SMS-SUBMIT that no attached subscriber and no SMPP route takes."""
        if self.msc.faults.on('stat_sms_rp_error_as_no_receiver'):
            return
        if self.msc.faults.on('sms_counter_no_receiver_stuck'):
            print('counters: fault: an SMS-SUBMIT to nobody not counted as no receiver', flush=True)
            return
        self.count('sms.no_receiver')
