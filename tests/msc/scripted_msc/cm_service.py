"""The MSC's CM service (CmService, a part of msc.Msc): a CM SERVICE REQUEST refused or
accepted, and the service it asks for begun: a group call, a supplementary service, a short
message, or a call whose SETUP is checked against its elements' limits before the
mobile-originated call (calls.py) takes it."""

import asci
import auth
import cancel
import dtap
import handover
import hlr_causes
import imei
import sms
import ussd


class CmService:
    """The CM service of the MSC (msc.Msc)."""

    def cm_serv_refusal_cause(self, c):
        """The cause of the CM SERVICE REJECT of a known subscriber whose authentication or
        security failed: the HLR's, where its answer was the reason; where authentication
        went without vectors (authentication optional, the HLR's SendAuthInfo error) and the
        network must cipher on A with no key, #17 network failure, the MSC's own refusal, as the
        real MSC's recording of TC_auth_options_4 shows (its LOCATION UPDATING REJECT in the
        same situation relays the HLR's cause).  The fault cipher_refusal_congestion sends #22,
        cipher_refusal_hlr_cause the HLR's cause."""
        if not (c.ran == 'geran' and getattr(c, 'no_key_to_cipher', False)):
            return hlr_causes.reject_cause(c)
        if self.faults.on('cipher_refusal_hlr_cause'):
            print("A: fault: CM SERVICE REJECT with the HLR's cause where the MSC must cipher and has no key",
                  flush=True)
            return hlr_causes.reject_cause(c)
        if self.faults.on('cipher_refusal_congestion'):
            print('A: fault: CM SERVICE REJECT #22 where the MSC must cipher and has no key', flush=True)
            return dtap.CAUSE_CONGESTION
        return dtap.CAUSE_NETWORK_FAILURE

    async def cm_service(self, c, m):
        sub = self.by_identity(m['mi'])
        if sub is None and m['mi'][0] == 'imei' and self.faults.on('emerg_call_imei_identified'):
            # as an MSC that identifies the mobile before it judges the service it asks for
            print('A: fault: IDENTITY REQUEST for the IMSI on an emergency call by IMEI', flush=True)
            c.send_dtap(imei.id_request(imei.ID_IMSI))
            return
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
        if self.faults.on('cm_service_refused'):
            # the known subscriber's service refused before any procedure
            print('%s: fault: CM SERVICE REJECT #17 at once' % c.ran.upper(), flush=True)
            refused = dtap.CAUSE_NETWORK_FAILURE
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
            c.send_dtap(dtap.cm_serv_reject(self.cm_serv_refusal_cause(c)))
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
