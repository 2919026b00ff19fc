"""The mobile-terminated call (MtCall): paging, the SETUP to the mobile on the connection that
answers it, T310, and the mobile's CALL CONFIRMED, ALERTING and CONNECT; the rest as for a
mobile-originated call (mo_call.py)."""
import asyncio

import bssmap
import cc as call_control
import dtap
import mncc
from mo_call import MoCall, _data_channel
import timer_faults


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
            if await self.refused_at_paging_response():
                return
            call_control.mt_setup(self)
            await self.serve()
        finally:
            self.stop_t310()
            ended.set()

    async def refused_at_paging_response(self):
        """A call whose bearer the radio network of the paging response has none for (calls.py
        bearer_refused_on): refused before its SETUP, towards call control with #58 "bearer
        capability not presently available" (24.008 10.5.4.11: the MSC carries the bearer, over
        the other radio network), and the connection released, as the real MSC of the
        recordings refused the Iu calls of unrestricted digital information and facsimile
        group 3 once the mobile had answered."""
        itc = (self.req_bcap or {}).get('transfer', 0)
        if not self.msc.bearer_refused_on(self.c.ran, itc, self.sub.imsi):
            return False
        cause = call_control.CAUSE_BEARER_NOT_AVAILABLE
        print('CC: no bearer of information transfer capability %d over %s: call released, cause %d' %
              (itc, self.c.ran, cause), flush=True)
        self.msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=cause))
        await self.msc.clear(self.c)
        self.msc.conn_ended(self.sub, self.c)
        return True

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
                if not self.assigning and self.msc.faults.on('mt_call_conf_call_ended', self.sub.imsi):
                    print('CC: fault: the call ended at the mobile\'s CALL CONFIRMED, no bearer set up', flush=True)
                    return False
                if not self.assigning and not await self.start_assignment():
                    return False
                return True
            if m['pd'] == dtap.PD_CC and m['type'] == dtap.CC_ALERTING:
                self.stop_t310()
                self.alerted = True
                self.ringing = True
                self.msc.mncc.send(mncc.signal(mncc.ALERT_IND, self.callref))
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
                if self.msc.faults.on('mt_connected_as_refused', self.sub.imsi):
                    print('MNCC: fault: the answered call taken for one not yet alerting', flush=True)
                    self.alerted = False
                self.ringing = False
                # not active yet: call control's SETUP COMPLETE request makes it so (cc.py)
                connected = self.sub.msisdn
                if self.msc.faults.on('setup_cnf_no_connected'):
                    print('MNCC: fault: SETUP confirmation without the connected number', flush=True)
                    connected = None
                speech = False
                if self.msc.faults.on('setup_cnf_bearer_cap', self.sub.imsi):
                    print('MNCC: fault: SETUP confirmation with a bearer capability', flush=True)
                    speech = True
                self.msc.mncc.send(mncc.signal(mncc.SETUP_CNF, self.callref, connected=connected, speech=speech))
                return True
        return await super().on_ran(item)
