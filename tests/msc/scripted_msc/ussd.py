"""Supplementary services: the SS messages of 3GPP TS 24.080 on the A interface,
relayed to and from the HLR's ProcessSS sessions over GSUP.

A transaction that the mobile opens with REGISTER begins a session whose id
this MSC chooses; a session that the HLR begins reaches the subscriber on its
connection in use (a call) or, when it has none, through a paging.  FACILITY
continues a session, RELEASE COMPLETE (radio side) or END and the ProcessSS
error (GSUP side) end it.  A transaction or session that does not exist is
refused on the side it came from.  A connection that the mobile opened for SS
or that answered a paging for SS is cleared once its last transaction ended.

Transaction identifiers (24.007 11.2.3.1.3): the side that allocated the
identifier sends with TI flag 0, its peer with TI flag 1; the flag of the
MSC's own messages on a transaction is therefore 1 when the mobile opened it."""
import asyncio
import struct

import a_link
import bssmap
import dtap
import gsup
import sms
import timer_faults

PD_SS = 0x0B
CM_SERVICE_SS = 8

# Message types, 24.080 3.6 (uplink ones carry N(SD) in bit 7, masked off)
SS_RELEASE_COMPLETE = 0x2A
SS_FACILITY = 0x3A
SS_REGISTER = 0x3B
NAMES = {SS_RELEASE_COMPLETE: 'RELEASE COMPLETE', SS_FACILITY: 'FACILITY', SS_REGISTER: 'REGISTER'}

IEI_CAUSE = 0x08
IEI_FACILITY = 0x1C
IEI_SS_VERSION = 0x7F

# Cause values of 24.008 10.5.4.11 in the MSC's RELEASE COMPLETE
CAUSE_INVALID_TI = 81
CAUSE_TIMER_EXPIRY = 102
CAUSE_NORMAL_UNSPECIFIED = 31
CAUSE_TEMPORARY_FAILURE = 41

# GSUP ProcessSS
PROC_SS_REQ, PROC_SS_ERR, PROC_SS_RES = 0x20, 0x21, 0x22
GSUP_TYPES = (PROC_SS_REQ, PROC_SS_ERR, PROC_SS_RES)
IE_SESSION_ID, IE_SESSION_STATE, IE_SS_INFO = 0x30, 0x31, 0x35
STATE_BEGIN, STATE_CONTINUE, STATE_END = 1, 2, 3
# Seconds by which --ss-end-after-clear holds back the HLR's END: the clear
# of the connection goes out first.
END_AFTER_CLEAR_DELAY = 0.5
MSG_CLASS_USSD = 3
# GSUP causes are the GMM causes of 24.008 10.5.5.14
GSUP_CAUSE_IMSI_UNKNOWN = 0x02
GSUP_CAUSE_NETWORK_FAILURE = 0x11
GSUP_CAUSE_PROTOCOL_ERROR = 0x6F
# The operation code of unstructuredSS-Notify (24.080 4.5).
USS_NOTIFY = 61

# The longest SS info of a session the HLR begins: the Facility of the REGISTER that carries it
# to the mobile, 247 octets behind that message's four of header in the 251 of a layer 3 message
# (24.080 2.4.1, 24.008 10.5.4.15); a longer one is refused with cause #96 (invalid mandatory
# information).
SS_INFO_MAX = 247
GSUP_CAUSE_INVALID_MANDATORY_INFO = 96
# The Reject component (24.080 3.6.1) that refuses a REGISTER or FACILITY whose Facility holds
# no component: invoke id not derivable (NULL), general problem "badly structured component"
# (3.6.7).
REJECT_UNUSABLE = bytes([0xA4, 0x05, 0x05, 0x00, 0x80, 0x01, 0x02])

# How long a paging for a network-initiated session is waited for: the MSC's paging expiry (the
# suite's MSC_Settings.mp_msc_paging_expiry), as the real MSC gives it up.
PAGING_WAIT = 10.0
# How long a connection opened for SS may stay without a transaction, and
# the bound on one with transactions (the guard timer may be switched off).
FIRST_TRANSACTION_WAIT = 5.0
CONNECTION_BOUND = 60.0
# The guard of a session without a configured one (the VTY's default).
DEFAULT_GUARD = 30


def decode(l3):
    """dict with tid, flag, type and the facility and cause element values
    (None when absent); ValueError on a malformed message."""
    if len(l3) < 2 or l3[0] & 0x0F != PD_SS:
        raise ValueError('not an SS message: %s' % bytes(l3).hex())
    m = {'tid': (l3[0] >> 4) & 0x07, 'flag': l3[0] >> 7, 'type': l3[1] & 0x3F,
         'facility': None, 'cause': None, 'ss_version': None}
    body = bytes(l3[2:])
    if m['type'] == SS_FACILITY:
        # the Facility is mandatory here, LV
        if not body or 1 + body[0] > len(body):
            raise ValueError('FACILITY with a bad Facility length')
        m['facility'] = body[1:1 + body[0]]
        return m
    if m['type'] not in (SS_REGISTER, SS_RELEASE_COMPLETE):
        raise ValueError('SS message type 0x%02x' % m['type'])
    i = 0
    while i < len(body):
        if i + 2 > len(body) or i + 2 + body[i + 1] > len(body):
            raise ValueError('SS element 0x%02x runs past the message' % body[i])
        iei, v = body[i], body[i + 2:i + 2 + body[i + 1]]
        if iei == IEI_FACILITY:
            m['facility'] = v
        elif iei == IEI_CAUSE:
            m['cause'] = v
        elif iei == IEI_SS_VERSION:
            m['ss_version'] = v
        i += 2 + len(v)
    return m


def ss(tid, flag, msg_type, body=b''):
    return bytes([(flag << 7) | ((tid & 0x07) << 4) | PD_SS, msg_type]) + bytes(body)


def register(tid, facility, ss_version=None):
    """The network's REGISTER: Facility only, no SS version (24.080 2.4),
    unless a (faulty) ss_version is given."""
    body = bssmap.tlv(IEI_FACILITY, facility)
    if ss_version is not None:
        body += bssmap.tlv(IEI_SS_VERSION, [ss_version])
    return ss(tid, 0, SS_REGISTER, body)


def ussd_notify_facility(level, text):
    """The Facility of the USSD notification the VTY's "ussd-notify" sends: one Invoke of
    unstructuredSS-Notify (24.080 4.5, operation code 61) whose USSD-Arg carries the text in
    the default alphabet (data coding scheme 0x0F, 23.038) and the level as its alertingPattern,
    alertingLevel-0 to -2 (29.002 AlertingPattern)."""
    arg = (bssmap.tlv(0x04, [0x0F]) + bssmap.tlv(0x04, sms.pack_7bit(text)) +
           bssmap.tlv(0x04, [level]))
    invoke = bssmap.tlv(0x02, [1]) + bssmap.tlv(0x02, [USS_NOTIFY]) + bssmap.tlv(0x30, arg)
    return bssmap.tlv(0xA1, invoke)


def cause_past_end(value):
    """A Cause whose length octet claims 4 octets where 2 follow: octet 3 and the value, no
    diagnostic (a fault; 24.008 10.5.4.11)."""
    return bytes([4, 0xE0, 0x80 | value])


def facility(tid, flag, fac):
    return ss(tid, flag, SS_FACILITY, bytes([len(fac)]) + bytes(fac))


def release_complete(tid, flag, fac=None, cause=None, cause_element=None):
    """cause_element: the Cause's octets after its IEI as given (a faulty one), in place of
    the well-formed element of cause."""
    body = b''
    if cause_element is not None:
        body += bytes([IEI_CAUSE]) + bytes(cause_element)
    elif cause is not None:
        body += bytes([IEI_CAUSE]) + dtap.cc_cause(cause)
    if fac is not None:
        body += bssmap.tlv(IEI_FACILITY, fac)
    return ss(tid, flag, SS_RELEASE_COMPLETE, body)


def proc_ss(msg_type, imsi, sid, state, ss_info=None, cause=None):
    """A ProcessSS message: IMSI, the cause of an error, session id and state,
    the SS info when there is one, and the USSD message class."""
    ies = [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi))]
    if cause is not None:
        ies.append((gsup.IE_CAUSE, [cause]))
    ies += [(IE_SESSION_ID, sid), (IE_SESSION_STATE, [state])]
    if ss_info is not None:
        ies.append((IE_SS_INFO, ss_info))
    ies.append((gsup.IE_MSG_CLASS, [MSG_CLASS_USSD]))
    return gsup.encode(msg_type, ies)


def proc_ss_refused(imsi, sid, cause):
    """The PROC-SS-ERR that refuses an HLR's request for a session the MSC cannot serve (an
    unknown subscriber, no session to continue): the MSC's GSUP layer answers it before any
    session exists, so it carries no message class but the MSC's name as Source Name, as the
    real MSC's recordings of TC_mt_ussd_for_unknown_subscr and TC_proc_ss_for_unknown_session
    show."""
    return gsup.encode(PROC_SS_ERR, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)), (gsup.IE_CAUSE, [cause]),
                                     (IE_SESSION_ID, sid), (IE_SESSION_STATE, [STATE_END]),
                                     (sms.IE_SOURCE_NAME, sms.SOURCE_NAME)])


class Session:
    """One ProcessSS session and the radio-side transaction it rides on."""

    def __init__(self, sub, sid, mo):
        self.sub, self.sid, self.mo = sub, sid, mo
        self.conn = self.tid = None
        # A transaction the HLR never heard of (the faulty refusal that leaves it open).
        self.hlr_unaware = False
        self.pending = None     # the HLR's first Facility, sent once connected
        self.guard = None
        self.paging = None

    @property
    def flag(self):
        return 1 if self.mo else 0

    @property
    def key(self):
        return (self.conn, self.tid, self.mo)


class SsService:
    def __init__(self, msc):
        self.msc = msc
        self.sessions = {}      # (imsi, sid) -> Session
        self.trans = {}         # (connection, tid, opened by the mobile) -> Session
        self.idle = {}          # SS connection -> Event set when nothing is open on it
        self.next_sid = 0x10000001

    # -- helpers --------------------------------------------------------------
    def _hlr(self, msg):
        if self.msc.gsup:
            self.msc.gsup.send(msg)

    def guard_timeout(self):
        if self.msc.faults.on('ncss_guard_sets_mncc_guard'):
            # its setting went to the MNCC guard (vty_ctrl.py): the sessions keep the default
            return DEFAULT_GUARD
        for node, line in reversed(self.msc.config):
            words = line.split()
            if node == 'config-msc' and words[:2] == ['ncss', 'guard-timeout'] and len(words) == 3:
                return int(words[2])
        return DEFAULT_GUARD

    def _touch(self, s):
        """(Re)starts the session's guard on each message of either side; a
        guard of 0 is switched off."""
        if s.guard:
            s.guard.cancel()
            s.guard = None
        t = self.guard_timeout()
        if t > 0:
            s.guard = asyncio.get_running_loop().call_later(t, self._expire, s)

    def _open_on(self, c):
        return any(k[0] is c for k in self.trans)

    def _add(self, s):
        self.sessions[(s.sub.imsi, s.sid)] = s
        self._touch(s)

    def _end(self, s):
        self.sessions.pop((s.sub.imsi, s.sid), None)
        if s.guard:
            s.guard.cancel()
        if s.paging:
            s.paging.cancel()
        if s.conn is not None:
            self.trans.pop(s.key, None)
            self._changed(s.conn)

    def _changed(self, c):
        ev = self.idle.get(c)
        if ev is not None and not self._open_on(c):
            ev.set()

    def _expire(self, s):
        print('SS: guard timer of session %s of %s expired' % (s.sid.hex(), s.sub.imsi), flush=True)
        if s.conn is not None:
            element = None
            if self.msc.faults.on('ss_guard_cause_length_past_end'):
                print('SS: fault: RELEASE COMPLETE at the guard with a Cause of length 4, 2 octets after it',
                      flush=True)
                element = cause_past_end(CAUSE_TIMER_EXPIRY)
            s.conn.send_dtap(release_complete(s.tid, s.flag, cause=CAUSE_TIMER_EXPIRY, cause_element=element))
        self._hlr(proc_ss(PROC_SS_ERR, s.sub.imsi, s.sid, STATE_END, cause=GSUP_CAUSE_NETWORK_FAILURE))
        self._end(s)

    # -- the radio side -------------------------------------------------------
    def on_item(self, c, item):
        """An item of connection c from the BSC; True when it was an SS
        message, which this service takes."""
        if item[0] != 'dtap' or not item[2] or item[2][0] & 0x0F != PD_SS:
            return False
        try:
            m = decode(item[2])
        except ValueError as e:
            print('SS: dropped: %s' % e, flush=True)
            return True
        mo = m['flag'] == 0
        s = self.trans.get((c, m['tid'], mo))
        unusable = m['type'] in (SS_REGISTER, SS_FACILITY) and not m['facility']
        if unusable and s is not None and m['type'] == SS_FACILITY and \
                self.msc.faults.on('ss_unusable_facility_relayed'):
            print('SS: fault: the FACILITY without a usable Facility relayed to the HLR', flush=True)
            unusable = False
        if unusable and (s is not None or (mo and m['type'] == SS_REGISTER and c.sub is not None)):
            self._refuse_unusable(c, m, s)
        elif s is None and mo and m['type'] == SS_REGISTER and c.sub is not None:
            self._begin_mo(c, m)
        elif s is None:
            self._stray(c, m)
        elif m['type'] == SS_FACILITY:
            self._touch(s)
            sid = s.sid
            if not s.mo and self.msc.faults.on('lu_and_mt_ussd_notification', s.sub.imsi):
                print('SS: fault: the answer of %s relayed under another session id' % s.sub.imsi,
                      flush=True)
                sid = sid[:-1] + bytes([sid[-1] ^ 0xFF])
            self._hlr(proc_ss(PROC_SS_REQ, s.sub.imsi, sid, STATE_CONTINUE, m['facility']))
        elif m['type'] == SS_RELEASE_COMPLETE and s.hlr_unaware:
            self._end(s)
        elif m['type'] == SS_RELEASE_COMPLETE:
            if len(item[2]) == 2 and self.msc.faults.on('ss_release_complete_bare_dropped', s.sub.imsi):
                # as an MSC that takes a message of two octets for no SS message
                print('SS: fault: the RELEASE COMPLETE without elements dropped', flush=True)
                return True
            end = proc_ss(PROC_SS_REQ, s.sub.imsi, s.sid, STATE_END, m['facility'])
            if self.msc.ss_end_after_clear:
                asyncio.get_event_loop().call_later(END_AFTER_CLEAR_DELAY, self._hlr, end)
            else:
                self._hlr(end)
            self._end(s)
        # a second REGISTER on an open transaction is ignored
        return True

    def _refuse_unusable(self, c, m, s):
        """A REGISTER or FACILITY of the mobile whose Facility holds no component (none, or an
        empty one): a Reject component in the RELEASE COMPLETE that ends the transaction
        (24.080 3.6.1; 24.008 8.5), and with it the session the HLR had begun."""
        name = NAMES[m['type']]
        print('SS: %s without a usable Facility on transaction %d: rejected' % (name, m['tid']), flush=True)
        imsi = c.sub.imsi if c.sub is not None else None
        if self.msc.faults.on('ss_reject_in_facility_' + name.lower(), imsi):
            print('SS: fault: the Reject sent in a FACILITY, the transaction left open', flush=True)
            c.send_dtap(facility(m['tid'], 1 - m['flag'], REJECT_UNUSABLE))
            if s is None:
                s = Session(c.sub, b'', mo=True)
                s.conn, s.tid, s.hlr_unaware = c, m['tid'], True
                self.trans[s.key] = s
            return
        c.send_dtap(release_complete(m['tid'], 1 - m['flag'], fac=REJECT_UNUSABLE))
        if s is not None:
            if self.msc.faults.on('ss_session_end_missing', imsi):
                # the real MSC's: the HLR's session left open
                print('SS: fault: the session towards the HLR not ended with the transaction', flush=True)
            else:
                self._hlr(proc_ss(PROC_SS_REQ, s.sub.imsi, s.sid, STATE_END))
            self._end(s)
        elif c in self.idle:
            self._changed(c)

    def _begin_mo(self, c, m):
        s = Session(c.sub, struct.pack('>I', self.next_sid), mo=True)
        self.next_sid += 1
        s.conn, s.tid = c, m['tid']
        self.trans[s.key] = s
        self._add(s)
        state = STATE_BEGIN
        if self.msc.faults.on('lu_and_mo_ussd_single_request', s.sub.imsi):
            print('SS: fault: the session of %s opened as a continuation' % s.sub.imsi, flush=True)
            state = STATE_CONTINUE
        self._hlr(proc_ss(PROC_SS_REQ, s.sub.imsi, s.sid, state, m['facility']))
        if state == STATE_BEGIN:
            self.msc.counters.ss_forwarded()

    def _stray(self, c, m):
        """A message for a transaction this MSC does not have: released, with
        the flag of the other side (24.080 4.2, 24.008 8.3)."""
        print('SS: %s for unknown transaction %d (flag %d) released' %
              (NAMES.get(m['type'], m['type']), m['tid'], m['flag']), flush=True)
        # A RELEASE COMPLETE needs no answer (24.008 8.3.1); a real MSC sends one.
        if m['type'] != SS_RELEASE_COMPLETE or self.msc.ss_stray_release_answered:
            cause = CAUSE_INVALID_TI
            if self.msc.faults.on('ss_unknown_ti_no_cause'):
                print('SS: fault: released without a cause', flush=True)
                cause = None
            elif self.msc.faults.on('ss_unknown_ti_wrong_cause'):
                print('SS: fault: released with #111', flush=True)
                cause = 111
            c.send_dtap(release_complete(m['tid'], 1 - m['flag'], cause=cause))
        if m['type'] == SS_RELEASE_COMPLETE and self.msc.faults.on('ss_stray_release_clear_at_guard'):
            # The connection is left as it was: the wait for its first
            # transaction ends at the guard and clears it then.
            print('SS: fault: the connection kept after the stray RELEASE COMPLETE until the guard', flush=True)
            return
        if c in self.idle:
            self._changed(c)
        elif not any(call.c is c for call in self.msc.calls.values()):
            # A connection that was opened for something else and holds
            # nothing: whoever waits on it learns that it is done.
            c.queue.put_nowait(('ss', 'stray'))

    @staticmethod
    def setup_or_stray(item):
        """For the wait on a connection accepted for a call: the CC SETUP
        or EMERGENCY SETUP (decoded), or 'stray' after a stray SS message;
        None otherwise."""
        if item == ('ss', 'stray'):
            return 'stray'
        if item[0] == 'dtap':
            m = dtap.decode(item[2])
            if m['pd'] == dtap.PD_CC and m['type'] in (dtap.CC_SETUP, dtap.CC_EMERG_SETUP):
                return m
        return None

    async def serve(self, c):
        """Holds connection c, opened for SS, until the last of its
        transactions ended (or none began in time), then clears it.  A
        CLEAR REQUEST of the BSC clears it at once; a connection that went
        away ends its sessions towards the HLR."""
        ev = self.idle.setdefault(c, asyncio.Event())
        loop = asyncio.get_running_loop()
        gone = False
        try:
            while not ev.is_set() and not c.released:
                wait = CONNECTION_BOUND if self._open_on(c) else FIRST_TRANSACTION_WAIT
                idle = loop.create_task(ev.wait())
                item = loop.create_task(c.recv(wait))
                await asyncio.wait({idle, item}, return_when=asyncio.FIRST_COMPLETED)
                idle.cancel()
                if not item.done():
                    item.cancel()
                    continue
                try:
                    got = item.result()
                except a_link.Closed:
                    gone = True
                    break
                if got is None:
                    if self._open_on(c) and wait < CONNECTION_BOUND:
                        continue
                    break
                if got[0] == 'bssmap' and got[1][:1] == bytes([bssmap.CLEAR_REQUEST]):
                    break
                # anything else on a connection for SS is for nobody here
        finally:
            self.idle.pop(c, None)
        for s in [s for s in self.sessions.values() if s.conn is c]:
            if self.msc.faults.on('ss_session_end_missing_at_release', s.sub.imsi):
                # the real MSC's: the HLR's session left open
                print('SS: fault: the session towards the HLR not ended with its connection', flush=True)
                self._end(s)
                continue
            self._hlr(proc_ss(PROC_SS_ERR, s.sub.imsi, s.sid, STATE_END,
                              cause=GSUP_CAUSE_NETWORK_FAILURE))
            self._end(s)
        if gone:
            c.released = True
            return
        await self.msc.clear(c)

    # -- the HLR side ---------------------------------------------------------
    def on_gsup(self, m):
        imsi = m.get('imsi')
        sid = m['ies'].get(IE_SESSION_ID)
        state = (m['ies'].get(IE_SESSION_STATE) or b'\x00')[0]
        info = m['ies'].get(IE_SS_INFO)
        if imsi is None or sid is None:
            print('GSUP: ProcessSS without IMSI or session id dropped', flush=True)
            return
        s = self.sessions.get((imsi, sid))
        if s is None and m['type'] == PROC_SS_REQ:
            sub = self.msc.subscribers.get(imsi)
            self.msc.counters.ss_mt_request(sub is not None and sub.attached)
        if s is None and m['type'] == PROC_SS_REQ and state == STATE_BEGIN and info and len(info) > SS_INFO_MAX:
            if self.msc.faults.on('gsup_limit_as_recorded'):
                print('SS: fault: SS info of %d octets relayed whole' % len(info), flush=True)
            elif not self.msc.faults.on('gsup_limit_truncated'):
                print('SS: SS info of %d octets, at most %d: refused' % (len(info), SS_INFO_MAX), flush=True)
                self._hlr(proc_ss_refused(imsi, sid, GSUP_CAUSE_INVALID_MANDATORY_INFO))
                return
            else:
                print('SS: fault: SS info of %d octets cut to %d and relayed' % (len(info), SS_INFO_MAX), flush=True)
                info = info[:SS_INFO_MAX]
        if s is None:
            if m['type'] == PROC_SS_REQ and state == STATE_BEGIN:
                self._begin_mt(imsi, sid, info)
            elif m['type'] == PROC_SS_REQ:
                # no session to continue or end: refused, the session ends
                self._hlr(proc_ss_refused(imsi, sid, GSUP_CAUSE_PROTOCOL_ERROR))
            return
        if m['type'] == PROC_SS_ERR:
            # the HLR aborts: the transaction is released without a Facility, with cause #41
            # temporary failure as the real MSC's recording of TC_proc_ss_abort shows (the
            # Cause is optional there, 24.080 2.5)
            if s.conn is not None:
                element = None
                if self.msc.faults.on('ss_abort_cause_length_past_end'):
                    print('SS: fault: RELEASE COMPLETE at the abort with a Cause of length 4, 2 octets after it',
                          flush=True)
                    element = cause_past_end(CAUSE_NORMAL_UNSPECIFIED)
                elif self.msc.faults.on('ss_abort_cause_value_ext_bit'):
                    print('SS: fault: RELEASE COMPLETE at the abort with a Cause whose value octet has '
                          'its extension bit 0', flush=True)
                    element = bytes([2, 0xE0, CAUSE_NORMAL_UNSPECIFIED])
                s.conn.send_dtap(release_complete(s.tid, s.flag, cause=CAUSE_TEMPORARY_FAILURE,
                                                  cause_element=element))
            self._end(s)
            return
        if m['type'] != PROC_SS_REQ:
            return
        if s.conn is None:
            # still paging: an END withdraws the session
            if state == STATE_END:
                self._end(s)
            return
        if state == STATE_END:
            s.conn.send_dtap(release_complete(s.tid, s.flag, fac=info))
            self._end(s)
        elif info is not None:
            self._touch(s)
            s.conn.send_dtap(facility(s.tid, s.flag, info))

    def _begin_mt(self, imsi, sid, info):
        sub = self.msc.subscribers.get(imsi)
        if sub is None or not sub.attached:
            cause = GSUP_CAUSE_IMSI_UNKNOWN
            if self.msc.faults.on('mt_ussd_for_unknown_subscr'):
                print('SS: fault: the unknown %s refused with network failure' % imsi, flush=True)
                cause = GSUP_CAUSE_NETWORK_FAILURE
            self._hlr(proc_ss_refused(imsi, sid, cause))
            return
        if info is None:
            self._hlr(proc_ss(PROC_SS_ERR, imsi, sid, STATE_END, cause=GSUP_CAUSE_PROTOCOL_ERROR))
            return
        s = Session(sub, sid, mo=False)
        s.pending = info
        self._add(s)
        if sub.conn is not None and not sub.conn.released:
            self._open_mt(s, sub.conn)
            return
        self.msc.paging_waiters[imsi] = self._paged
        self.msc.page(sub, for_call=False)
        wait = timer_faults.seconds(self.msc.faults, 'ss_paging', PAGING_WAIT, imsi)
        s.paging = asyncio.get_running_loop().call_later(wait, self._paging_failed, s)

    def vty_notify(self, imsi, level, text):
        """The VTY's "subscriber imsi IMSI ussd-notify LEVEL TEXT": a notification on the
        subscriber's connection in use, a network transaction of its own, its REGISTER and
        the RELEASE COMPLETE that ends it sent back to back; the mobile's answer then finds
        the transaction released.  The answer lines of the command."""
        sub = self.msc.subscribers.get(imsi)
        if sub is None or not sub.attached:
            return ['%% No subscriber found for imsi %s' % imsi]
        c = sub.conn
        if c is None or c.released:
            return ['%% An active connection is required for subscriber %s' % imsi]
        used = {k[1] for k in self.trans if k[0] is c and not k[2]}
        tid = min(t for t in range(7) if t not in used)
        if self.msc.faults.on('ussd_notify_level_in_text'):
            print('SS: fault: the notification\'s alerting level %d in front of its text' % level, flush=True)
            text = '%d %s' % (level, text)
        self.msc.counters.vty_notify_ti(c, tid)
        c.send_dtap(register(tid, ussd_notify_facility(level, text)))
        c.send_dtap(release_complete(tid, 0))
        return []

    def _paging_failed(self, s):
        s.paging = None
        if s.conn is not None:
            return
        print('SS: paging of %s unanswered' % s.sub.imsi, flush=True)
        self.msc.paging_waiters.pop(s.sub.imsi, None)
        cause = GSUP_CAUSE_NETWORK_FAILURE
        if self.msc.faults.on('proc_ss_paging_fail_cause'):
            print('SS: fault: PROC-SS-ERR "IMSI unknown" for the unanswered paging', flush=True)
            cause = GSUP_CAUSE_IMSI_UNKNOWN
        self._hlr(proc_ss(PROC_SS_ERR, s.sub.imsi, s.sid, STATE_END, cause=cause))
        self._end(s)

    async def _paged(self, c):
        """The subscriber answered the paging on c: its waiting sessions get
        their transactions there, and c is held for them."""
        self.idle[c] = asyncio.Event()
        for s in [s for s in self.sessions.values() if s.sub is c.sub and s.conn is None]:
            if s.paging:
                s.paging.cancel()
                s.paging = None
            self._open_mt(s, c)
        await self.serve(c)

    def _open_mt(self, s, c):
        """The network's transaction on c: the lowest identifier it has free."""
        used = {k[1] for k in self.trans if k[0] is c and not k[2]}
        free = [t for t in range(7) if t not in used]
        if not free:
            self._hlr(proc_ss(PROC_SS_ERR, s.sub.imsi, s.sid, STATE_END, cause=GSUP_CAUSE_NETWORK_FAILURE))
            self._end(s)
            return
        s.conn, s.tid = c, free[0]
        self.trans[s.key] = s
        self._touch(s)
        if self.msc.faults.on('gsup_ss_limit_cleared', s.sub.imsi):
            print('SS: fault: the connection of the paging response cleared, no REGISTER', flush=True)
            s.pending = None
            asyncio.ensure_future(self.msc.clear(c))
            return
        version = None
        if self.msc.faults.on('mt_ussd_register_ss_version'):
            print('SS: fault: the network REGISTER with an SS version indicator', flush=True)
            version = 0
        l3 = register(s.tid, s.pending, version)
        if len(l3) > 255 and self.msc.faults.on('gsup_limit_as_recorded'):
            print('SS: fault: a REGISTER of %d octets sent with a DTAP length that wrapped to %d' %
                  (len(l3), len(l3) % 256), flush=True)
            l3 = l3[:len(l3) % 256]
        c.send_dtap(l3)
        s.pending = None
