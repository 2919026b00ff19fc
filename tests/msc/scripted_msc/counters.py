"""The MSC's own StatsD counters as a real MSC counts them, per procedure,
reported by stp.StatsReporter as "<prefix>msc.0.<group>.<name>" (counters:
each one's increase since the last report) and "<prefix>net.0.msc.<gauge>".

Each counts where the MSC's procedure decides, as its messages on the
connection show it:
- loc_update_type.<type>: a LOCATION UPDATING REQUEST by its updating type
  (24.008 10.5.3.5; the reserved value under none), an IMSI DETACH
  INDICATION as "detach", as the request comes, whatever its outcome;
  loc_update_resp.completed / .failed: each LOCATION UPDATING ACCEPT / REJECT.
- cm_service_request, paging_resp, cm_re_establish_request .accepted: the
  request's access accepted: its CM SERVICE ACCEPT, or the ciphering's
  completion, which stands for it (CIPHER MODE COMPLETE, SECURITY MODE
  COMPLETE), and for a paging response also the first CC, SMS or SS message
  on the connection, or the connection's end without a rejection (the MSC
  took the subscriber, as for a silent call); .rejected: its CM SERVICE
  REJECT or AUTHENTICATION REJECT.  A CM service or re-establishment request
  still open at the connection's end counts neither way.
- sms.submitted: an RP-DATA from the mobile; .delivered: its RP-ACK to one
  of the MSC's; .rp_err_mem / .rp_err_other: its RP-ERROR with cause 22 /
  another; .no_receiver: the MSC's RP-ERROR #1 (unassigned number).
- call.mo_setup / .mt_setup: the SETUP (or EMERGENCY SETUP) of the mobile /
  to it; .mt_connect: the mobile's CONNECT to a call to it; .mo_connect_ack:
  the mobile's CONNECT ACKNOWLEDGE; .active: a call connected, at the mobile's
  CONNECT ACKNOWLEDGE of its own call or the MSC's CONNECT ACKNOWLEDGE of a
  call to the mobile (sent once call control completed the call);
  .complete / .incomplete: a call's end (RELEASE COMPLETE either way, or its
  connection's) after it was active / before.
- nc_ss.mo_requests / .mt_requests: the REGISTER of the mobile / to it;
  .mo_established / .mt_established: the other side's first message in it.
- bssmap.cipher_mode_complete / .cipher_mode_reject: the BSS's answer.
- the gauges active_calls and active_nc_ss: the calls active now, the SS
  transactions open now.

The faults of scenarios_stats.py move one under another procedure's name, or
not at all, or twice."""

import dtap

PD_CC, PD_MM, PD_RR, PD_SMS, PD_SS = 3, 5, 6, 9, 11
LU_TYPES = {0: 'normal', 1: 'periodic', 2: 'attach'}

NAMES = (['loc_update_type.%s' % t for t in ('attach', 'normal', 'periodic', 'detach')] +
         ['loc_update_resp.completed', 'loc_update_resp.failed'] +
         ['%s.%s' % (r, o) for r in ('cm_service_request', 'paging_resp', 'cm_re_establish_request')
          for o in ('accepted', 'rejected')] +
         ['sms.%s' % n for n in ('submitted', 'delivered', 'no_receiver', 'rp_err_mem', 'rp_err_other')] +
         ['call.%s' % n for n in ('mo_setup', 'mo_connect_ack', 'mt_setup', 'mt_connect', 'active',
                                  'complete', 'incomplete')] +
         ['nc_ss.%s' % n for n in ('mo_requests', 'mo_established', 'mt_requests', 'mt_established')] +
         ['bssmap.cipher_mode_reject', 'bssmap.cipher_mode_complete'])

CIPHER_MODE_COMPLETE, CIPHER_MODE_REJECT, CLEAR_COMMAND = 0x55, 0x59, 0x20


class ConnCounts:
    """What one connection has open: the request whose outcome is due, the
    calls and SS transactions by (TI, allocated by the mobile)."""

    def __init__(self):
        self.pending = None
        self.calls = {}
        self.ss = {}


class Counters:
    def __init__(self, msc):
        self.msc = msc
        self.counts = {name: 0 for name in NAMES}

    def reset(self):
        for name in self.counts:
            self.counts[name] = 0

    def gauges(self, links):
        calls = ss = 0
        for link in links:
            for c in link.conns.values():
                st = getattr(c, 'stat', None)
                if st is not None:
                    calls += sum(1 for active in st.calls.values() if active)
                    ss += len(st.ss)
        return {'active_calls': calls, 'active_nc_ss': ss}

    def count(self, name):
        faults = self.msc.faults
        if name == 'cm_service_request.accepted' and faults.on('stat_cm_serv_as_paging_resp'):
            print('counters: fault: an accepted CM SERVICE REQUEST also counted as an accepted paging response',
                  flush=True)
            self.counts['paging_resp.accepted'] += 1
        if name == 'bssmap.cipher_mode_complete' and faults.on('stat_cipher_complete_uncounted'):
            print('counters: fault: a CIPHER MODE COMPLETE not counted', flush=True)
            return
        if name == 'loc_update_type.periodic' and faults.on('lu_counter_periodic_as_normal'):
            print('MM: fault: a periodic location update counted as normal', flush=True)
            name = 'loc_update_type.normal'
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
        self.counts[name] += n

    @staticmethod
    def _state(c):
        st = getattr(c, 'stat', None)
        if st is None:
            st = c.stat = ConnCounts()
        return st

    def _resolve(self, st, accepted):
        if st.pending is not None:
            self.count('%s.%s' % (st.pending, 'accepted' if accepted else 'rejected'))
        st.pending = None

    def finish(self, c):
        """The connection ends (the MSC clears it, or it is gone)."""
        st = self._state(c)
        if st.pending == 'paging_resp':
            self._resolve(st, True)
        st.pending = None
        for active in st.calls.values():
            self.count('call.complete' if active else 'call.incomplete')
        st.calls.clear()
        st.ss.clear()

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
        st = self._state(c)
        if st.pending is not None:
            self._resolve(st, True)

    def downlink(self, c, bssap_pdu):
        """What the MSC sends on the connection, BSSAP as it goes out."""
        pdu = bytes(bssap_pdu)
        if len(pdu) >= 3 and pdu[0] == 0x01:
            self.l3(c, pdu[3:], True)
        elif len(pdu) >= 3 and pdu[0] == 0x00 and pdu[2] == CLEAR_COMMAND:
            self.finish(c)

    def l3(self, c, l3, from_msc):
        if len(l3) < 2:
            return
        st = self._state(c)
        pd, mt = l3[0] & 0x0F, l3[1] & 0x3F
        ti, flag = (l3[0] >> 4) & 0x07, bool(l3[0] & 0x80)
        mo = from_msc == flag
        if pd == PD_RR and not from_msc and l3[1] == dtap.RR_PAGING_RESPONSE:
            st.pending = 'paging_resp'
        elif pd == PD_MM and not from_msc:
            if mt == dtap.MM_LU_REQUEST and len(l3) >= 3:
                kind = LU_TYPES.get(l3[2] & 0x03)
                if kind is not None:
                    self.count('loc_update_type.' + kind)
            elif mt == dtap.MM_IMSI_DETACH:
                self.count('loc_update_type.detach')
            elif mt == dtap.MM_CM_SERV_REQUEST:
                st.pending = 'cm_service_request'
            elif mt == 0x28:
                st.pending = 'cm_re_establish_request'
        elif pd == PD_MM:
            if mt == 0x02:
                self.count('loc_update_resp.completed')
            elif mt == 0x04:
                self.count('loc_update_resp.failed')
            elif mt == 0x21:
                self._resolve(st, True)
            elif mt in (0x22, 0x11):
                self._resolve(st, False)
        elif pd in (PD_CC, PD_SS, PD_SMS):
            if from_msc and st.pending == 'paging_resp':
                self._resolve(st, True)
            if pd == PD_CC:
                self._cc(st, mt, (ti, mo), mo, from_msc)
            elif pd == PD_SS:
                self._ss(st, mt, (ti, mo), mo, from_msc)
            else:
                self._sms(l3, from_msc)

    def _cc(self, st, mt, key, mo, from_msc):
        if mt in (0x05, 0x0E):
            st.calls.setdefault(key, False)
            self.count('call.mo_setup' if mo else 'call.mt_setup')
        elif mt == 0x07 and not mo and not from_msc:
            self.count('call.mt_connect')
        elif mt == 0x0F and mo and not from_msc:
            self.count('call.mo_connect_ack')
            self._active(st, key)
        elif mt == 0x0F and not mo and from_msc:
            self._active(st, key)
        elif mt == 0x2A and key in st.calls:
            self.count('call.complete' if st.calls.pop(key) else 'call.incomplete')

    def _active(self, st, key):
        """The MSC connects the call: the mobile acknowledged its CONNECT, or
        the MSC acknowledged the mobile's to a call to it."""
        if key in st.calls and not st.calls[key]:
            st.calls[key] = True
            self.count('call.active')

    def _ss(self, st, mt, key, mo, from_msc):
        if mt == 0x3B and key not in st.ss and mo != from_msc:
            st.ss[key] = False
            self.count('nc_ss.mo_requests' if mo else 'nc_ss.mt_requests')
            return
        if key not in st.ss:
            return
        if not st.ss[key] and mo == from_msc:
            st.ss[key] = True
            self.count('nc_ss.mo_established' if mo else 'nc_ss.mt_established')
        if mt == 0x2A:
            del st.ss[key]

    def _sms(self, l3, from_msc):
        if l3[1] != 0x01 or len(l3) < 4:
            return
        mti = l3[3] & 0x07
        cause = l3[6] & 0x7F if len(l3) >= 7 else None
        if not from_msc:
            if mti == 0:
                self.count('sms.submitted')
            elif mti == 2:
                self.count('sms.delivered')
            elif mti == 4:
                self.count('sms.rp_err_mem' if cause == 22 else 'sms.rp_err_other')
        elif mti == 5 and cause == 1:
            self.count('sms.no_receiver')
