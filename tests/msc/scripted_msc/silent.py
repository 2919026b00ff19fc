"""Silent calls started from the VTY: "subscriber imsi <IMSI> silent-call
start any signalling" pages the subscriber and keeps the connection its
paging response opens, with a signalling channel assigned to it and no
call on it, until "... silent-call stop"
(or the BSC's CLEAR REQUEST); a subscriber that already has a connection
gets none.  When the paging is answered, the session that started the call
is told so unasked, as the real MSC does."""
import asyncio

import a_link
import auth_mm
import bssmap
import vty

ANSWER_STARTED = '% Silent call initiated'
ANSWER_BUSY = '% Subscriber already has an active connection'
ANSWERS_STOPPED = ['% Silent call ended', '% Silent call stopped']
ANSWER_NONE = '% Subscriber has no silent call active'
ANSWER_NO_CONN = '% No active connection for subscriber'
UNASKED_SUCCESS = '% Silent call success'
# How long a paging waits for its response, as the suite's configuration says of the MSC.
PAGING_EXPIRY = 10.0


class SilentCall:
    def __init__(self):
        self.stopped = asyncio.Event()
        self.conn = None
        self.session = vty.current()


def vty_command(msc, words):
    """The answer lines of a silent-call command, None for another command."""
    if len(words) < 5 or words[:2] != ['subscriber', 'imsi'] or words[3] != 'silent-call':
        return None
    sub = msc.subscribers.get(words[2])
    if sub is None or not sub.attached:
        return ['%% No subscriber found for imsi %s' % words[2]]
    if words[4:] == ['start', 'any', 'signalling']:
        if sub.conn is not None:
            if not msc.faults.on('silent_call_active_conn'):
                return [ANSWER_BUSY]
            print('A: fault: silent call started beside the connection of %s' % sub.imsi, flush=True)
        sub.silent = SilentCall()
        msc.paging_waiters[sub.imsi] = lambda c: hold(msc, c, sub)
        if getattr(sub, 'stale_paging', False):
            # as an MSC still paging for the subscriber: the new call waits on that paging
            print('A: fault: no new PAGING for %s, the stopped call\'s paging still pending' % sub.imsi, flush=True)
            return [ANSWER_STARTED]
        msc.page(sub)
        return [ANSWER_STARTED]
    if words[4:] == ['stop']:
        call = getattr(sub, 'silent', None)
        if call is None:
            return [ANSWER_NONE if sub.conn is not None else ANSWER_NO_CONN]
        sub.silent = None
        if sub.paged and msc.faults.on('silent_stop_paging_expiry_restart'):
            # as a release that freed the call and left its paging to expire on it
            asyncio.get_running_loop().call_later(
                PAGING_EXPIRY, lambda: msc.restart('crashed as the paging of the stopped silent call expired',
                                                   close_vty=True))
        if sub.paged and msc.faults.on('silent_stop_paging_late_expiry_restart'):
            # the same, with a paging that expires later than the suite is told
            sub.stale_paging = True
            asyncio.get_running_loop().call_later(
                2 * PAGING_EXPIRY, lambda: msc.restart('crashed as the late paging of the stopped silent call '
                                                       'expired', close_vty=True))
        # A paging not answered yet is given up with the call.
        sub.paged = False
        msc.paging_waiters.pop(sub.imsi, None)
        call.stopped.set()
        return ANSWERS_STOPPED
    return None


# ASSIGNMENT REQUEST (48.008 3.2.1.1) of a signalling channel: Channel Type (3.2.2.11)
# speech/data indicator 3 signalling, channel rate and type 0 (SDCCH or any TCH), the
# permitted indicator spare.
CHANNEL_TYPE_SIGNALLING = bytes([0x03, 0x00, 0x00])


async def assign_signalling(c):
    """The channel "any signalling" asks for, assigned as the real MSC does
    once the paging is answered: an ASSIGNMENT REQUEST of a signalling
    channel, its COMPLETE or FAILURE awaited (the connection stays either
    way, the mobile being on a dedicated channel already)."""
    c.send(bssmap.bssmap(bytes([bssmap.ASSIGNMENT_REQUEST]) +
                         bssmap.tlv(bssmap.IE_CHANNEL_TYPE, CHANNEL_TYPE_SIGNALLING)))
    answers = (bytes([bssmap.ASSIGNMENT_COMPLETE]), bytes([bssmap.ASSIGNMENT_FAILURE]))
    await c.recv_first(lambda i: i[1] if i[0] == 'bssmap' and i[1][:1] in answers else None,
                       timeout=a_link.T_ANSWER)


async def hold(msc, c, sub):
    """The connection of a silent call: nothing asked of the mobile, the
    connection cleared when the call is stopped or the BSC asks for it."""
    # The subscriber's access is accepted: its paging response counts so.
    msc.counters.ciphered(c)
    if msc.faults.on('silent_call_success_unsaid'):
        print('VTY: fault: no "%s" for the silent call of %s' % (UNASKED_SUCCESS, sub.imsi), flush=True)
    elif sub.silent is not None and sub.silent.session is not None:
        sub.silent.session.unasked(UNASKED_SUCCESS)
    if msc.faults.on('silent_call_start_stop', sub.imsi):
        print('A: fault: the silent call connection of %s cleared at once' % sub.imsi, flush=True)
        sub.silent = None
        await msc.clear(c)
        return
    call = sub.silent
    call.conn = c
    await assign_signalling(c)
    loop = asyncio.get_running_loop()
    stop = loop.create_task(call.stopped.wait())
    # The fault silent_call_cleared_at_guard: the connection taken for one that its set-up
    # guard ends, as an MSC that counts no silent call among the connection's transactions.
    at_guard = msc.faults.on('silent_call_cleared_at_guard')
    if at_guard:
        print('A: fault: the silent call connection of %s cleared at the connection guard, in %.1f s' %
              (sub.imsi, auth_mm.guard_left(msc, c)), flush=True)
    try:
        while not c.released:
            ran = loop.create_task(c.recv(timeout=auth_mm.guard_left(msc, c) if at_guard else 3600.0))
            done, _ = await asyncio.wait({stop, ran}, return_when=asyncio.FIRST_COMPLETED)
            if stop in done:
                ran.cancel()
                break
            try:
                item = ran.result()
            except a_link.Closed:
                return
            if item is None and at_guard:
                break
            if item and item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.CLEAR_REQUEST]):
                break
    finally:
        stop.cancel()
        if sub.silent is call:
            sub.silent = None
    await msc.clear(c)
