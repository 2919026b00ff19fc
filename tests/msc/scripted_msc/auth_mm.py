"""The MM procedures around the authentication challenge (TS 24.008 4.3.2,
4.3.3, 4.5.1.7) and the network's supervision timers, shared by the A and
the Iu side:

- the challenge and its answers: AUTHENTICATION RESPONSE compared with the
  vector (a mismatch is reported to the HLR, 33.102 6.3.6); AUTHENTICATION
  FAILURE #21 "synch failure" with AUTS re-synchronises once, a SendAuthInfo
  request carrying AUTS and the RAND of the failed challenge (33.102 6.3.5),
  then a new challenge with the first of the HLR's new vectors (each new key
  set's CKSN other than the one the mobile names, a re-used triplet's kept,
  24.008 4.3.2.4); #20 "MAC failure", #23 "GSM
  authentication unacceptable" and a second synch failure end it;
- the authentication reject procedure (4.3.2.5): after a LU or request by
  TMSI the mobile is first identified (IDENTITY REQUEST for its IMSI), then
  AUTHENTICATION REJECT and the release of the connection;
- CM SERVICE ABORT during the establishment (4.5.1.7): the procedure is
  aborted and the connection released;
- T3250, T3260, T3270 (12 s, Table 11.2): when the mobile leaves the
  TMSI REALLOCATION COMMAND (or the LU ACCEPT carrying it), the
  AUTHENTICATION REQUEST or the IDENTITY REQUEST unanswered, the procedure
  is aborted and the connection released, without a reject.

Where the newer release deviates, a scenario of scenarios_auth_mm.py plays
it: no AUTHENTICATION REJECT (LU or CM SERVICE REJECT #3 instead), CM
SERVICE ABORT not understood, and its connection set-up guard (--conn-guard,
whose default is the suite's MSC_Settings.mp_msc_conn_setup_guard, from the
first layer 3 message, kept through authentication and identification) that
rejects with #22 before 3GPP's timers can act."""
import asyncio
import time

import dtap
import gsup
import timer_faults

# TS 24.008 Table 11.2
T3250 = 12.0
T3260 = 12.0
T3270 = 12.0
_T32X0 = {'T3250': T3250, 'T3260': T3260, 'T3270': T3270}


def timer(msc, c, name):
    """The MSC's timer name ('T3260') as it runs on connection c: its value of Table 11.2, or
    the one a fault of timer_faults plays."""
    imsi = c.sub.imsi if c.sub is not None else None
    return timer_faults.seconds(msc.faults, name, _T32X0[name], imsi)

MM_AUTH_REJECT = 0x11
MM_AUTH_FAILURE = 0x1C
MM_CM_SERV_ABORT = 0x23
MM_ID_REQUEST = 0x18
MM_ID_RESPONSE = 0x19
ID_IMSI = 1
IEI_AUTS = 0x22

# Reject causes, 10.5.3.6
CAUSE_ILLEGAL_MS = 0x03
CAUSE_MAC_FAILURE = 0x14
CAUSE_SYNCH_FAILURE = 0x15
CAUSE_CONGESTION = 0x16
CAUSE_GSM_AUTH_UNACCEPTABLE = 0x17
CAUSE_SERVICE_OUT_OF_ORDER = 0x22
# Not a cause of 10.5.3.6: the newer release's reject of an abandoned request after it ignored
# CM SERVICE ABORT; the mobile reads it as #34.
CAUSE_UNDEFINED_188 = 188

# GSUP elements of a re-synchronisation request
GSUP_IE_RAND = 0x20
GSUP_IE_AUTS = 0x26

# The deviations of the newer release, by scenario (scenarios_auth_mm.py).
NO_AUTH_REJECT = ('auth_reject_res_2g', 'auth_reject_res_3g', 'auth_reject_tmsi_res', 'auth_fail_mac',
                  'auth_fail_gsm_unacceptable', 'auth_2g_fail', 'auth_resync_fail_again',
                  'iu_auth_reject_res', 'iu_auth_resync_fail_again')
CONN_GUARD_SCENARIOS = ('t3260_2g', 't3260_3g', 't3270', 'iu_t3260', 'iu_t3270',
                        'conn_guard_tmsi_realloc', 'iu_conn_guard_tmsi_realloc',
                        'conn_guard_lu_by_imei', 'iu_conn_guard_lu_by_imei')
REJECT_188 = ('cm_serv_abort_reject_188', 'iu_cm_serv_abort_reject_188')
# The real MSC's reject #188 of the update whose AUTHENTICATION REQUEST went unanswered, at T3260's
# expiry, where 3GPP aborts the procedure and releases (24.008 4.3.2.6).
T3260_REJECT_188 = ('t3260_reject_188',)
NO_CM_SERV_ABORT = ('cm_serv_abort_mo_call', 'cm_serv_abort_sms', 'cm_serv_abort_ss',
                    'iu_cm_serv_abort_mo_call', 'iu_cm_serv_abort_sms', 'iu_cm_serv_abort_ss') + REJECT_188
# The implicit detach at T3212 itself; the VLR that keeps the cell of the attach.
DETACH_AT_T3212 = ('implicit_detach', 'iu_implicit_detach')
KEEPS_OLD_CELL = ('lu_normal_other_la', 'iu_lu_normal_other_la')
# Not a release's deviation: the re-synchronisation asks the HLR without AUTS.
RESYNC_WITHOUT_AUTS = ('auth_resync', 'iu_auth_resync')


class Released(Exception):
    """The procedure ended the connection (a reject, an abort, a timer):
    nothing more is served on it."""


def deviates(msc, names, c):
    imsi = c.sub.imsi if c.sub is not None else None
    return any(msc.faults.on(n, imsi) for n in names)


def opened(c):
    """When the connection's first layer 3 message came."""
    if getattr(c, 'opened_at', None) is None:
        c.opened_at = time.monotonic()
    return c.opened_at


def guard_left(msc, c):
    """Seconds left of the connection set-up guard of c."""
    return max(0.0, msc.conn_guard - (time.monotonic() - opened(c)))


def sai_req_resync(imsi, auts, rand):
    """SendAuthInfo with AUTS and the RAND of the failed challenge, for the
    HLR to re-synchronise its sequence number (33.102 6.3.5); the message class
    of subscriber management as in every SendAuthInfo request."""
    return gsup.encode(gsup.SAI_REQ, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)), (GSUP_IE_AUTS, auts),
                                      (GSUP_IE_RAND, rand), (gsup.IE_CN_DOMAIN, [gsup.CN_DOMAIN_CS]),
                                      (gsup.IE_MSG_CLASS, [gsup.MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def auth_failure(m):
    """Cause and AUTS (9.2.3a) of an AUTHENTICATION FAILURE."""
    raw = m['raw']
    cause = raw[2] if len(raw) > 2 else None
    auts = None
    if len(raw) > 4 and raw[3] == IEI_AUTS:
        auts = bytes(raw[5:5 + raw[4]])
    return cause, auts


def _is_lu(c):
    r = getattr(c, 'request', None)
    return r is not None and (r['pd'], r['type']) == (dtap.PD_MM, dtap.MM_LU_REQUEST)


def _reject_request(c, cause):
    """The reject of the request that opened the connection."""
    if _is_lu(c):
        c.send_dtap(dtap.lu_reject(cause))
    elif c.request is not None and (c.request['pd'], c.request['type']) == (dtap.PD_MM, dtap.MM_CM_SERV_REQUEST):
        c.send_dtap(dtap.cm_serv_reject(cause))


async def end(msc, c, reject_cause=None):
    """The connection cleared, after a reject of its request when a cause is
    given; raises Released."""
    if reject_cause is not None:
        _reject_request(c, reject_cause)
    await msc.clear(c)
    raise Released()


async def await_mobile(msc, c, types, t3gpp, what):
    """The mobile's MM answer of types to the message just sent, supervised
    by the 3GPP timer of t3gpp seconds: on its expiry the procedure is
    aborted and the connection released (24.008 4.3.1.5, 4.3.2.6, 4.3.3.3),
    None returned when the caller does that itself.  Under the newer
    release's connection guard the wait ends at the guard instead, with a
    reject #22 and the release.  CM SERVICE ABORT during the wait aborts the
    establishment (4.5.1.7); the newer release ignores it and, as its
    recording shows, rejects the request at the timer's expiry (with #188,
    which 10.5.3.6 does not define: a fault of its own; else #34, the cause
    the mobile reads it as)."""
    guard = deviates(msc, CONN_GUARD_SCENARIOS, c)
    limit = t3gpp
    if guard:
        limit = guard_left(msc, c)
    wanted = list(types) + [MM_CM_SERV_ABORT]
    ignored = False
    end_at = time.monotonic() + limit
    while True:
        m = await c.recv_dtap(dtap.PD_MM, wanted, timeout=max(0.0, end_at - time.monotonic()))
        if m is None:
            break
        if m['type'] != MM_CM_SERV_ABORT:
            return m
        if deviates(msc, NO_CM_SERV_ABORT, c):
            print('MM: fault: unknown message CM SERVICE ABORT, ignored', flush=True)
            ignored = True
            continue
        print('MM: CM SERVICE ABORT: establishment aborted, connection released', flush=True)
        await end(msc, c)
    if guard:
        print('MM: fault: connection set-up guard expired during %s: reject #22' % what, flush=True)
        await end(msc, c, CAUSE_CONGESTION)
    if what == 'the AUTHENTICATION REQUEST' and not ignored and deviates(msc, T3260_REJECT_188, c):
        print('MM: fault: no answer to %s: request rejected with #188 at T3260\'s expiry' % what, flush=True)
        await end(msc, c, CAUSE_UNDEFINED_188)
    if ignored:
        cause = CAUSE_UNDEFINED_188 if deviates(msc, REJECT_188, c) else CAUSE_SERVICE_OUT_OF_ORDER
        print('MM: fault: no answer to %s after the ignored abort: request rejected with #%d' % (what, cause),
              flush=True)
        await end(msc, c, cause)
    print('MM: no answer to %s: procedure aborted, connection released' % what, flush=True)
    return None


async def identify(msc, c):
    """IDENTITY REQUEST for the IMSI (4.3.3), T3270 supervising it: the IMSI
    digits the mobile names, or None; a silent mobile ends the connection."""
    c.send_dtap(dtap.mm(MM_ID_REQUEST, [ID_IMSI]))
    resp = await await_mobile(msc, c, [MM_ID_RESPONSE], timer(msc, c, 'T3270'), 'the IDENTITY REQUEST')
    if resp is None:
        await end(msc, c)
    raw = resp['raw']
    if len(raw) < 4:
        return None
    kind, digits = dtap.parse_mi(raw[3:3 + raw[2]])
    if kind != 'imsi':
        return None
    c.imsi_identified = True
    return digits


async def reject(msc, c, why):
    """The authentication reject procedure (4.3.2.5): a mobile that used its
    TMSI and has not named its IMSI on the connection yet is identified
    first (one whose unknown TMSI made the MSC ask for the IMSI before the
    authentication is not asked again); then AUTHENTICATION REJECT and the
    release.  The newer release rejects the request with #3 instead."""
    print('MM: %s: authentication rejected' % why, flush=True)
    if deviates(msc, NO_AUTH_REJECT, c):
        print('MM: fault: no AUTHENTICATION REJECT, the request rejected with #3', flush=True)
        await end(msc, c, CAUSE_ILLEGAL_MS)
    r = getattr(c, 'request', None)
    by_tmsi = r is not None and r.get('mi', (None, None))[0] == 'tmsi'
    identified = getattr(c, 'imsi_identified', False)
    if by_tmsi and identified and c.sub is not None and \
            msc.faults.on('auth_reject_identity_after_identified', c.sub.imsi):
        print('MM: fault: the mobile whose IMSI was identified asked for it again before the reject', flush=True)
        identified = False
    if by_tmsi and not identified:
        await identify(msc, c)
        if msc.faults.on('auth_reject_identity_again'):
            print('MM: fault: the mobile identified once more before the reject', flush=True)
            await identify(msc, c)
    c.send_dtap(dtap.mm(MM_AUTH_REJECT))
    await end(msc, c)


def new_cksn(c):
    """The CKSN of a new key set: 0, as the real MSC numbers every one, unless
    the mobile named 0 for the key it holds (the CKSN of its request), then 1,
    so that the two keys have two numbers (24.008 4.3.2.4; the real MSC's
    recording of TC_call_re_establishment_auth numbers that one 0 too)."""
    r = getattr(c, 'request', None) or {}
    return 1 if r.get('cksn', 7) == 0 else 0


async def challenge(msc, c, imsi, vec, umts, ask_hlr, on_mismatch, cksn=None):
    """The authentication of 24.008 4.3.2 with the vector vec: the vector
    that the mobile's answer proved (a re-synchronised one after a synch
    failure), its CKSN noted as c.auth_cksn: cksn for a vector used before,
    which keeps its number, new_cksn's for a new one (the re-synchronised
    vector too, the first of the HLR's new ones in their order, 33.102
    6.3.5).  Every other outcome ends the connection (Released).
    ask_hlr(msg) gives the HLR's answer to a SendAuthInfo request or None;
    on_mismatch() reports the failed authentication to the HLR (33.102
    6.3.6): a wrong RES or SRES, and the mobile's AUTHENTICATION FAILURE that
    ends it (a MAC failure, GSM authentication unacceptable, a synch failure
    again after the re-synchronisation), as the real MSC's recordings of
    TC_lu_auth_fail_mac and TC_lu_auth_resync_fail_again show."""
    resynced = False
    if msc.faults.on('auth_never_challenged', imsi):
        # the HLR's vectors taken and the mobile never challenged: the connection left as it is
        print('MM: fault: no AUTHENTICATION REQUEST after the HLR\'s vectors', flush=True)
        await asyncio.Event().wait()
    if cksn is None:
        cksn = new_cksn(c)
    while True:
        autn = vec['autn'] if umts else None
        if not umts and msc.faults.on('auth_gsm_with_autn'):
            print('A: fault: a GSM challenge with an AUTN', flush=True)
            autn = bytes(16)
        c.auth_cksn = sent = cksn
        if msc.faults.on('auth_request_cksn_7'):
            print('A: fault: AUTHENTICATION REQUEST with CKSN 7, no key', flush=True)
            sent = 7
        c.send_dtap(dtap.auth_request(vec['rand'], autn, sent))
        resp = await await_mobile(msc, c, [dtap.MM_AUTH_RESPONSE, MM_AUTH_FAILURE], timer(msc, c, 'T3260'),
                                  'the AUTHENTICATION REQUEST')
        if resp is None:
            await end(msc, c)
        if resp['type'] == dtap.MM_AUTH_RESPONSE:
            if resp.get('res') == (vec['res'] if umts else vec['sres']):
                return vec
            on_mismatch()
            await reject(msc, c, 'RES/SRES mismatch of %s' % imsi)
        cause, auts = auth_failure(resp)
        if cause != CAUSE_SYNCH_FAILURE or not umts or auts is None or resynced:
            on_mismatch()
            await reject(msc, c, 'AUTHENTICATION FAILURE #%s of %s' % (cause, imsi))
        resynced = True
        if deviates(msc, RESYNC_WITHOUT_AUTS, c):
            print('MM: fault: re-synchronisation asked without AUTS and RAND', flush=True)
            answer = await ask_hlr(gsup.sai_req(imsi))
        else:
            answer = await ask_hlr(sai_req_resync(imsi, auts, vec['rand']))
        which = 0
        if msc.faults.on('auth_resync_second_vector'):
            print('MM: fault: the second of the HLR\'s re-synchronised vectors taken', flush=True)
            which = 1
        new = gsup.auth_tuple(answer, which) if answer and answer['type'] == gsup.SAI_RES else {}
        if not all(k in new for k in ('rand', 'autn', 'res', 'ck', 'ik')):
            await reject(msc, c, 're-synchronisation of %s failed' % imsi)
        vec = new
        cksn = new_cksn(c)


# -- periodic updating and the implicit detach (24.008 4.4.2, 23.012) ---------


def configure(msc, node, line):
    """T3212 in seconds from the msc node's "timer vlr T3212 S" (0: no
    periodic updating, the default); with t3212_minutes (as a release
    seen so) its value counts minutes and is the mobile reachable timer
    itself, without the margin."""
    words = line.split()
    if node == 'config-msc' and words[:3] == ['timer', 'vlr', 'T3212'] and len(words) == 4 and \
            words[3].isdigit():
        msc.t3212 = int(words[3]) * (60 if getattr(msc, 't3212_minutes', False) else 1)


# The VLR's timers (scripted_msc.py --vlr-timer NAME=S): check, how often it
# looks for subscribers whose mobile reachable timer ran out (the real MSC
# looks once a minute; 10 s here keeps an implicit detach within the suite's
# wait for it), and margin, by how much the mobile reachable timer runs longer
# than T3212 (24.008 4.4.2's default, 4 minutes).
TIMERS = {'check': 10.0, 'margin': 240.0}
# How long after the implicit detach the fault vlr_t3212_counted_as_detach counts it: after the
# CTRL list showed the subscriber gone, as a VLR that counts as it frees the record.
T3212_COUNT_LATE = 1.0


def _reachable_secs(msc, sub):
    """The subscriber's mobile reachable timer as the VLR's settings give it
    now, None while there is no periodic updating."""
    t3212 = getattr(msc, 't3212', 0)
    if not t3212:
        return None
    if any(msc.faults.on(n, sub.imsi) for n in DETACH_AT_T3212):
        return t3212
    return t3212 + (0 if getattr(msc, 't3212_minutes', False) else TIMERS['margin'])


def reachable(msc, sub):
    """An accepted update (re)starts the subscriber's mobile reachable timer,
    whatever T3212 is then: a T3212 set later counts from this update, so
    that a shortened one expires the subscribers of earlier updates too."""
    sub.updated_at = time.monotonic()
    if getattr(msc, 'vlr_check_task', None) is None:
        msc.vlr_check_task = asyncio.get_running_loop().create_task(_check_loop(msc))


async def _check_loop(msc):
    while True:
        await asyncio.sleep(TIMERS['check'])
        expire_unreachable(msc)


def expire_unreachable(msc):
    """The VLR's check: every attached subscriber without a connection whose
    mobile reachable timer ran out since its last update is detached
    implicitly (24.008 4.4.2, 23.012) and purged at the HLR for the
    circuit-switched domain (29.002 19.1.4), as a real MSC purges it."""
    now = time.monotonic()
    for sub in list(msc.subscribers.values()):
        after = _reachable_secs(msc, sub)
        at = getattr(sub, 'updated_at', None)
        if after is None or at is None or not sub.attached or sub.conn is not None or now - at < after:
            continue
        if any(msc.faults.on(n, sub.imsi) for n in DETACH_AT_T3212):
            print('MM: fault: implicit detach of %s at T3212, without the margin' % sub.imsi, flush=True)
        print('MM: mobile reachable timer of %s expired: implicitly detached and purged' % sub.imsi,
              flush=True)
        sub.attached = False
        sub.updated_at = None
        if msc.faults.on('vlr_t3212_counted_as_detach'):
            # the faulty count comes as the VLR frees the record, after its lists showed the detach
            asyncio.get_running_loop().call_later(T3212_COUNT_LATE, msc.counters.count, 'vlr.0.detach.t3212_timeout')
        else:
            msc.counters.count('vlr.0.detach.t3212_timeout')
        if msc.gsup and msc.faults.on('implicit_detach_others_asked'):
            print('MM: fault: SendAuthInfo instead of the purge of %s' % sub.imsi, flush=True)
            msc.gsup.send(gsup.sai_req(sub.imsi))
        elif msc.gsup and msc.faults.on('implicit_detach_not_purged'):
            # a VLR that keeps the record of the subscriber it detached, marked detached
            print('MM: fault: %s detached implicitly, the HLR not told' % sub.imsi, flush=True)
        elif msc.gsup:
            empty = msc.faults.on('purge_empty_hlr_number')
            if empty:
                print('MM: fault: PURGE MS of %s with an empty HLR Number' % sub.imsi, flush=True)
            msc.gsup.send(gsup.purge_ms_req(sub.imsi, empty))
            sub.purged = True
