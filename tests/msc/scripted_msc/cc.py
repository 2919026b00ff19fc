"""Call control of a call around its set-up and release (mo_call.py MoCall,
mt_call.py MtCall): the network's supervision timers of 24.008 Table 11.4 (T303, T313,
T305, T308), the answer to a message of a transaction the MSC does not know
(8.3.1; --unknown-ti-disconnect-release plays the release seen that answers a
DISCONNECT so, --unknown-ti-rel-ind the release that then tells call control an
MNCC REL indication for a call reference of its own), STATUS ENQUIRY (5.5.3) in whatever state the call is,
DTMF relayed to call control (5.5.7), the CONNECT ACKNOWLEDGE that call
control's SETUP-COMPLETE request asks for, and the calling number as its
presentation allows it in the SETUP to the mobile (24.081); and the call given
up when the BSS cannot assign its channel (48.008 3.1.1.2) or resets
(3.1.4.1.2).

A timer runs on the call's connection: at expiry it puts ('cc_timer', name,
token) into the connection's queue, where the call's loop reads it like
any other event; a timer stopped or restarted since leaves a token that no
longer counts."""
import asyncio

import bssmap
import dtap
import dtap_faults
import mncc
import timer_faults

# Network timers in seconds (24.008 Table 11.4; T310 runs in mt_call.py's MtCall); scripted_msc.py
# --cc-timer NAME=SECONDS shortens one for a quick run, and the suite's settings of the same
# name (MSC_Settings.mp_t303 ...) must then say the same; the faults of timer_faults run one
# early or late.
TIMERS = {'T303': 30.0, 'T305': 30.0, 'T308': 30.0, 'T310': 30.0, 'T313': 30.0}

# Network call states (10.5.4.6)
N1_CALL_INITIATED, N3_MO_CALL_PROCEEDING, N4_CALL_DELIVERED = 1, 3, 4
N6_CALL_PRESENT, N7_CALL_RECEIVED, N8_CONNECT_REQUEST, N9_MT_CALL_CONFIRMED = 6, 7, 8, 9
N10_ACTIVE, N11_DISCONNECT_REQUEST, N12_DISCONNECT_INDICATION = 10, 11, 12
N19_RELEASE_REQUEST, N28_CONNECT_INDICATION = 19, 28

# Causes (24.008 Annex H)
CAUSE_NO_USER_RESPONDING = 18
CAUSE_RESPONSE_TO_STATUS_ENQUIRY = 30
CAUSE_RESOURCES_UNAVAILABLE = 47
CAUSE_BEARER_NOT_AVAILABLE = 58
CAUSE_SERVICE_NOT_IMPLEMENTED = 79
CAUSE_INVALID_TI = 81
CAUSE_INVALID_IE_CONTENTS = 100
CAUSE_RECOVERY_ON_TIMER_EXPIRY = 102

# Messages for which an unknown transaction gets no RELEASE COMPLETE (8.3.1 a).
_NOT_ANSWERED = (dtap.CC_SETUP, dtap.CC_EMERG_SETUP, dtap.CC_RELEASE_COMPLETE)
# The mobile's answers that end the network's wait for it.
_STOPS = {
    'T303': (dtap.CC_CALL_CONFIRMED, dtap.CC_ALERTING, dtap.CC_CONNECT, dtap.CC_RELEASE_COMPLETE,
             dtap.CC_DISCONNECT, dtap.CC_RELEASE),
    'T313': (dtap.CC_CONNECT_ACK, dtap.CC_DISCONNECT, dtap.CC_RELEASE, dtap.CC_RELEASE_COMPLETE),
    'T305': (dtap.CC_RELEASE, dtap.CC_DISCONNECT, dtap.CC_RELEASE_COMPLETE),
    'T308': (dtap.CC_RELEASE_COMPLETE, dtap.CC_RELEASE),
}


class State:
    """What call control keeps of one call beside mo_call.py's call."""

    def __init__(self, state=0):
        self.state = state
        self.timer = None       # the running timer's name
        self.token = 0
        self.t308_expired = False
        self.disc_cause = 16    # the cause of the DISCONNECT sent to the mobile
        self.rel_cause = 16     # and of the RELEASE
        self.released_by_cc = False   # call control asked for the release
        self.mncc_told = False  # call control already has the call's end
        self.unknown_released = set()  # unknown transactions the MSC sent a RELEASE on
        self.kept = set()  # unknown transactions the MSC keeps (the fault cc_unknown_ti_kept)
        self.t305_expired = False   # the DISCONNECT left unanswered: the MSC's own RELEASE


def _st(call):
    if not hasattr(call, 'cc'):
        # The mobile's call begins with its SETUP taken: "call initiated" (5.1.2.2); the
        # call to the mobile in the null state until its SETUP goes out (mt_setup).
        call.cc = State(N1_CALL_INITIATED if getattr(call, 'CC_STARTS', True) is False else 0)
    return call.cc


def start(call, name):
    s = _st(call)
    s.token += 1
    s.timer = name
    token, queue = s.token, call.c.queue
    imsi = call.sub.imsi if getattr(call, 'sub', None) is not None else None
    secs = timer_faults.seconds(call.msc.faults, name, TIMERS[name], imsi)
    asyncio.get_running_loop().call_later(secs, queue.put_nowait, ('cc_timer', name, token))


def stop(call):
    s = _st(call)
    s.token += 1
    s.timer = None


def _fault(call, name):
    return call.msc.faults.on(name, call.sub.imsi)


def _mt_data_bcap(call):
    """The bearer capability of a data call that call control set up (its SETUP request's data
    bearer), None for speech, empty for none at all."""
    req = getattr(call, 'req_bcap', None)
    if not req or req.get('transfer', 0) == 0 or not req.get('data'):
        return None
    if call.msc.bearer_without_bcap(req['transfer'], call.sub.imsi):
        # (calls.py ITC_WITHOUT_BCAP): the SETUP without Bearer Capability
        return b''
    if call.msc.bearer_uninitialised(req['transfer'], call.c.ran, call.sub.imsi):
        return dtap.bearer_cap(req['transfer'], data_octets=dtap.UNINITIALISED_DATA_OCTETS)
    ir = None
    if req['data'].get('user_rate') == 0x5 and call.msc.faults.on('mt_setup_csd_ir_8k'):
        print('CC: fault: SETUP of a 9.6 kbit/s data call with the intermediate rate 8 kbit/s', flush=True)
        ir = 0x2
    return dtap.data_bearer_cap(req['transfer'], req['data'], ir)


def mt_setup(call):
    """SETUP to the called mobile, its calling number shown as call
    control's presentation indicator allows (24.081), then T303."""
    ton, plan, presentation, screening = getattr(call, 'calling_type', (1, 1, dtap.PRESENTATION_ALLOWED, 0))
    if presentation == dtap.PRESENTATION_RESTRICTED and _fault(call, 'cc_mt_clir'):
        print('A: fault: restricted calling number %s shown to the called mobile' % call.calling, flush=True)
        presentation = dtap.PRESENTATION_ALLOWED
    if call.msc.faults.on('mt_setup_calling_type'):
        print('CC: fault: SETUP calling number of unknown type', flush=True)
        ton = 0
    radio = dtap.RADIO_NW_TO_MS
    if call.msc.faults.on('mt_setup_bcap_half_rate'):
        print('CC: fault: SETUP bearer capability with half rate preferred', flush=True)
        radio = dtap.RADIO_DUAL_HR
    versions = dtap.MT_SPEECH_VERSIONS
    if call.msc.faults.on('mt_setup_speech_version_twice'):
        print('CC: fault: SETUP bearer capability offering FR3 twice', flush=True)
        versions = versions[:-1] + (0x04,)
    # As a real MSC does, the SETUP repeats the number call control called (24.008 9.3.23.1
    # lets the network include the Called Party BCD Number).
    called = getattr(call, 'called', '') or None
    called_type = getattr(call, 'called_type', (1, 1))
    if call.msc.faults.on('mt_setup_called_other'):
        print('CC: fault: SETUP with a Called Party BCD Number call control did not name', flush=True)
        called = '12345'
    if call.msc.faults.on('mt_setup_never_sent'):
        print('CC: fault: no SETUP to the paged mobile', flush=True)
        return
    call.c.send_dtap(dtap.cc_setup_mt(call.ti, call.calling, ton, plan, presentation, screening, radio=radio,
                                      speech_versions=versions, called=called, called_type=called_type,
                                      bcap=_mt_data_bcap(call), useruser=getattr(call, 'useruser', None),
                                      redirecting=getattr(call, 'redirecting', None)))
    _st(call).state = N6_CALL_PRESENT
    if _fault(call, 'cc_t303_not_started'):
        print('CC: fault: no T303 for the SETUP', flush=True)
        return
    start(call, 'T303')


def _disconnect(call, cause, timer_name=None, location=None):
    """DISCONNECT to the mobile, then T305 (5.4.4.1.1.1: no in-band tones); the cause of
    location (dtap.cc_cause's own where None)."""
    s = _st(call)
    s.disc_cause = cause
    s.state = N12_DISCONNECT_INDICATION
    if timer_name and _fault(call, 'cc_%s_cause' % timer_name.lower()):
        print('A: fault: %s expiry cause overwritten by its diagnostic' % timer_name, flush=True)
        call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_DISCONNECT, dtap.cc_cause_overwritten(timer_name)))
    else:
        call.c.send_dtap(dtap.disconnect(call.ti, cause, location=location))
    if _fault(call, 'cc_t305'):
        print('A: fault: no T305 for the DISCONNECT', flush=True)
        stop(call)
        return
    start(call, 'T305')


def _release(call, cause, timer_name=None, location=None):
    """RELEASE to the mobile, then T308; at a timer's expiry (timer_name) the
    cause as the fault cc_<timer>_cause overwrites it; the cause of location
    (dtap.cc_cause's own where None)."""
    s = _st(call)
    s.rel_cause = cause
    s.state = N19_RELEASE_REQUEST
    if timer_name and _fault(call, 'cc_%s_cause' % timer_name.lower()):
        print('A: fault: %s expiry cause overwritten by its diagnostic' % timer_name, flush=True)
        call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_RELEASE, bytes([dtap.IEI_CC_CAUSE]) +
                                    dtap.cc_cause_overwritten(timer_name)))
    else:
        call.c.send_dtap(dtap.release(call.ti, cause) if location is None else
                         dtap.release(call.ti, cause, location))
    if call.msc.faults.on('cc_t308_not_started', call.sub.imsi):
        print('A: fault: no T308 for the RELEASE', flush=True)
        stop(call)
        return
    start(call, 'T308')


def _relayed_location(call):
    """The location of the cause relayed from call control's DISCONNECT or RELEASE: None, the
    cause's own (dtap.cc_cause's: public network serving the local user, as call control's
    messages give it; the location says where the cause was generated, which the relay keeps);
    the fault cc_cause_location_transit names the transit network instead."""
    if call.msc.faults.on('cc_cause_location_transit'):
        print('CC: fault: the relayed cause of location 3 transit network', flush=True)
        return 3
    return None


def _tell_mncc_released(call, msg_type, cause):
    s = _st(call)
    if not s.mncc_told:
        s.mncc_told = True
        if call.msc.faults.on('cc_end_untold', call.sub.imsi):
            # as an MSC whose record of the call says call control has its end already
            print('MNCC: fault: the call %x ended by the MSC, call control not told' % call.callref, flush=True)
            return
        call.msc.mncc.send(mncc.signal(msg_type, call.callref, cause=cause))


def told_released(call):
    """Whether call control has the call's end from the MSC (its REL indication)
    without having asked for it."""
    s = _st(call)
    told = (s.mncc_told and not s.released_by_cc) or getattr(call, 'released_towards_cc', False)
    if call.msc.faults.on('cc_release_taken_as_crossed', call.sub.imsi):
        # as an MSC whose record of the call says call control has its end already: call
        # control's release of the live call answered as one that crossed the MSC's own
        print('MNCC: fault: call control\'s release of the call %x taken for a crossed one' % call.callref,
              flush=True)
        told = True
    return told


def _tell_unknown_released(call):
    """The end of an unknown transaction, as the real MSC tells it to call control
    (--unknown-ti-rel-ind): a REL indication for a call reference of the MSC's own that
    call control never heard of (its next one, as for a call the mobile opens)."""
    msc = call.msc
    if not msc.unknown_ti_rel_ind:
        return
    callref = msc.next_callref
    msc.next_callref += 1
    print('MNCC: REL indication for call reference 0x%x, an unknown transaction' % callref, flush=True)
    msc.mncc.send(mncc.signal(mncc.REL_IND, callref, cause=CAUSE_INVALID_TI))


def keeps_connection(call):
    """The MSC keeps a transaction of the call's connection that nothing ends (the fault
    cc_unknown_ti_kept): the connection stays once the call is released."""
    return bool(_st(call).kept)


async def on_mncc(call, m):
    """Call control's requests this module serves: True or False as the
    call's on_mncc would return, None for the rest (noted on the way)."""
    s, t = _st(call), m['type']
    if t == mncc.START_DTMF_RSP:
        call.c.send_dtap(dtap.start_dtmf_ack(call.ti, m.get('keypad', '0')))
        return True
    if t == mncc.STOP_DTMF_RSP:
        if _fault(call, 'cc_dtmf'):
            print('A: fault: STOP DTMF left unacknowledged', flush=True)
            return True
        call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_STOP_DTMF_ACK))
        return True
    if t == mncc.HOLD_CNF:
        # 24.083 2.1: call control held the other side; the mobile's HOLD acknowledged
        call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_HOLD_ACK))
        return True
    if t == mncc.HOLD_REJ:
        call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_HOLD_REJECT,
                                    dtap.cc_cause(m.get('cause', 50))))
        return True
    if t == mncc.SETUP_COMPL_REQ:
        # 24.008 5.2.2.6: the set-up completed by call control is
        # acknowledged to the mobile that sent CONNECT.
        if _fault(call, 'cc_mt_connect_ack'):
            print('A: fault: SETUP-COMPLETE request not acknowledged to the mobile', flush=True)
            return True
        stop(call)
        s.state = N10_ACTIVE
        # Active once acknowledged, as the real MSC counts it (counters.py sees the
        # CONNECT ACKNOWLEDGE go out): an MT call whose call control never completes
        # it ends incomplete.
        call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_CONNECT_ACK))
        return True
    if t == mncc.DISC_REQ:
        call.stop_t310()
        _disconnect(call, call.relayed(m.get('cause', 16), 'cc_cause_not_relayed', 16),
                    location=_relayed_location(call))
        return True
    if t == mncc.REL_REQ:
        call.stop_t310()
        s.released_by_cc = True
        s.mncc_told = True
        _release(call, call.relayed(m.get('cause', 16), 'cc_cause_not_relayed', 16),
                 location=_relayed_location(call))
        return True
    if t == mncc.SETUP_RSP and not call.ti & 0x08:
        # CONNECT goes out (mo_call.py), the mobile's CONNECT ACKNOWLEDGE awaited: the
        # network's "connect indication" of a mobile-originated call (5.1.2.2).
        s.state = N28_CONNECT_INDICATION
        start(call, 'T313')
    elif t == mncc.CALL_PROC_REQ:
        s.state = N3_MO_CALL_PROCEEDING
    elif t == mncc.ALERT_REQ:
        s.state = N4_CALL_DELIVERED
    return None


async def on_ran(call, item):
    """The call's RAN events this module serves: True or False as the
    call's on_ran would return, None for the rest."""
    s = _st(call)
    if item[0] == 'cc_timer':
        if item[2] == s.token:
            s.timer = None
            return await _expired(call, item[1])
        return True
    if item[0] == 'reset':
        _tell_mncc_released(call, mncc.REL_IND, CAUSE_RESOURCES_UNAVAILABLE)
        return False
    if item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.ASSIGNMENT_FAILURE]):
        # 48.008 3.1.1.2: the BSS could not give the call its channel.
        if _fault(call, 'ran_assignment_failure'):
            print('A: fault: ASSIGNMENT FAILURE ignored, the call kept', flush=True)
            return True
        await call.release_in_setup(CAUSE_RESOURCES_UNAVAILABLE, 'ASSIGNMENT FAILURE')
        return False
    if item[0] != 'dtap':
        return None
    m = dtap.decode(item[2])
    if m['pd'] != dtap.PD_CC:
        return None
    if m['ti'] != call.ti:
        if m['type'] in _NOT_ANSWERED:
            # nothing of the call's (a RELEASE COMPLETE there ends no call of the MSC's)
            if m['type'] == dtap.CC_RELEASE_COMPLETE and m['ti'] in s.unknown_released:
                s.unknown_released.discard(m['ti'])
                _tell_unknown_released(call)
            return True
        if _fault(call, 'cc_unknown_ti'):
            print('A: fault: CC message of the unknown transaction %d dropped' % m['ti'], flush=True)
            return True
        if m['type'] == dtap.CC_DISCONNECT and call.msc.unknown_ti_disconnect_release:
            print('A: DISCONNECT of the unknown transaction %d: RELEASE #47' % m['ti'], flush=True)
            call.c.send_dtap(dtap_faults.unknown_ti_release(dtap.release(m['ti'], CAUSE_RESOURCES_UNAVAILABLE),
                                                            call.msc.faults))
            s.unknown_released.add(m['ti'])
            return True
        if m['type'] == dtap.CC_STATUS_ENQUIRY and call.msc.unknown_ti_status_answer:
            # 5.5.3.1 answers every STATUS ENQUIRY, and Q.931 5.8.3.2 a) excepts it from the
            # clearing of an unknown call: STATUS #30 in the null state, as a real MSC.
            print('A: STATUS ENQUIRY of the unknown transaction %d: STATUS #30, state 0' % m['ti'], flush=True)
            call.c.send_dtap(dtap.status(m['ti'], CAUSE_RESPONSE_TO_STATUS_ENQUIRY, 0,
                                         call.msc.status_cause_without_ext_bit))
            if _fault(call, 'cc_unknown_ti_kept'):
                # as the real MSC: the answer opened a transaction of its own, which nothing ends
                print('A: fault: the transaction %d of the STATUS ENQUIRY kept, the connection never released'
                      % m['ti'], flush=True)
                s.kept.add(m['ti'])
            return True
        # 8.3.1 a: answered on the transaction the message named, the flag
        # inverted as for any answer (cc_mt).
        call.c.send_dtap(dtap.release_complete(m['ti'], CAUSE_INVALID_TI))
        _tell_unknown_released(call)
        return True
    t = m['type']
    if s.timer and t in _STOPS.get(s.timer, ()):
        stop(call)
    if t == dtap.CC_STATUS_ENQUIRY:
        if _fault(call, 'cc_status_enquiry'):
            print('A: fault: STATUS ENQUIRY left unanswered', flush=True)
            return True
        if s.state != N10_ACTIVE and _fault(call, 'cc_status_enquiry_states'):
            print('A: fault: STATUS ENQUIRY in state %d, not the active state, dropped' % s.state, flush=True)
            return True
        call.c.send_dtap(dtap.status(call.ti, CAUSE_RESPONSE_TO_STATUS_ENQUIRY, s.state,
                                     call.msc.status_cause_without_ext_bit))
        return True
    if t == dtap.CC_START_DTMF:
        call.msc.mncc.send(mncc.signal(mncc.START_DTMF_IND, call.callref, keypad=m.get('key', '0')))
        if call.msc.faults.on('mncc_guard_after_dtmf') and call.msc.mncc_guard > 0:
            # as a release whose MNCC guard a mid-call message started again, and whose
            # expiry then released the active call
            print('MNCC: fault: the MNCC guard started by the START DTMF indication', flush=True)
            asyncio.get_running_loop().call_later(
                call.msc.mncc_guard,
                lambda: asyncio.ensure_future(call.release_in_setup(102, 'fault: MNCC guard expired')))
        return True
    if t == dtap.CC_STOP_DTMF:
        call.msc.mncc.send(mncc.signal(mncc.STOP_DTMF_IND, call.callref))
        return True
    if t == dtap.CC_HOLD:
        # 24.083 2.1: the mobile holds the call; call control decides (HOLD CNF or REJ)
        call.msc.mncc.send(mncc.signal(mncc.HOLD_IND, call.callref))
        return True
    if t == dtap.CC_CONNECT_ACK:
        s.state = N10_ACTIVE
    elif t == dtap.CC_CALL_CONFIRMED:
        s.state = N9_MT_CALL_CONFIRMED
    elif t == dtap.CC_ALERTING:
        s.state = N7_CALL_RECEIVED
    elif t == dtap.CC_CONNECT:
        # the called mobile's CONNECT, not acknowledged until call control completes the
        # set-up: the network's "connect request" (5.1.2.2)
        s.state = N8_CONNECT_REQUEST
    elif t == dtap.CC_DISCONNECT and s.state not in (N12_DISCONNECT_INDICATION, N19_RELEASE_REQUEST):
        # the mobile's DISCONNECT, the RELEASE not sent until call control releases
        s.state = N11_DISCONNECT_REQUEST
    if t == dtap.CC_RELEASE and s.state == N19_RELEASE_REQUEST and s.released_by_cc:
        # 5.4.5: the mobile's RELEASE crossed the one call control asked for, a
        # clear collision: no RELEASE COMPLETE either way, the MM connection
        # released; call control gets the confirmation of its release.
        if _fault(call, 'cc_clear_collision_rel_compl'):
            print('CC: fault: the mobile\'s RELEASE of a clear collision answered with a RELEASE COMPLETE',
                  flush=True)
            call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_RELEASE_COMPLETE))
        call.msc.mncc.send(mncc.signal(mncc.REL_CNF, call.callref, cause=s.rel_cause))
        return False
    if (t in (dtap.CC_RELEASE, dtap.CC_RELEASE_COMPLETE) and not s.released_by_cc and
            (s.mncc_told or s.state == N19_RELEASE_REQUEST)):
        # The MSC itself ended the call (a timer): call control gets a
        # release indication, once.
        if t == dtap.CC_RELEASE:
            call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_RELEASE_COMPLETE))
        elif _fault(call, 'cc_rel_compl_answered'):
            print('CC: fault: the mobile\'s RELEASE COMPLETE answered with a RELEASE COMPLETE', flush=True)
            call.c.send_dtap(dtap.cc_mt(call.ti, dtap.CC_RELEASE_COMPLETE))
        told = mncc.REL_IND
        if s.t305_expired and _fault(call, 'cc_t305_rel_cnf'):
            print('MNCC: fault: REL confirmation instead of the indication at the end of T305\'s release',
                  flush=True)
            told = mncc.REL_CNF
        _tell_mncc_released(call, told, s.rel_cause)
        return False
    return None


def bss_reset(msc, link):
    """The BSS of link reset (48.008 3.1.4.1.2): its connections are gone;
    a call on one is released towards call control, the procedures on the
    others end."""
    calls = {id(call.c): call for call in msc.calls.values() if call.c is not None}
    for ref, c in list(link.conns.items()):
        imsi = c.sub.imsi if c.sub is not None else None
        if msc.faults.on('ran_reset_kept', imsi):
            print('A: fault: connection %s kept over the BSS RESET' % ref.hex(), flush=True)
            continue
        link.conns.pop(ref, None)
        c.released = True
        c.queue.put_nowait(('reset',) if id(c) in calls else None)


async def dispatch_mncc(call, m):
    """One message from call control to the call; False ends the call."""
    handled = await on_mncc(call, m)
    return handled if handled is not None else await call.on_mncc(m)


async def dispatch_ran(call, item):
    """One RAN event (or timer) of the call; False ends the call."""
    handled = await on_ran(call, item)
    return handled if handled is not None else await call.on_ran(item)


async def _expired(call, name):
    s = _st(call)
    print('A: %s expired on the call %x' % (name, call.callref), flush=True)
    if name == 'T303':
        # 5.2.2.3.1: clearing towards the mobile with #102, towards call control
        # with #18 for the unanswered SETUP.  The mobile never answered, so there
        # is nothing to tell it in band: the network may clear with RELEASE right
        # away (5.4.2), as a real MSC does (--t303-release); by default DISCONNECT.
        cause = CAUSE_NO_USER_RESPONDING
        if call.msc.faults.on('cc_t303_mncc_cause'):
            cause = CAUSE_RECOVERY_ON_TIMER_EXPIRY
        _tell_mncc_released(call, mncc.REL_IND, cause)
        if call.msc.t303_release:
            _release(call, CAUSE_RECOVERY_ON_TIMER_EXPIRY, name)
        else:
            _disconnect(call, CAUSE_RECOVERY_ON_TIMER_EXPIRY, name)
        if _fault(call, 'cc_t303_clear_at_once'):
            # as an MSC that ends the call with its clearing sent, the mobile's answer unawaited
            print('A: fault: the connection of the call cleared at once after T303\'s clearing', flush=True)
            return False
        return True
    if name == 'T313':
        # 5.2.1.6: clearing towards the mobile with #102 (DISCONNECT, 5.4.4);
        # call control, which holds the other side and has the call connected,
        # hears of it as a real MSC tells it: a DISC indication, whose release
        # request then sends the RELEASE (a clear collision of 5.4.5 when the
        # mobile's RELEASE crosses it).
        cause = CAUSE_RECOVERY_ON_TIMER_EXPIRY
        if call.msc.faults.on('cc_t313_mncc_cause'):
            print('MNCC: fault: the DISC indication of T313 with its cause left 0', flush=True)
            cause = 0
        call.msc.mncc.send(mncc.signal(mncc.DISC_IND, call.callref, cause=cause))
        _disconnect(call, CAUSE_RECOVERY_ON_TIMER_EXPIRY, name)
        if _fault(call, 'cc_t313_clear_at_once'):
            # as an MSC that ends the call with its DISCONNECT sent, neither the mobile's
            # answer nor call control's release awaited
            print('A: fault: the connection of the call cleared at once after T313\'s DISCONNECT', flush=True)
            return False
        return True
    if name == 'T305':
        # 5.4.4.1.1.1: RELEASE with the DISCONNECT's cause.
        s.t305_expired = True
        _release(call, s.disc_cause)
        return True
    if name == 'T308':
        if not s.t308_expired and not _fault(call, 'cc_t308'):
            # 5.4.4.1.3: the first expiry repeats the RELEASE once.
            s.t308_expired = True
            _release(call, s.rel_cause)
            return True
        if not s.t308_expired:
            print('A: fault: RELEASE not repeated at the first T308 expiry', flush=True)
        # The second: the call and its MM connection are released; call control, which
        # asked for the release, gets its confirmation.
        if s.released_by_cc and _fault(call, 'cc_t308_rel_ind'):
            print('MNCC: fault: REL indication instead of the confirmation at T308\'s second expiry', flush=True)
            call.msc.mncc.send(mncc.signal(mncc.REL_IND, call.callref, cause=s.rel_cause))
        elif s.released_by_cc:
            call.msc.mncc.send(mncc.signal(mncc.REL_CNF, call.callref, cause=s.rel_cause))
        else:
            _tell_mncc_released(call, mncc.REL_IND, s.rel_cause)
        return False
    return True
