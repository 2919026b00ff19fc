"""The MSC's paging (Paging, a part of msc.Msc): where a subscriber is paged (over SGs, or on
the A and Iu links that serve its location area), the TMSI and the RANAP Paging Cause a paging
names, and the PAGING RESPONSE handed to what waited for it.  Each link pages in its own
protocol (ALink.page, IuLink.page)."""

import handover
import ranap
import sgs


class Paging:
    """The paging of the MSC (msc.Msc)."""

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
        signalling" for a short message, "terminating high priority signalling" for a
        supplementary service (as the recordings' MSC pages for one); none for a call where
        --iu-paging-cause-calls-none plays the real MSC (the element is optional)."""
        cause = sub.paging_for
        if self.iu_paging_cause_calls_none and cause == ranap.PAGING_CONVERSATIONAL_CALL:
            return None
        if self.faults.on('paging_cause_wrong') and cause != ranap.PAGING_CONVERSATIONAL_CALL:
            print('PAGING: fault: the Paging Cause of a call for signalling', flush=True)
            return ranap.PAGING_CONVERSATIONAL_CALL
        if self.faults.on('paging_cause_call_signalling') and cause == ranap.PAGING_CONVERSATIONAL_CALL:
            print('PAGING: fault: the Paging Cause of signalling for a call', flush=True)
            return ranap.PAGING_HIGH_PRIORITY_SIGNALLING
        return cause

    def page(self, sub, for_call=True, sms=False):
        """Paging in the link's own protocol on the links that have reset and
        serve the subscriber's location area, as a real MSC pages (on every
        link that has reset where none is known to serve it); over SGs instead
        when the subscriber's MME serves it.  for_call tells a call from a
        short message or a supplementary service (the RANAP Paging Cause); sms
        a short message from the others (the SGs service indicator, which names
        a network-initiated SS a CS call)."""
        sub.paging_for = (ranap.PAGING_CONVERSATIONAL_CALL if for_call
                          else ranap.PAGING_LOW_PRIORITY_SIGNALLING if sms
                          else ranap.PAGING_HIGH_PRIORITY_SIGNALLING)
        if self.sgs and self.sgs.page(sub, sgs.SERVICE_SMS if sms else sgs.SERVICE_CS_CALL):
            return
        sub.paged = True
        links = [link for link in self.links if link.reset_seen and link.bsc_addr is not None]
        serving = [link for link in links if sub.lac in link.lacs]
        for link in serving or links:
            link.page(sub)

    async def paging_response(self, c, m):
        """The PAGING RESPONSE m that opened connection c: the paged subscriber's MM
        procedures, then what waited for its answer holds the connection (a call, a short
        message); else it is cleared."""
        sub = self.by_identity(m['mi'])
        if sub is not None and not sub.paged and self.sgs:
            self.sgs.answered_on_a(sub)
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
