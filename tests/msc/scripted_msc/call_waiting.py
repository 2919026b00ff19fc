"""Call waiting (24.083 1, 24.008 5.2.2): a mobile-terminated call for a
subscriber whose connection already carries a call.  With call waiting on
(node network, "call-waiting", the default; "no call-waiting" switches it off)
the MSC offers it on the existing connection: a SETUP with a transaction
identifier of its own, the network's next free one (24.007 11.2.3.1.3); the
mobile answers it as any MT call (CALL CONFIRMED, ALERTING) or refuses it.
Off, the call is refused towards call control with #17 user busy and the
mobile hears nothing of it.

The waiting call has no bearer: the channel is the active call's, and the
calls of one connection share its queue, from which the active call's loop
hands each CC message of the waiting call's transaction on (on_ran)."""
import asyncio

import cc as call_control
import dtap
import mncc

CAUSE_USER_BUSY = 17
CAUSE_NO_USER_RESPONDING = 18


def configure(msc, node, line):
    """The command in node network; the same words in another node are unknown
    there, as for the real MSC, whose node msc has no such command: the
    refusal's text, None for the rest."""
    if line not in ('call-waiting', 'no call-waiting'):
        return None
    if node != 'config-net':
        return '% Unknown command.'
    msc.call_waiting = line == 'call-waiting'
    return None


def busy_call(msc, sub):
    """The call that keeps the subscriber busy: one on its connection, None."""
    for call in msc.calls.values():
        if call.sub is sub and call.c is not None and call.c is sub.conn and not call.c.released:
            return call
    return None


def on_ran(call, item):
    """A CC message of another transaction of the call's connection, handed to the
    waiting call it belongs to: True when it was one."""
    if item[0] != 'dtap':
        return False
    waiting = getattr(call.c, 'waiting_calls', {})
    if not waiting:
        return False
    m = dtap.decode(item[2])
    if m['pd'] != dtap.PD_CC or m['ti'] not in waiting:
        return False
    waiting[m['ti']].ran_queue.put_nowait(m)
    return True


async def mt_call(msc, sub, req, active):
    """The second call for the busy subscriber, as the MSC's call waiting setting says."""
    offer = msc.call_waiting
    if offer and msc.faults.on('call_waiting_refused'):
        print('CC: fault: a waiting call refused as busy with call waiting on', flush=True)
        offer = False
    elif not offer and msc.faults.on('call_waiting_offered_when_off'):
        print('CC: fault: a waiting call offered with call waiting off', flush=True)
        offer = True
    if not offer:
        # 24.083 1: without call waiting the subscriber is busy.
        msc.mncc.send(mncc.signal(mncc.REL_IND, req['callref'], cause=CAUSE_USER_BUSY))
        return
    await msc.run_call(WaitingCall(msc, sub, active.c, req))


class WaitingCall:
    """A call offered on a connection that carries another (call waiting)."""

    def __init__(self, msc, sub, c, req):
        self.msc, self.sub, self.c = msc, sub, c
        self.callref = req['callref']
        self.calling = req.get('calling', '')
        self.called = req.get('called', '') or None
        self.called_type = (req.get('called_ton', 1), req.get('called_plan', 1))
        self.calling_type = (req.get('calling_ton', 1), req.get('calling_plan', 1),
                             req.get('calling_pres', 0), req.get('calling_screen', 0))
        self.mncc_queue = asyncio.Queue()
        self.ran_queue = asyncio.Queue()
        # The network's transaction identifiers on the connection are its calls' values
        # with the flag (the mobile's messages carry it set); the waiting call takes the
        # lowest one free.
        used = {call.ti for call in msc.calls.values() if call.c is c} | set(getattr(c, 'waiting_calls', {}))
        self.ti = next(0x08 | v for v in range(7) if 0x08 | v not in used)
        self.released_by_cc = False
        self.alerted = False

    async def run(self):
        c = self.c
        if not hasattr(c, 'waiting_calls'):
            c.waiting_calls = {}
        c.waiting_calls[self.ti] = self
        ton, plan, presentation, screening = self.calling_type
        try:
            # The number call control called repeated, as in any SETUP to the mobile (cc.py).
            c.send_dtap(dtap.cc_setup_mt(self.ti, self.calling, ton, plan, presentation, screening,
                                         called=self.called, called_type=self.called_type))
            await self.serve()
        finally:
            c.waiting_calls.pop(self.ti, None)

    async def serve(self):
        loop = asyncio.get_running_loop()
        end = loop.time() + call_control.TIMERS['T303']
        while True:
            ran = loop.create_task(self.ran_queue.get())
            cc = loop.create_task(self.mncc_queue.get())
            done, _ = await asyncio.wait({ran, cc}, return_when=asyncio.FIRST_COMPLETED,
                                         timeout=max(0.0, end - loop.time()))
            for t in (ran, cc):
                if t not in done:
                    t.cancel()
            if not done:
                # T303 (24.008 5.2.2.3.1): the offer cleared, call control told #18.
                self.msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=CAUSE_NO_USER_RESPONDING))
                self.c.send_dtap(dtap.release(self.ti, call_control.CAUSE_RECOVERY_ON_TIMER_EXPIRY))
                return
            if ran in done and not self.on_ran(ran.result()):
                return
            if cc in done and not self.on_mncc(cc.result()):
                return

    def on_ran(self, m):
        """The mobile's answer to the offer; False once the call is gone."""
        msc, t = self.msc, m['type']
        if t == dtap.CC_CALL_CONFIRMED:
            msc.mncc.send(mncc.signal(mncc.CALL_CONF_IND, self.callref))
        elif t == dtap.CC_ALERTING:
            self.alerted = True
            msc.mncc.send(mncc.signal(mncc.ALERT_IND, self.callref))
        elif t == dtap.CC_CONNECT:
            self.alerted = True
            msc.mncc.send(mncc.signal(mncc.SETUP_CNF, self.callref, connected=self.sub.msisdn or None))
        elif t == dtap.CC_DISCONNECT:
            msc.mncc.send(mncc.signal(mncc.DISC_IND, self.callref, cause=m.get('cause', 16)))
        elif t == dtap.CC_RELEASE:
            self.c.send_dtap(dtap.cc_mt(self.ti, dtap.CC_RELEASE_COMPLETE))
            msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=m.get('cause', 16)))
            return False
        elif t == dtap.CC_RELEASE_COMPLETE:
            if self.released_by_cc:
                msc.mncc.send(mncc.signal(mncc.REL_CNF, self.callref, cause=16))
            elif msc.faults.on('cw_refused_rel_cnf', self.sub.imsi):
                # as an MSC that takes every RELEASE COMPLETE for the end of a release call
                # control asked for: the mobile's cause lost
                print('MNCC: fault: the refused waiting call ended by a REL confirmation #16', flush=True)
                msc.mncc.send(mncc.signal(mncc.REL_CNF, self.callref, cause=16))
            elif msc.mt_refused_rej_ind and not self.alerted:
                # The mobile refused the waiting call before alerting (24.083 1: #17 user
                # busy, or another): a rejected call, as a real MSC tells it and as for any
                # MT call (--mt-refused-rej-ind).
                msc.mncc.send(mncc.signal(mncc.REJ_IND, self.callref, cause=m.get('cause', 16)))
            else:
                # The mobile refused the waiting call (24.083 1: #17 user busy, or another).
                msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=m.get('cause', 16)))
            return False
        return True

    def on_mncc(self, m):
        t = m['type']
        if t == mncc.DISC_REQ:
            self.c.send_dtap(dtap.disconnect(self.ti, m.get('cause', 16)))
        elif t == mncc.REL_REQ:
            self.released_by_cc = True
            self.c.send_dtap(dtap.release(self.ti, m.get('cause', 16)))
        elif t == mncc.SETUP_COMPL_REQ:
            self.c.send_dtap(dtap.cc_mt(self.ti, dtap.CC_CONNECT_ACK))
        return True
