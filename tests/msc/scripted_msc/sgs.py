"""The VLR's side of the SGs interface (3GPP TS 29.118) towards the MME: an
SCTP server (one-to-one sockets, one SGsAP message per SCTP message, payload
protocol identifier 0), the SGs association state of each subscriber, the
location update with the HLR behind it, the reset procedures of both sides
(MME and VLR failure), the MME's TMSI confirmation, the detach procedures and
the release of NAS signalling that no association covers, and short
messages in the NAS container of the unit data (29.118 5.10): the MSC's SMS
service (sms.py) serves them on an SgsConn as it serves them on an A
connection.

Like a VLR that has just restarted (the VLR failure procedure), the MSC opens every new SCTP
association with a RESET-INDICATION of its own.  It sends it once and does not
wait for the acknowledgement: the suite's MME hands a message without IMSI to
its unit-data callback, which acknowledges nothing, and a repeated reset could
reach a subscriber's handler in the middle of its test.

The reset that a location update without HLR starts is the VLR reset procedure
in full: timer Ts11 supervises it, and each expiry before the MME's RESET-ACK
sends the RESET-INDICATION again, at most Ns11 times."""
import asyncio
import os

import bssmap
import gsup
import hlr_causes
import mm_info
import sctp_assoc
import sgsap
import sms
import timer_faults

STATE_NULL = 'SGs-NULL'
STATE_LA_UPDATE_PRESENT = 'SGs-LA-UPDATE-PRESENT'
STATE_ASSOCIATED = 'SGs-ASSOCIATED'
CTRL_STATE_PREFIX = 'fsm.SGs-UE.id.imsi:'
CTRL_STATE_SUFFIX = '.state'

# TS 24.008 10.5.3.6 cause for an update the HLR did not answer.
CAUSE_NETWORK_FAILURE = 0x11
# How long the VLR waits for the MME's answer to a paging before it gives
# the paging up (a call's with a SERVICE-ABORT-REQUEST): 10 s, the MSC's
# paging expiry, as a real MSC's SERVICE-ABORT-REQUEST follows its paging.
T_PAGING = 10.0
# The causes (24.008 10.5.4.11) towards call control of a call whose paging the MME rejected.
CAUSE_USER_BUSY = 17
CAUSE_SUBSCRIBER_ABSENT = 20
# Service indicator of the paging and the MME's SERVICE-REQUEST (29.118 8.14, 8.17).
SERVICE_CS_CALL = 1
SERVICE_SMS = 2
# The VLR's timer of its reset procedure (TS 29.118, VLR reset: Ts11 guards the wait for
# the MME's RESET-ACK), in seconds; scripted_msc.py --sgs-timer Ts11=SECONDS shortens it
# for a quick run.  3GPP leaves the value to the operator.
TIMERS = {'Ts11': 4.0}
# How often the VLR repeats an unacknowledged RESET-INDICATION (its counter Ns11), as
# "counter ns11 N" in node sgs sets it.
COUNTERS = {'Ns11': 2}


def configure(faults, node, line):
    """The sgs node's counter setting: "counter ns11 N" (0 to 255 here)."""
    words = line.split()
    if node != 'config-sgs' or words[:2] != ['counter', 'ns11'] or len(words) != 3:
        return None
    if not words[2].isdigit() or int(words[2]) > 255:
        return '% Unknown command.'
    if faults.on('sgs_ns11_ignored'):
        print('SGs: fault: "%s" accepted and ignored, Ns11 stays %d' % (line, COUNTERS['Ns11']), flush=True)
        return None
    COUNTERS['Ns11'] = int(words[2])
    return None


class Association(sctp_assoc.Association):
    """One SCTP association with an MME: whole SGsAP messages in and out."""

    iface = 'sgs'

    def __init__(self, sock, peer, log, index):
        super().__init__(sock, log, index)
        self.peer = peer
        self.mme_name = None
        self.ts11 = None         # Ts11 of the VLR's reset while its RESET-ACK is awaited

    def send(self, msg):
        if self.closed:
            print('SGs: association %d closed; dropped %s' % (self.index, msg.hex()), flush=True)
            return
        self.log.record('sgs', 'tx', msg, assoc=self.index)
        try:
            # One send, one SCTP message: the MME takes each message whole.
            self.sock.send(msg)
        except OSError as e:
            print('SGs: association %d: send failed: %s' % (self.index, e), flush=True)

    def close(self):
        if self.ts11 is not None:
            self.ts11.cancel()
            self.ts11 = None
        super().close()


class Released(Exception):
    """The subscriber's NAS signalling over SGs ended while a procedure waited on it."""


class SgsConn:
    """The NAS signalling of one subscriber over SGs, as the MSC's procedures
    use a RAN connection: what they send as DTAP goes to the MME in a
    DOWNLINK-UNITDATA, what the UPLINK-UNITDATA carries comes in as DTAP, and
    the release is the VLR's RELEASE-REQUEST, without a cause (29.118 8.23)."""

    def __init__(self, sgs, a, sub):
        self.sgs, self.a, self.sub = sgs, a, sub
        self.queue = asyncio.Queue()
        self.released = False

    def send(self, bssap_pdu):
        kind = bssmap.decode_bssap(bssap_pdu)
        if self.released or kind[0] != 'dtap':
            print('SGs: not sent for %s: %s' % (self.sub.imsi, bytes(bssap_pdu).hex()), flush=True)
            return
        if self.sgs.faults.on('sgs_downlink_unitdata_withheld', self.sub.imsi):
            # the mobile's NAS messages served, the answers never sent to the MME
            print('SGs: fault: no DOWNLINK-UNITDATA for %s: %s' % (self.sub.imsi, bytes(bssap_pdu).hex()), flush=True)
            return
        self.sgs.msc.counters.downlink(self, bssap_pdu)
        nas = bytes(kind[2])
        if (len(nas) > 1 and nas[0] & 0x0F == sms.PD_SMS and nas[0] & 0x80 and
                self.sgs.faults.on('sgs_cp_ti_flag', self.sub.imsi)):
            # the answer on the mobile's transaction under the flag of one the network opened
            print('SGs: fault: CP message 0x%02x for %s with transaction identifier flag 0' %
                  (nas[1], self.sub.imsi), flush=True)
            nas = bytes([nas[0] & 0x7F]) + nas[1:]
        self.a.send(sgsap.downlink_unitdata(self.sub.imsi, nas))

    def item(self, nas):
        """The mobile's NAS message as the MSC's procedures take DTAP, counted
        as it comes."""
        # the SMS service's DLCI, SAPI 3: over SGs the MME carries the message without one
        item = ('dtap', sms.DLCI_SAPI3, nas)
        self.sgs.msc.counters.sgs_sms_submitted(nas)
        self.sgs.msc.counters.uplink(self, item)
        return item

    def uplink(self, nas):
        self.queue.put_nowait(self.item(nas))

    async def recv(self, timeout):
        """The next ('dtap', dlci, l3) of the mobile; None after timeout; raises
        Released once the signalling ended (a detach, an A-interface update)."""
        try:
            item = await asyncio.wait_for(self.queue.get(), timeout)
        except asyncio.TimeoutError:
            return None
        if item is None:
            raise Released()
        return item

    def end(self):
        """Ended by the VLR's other procedures: nothing more goes out on it."""
        self.released = True
        self.queue.put_nowait(None)

    async def clear(self):
        if self.released:
            return
        self.released = True
        if self.sgs.conns.get(self.sub.imsi) is self:
            del self.sgs.conns[self.sub.imsi]
        if self.sgs.faults.on('sgs_release_withheld', self.sub.imsi):
            print('SGs: fault: no RELEASE-REQUEST at the end of the signalling of %s' % self.sub.imsi, flush=True)
            return
        if self.sgs.faults.on('sgs_release_cause_imsi_unknown'):
            print('SGs: fault: RELEASE-REQUEST of %s with the SGs cause IMSI unknown' % self.sub.imsi, flush=True)
            self.a.send(sgsap.release_request(self.sub.imsi, sgsap.CAUSE_IMSI_UNKNOWN))
            return
        self.a.send(sgsap.release_request(self.sub.imsi))


# The VLR name the MSC gives on SGs (the suite's MSC_Settings.mp_vlr_name; --vlr-name sets
# another).
VLR_NAME = 'vlr.example.net'


class SgsInterface:
    """The MSC's SGs interface: listens for the MMEs' associations and serves
    every subscriber's SGs procedures on the association it came from."""

    def __init__(self, msc, log, vlr_name):
        self.msc, self.log, self.vlr_name = msc, log, vlr_name
        self.faults = msc.faults
        self.state = {}          # IMSI -> SGs association state
        self.assoc_of = {}       # IMSI -> the association of its last location update
        self.pending_tmsi = {}   # IMSI -> TMSI assigned, not yet confirmed
        self.lai_of = {}         # IMSI -> location area of its last SGs update
        # IMSI -> (timer, service) of a paging not yet answered: what it is for
        # (SERVICE_CS_CALL, SERVICE_SMS)
        self.paging = {}
        self.conns = {}          # IMSI -> its NAS signalling over SGs (SgsConn) while open
        self.eutran_plmn_of = {}  # IMSI -> the PLMN of the TAI of its last SGs update
        self.associations = []
        self.listener = None

    # -- the SCTP server ---------------------------------------------------
    def listen(self, host, port):
        """Binds the listening socket; raises OSError where the kernel has no
        SCTP."""
        self.listener = sctp_assoc.listen(host, port)
        return self.listener.getsockname()[1]

    async def run(self):
        loop = asyncio.get_running_loop()
        async for conn, peer in sctp_assoc.accepted(self):
            a = Association(conn, peer, self.log, len(self.associations))
            self.associations.append(a)
            a.start(loop)
            loop.create_task(self.serve(a))

    def close(self):
        for timer, _ in self.paging.values():
            timer.cancel()
        if self.listener is not None:
            self.listener.close()
        for a in self.associations:
            a.close()

    async def serve(self, a):
        print('SGs: association %d from %s:%d' % ((a.index,) + tuple(a.peer[:2])), flush=True)
        if not self.msc.sgs_no_reset_at_start:
            a.send(sgsap.reset_indication(self.vlr_name))
        while True:
            data = await a.queue.get()
            if data is None:
                break
            if self.msc.sgs_delay:
                # Each one late, one after the other, so in their order (--sgs-delay).
                await asyncio.sleep(self.msc.sgs_delay)
            try:
                m = sgsap.decode(data)
            except ValueError as e:
                print('SGs: association %d: %s: %s' % (a.index, e, data.hex()), flush=True)
                a.send(sgsap.status(sgsap.CAUSE_INVALID_MANDATORY_IE, data))
                continue
            missing = sgsap.missing_mandatory(m)
            if missing is not None:
                # 29.118 7: the message refused, its mandatory element missing, whatever its
                # subscriber's state
                print('SGs: association %d: %s without its mandatory element 0x%02x: STATUS' %
                      (a.index, sgsap.NAMES.get(m['type'], 'message type 0x%02x' % m['type']), missing),
                      flush=True)
                self.status(a, sgsap.CAUSE_MISSING_MANDATORY_IE, data, m.get('imsi'))
                continue
            if not self.within_limits(a, m, data):
                continue
            await self.on_message(a, m, data)
        print('SGs: association %d closed' % a.index, flush=True)
        a.close()

    def within_limits(self, a, m, raw):
        """False when a mandatory element of the MME's message is longer than 29.118 allows:
        the message is refused with an SGsAP-STATUS, SGs cause "Invalid mandatory information"
        (29.118 7), "Conditional IE error" for the RESET-INDICATION's conditional MME name
        (sgsap.limit_cause), naming the IMSI where that is not the element at fault; a NAS
        message container, whose CP message ends where it says, is taken.  Under the fault
        sgs_limit_truncated the element is cut to its longest value and the message served, as a
        VLR that copies it into a buffer of that size does; under sgs_reset_limit_other_answers
        the reset with a name one octet too long is left unanswered, one longer still refused
        with "Invalid mandatory information", as a VLR that takes the name for a mandatory
        element does."""
        bad = sgsap.over_long(m)
        if bad is None:
            return True
        iei, n, longest = bad
        if m['type'] == sgsap.RESET_INDICATION and self.faults.on('sgs_reset_limit_other_answers'):
            if n <= longest + 1:
                print('SGs: fault: the MME reset with a name of %d octets left unanswered' % n, flush=True)
                return False
            print('SGs: fault: the MME reset with a name of %d octets refused as invalid mandatory information' % n,
                  flush=True)
            self.status(a, sgsap.CAUSE_INVALID_MANDATORY_IE, raw, m.get('imsi'))
            return False
        if iei == sgsap.IE_NAS_CONTAINER:
            # the container's CP message defines its own end: handed to the SMS entity whole,
            # which takes the CP-DATA and ignores what follows it, as the real MSC did (29.118 7
            # reads a length beyond the defined one as no syntactical error)
            print('SGs: NAS message container of %d octets, at most %d: its CP message taken' % (n, longest),
                  flush=True)
            return True
        if self.faults.on('sgs_limit_truncated', m.get('imsi', '')[:15]):
            print('SGs: fault: element 0x%02x of %d octets cut to %d and the message served' % bad, flush=True)
            sgsap.truncated(m, iei, longest)
            return True
        print('SGs: association %d: element 0x%02x of %d octets, at most %d: STATUS' % ((a.index,) + bad), flush=True)
        self.status(a, sgsap.limit_cause(m, iei), raw, None if iei == sgsap.IE_IMSI else m.get('imsi'))
        return False

    def status(self, a, cause, raw, imsi=None):
        """The VLR's SGsAP-STATUS about the MME's message raw, which it quotes, naming the IMSI
        where that message had a valid one (29.118 8.18).  Under the fault
        sgs_status_imsi_missing it names none, as the real MSC of the recordings does for a
        message whose element is too long."""
        if imsi and self.faults.on('sgs_status_imsi_missing'):
            print('SGs: fault: STATUS about a message of %s without its IMSI' % imsi, flush=True)
            imsi = None
        a.send(sgsap.status(cause, raw, imsi))

    async def on_message(self, a, m, raw):
        t = m['type']
        if t == sgsap.RESET_INDICATION:
            self.mme_reset(a, m)
        elif t == sgsap.RESET_ACK:
            self.stop_ts11(a)   # the MME acknowledges this VLR's own reset
        elif t == sgsap.LU_REQUEST and self.closed_at_row(a, m):
            pass
        elif t == sgsap.LU_REQUEST and 'imsi' in m:
            # Each update runs on its own, so that one waiting for the HLR
            # holds up no other subscriber.
            asyncio.get_running_loop().create_task(self.location_update(a, m, raw))
        elif t == sgsap.TMSI_REALLOC_COMPLETE and 'imsi' in m:
            self.tmsi_confirmed(m['imsi'])
        elif t in (sgsap.EPS_DETACH_INDICATION, sgsap.IMSI_DETACH_INDICATION) and 'imsi' in m and \
                self.faults.on('sgs_detach_refused'):
            print('SGs: fault: the detach indication of %s refused as missing an element' % m['imsi'], flush=True)
            self.status(a, sgsap.CAUSE_MISSING_MANDATORY_IE, raw, m['imsi'])
        elif t in (sgsap.EPS_DETACH_INDICATION, sgsap.IMSI_DETACH_INDICATION) and 'imsi' in m:
            self.detach(a, t, m['imsi'])
        elif t == sgsap.UPLINK_UNITDATA and 'imsi' in m and self.faults.on('sgs_uplink_unitdata_refused'):
            print('SGs: fault: the UPLINK-UNITDATA of %s refused as an unknown message' % m['imsi'], flush=True)
            self.status(a, sgsap.CAUSE_MESSAGE_UNKNOWN, raw, m['imsi'])
        elif t == sgsap.UPLINK_UNITDATA and 'imsi' in m:
            self.uplink_unitdata(a, m['imsi'], m['ies'].get(sgsap.IE_NAS_CONTAINER, b''))
        elif t == sgsap.SERVICE_REQUEST and 'imsi' in m:
            self.service_request(a, m['imsi'], m['ies'].get(sgsap.IE_SERVICE_INDICATOR, b'\0')[0])
        elif t in (sgsap.PAGING_REJECT, sgsap.UE_UNREACHABLE) and 'imsi' in m:
            self.paging_answered(m['imsi'], t, m['ies'].get(sgsap.IE_SGS_CAUSE, b'\0')[0])
        else:
            print('SGs: association %d: %s not served' %
                  (a.index, sgsap.NAMES.get(t, 'message type 0x%02x' % t)), flush=True)
            self.status(a, sgsap.CAUSE_MESSAGE_UNKNOWN, raw, m.get('imsi'))

    def closed_at_row(self, a, m):
        """The fault sgs_link_closed_at_row: the LOCATION-UPDATE-REQUEST of the scenario's
        subscriber left unanswered and the MME's association closed, as an MSC that drops its
        peer does; the MME's new association is served as any (the VLR resets it first).  With
        sgs_link_closed_for_good the VLR stops listening, every new association refused; with
        sgs_msc_restarted_at_row the MSC is gone there, as a crash leaves it.  True
        where a fault took the request."""
        imsi = m.get('imsi', '')[:15]
        if self.faults.on('sgs_msc_restarted_at_row', imsi):
            # a crash: every socket closed at once, nothing answered; the test's supervisor
            # (with-scripted-msc --restart-after) starts the MSC again
            print('SGs: fault: the MSC is gone at the LOCATION-UPDATE-REQUEST of %s' % m.get('imsi'),
                  flush=True)
            os._exit(3)
        for_good = self.faults.on('sgs_link_closed_for_good', imsi)
        if not for_good and not self.faults.on('sgs_link_closed_at_row', imsi):
            return False
        print('SGs: fault: association %d closed at the LOCATION-UPDATE-REQUEST of %s, unanswered%s' %
              (a.index, m.get('imsi'), ', every new association refused' if for_good else ''), flush=True)
        if for_good and self.listener is not None:
            self.listener.close()
        a.close()
        a.queue.put_nowait(None)
        return True

    # -- resets --------------------------------------------------------------
    def mme_reset(self, a, m):
        """MME failure: the MME lost its associations; the VLR marks those with that
        MME as SGs-NULL and acknowledges with its own name."""
        name = sgsap.dns_text(m['ies'].get(sgsap.IE_MME_NAME, b''))
        a.mme_name = name
        for imsi, assoc in self.assoc_of.items():
            if assoc is a or assoc.mme_name == name:
                self.state[imsi] = STATE_NULL
        if self.faults.on('sgsap_reset'):
            print('SGs: fault: RESET-ACK without the VLR name', flush=True)
            a.send(sgsap.reset_ack())
            return
        if self.faults.on('sgs_reset_ack_vlr_name'):
            print('SGs: fault: RESET-ACK with another VLR name', flush=True)
            a.send(sgsap.reset_ack(vlr_name='vlr.other.net'))
            return
        if self.faults.on('sgs_reset_ack_mme_name'):
            print('SGs: fault: RESET-ACK with the MME name beside the VLR name', flush=True)
            a.send(sgsap.reset_ack(vlr_name=self.vlr_name, mme_name=name))
            return
        a.send(sgsap.reset_ack(vlr_name=self.vlr_name))

    def vlr_reset(self, a, imsi):
        """VLR failure towards the MME of the association: the RESET-INDICATION
        naming the VLR, with Ts11 started; the MME's RESET-ACK stops it."""
        self.stop_ts11(a)
        a.send(sgsap.reset_indication(self.vlr_name))
        if self.faults.on('sgsap_vlr_reset_no_repeat', imsi):
            print('SGs: fault: the RESET-INDICATION is never repeated', flush=True)
            return
        repeats = COUNTERS['Ns11']
        if self.faults.on('sgsap_vlr_reset_extra_repeat', imsi):
            print('SGs: fault: the RESET-INDICATION repeated once more than Ns11 says', flush=True)
            repeats += 1
        self.start_ts11(a, repeats)

    def start_ts11(self, a, repeats_left):
        ts11 = timer_faults.seconds(self.faults, 'Ts11', TIMERS['Ts11'])
        a.ts11 = asyncio.get_running_loop().call_later(ts11, self.ts11_expired, a, repeats_left)

    def stop_ts11(self, a):
        if a.ts11 is not None:
            a.ts11.cancel()
            a.ts11 = None

    def ts11_expired(self, a, repeats_left):
        """No RESET-ACK within Ts11: the RESET-INDICATION again, until Ns11
        repetitions went unanswered."""
        a.ts11 = None
        if a.closed:
            return
        if repeats_left == 0:
            print('SGs: association %d: reset unacknowledged after its repetitions' % a.index, flush=True)
            return
        print('SGs: association %d: Ts11 expired: RESET-INDICATION again' % a.index, flush=True)
        a.send(sgsap.reset_indication(self.vlr_name))
        self.start_ts11(a, repeats_left - 1)

    # -- location update -----------------------------------------------------
    async def location_update(self, a, m, raw):
        """The update of the subscriber's location area at the HLR, then
        the accept with the new TMSI or the reject."""
        imsi = m['imsi']
        lai = m['ies'].get(sgsap.IE_LAI)
        if lai is None or sgsap.IE_MME_NAME not in m['ies']:
            self.status(a, sgsap.CAUSE_MISSING_MANDATORY_IE, raw, imsi)
            return
        a.mme_name = sgsap.dns_text(m['ies'][sgsap.IE_MME_NAME])
        if self.msc.gsup is None or self.msc.gsup.link is None:
            # Without its HLR the VLR cannot serve the update, nor trust what
            # it holds of the MME's subscribers: it resets the associations
            # with that MME (VLR failure) instead of answering.
            print('SGs: no HLR for the update of %s: RESET-INDICATION' % imsi, flush=True)
            self.state[imsi] = STATE_NULL
            self.vlr_reset(a, imsi)
            return
        if self.faults.on('sgs_lu_answered_by_reset'):
            print('SGs: fault: the update of %s answered with a RESET-INDICATION, the HLR not asked' % imsi,
                  flush=True)
            self.state[imsi] = STATE_NULL
            self.vlr_reset(a, imsi)
            return
        sub = self.msc.subscriber(imsi)
        self.assoc_of[imsi] = a
        self.state[imsi] = STATE_LA_UPDATE_PRESENT
        res = await self.msc.hlr_update_location(sub)
        if res is None or res['type'] != gsup.UL_RES:
            # The HLR's cause, relayed or mapped as on A; the Reject cause IE holds a
            # 24.008 10.5.3.6 MM cause (29.118 9.4.17), never an SGs cause.
            cause = hlr_causes.hlr_reject_cause(self.msc, imsi, res)
            if self.faults.on('sgsap_lu_reject_sgs_cause'):
                print('SGs: fault: LOCATION-UPDATE-REJECT with the SGs cause IMSI unknown (3)', flush=True)
                cause = sgsap.CAUSE_IMSI_UNKNOWN
            self.state[imsi] = STATE_NULL
            if self.faults.on('sgs_lu_reject_unsent'):
                print('SGs: fault: no LOCATION-UPDATE-REJECT after the HLR refused %s' % imsi, flush=True)
                return
            a.send(sgsap.lu_reject(imsi, cause, lai))
            return
        if self.faults.on('sgsap_lu', imsi):
            print('SGs: fault: LOCATION-UPDATE-REJECT although the HLR accepted %s' % imsi,
                  flush=True)
            self.state[imsi] = STATE_NULL
            a.send(sgsap.lu_reject(imsi, CAUSE_NETWORK_FAILURE, lai))
            return
        tmsi = self.msc.new_tmsi() if self.msc.assign_tmsi else None
        if tmsi is not None and self.faults.on('sgs_lu_accept_no_tmsi'):
            print('SGs: fault: LOCATION-UPDATE-ACCEPT without the new TMSI', flush=True)
            tmsi = None
        if tmsi is not None:
            self.pending_tmsi[imsi] = tmsi
        # The association stands from the accept on; the MME's
        # confirmation of a new TMSI only makes that TMSI the one in use.
        self.state[imsi] = STATE_ASSOCIATED
        sub.attached = True
        if self.faults.on('sgs_lu_lai_not_stored'):
            print('SGs: fault: the location area of the update of %s not stored' % imsi, flush=True)
        else:
            try:
                sub.lac = sgsap.parse_lai(lai)[2]
            except ValueError:
                pass
        self.lai_of[imsi] = lai
        tai = m['ies'].get(sgsap.IE_TAI)
        if tai is not None and len(tai) == 5:
            self.eutran_plmn_of[imsi] = tai[:3]
        else:
            self.eutran_plmn_of.pop(imsi, None)
        accepted = lai
        if self.faults.on('sgs_lu_accept_lai'):
            # another location area than the one asked for: the LAC one higher
            print('SGs: fault: LU ACCEPT for another LAI', flush=True)
            accepted = bytes(lai[:3]) + ((int.from_bytes(lai[3:5], 'big') + 1) & 0xFFFF).to_bytes(2, 'big')
        accept = sgsap.lu_accept(imsi, accepted, tmsi)
        if self.faults.on('sgs_lu_accept_sgs_cause'):
            # an SGs cause, which 29.118 8.9 does not give the accept, after its elements
            print('SGs: fault: LOCATION-UPDATE-ACCEPT with an SGs cause', flush=True)
            accept += bytes([sgsap.IE_SGS_CAUSE, 1, 0x01])
        a.send(accept)
        # The EPS location update type (29.118 9.4.7): 1 IMSI attach, 2 normal, as 24.008's
        # update types name them for the MM information.
        eps_type = m['ies'].get(sgsap.IE_EPS_LU_TYPE, b'\x01')[:1] or b'\x01'
        if mm_info.after_attach(self.msc, mm_info.LU_TYPE_IMSI_ATTACH if eps_type[0] == 1 else 0):
            a.send(sgsap.mm_information_request(imsi, mm_info.sgs_element(self.msc)))
        if imsi in self.paging:
            # A paging that the update overtook goes out again, now that the
            # MME serves the subscriber anew.
            self.send_paging(sub)

    def tmsi_confirmed(self, imsi):
        tmsi = self.pending_tmsi.pop(imsi, None)
        if tmsi is not None and self.faults.on('sgs_tmsi_realloc_ignored'):
            print('SGs: fault: TMSI-REALLOCATION-COMPLETE of %s ignored' % imsi, flush=True)
            return
        if tmsi is not None:
            self.msc.subscriber(imsi).tmsi = tmsi

    # -- detach and unit data -------------------------------------------------
    def end_association(self, imsi):
        """The subscriber's SGs association ends: SGs-NULL, no TMSI left for
        the MME to confirm, no association to page on and no paging open."""
        self.state[imsi] = STATE_NULL
        self.pending_tmsi.pop(imsi, None)
        self.assoc_of.pop(imsi, None)
        self.eutran_plmn_of.pop(imsi, None)
        self.stop_paging(imsi)
        c = self.conns.pop(imsi, None)
        if c is not None:
            c.end()

    def detach(self, a, msg_type, imsi):
        """Explicit and implicit detach: one from EPS services ends the SGs association; one
        from non-EPS services detaches the subscriber from the VLR as well.
        Both are acknowledged once done, whatever the service type."""
        # No longer reachable over SGs: a paging goes over the A interface.
        self.end_association(imsi)
        if msg_type == sgsap.EPS_DETACH_INDICATION:
            a.send(sgsap.detach_ack(sgsap.EPS_DETACH_ACK, imsi))
            return
        sub = self.msc.subscribers.get(imsi)
        if sub is not None:
            sub.attached = False
        a.send(sgsap.detach_ack(sgsap.IMSI_DETACH_ACK, imsi))

    def uplink_unitdata(self, a, imsi, nas):
        """NAS signalling of a subscriber without SGs association: the
        VLR asks the MME to release the connection, saying whether it knows
        the subscriber at all.  Of an associated subscriber: a CP message goes
        to the signalling open for it, or opens it, the mobile's short message
        with no CM SERVICE REQUEST before (29.118 5.10; an answer to the SMS
        paging too, where the mobile answers without the MME's
        SERVICE-REQUEST); other procedures this MSC does not serve over SGs:
        dropped."""
        if self.state.get(imsi) == STATE_ASSOCIATED:
            # (an E-UTRAN mobile is of R99 or later: its classmarks change nothing here)
            known = self.msc.known_type(nas, {})
            if known is None:
                answer = self.msc.unknown_type_answer(nas)
                if answer is not None:
                    a.send(sgsap.downlink_unitdata(imsi, answer))
                return
            nas = known
            c = self.conns.get(imsi)
            if c is not None:
                c.uplink(nas)
                return
            sub = self.msc.subscribers.get(imsi)
            if sub is None or not nas or nas[0] & 0x0F != sms.PD_SMS:
                print('SGs: unit data of %s not served' % imsi, flush=True)
                return
            if self.paged_for(imsi) == SERVICE_SMS:
                self.stop_paging(imsi)
            c = self.open_conn(a, sub)
            asyncio.get_running_loop().create_task(self.msc.sms.mobile_started(c, sub, c.item(nas)))
            return
        known = imsi in self.msc.subscribers and self.msc.subscribers[imsi].attached
        if known and self.faults.on('sgs_release_cause_imsi_unknown'):
            print('SGs: fault: RELEASE-REQUEST of %s, known from A, with the SGs cause IMSI unknown' % imsi,
                  flush=True)
            known = False
        a.send(sgsap.release_request(imsi, sgsap.CAUSE_IMSI_DETACHED_EPS_NON_EPS if known
                                     else sgsap.CAUSE_IMSI_UNKNOWN))

    def open_conn(self, a, sub):
        """The subscriber's NAS signalling over SGs, from its first message on:
        as at a paging response or a CM service request on A, the MSC alerts
        the ESMEs that the subscriber can take messages, as the real MSC's
        recordings show it."""
        c = SgsConn(self, a, sub)
        self.conns[sub.imsi] = c
        self.msc.sms.alert(sub)
        return c

    # -- paging ----------------------------------------------------------------
    def page(self, sub, service=SERVICE_CS_CALL):
        """Pages over SGs a subscriber whose last location update came over
        SGs, also one whose association the MME's reset has ended (the MME
        still serves its location area); False when the A interface serves it."""
        if sub.imsi not in self.assoc_of and sub.imsi in self.state and self.faults.on('sgs_page_after_detach_lost'):
            print('SGs: fault: the paging of %s, detached from SGs, sent nowhere' % sub.imsi, flush=True)
            return True
        if sub.imsi not in self.assoc_of or self.assoc_of[sub.imsi].closed:
            return False
        self.send_paging(sub, service)
        return True

    def send_paging(self, sub, service=None):
        """The paging for service, or for what the paging it repeats was for."""
        imsi = sub.imsi
        if service is None:
            service = self.paged_for(imsi) or SERVICE_CS_CALL
        self.stop_paging(imsi)
        ss_code = None
        if self.faults.on('sgs_paging_ss_code', imsi):
            print('SGs: fault: CS call paging with an SS code', flush=True)
            ss_code = 0x11
        # The location area of the last SGs update while the association is there; once the
        # MME's reset has ended it the paging goes without one, as a real MSC's does.
        lai = self.lai_of.get(imsi) if self.state.get(imsi) == STATE_ASSOCIATED else None
        if lai is not None and self.faults.on('sgs_paging_lai', imsi):
            print('SGs: fault: paging names another location area', flush=True)
            lai = bytes(lai[:3]) + ((int.from_bytes(lai[3:5], 'big') + 1) & 0xFFFF).to_bytes(2, 'big')
        indicator = service
        if service == SERVICE_SMS and self.faults.on('sgs_sms_paging_cs_indicator', imsi):
            print('SGs: fault: the paging for a short message with the service indicator of a CS call', flush=True)
            indicator = SERVICE_CS_CALL
        if service == SERVICE_CS_CALL and self.faults.on('sgs_call_paging_sms_indicator', imsi):
            print('SGs: fault: the paging for a CS call with the service indicator of a short message', flush=True)
            indicator = SERVICE_SMS
        self.assoc_of[imsi].send(sgsap.paging_request(imsi, self.vlr_name, indicator,
                                                      self.msc.paging_tmsi(sub), lai, ss_code))
        loop = asyncio.get_running_loop()
        self.paging[imsi] = (loop.call_later(T_PAGING, self.paging_expired, imsi), service)

    def paged_for(self, imsi):
        """What the subscriber's open paging is for; None without one."""
        return self.paging.get(imsi, (None, None))[1]

    def stop_paging(self, imsi):
        """Ends the subscriber's open paging; what it was for, None without one."""
        timer, service = self.paging.pop(imsi, (None, None))
        if timer is not None:
            timer.cancel()
        return service

    def paging_expired(self, imsi):
        """No answer from the MME: the paging is given up; the association
        stays.  A call's paging ends with the SERVICE-ABORT-REQUEST, which aborts
        a CS fallback call (29.118 8.24); the paging for a short message ends
        silently, as the real MSC's recording of TC_sgsap_mt_sms_and_nothing
        shows it: the SMS service's own paging timer (sms.py) keeps the
        message for the subscriber's next contact."""
        _, service = self.paging.pop(imsi, (None, SERVICE_CS_CALL))
        a = self.assoc_of.get(imsi)
        if service == SERVICE_SMS and self.faults.on('sgs_sms_paging_abort'):
            print('SGs: fault: the paging for a short message given up with SERVICE-ABORT-REQUEST', flush=True)
            service = SERVICE_CS_CALL
        if a is not None and service == SERVICE_CS_CALL:
            a.send(sgsap.service_abort_request(imsi))

    def service_request(self, a, imsi, service):
        """The MME reached the mobile for a call (CS fallback, TS 29.118 5.15,
        TS 23.272 7.2): the paging is answered here, and the mobile, moved to
        the A interface, answers it again there with its PAGING RESPONSE,
        which the waiting call takes; or for a short message, which follows in
        unit data.  The association stays."""
        if imsi not in self.paging:
            print('SGs: SERVICE-REQUEST of %s answers no paging' % imsi, flush=True)
            return
        paged_for = self.stop_paging(imsi)
        sub = self.msc.subscribers.get(imsi)
        if sub is None:
            return
        if service == SERVICE_SMS and paged_for == SERVICE_SMS and imsi not in self.conns:
            # The mobile is reached for the short message, which goes to it in
            # unit data (29.118 5.1, 5.10) at once, as the real MSC's recording of
            # TC_sgsap_mt_sms shows it; its counters count the answer as an accepted
            # paging response.
            self.msc.counters.count('paging_resp.accepted')
            c = self.open_conn(a, sub)
            asyncio.get_running_loop().create_task(self.sms_paging_answered(c, sub))
            return
        if service != SERVICE_CS_CALL:
            return
        sub.paged = True
        sub.csfb = True

    def answered_on_a(self, sub):
        """A PAGING RESPONSE on A from a subscriber paged over SGs for a call, before the
        MME's SERVICE-REQUEST: the two come on links of their own, in either order
        (23.272 7.2), and the mobile that answers on A came by CS fallback.  The
        paging is answered as by the SERVICE-REQUEST, which then answers none."""
        if self.paged_for(sub.imsi) != SERVICE_CS_CALL:
            return
        print('SGs: paging of %s answered on A before the SERVICE-REQUEST' % sub.imsi, flush=True)
        self.stop_paging(sub.imsi)
        sub.paged = True
        sub.csfb = True

    async def sms_paging_answered(self, c, sub):
        """The queued messages on the signalling the SERVICE-REQUEST opened,
        which is released once they are done; at once where none waits."""
        if not await self.msc.sms.paging_response(c, sub):
            await c.clear()

    def last_eutran_plmn(self, sub):
        """The PLMN of the tracking area the subscriber last updated from
        over SGs while it still has the association; None otherwise."""
        if self.state.get(sub.imsi) != STATE_ASSOCIATED:
            return None
        return self.eutran_plmn_of.get(sub.imsi)

    def paging_answered(self, imsi, msg_type, cause):
        """The MME could not deliver the paging.  An IMSI it does not know
        ends the association; a user who rejects the call, or a mobile out of
        reach, leave it standing.  Either answer ends the paging, and the call
        that waits for it is released at once (29.118 5.1.2.4, 5.1.2.5)."""
        if (msg_type == sgsap.PAGING_REJECT and cause == sgsap.CAUSE_MT_CSFB_REJECTED_BY_USER
                and self.paged_for(imsi) == SERVICE_CS_CALL
                and self.faults.on('sgs_paging_reject_late_release', imsi)):
            # as the faulty MSC: the reject taken, the paging left to its timer, which gives
            # it up with a SERVICE-ABORT-REQUEST the MME has no paging for any more
            print('SGs: fault: the paging of %s kept after the user rejected it, given up at its expiry' % imsi,
                  flush=True)
            return
        paged_for = self.stop_paging(imsi)
        if msg_type == sgsap.PAGING_REJECT and cause == sgsap.CAUSE_IMSI_UNKNOWN:
            self.state[imsi] = STATE_NULL
        if msg_type == sgsap.PAGING_REJECT and paged_for == SERVICE_CS_CALL:
            self.call_paging_rejected(imsi, cause)
        if msg_type == sgsap.UE_UNREACHABLE and paged_for == SERVICE_CS_CALL:
            if self.faults.on('sgs_ue_unreachable_call_kept', imsi):
                # as the faulty MSC: the paging stopped, the call left to its own paging timer
                print('SGs: fault: the call paged for %s kept after the UE-UNREACHABLE, released at its paging '
                      'expiry' % imsi, flush=True)
            else:
                self.call_unreachable(imsi)
        sub = self.msc.subscribers.get(imsi)
        if paged_for == SERVICE_SMS and sub is not None:
            # The message's paging failed now, not at the SMS service's timer.
            self.msc.sms.paging_failed(sub)
        print('SGs: paging of %s answered by %s, cause %d' % (imsi, sgsap.NAMES[msg_type], cause),
              flush=True)

    def call_paging_rejected(self, imsi, cause):
        """The reject ends the paging of a call that waits for it (mt_call.py): released towards
        call control at once (29.118 5.1.2.4), the user's reject as user busy, #17 (the user
        determined user busy of a rejected CS fallback call), any other as the subscriber
        absent, #20; no SERVICE-ABORT-REQUEST follows, the MME has no paging left."""
        cc_cause = CAUSE_USER_BUSY if cause == sgsap.CAUSE_MT_CSFB_REJECTED_BY_USER else CAUSE_SUBSCRIBER_ABSENT
        if cc_cause == CAUSE_USER_BUSY and self.faults.on('sgs_csfb_rejected_absent', imsi):
            print('MNCC: fault: the CS fallback call the user rejected released as the subscriber absent, #20',
                  flush=True)
            cc_cause = CAUSE_SUBSCRIBER_ABSENT
        self.release_paged_call(imsi, cc_cause, 'reject')

    def call_unreachable(self, imsi):
        """The MME's UE-UNREACHABLE ends the paging of a call that waits for it likewise: the call
        fails at once towards call control (29.118 5.1.2.5), as the subscriber absent, #20; the
        association stays and nothing more goes to the MME."""
        self.release_paged_call(imsi, CAUSE_SUBSCRIBER_ABSENT, 'UE-UNREACHABLE')

    def release_paged_call(self, imsi, cause, answer):
        """The call that waits for the subscriber's paging released towards call control with
        cause, at the MME's answer."""
        abort = self.msc.paging_aborts.get(imsi)
        if abort is None:
            return
        self.msc.paging_waiters.pop(imsi, None)
        print('SGs: the call paged for %s released at the %s' % (imsi, answer), flush=True)
        abort(cause)

    # -- what the rest of the MSC asks ---------------------------------------
    def left_for_a(self, sub):
        """A location update over the A interface ends the SGs association
        (the subscriber is served there now)."""
        if self.state.get(sub.imsi, STATE_NULL) != STATE_NULL:
            print('SGs: %s updated over A: SGs-NULL' % sub.imsi, flush=True)
        self.end_association(sub.imsi)

    def ctrl_get(self, var):
        """The SGs state of a subscriber the VLR knows; one that never used
        SGs is in SGs-NULL."""
        if not (var.startswith(CTRL_STATE_PREFIX) and var.endswith(CTRL_STATE_SUFFIX)):
            return None
        imsi = var[len(CTRL_STATE_PREFIX):-len(CTRL_STATE_SUFFIX)]
        if imsi in self.state:
            return self.state[imsi]
        return STATE_NULL if imsi in self.msc.subscribers else None
