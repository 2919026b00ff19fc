"""Call re-establishment (3GPP TS 24.008 4.5.1.6): a mobile that lost its
radio connection during a call asks for the call back with a CM
RE-ESTABLISHMENT REQUEST on a new connection.  The MSC lets the old
connection go, names the subscriber to the new BSC (COMMON ID), assigns the
call's media gateway connection to it and carries the call on there.  With
no call to take over, the request is refused with cause #38 "call cannot be
identified"."""
import asyncio

import auth_mm
import bssmap
import dtap
import handover

MM_CM_REEST_REQUEST = dtap.MM_CM_REEST_REQUEST
# 24.008 10.5.3.6
CAUSE_CALL_CANNOT_BE_IDENTIFIED = 0x26
# 48.008 3.2.2.5: why the old connection goes
CAUSE_RADIO_INTERFACE_FAILURE = 0x01

# How long the new BSC may take with its ASSIGNMENT COMPLETE: the mobile
# side of the suite first waits for the old connection to be cleared.
T_ASSIGNMENT = 10.0


def parse_request(l3):
    """The mobile identity of a CM RE-ESTABLISHMENT REQUEST (24.008 9.2.4):
    after the type, the ciphering key sequence number octet, then mobile
    station classmark 2 and the mobile identity, each length and value."""
    n = l3[3]
    i = 4 + n
    return dtap.parse_mi(l3[i + 1:i + 1 + l3[i]])


async def on_request(msc, c, l3):
    """A CM RE-ESTABLISHMENT REQUEST opening connection c."""
    try:
        sub = msc.by_identity(parse_request(l3))
    except IndexError:
        sub = None
    call = next((k for k in msc.calls.values() if sub is not None and k.sub is sub), None)
    if call is None:
        msc.counters.uncounted(c, 'cm_re_establish_request.rejected', 'stat_reest_reject_uncounted',
                               'the CM RE-ESTABLISHMENT REJECT for an unknown subscriber')
        c.send_dtap(dtap.cm_serv_reject(CAUSE_CALL_CANNOT_BE_IDENTIFIED))
        if msc.faults.on('reest_reject_clear_restart'):
            # as a release that leaves the refused connection to its set-up guard, and meets
            # it freed there
            print('MM: fault: the refused re-establishment\'s connection left to the guard', flush=True)
            await asyncio.sleep(auth_mm.guard_left(msc, c))
            await msc.clear(c)
            msc.restart('crashed as it cleared the refused CM RE-ESTABLISHMENT REQUEST at its guard')
            return
        await msc.clear(c)
        return
    # The call's own task takes the new connection over: it alone reads the
    # old connection's queue.
    call.c.queue.put_nowait(('reest', c))
    # This task, whose end closes the connection's counting (the request not yet accepted
    # and the calls still up counted as undecided, counters.finish), lasts as long as the
    # connection: the call accepts the request on it and ends there.
    while c.ours in c.link.conns and not c.released:
        await asyncio.sleep(0.25)


async def take_over(call, new):
    """In the call's task: the old connection goes, the new one gets the
    call.  False when the new BSC does not complete the assignment."""
    msc, old = call.msc, call.c
    # The call goes on on the new connection: the lost one's release ends it no more, its
    # DISCONNECT there counts it complete; the fault ends it at that release, incomplete.
    if msc.faults.on('stat_reest_call_ended_by_old_release'):
        print('counters: fault: the re-established call ended by the lost connection\'s release', flush=True)
    else:
        msc.counters.moved(old, new)
    if msc.faults.on('call_re_establishment', call.sub.imsi):
        print('A: fault: the old connection of a re-established call kept', flush=True)
    else:
        await msc.clear(old, CAUSE_RADIO_INTERFACE_FAILURE)
    call.c, new.sub, call.sub.conn = new, call.sub, new
    # The new connection is a new access of the subscriber: authenticated and ciphered as
    # the network node asks for every access (24.008 4.5.1.6 ends the re-establishment
    # with the ciphering, where there is one), then its IMSI to the BSC; a real MSC asks
    # the HLR for vectors while it clears the old connection.
    if not await msc.mm_common(new, call.sub):
        return False
    # The subscriber reachable again on its new connection: the ESMEs alerted, as at
    # every CM service request a real MSC accepts.
    msc.sms.alert(call.sub)
    new.send(bssmap.assignment_request(call.ran_side[0], call.ran_side[1], call.callref))
    done = await handover.recv_types(new, [bssmap.ASSIGNMENT_COMPLETE], T_ASSIGNMENT)
    if done is None:
        return False
    ies = bssmap.elements(done)
    if (bssmap.IE_AOIP_TLA in ies and
            bssmap.parse_aoip_tla(ies[bssmap.IE_AOIP_TLA]) == call.ran_remote):
        # The new connection's BSS takes the media at the address the gateway's RAN side
        # already sends to (the same BSS, the same RTP port): nothing to modify, and a
        # real MSC sends no MDCX here.  Another address moves the connection, as after a
        # handover.
        return True
    await call.media_to(ies, call.assigned_codec_sdp(ies))
    return True
