"""The MSC's calls (Calls, a part of msc.Msc): each call known by its reference while it runs,
call control's MNCC messages routed to it (or answered for a call that is gone), and a
mobile-terminated call's SETUP request admitted or refused by its bearer and numbers before
any paging.  The calls themselves: mo_call.py (MoCall), mt_call.py (MtCall)."""
import asyncio

import call_waiting
import cc as call_control
import mncc
from mo_call import MoCall
from mt_call import MtCall


class Calls:
    """The calls of the MSC (msc.Msc)."""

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

    async def mt_call(self, req):
        sub = self.subscribers.get(req.get('imsi', '')) or next(
            (s for s in self.subscribers.values() if s.msisdn and s.msisdn == req.get('called')), None)
        if sub is None or not sub.attached:
            # 24.008 Annex H: cause 20 "subscriber absent"
            cause = 20
            if self.faults.on('mt_call_detached_rejected'):
                print('MNCC: fault: the call for the detached subscriber released with #21 call rejected',
                      flush=True)
                cause = 21
            self.mncc.send(mncc.signal(mncc.REL_IND, req['callref'], cause=cause))
            return
        if mncc.closed_at_row(self, req, sub):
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

    # The MT calls this MSC carries, by their information transfer capability (24.008 Table
    # 10.5.102), as the real MSC of the recordings carries them: over A speech, and data as
    # unrestricted digital information, over 3.1 kHz audio or facsimile group 3; over Iu
    # speech alone.  It pages for every call of a capability the table defines, whatever the
    # subscriber's radio network, and refuses a reserved one (4, 6, 7) before any paging.
    ITC_RESERVED = (4, 6, 7)
    # Those whose Bearer Capability the SETUP to the mobile carries in its form: over Iu the
    # 3.1 kHz audio call is offered the mobile (and released once its RAB is up, mo_call.py
    # iu_rab_without_bearer), unrestricted digital information not offered at all.  The fault
    # mt_setup_bearer_uninitialised sets up a call of any other capability but a reserved one,
    # its bearer capability's octets those of a structure nobody filled.
    ITC_CODED = {'geran': (0, 1, 2, 3), 'utran': (0, 1, 2)}
    # Over Iu, the calls refused once the paging response shows the mobile on UTRAN, before any
    # SETUP (MtCall.run): the MSC has no RAB for their bearer.
    ITC_IU_REFUSED_AT_PAGING_RESPONSE = (1, 3)
    # "Other ITC" (5): the SETUP goes without Bearer Capability (24.008 9.3.23.1.1 lets the
    # network leave it out for a subscriber of one number for all services), and the call is
    # released with #47 where its channel would be assigned, for there is none for it.  The
    # fault mt_bearer_itc_as_recorded sends a reserved capability's call in such a SETUP too,
    # as the real MSC of the recordings did.
    ITC_WITHOUT_BCAP = (5,)
    ITC_SENT_WITHOUT_BCAP = (4, 5, 6, 7)

    def itc_coded(self, ran):
        return self.ITC_CODED.get(ran, self.ITC_CODED['geran'])

    def bearer_uninitialised(self, itc, ran, imsi):
        """The fault mt_setup_bearer_uninitialised on a call of capability itc, which the MSC
        then sets up over ran with a bearer capability nobody filled."""
        return (itc not in self.ITC_RESERVED and itc not in self.itc_coded(ran) and
                self.faults.on('mt_setup_bearer_uninitialised', imsi))

    def bearer_without_bcap(self, itc, imsi):
        """Whether the SETUP of a call of capability itc goes without Bearer Capability."""
        if itc in self.ITC_WITHOUT_BCAP:
            return not self.faults.on('mt_setup_bearer_uninitialised', imsi)
        return itc in self.ITC_SENT_WITHOUT_BCAP and self.faults.on('mt_bearer_itc_as_recorded', imsi)

    def bearer_carried(self, req, sub):
        """Whether the MSC pages for the call call control asked for with its bearer capability:
        one of a capability the table reserves is refused before any paging with MNCC REL
        indication #100 "invalid information element contents" (24.008 10.5.4.11), and the
        mobile hears of it not at all; any other is paged for, and where the radio network of
        the answer has no bearer for it, refused after the paging response (MtCall.run) or
        released in its set-up (mo_call.py).  Under the fault mt_bearer_itc_as_recorded a
        reserved one is paged for and sent to the mobile in a SETUP without Bearer Capability,
        as the real MSC of the recordings did."""
        itc = (req.get('bcap') or {}).get('transfer', 0)
        if itc not in self.ITC_RESERVED:
            return True
        if self.faults.on('mt_bearer_itc_as_recorded', sub.imsi):
            print('CC: fault: call of information transfer capability %d paged, its SETUP without a bearer '
                  'capability' % itc, flush=True)
            return True
        cause = call_control.CAUSE_INVALID_IE_CONTENTS
        print('MNCC: no bearer of information transfer capability %d: call released, cause %d' % (itc, cause),
              flush=True)
        self.mncc.send(mncc.signal(mncc.REL_IND, req['callref'], cause=cause))
        return False

    def bearer_refused_on(self, ran, itc, imsi):
        """Whether the call of capability itc whose paging the mobile answered over ran is
        refused before its SETUP: over Iu one of ITC_IU_REFUSED_AT_PAGING_RESPONSE, unless the
        fault mt_setup_bearer_uninitialised sets it up."""
        if ran != 'utran' or itc not in self.ITC_IU_REFUSED_AT_PAGING_RESPONSE:
            return False
        if self.bearer_uninitialised(itc, ran, imsi):
            print('CC: fault: call of information transfer capability %d set up, its bearer uninitialised' % itc,
                  flush=True)
            return False
        return True

    # The most digits of the calling number the SETUP to the mobile carries: a Calling Party BCD
    # Number of 14 octets, 11 of them digits where the element has no octet 3a (presentation
    # allowed, user-provided), 10 where it has one (24.008 10.5.4.9).  A number field of MNCC
    # holds 32 digits and its NUL (mncc.NUMBER_TEXT); one filled to its end has no NUL.  The most
    # user-user information the SETUP carries: a User-user element of 35 octets in the SETUP,
    # its protocol discriminator and 32 octets (10.5.4.25); MNCC's field holds 128 and its NUL.
    # The most digits of a forwarded call's redirecting number: a Redirecting Party BCD Number of
    # 19 octets, 16 of them digits where it has no octet 3a, 15 where it has one (10.5.4.21a); of
    # the connected number the CONNECT to the
    # calling mobile carries: a Connected Number of 14 octets, this MSC keeping to the 10 octets
    # of digits an element with octet 3a has (10.5.4.13; without it 11 would fit).
    CALLING_DIGITS_MAX = 22
    CALLING_DIGITS_MAX_3A = 20
    SETUP_USERUSER_MAX = 32
    REDIRECTING_DIGITS_MAX = 32
    REDIRECTING_DIGITS_MAX_3A = 30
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
        left without any answer, as the real MSC of the recordings left it (its release by call
        control then answered with a REL indication #81, as that MSC answered it)."""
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
            # a reference that names no call: call control's release of it answered by a REL
            # indication #81 at once, as the recording shows (release_crossed)
            self.ended_calls.append(req['callref'])
            return False
        redirecting_most = self.REDIRECTING_DIGITS_MAX
        if any(req.get('redirecting_kind', (1, 1, 0, 0))[2:]):
            redirecting_most = self.REDIRECTING_DIGITS_MAX_3A
        if len(req.get('redirecting', '')) > redirecting_most and self.faults.on('mncc_redirecting_overlong',
                                                                                 sub.imsi):
            print('MNCC: fault: redirecting number of %d digits relayed whole' % len(req['redirecting']), flush=True)
            redirecting_most = len(req['redirecting'])
        fields = {'calling': (calling, calling_most),
                  'called': (req.get('called', ''), mncc.NUMBER_TEXT - 1),
                  'useruser': (req.get('useruser', b''), self.SETUP_USERUSER_MAX),
                  'redirecting': (req.get('redirecting', ''), redirecting_most)}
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
        if self.faults.on('mncc_limit_released_offered', sub.imsi):
            print('MNCC: fault: the call released towards call control set up all the same', flush=True)
            return True
        return False
