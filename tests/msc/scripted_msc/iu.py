"""The MSC's Iu-CS side: RNCs on IPA links carrying SCCPlite, as the A links
do, with RANAP (SSN 142) in place of BSSAP.

The MSC's procedures (vlr.py, cm_service.py, mo_call.py, ...) speak in the A interface's terms; an Iu
connection maps each of them to its RANAP counterpart, as the RAN layer of an
MSC does: DTAP travels in Direct Transfer, COMMON ID becomes Common ID, the
ASSIGNMENT REQUEST a RAB Assignment Request (8.2) whose response comes back
as ASSIGNMENT COMPLETE, CLEAR COMMAND the Iu Release Command (8.5) and the
Iu Release Complete its CLEAR COMPLETE, the RNC's Iu Release Request (8.6) a
CLEAR REQUEST (TS 25.413).  What
only Iu has is done here: UMTS authentication and the security mode procedure
(8.18), which UTRAN always runs before the Common ID, and RANAP paging."""
import asyncio
import ipaddress
import struct

import a_link
import auth
import auth_mm
import bssmap
import dtap
import gsup
import hlr_causes
import ipa
import ranap
import sccp
import switches

SSN_RANAP = 142


class Settings:
    """What the Iu side takes from the VTY and the command line.  The UEA
    algorithms its SECURITY MODE COMMAND offers come from the network
    node's "encryption uea" and are UEA1 and UEA2 until it is given, as a
    real MSC's default; "encryption uea 0" alone offers no ciphering and
    sends integrity protection only.  uea_setting False plays a release
    without that setting: the command is unknown and ciphering always
    offered.  paging_repeat: seconds after which an unanswered paging is
    sent again.  Both are switches (switches.py, part "utran")."""

    def __init__(self, faults=None):
        self.uea = (ranap.UEA1, ranap.UEA2)
        switches.set_defaults(self, 'utran')
        self.faults = faults

    def configure(self, node, line):
        """None when accepted or not an Iu setting, else the VTY's refusal."""
        words = line.split()
        if node != 'config-net' or words[:2] != ['encryption', 'uea']:
            return None
        if not self.uea_setting:
            return '% Unknown command.'
        if len(words) < 3 or any(w not in ('0', '1', '2') for w in words[2:]):
            return '%% Invalid UEA algorithm list: %s' % ' '.join(words[2:])
        if self.faults is not None and self.faults.on('iu_uea_single_refused') and len(words) == 3:
            # as a release whose command takes lists of two algorithms or more: "encryption
            # uea 0" refused, ciphering left offered
            print('VTY: fault: "%s" refused, a list of one algorithm' % line, flush=True)
            return '%% Invalid UEA algorithm list: %s' % words[2]
        self.uea = tuple(int(w) for w in words[2:])
        return None

    def offered_uea(self):
        """The algorithms of the Encryption Information, () for none."""
        return () if self.uea == (ranap.UEA0,) else self.uea


def settings(msc):
    return getattr(msc, 'utran', None) or Settings()


async def serve_link(msc, reader, writer):
    link = IuLink(msc, ipa.IpaLink(reader, writer, msc.log, 'iu'), len(msc.links))
    msc.links.append(link)
    await link.run()


class IuConn(a_link.AConn):
    ran = 'utran'

    def __init__(self, link, ours, theirs, cell):
        super().__init__(link, ours, theirs, cell)
        self.vec = None
        self.secured = False
        self.commanded = False
        self.release_requested = False
        # The RNC asked for the release of a connection that carries a call: the call
        # clears first and then commands the release (its CLEAR COMMAND).
        self.release_asked_in_call = False
        # Set when the RNC asks for the release or releases the connection:
        # a procedure waiting on the HLR gives up then.
        self.ending = asyncio.Event()

    def send_ranap(self, msg):
        if self.link.msc.faults.on('iu_ranap_padding_set'):
            # the five bits after the PDU's extension bit and choice, which fill its first octet
            msg = bytes([msg[0] | 0x1F]) + bytes(msg[1:])
        self.link.send_sccp(sccp.dt1(self.theirs, msg))

    def send(self, bssap_pdu):
        kind = bssmap.decode_bssap(bssap_pdu)
        if self.released:
            # The RNC released the connection (RLSD): the procedure that waited on it (an
            # update's question to the HLR) is aborted with it, and nothing of its outcome
            # goes out on a connection that is gone, as the real MSC's
            # recording of TC_iu_lu_disconnect shows.
            print('Iu: connection released; not sent: %s' % bytes(bssap_pdu).hex(), flush=True)
            return
        if self.commanded:
            # Once the Iu Release Command is out, nothing more goes to the
            # RNC on the connection, a second command least of all.
            print('Iu: connection being released; not sent: %s' % bytes(bssap_pdu).hex(), flush=True)
            return
        self.link.msc.counters.downlink(self, bssap_pdu)
        if kind[0] == 'dtap':
            sapi_crit = ranap.IGNORE
            if self.link.msc.faults.on('iu_direct_transfer_criticality'):
                print('Iu: fault: Direct Transfer whose SAPI has criticality reject', flush=True)
                sapi_crit = ranap.REJECT
            self.send_ranap(ranap.direct_transfer(kind[2], 3 if kind[1] & 0x07 == 3 else 0, sapi_crit))
            return
        msg = kind[1]
        t = msg[0] if msg else None
        if t == bssmap.COMMON_ID:
            mi = dtap.parse_mi(bssmap.elements(msg).get(bssmap.IE_IMSI, b''))
            self.send_ranap(ranap.common_id(mi[1]))
        elif t == bssmap.ASSIGNMENT_REQUEST:
            self.send_rab_assignment(bssmap.elements(msg).get(bssmap.IE_AOIP_TLA))
        elif t == bssmap.CLEAR_COMMAND:
            # The core network ends its transaction: NAS normal-release (25.413
            # 8.5.2); the UTRAN-generated reason is for a release the RNC asked for.
            self.commanded = True
            c = ranap.CAUSE_NORMAL_RELEASE
            if self.release_asked_in_call:
                c = ranap.CAUSE_RELEASE_DUE_TO_UTRAN_REASON
            elif self.link.msc.faults.on('iu_release_utran_cause'):
                print('Iu: fault: Iu Release Command with radioNetwork 15 for a normal end', flush=True)
                c = ranap.CAUSE_RELEASE_DUE_TO_UTRAN_REASON
            if self.link.msc.faults.on('iu_release_cause_criticality'):
                print('Iu: fault: Iu Release Command with its Cause of criticality reject', flush=True)
                self.send_ranap(ranap.pdu(ranap.INITIATING, ranap.PC_IU_RELEASE, ranap.REJECT,
                                          [(ranap.ID_CAUSE, ranap.REJECT, ranap.cause(*c))]))
                return
            self.send_ranap(ranap.iu_release_command(c))
        else:
            print('Iu: no RANAP form for BSSMAP %s, not sent' % msg.hex(), flush=True)

    def send_rab_assignment(self, aoip_tla):
        """The speech RAB (id 1) towards the media gateway's RTP address:
        the NSAP form of the address and the port in the binding id (TS
        25.414 5.1.3, 5.1.2); without an address, an empty one."""
        ip, port = bssmap.parse_aoip_tla(aoip_tla) if aoip_tla else ('0.0.0.0', 0)
        if self.link.msc.faults.on('ies_rab_port'):
            print('Iu: fault: RAB binding id with port %d, not the gateway\'s %d' % (port + 2, port), flush=True)
            port += 2
        packed = ipaddress.ip_address(ip).packed
        if self.link.msc.faults.on('ies_rab_address_reversed'):
            print('Iu: fault: RAB Transport Layer Address %s in reversed byte order' % ip, flush=True)
            packed = packed[::-1]
        if len(packed) == 16 and self.sub and self.link.msc.faults.on('iu_rab_ipv6_truncated', self.sub.imsi):
            # as an MSC whose RAB address holds four octets: the IPv6 address cut to its first four
            print('Iu: fault: RAB Transport Layer Address %s cut to the IPv4 NSAP of its first four octets' % ip,
                  flush=True)
            packed = packed[:4]
        params, user_plane = self.rab_speech_parameters()
        # The gateway's address of either family in its NSAP form (25.414 5.1.3), as the real
        # MSC sends its IPv4 one.
        self.send_ranap(ranap.rab_assignment_request(
            1, ranap.nsap(packed), struct.pack('>HH', port, 0),
            params, user_plane))

    def rab_speech_parameters(self):
        """The RAB parameters and user plane of a speech RAB as an MSC sends
        them (AMR 12.2, Iu UP support mode: ranap.SPEECH_RAB), or the faulty
        variant of scenarios_rab.py in force."""
        faults = self.link.msc.faults
        params, user_plane = ranap.SPEECH_RAB, ranap.SPEECH_USER_PLANE
        if faults.on('rab_no_parameters'):
            print('Iu: fault: RAB to set up without RAB parameters', flush=True)
            params = None
        elif faults.on('rab_background_class'):
            print('Iu: fault: speech RAB of traffic class background', flush=True)
            params = params._replace(traffic_class=ranap.TC_BACKGROUND)
        elif faults.on('rab_source_unknown'):
            print('Iu: fault: speech RAB with source statistics descriptor unknown', flush=True)
            params = params._replace(source_statistics=ranap.SSD_UNKNOWN)
        elif faults.on('rab_residual_ber_out_of_class'):
            # class A's residual bit error ratio 1E-7, finer than 23.107 gives the conversational class
            print('Iu: fault: speech RAB with a residual bit error ratio of 1E-7', flush=True)
            first = params.subflows[0]._replace(residual_ber=(1, 7))
            params = params._replace(subflows=(first,) + params.subflows[1:])
        if faults.on('rab_up_transparent'):
            print('Iu: fault: speech RAB in Iu UP transparent mode', flush=True)
            user_plane = (ranap.UP_TRANSPARENT, user_plane[1])
        return params, user_plane

    def on_rab_assignment_response(self, m):
        """The RNC's RTP address as an ASSIGNMENT COMPLETE with the AoIP
        address, which the call answers with its MDCX."""
        v = m['ies'].get(ranap.ID_RAB_SETUP_OR_MODIFIED_LIST)
        if v is None:
            print('Iu: RAB Assignment Response without a set-up RAB', flush=True)
            self.queue.put_nowait(('bssmap', bytes([bssmap.ASSIGNMENT_FAILURE])))
            return
        _, tla, bid = ranap.parse_rab_setup_or_modified(v)
        msg = bytes([bssmap.ASSIGNMENT_COMPLETE])
        # The RNC's address raw or in its NSAP form, IPv4 or IPv6 (25.413 9.2.2.1), the
        # port in the binding id (25.414 5.1.3).
        packed = ranap.tla_address(*tla) if tla else None
        if tla and packed is None and self.link.msc.faults.on('ranap_limit_as_recorded'):
            packed = ranap.tla_as_recorded(*tla)
            print('Iu: fault: Transport Layer Address of %d bits read as %s and used' %
                  (tla[0], packed.hex() if packed else None), flush=True)
        elif tla and packed is None:
            if not self.link.msc.faults.on('ran_limit_truncated'):
                # A length the ASN.1 lets through but no form of 25.414 has: a value outside
                # the element's logical range, an abstract syntax error (25.413 10.3.4.1) in
                # the RAB-SetupOrModifiedList of criticality ignore (10.3.4.2: as if not
                # received): the RAB is not set up, the call fails as on an ASSIGNMENT
                # FAILURE (released #47, its gateway connections deleted, Iu released).
                print('Iu: RAB Assignment Response with a Transport Layer Address of %d bits, no form of '
                      '25.414: the RAB not set up' % tla[0], flush=True)
                self.queue.put_nowait(('bssmap', bytes([bssmap.ASSIGNMENT_FAILURE])))
                return
            cut = ranap.tla_cut(*tla)
            print('Iu: fault: Transport Layer Address of %d bits cut to %d and used' % (tla[0], cut[0]), flush=True)
            packed = ranap.tla_address(*cut)
        if packed is not None and bid:
            msg += bssmap.aoip_tla(str(ipaddress.ip_address(packed)), struct.unpack('>H', bid[:2])[0])
        else:
            print('Iu: RAB Assignment Response with Transport Layer Address %s, no address of it' %
                  (tla[1].hex() if tla else None), flush=True)
        self.queue.put_nowait(('bssmap', msg))

    def send_dtap(self, l3):
        # On UTRAN the completed security mode procedure stands for the CM
        # SERVICE ACCEPT (TS 24.008 4.5.1.1): none is sent after it.
        if self.secured and l3 == dtap.cm_serv_accept():
            return
        super().send_dtap(l3)

    def on_ranap(self, data):
        try:
            m = ranap.decode(data)
        except ValueError as e:
            print('Iu: dropped RANAP %s: %s' % (data.hex(), e), flush=True)
            return
        if m['proc'] == ranap.PC_SECURITY_MODE and m['kind'] == ranap.SUCCESSFUL:
            # the completed security mode procedure stands for the CM SERVICE ACCEPT
            self.link.msc.counters.ciphered(self)
        if m['proc'] == ranap.PC_DIRECT_TRANSFER and ranap.ID_NAS_PDU in m['ies']:
            sapi = ranap.parse_sapi(m['ies'][ranap.ID_SAPI]) if ranap.ID_SAPI in m['ies'] else 0
            nas = ranap.parse_nas_pdu(m['ies'][ranap.ID_NAS_PDU])
            l3 = self.link.msc.known_type(nas, self.classmarks)
            if l3 is None:
                answer = self.link.msc.unknown_type_answer(nas)
                if answer is not None:
                    self.send(bssmap.dtap(answer, sapi))
                return
            item = ('dtap', sapi, l3)
            if self.repeated(item[2]):
                return
            self.link.msc.counters.uplink(self, item)
            if not self.link.msc.ss.on_item(self, item):
                self.queue.put_nowait(item)
        elif m['proc'] == ranap.PC_IU_RELEASE and m['kind'] == ranap.SUCCESSFUL:
            imsi = self.sub.imsi if self.sub else None
            if self.link.msc.faults.on('iu_lu_release_request', imsi):
                print('Iu: fault: a second Iu Release Command for %s' % imsi, flush=True)
                self.send_ranap(ranap.iu_release_command())
            if self.release_requested:
                self.release()
            else:
                self.queue.put_nowait(('bssmap', bytes([bssmap.CLEAR_COMPLETE])))
        elif m['proc'] == ranap.PC_RAB_ASSIGNMENT and m['kind'] == ranap.OUTCOME:
            self.on_rab_assignment_response(m)
        elif m['proc'] == ranap.PC_IU_RELEASE_REQUEST:
            # Answered at once, whatever the procedure on the connection
            # (25.413 8.6.2): the procedure gives up and sends nothing more;
            # a call hears of it as a CLEAR REQUEST.
            # A call on the connection is cleared towards the mobile first, as a
            # real MSC does: its CC RELEASE still goes in a Direct Transfer, and
            # the call's CLEAR COMMAND is the Iu Release Command, with the cause
            # of a release the RNC asked for.
            self.ending.set()
            in_call = any(call.c is self for call in self.link.msc.calls.values())
            if in_call and not self.commanded:
                self.release_asked_in_call = True
            elif not self.commanded:
                self.release_requested = True
                if self.request is not None and (self.request['pd'], self.request['type']) == \
                        (dtap.PD_MM, dtap.MM_LU_REQUEST) and not self.lu_answered:
                    # A location update still running is rejected first, #22 congestion, as on A
                    # at the BSC's CLEAR REQUEST; so the real MSC's recording of
                    # TC_iu_lu_release_request shows it.
                    self.send_dtap(dtap.lu_reject(dtap.CAUSE_CONGESTION))
                self.send_ranap(ranap.iu_release_command())
                self.commanded = True
            self.queue.put_nowait(('bssmap', bytes([bssmap.CLEAR_REQUEST])))
        else:
            self.queue.put_nowait(('ranap', m))

    def release(self):
        """After the Iu Release Complete of a release the RNC asked for: the
        SCCP release, and the end of whatever waited on the connection."""
        self.link.conns.pop(self.ours, None)
        self.link.send_sccp(sccp.rlsd(self.theirs, self.ours))
        self.released = True
        self.queue.put_nowait(None)

    async def unless_ending(self, aw):
        """The result of aw, None when the connection ends first."""
        task = asyncio.ensure_future(aw)
        end = asyncio.ensure_future(self.ending.wait())
        done, _ = await asyncio.wait({task, end}, return_when=asyncio.FIRST_COMPLETED)
        end.cancel()
        if task in done:
            return task.result()
        task.cancel()
        return None

    async def authenticate(self, msc, imsi):
        """UMTS AKA (TS 33.102 6.3, TS 24.008 4.3.2.5): a vector from the
        HLR, AUTHENTICATION REQUEST with RAND and AUTN, the RES (4 octets and
        the extension) compared with the vector's XRES, as auth_mm plays the
        challenge (re-synchronisation, reject, T3260).  False when the HLR
        has none or the connection ends."""
        answer = await self.unless_ending(msc.hlr_request(imsi, gsup.sai_req(imsi)))
        vec = gsup.auth_tuple(answer) if answer and answer['type'] == gsup.SAI_RES else {}
        if not all(k in vec for k in ('rand', 'autn', 'ik', 'res')):
            self.hlr_cause = hlr_causes.hlr_reject_cause(msc, imsi, answer)
            return False

        def report():
            print('Iu: authentication of %s failed' % imsi, flush=True)
            msc.gsup.send(auth.auth_fail_report(imsi))
        vec = await auth_mm.challenge(msc, self, imsi, vec, True,
                                      lambda msg: self.unless_ending(msc.hlr_request(imsi, msg)), report)
        self.vec = vec
        return True

    async def start_security(self):
        """Security Mode Command with the vector's IK and, unless the
        settings leave ciphering off, its CK with the UEA algorithms (TS
        25.413 8.18); False on a reject or no answer, or a completion that
        names an algorithm not offered or, with ciphering offered, none."""
        if self.vec is None:
            return False
        uea = settings(self.link.msc).offered_uea()
        faults = self.link.msc.faults
        if faults.on('ies_smc_ciphering_offered') and not uea:
            print('Iu: fault: UEA1 and UEA2 offered although "encryption uea 0"', flush=True)
            uea = (ranap.UEA1, ranap.UEA2)
        elif faults.on('iu_uea_both_offered') and uea != (ranap.UEA1, ranap.UEA2):
            print('Iu: fault: UEA1 and UEA2 offered although "encryption uea %s"' %
                  ' '.join(str(a) for a in settings(self.link.msc).uea), flush=True)
            uea = (ranap.UEA1, ranap.UEA2)
        elif faults.on('ies_smc_ciphering_left_out') and uea:
            print('Iu: fault: SECURITY MODE COMMAND without ciphering although UEA%s set' %
                  '+'.join(str(a) for a in uea), flush=True)
            uea = ()
        ck = self.vec.get('ck') if uea else None
        uia = (ranap.UIA1, ranap.UIA2)
        if getattr(self.link.msc, 'iu_uia1_only', False):
            # --iu-uia1-only: which algorithms the MSC permits is its choice (25.413 8.18.2).
            uia = (ranap.UIA1,)
        if faults.on('ies_smc_uia1_twice'):
            print('Iu: fault: SECURITY MODE COMMAND permitting UIA1 twice', flush=True)
            uia = (ranap.UIA1, ranap.UIA1)
        key = ranap.KEY_NEW
        if faults.on('ies_smc_key_status_old'):
            print('Iu: fault: SECURITY MODE COMMAND with key status old after the authentication', flush=True)
            key = ranap.KEY_OLD
        key_crit = ranap.REJECT
        if faults.on('ies_smc_key_status_criticality'):
            print('Iu: fault: SECURITY MODE COMMAND with its Key Status of criticality ignore', flush=True)
            key_crit = ranap.IGNORE
        self.send_ranap(ranap.security_mode_command(self.vec['ik'], ck, uia, uea, key, key_crit))
        got = await self.recv_first(lambda i: i[1] if i[0] == 'ranap' and
                                    i[1]['proc'] == ranap.PC_SECURITY_MODE else None)
        self.secured = False
        if got is not None and got['kind'] != ranap.SUCCESSFUL and self.sub is not None and \
                self.link.msc.faults.on('iu_security_mode_reject', self.sub.imsi):
            print('Iu: fault: the connection goes on in clear after SECURITY MODE REJECT', flush=True)
            return True
        if got is None or got['kind'] != ranap.SUCCESSFUL:
            return False
        chosen_uia = got['ies'].get(ranap.ID_CHOSEN_INTEGRITY)
        chosen_uea = got['ies'].get(ranap.ID_CHOSEN_ENCRYPTION)
        if chosen_uia is None or ranap.parse_algorithm(chosen_uia) not in uia:
            print('Iu: Security Mode Complete without an offered UIA: %s' % got, flush=True)
            return False
        if ck is not None and (chosen_uea is None or ranap.parse_algorithm(chosen_uea) not in uea):
            print('Iu: Security Mode Complete without an offered UEA: %s' % got, flush=True)
            return False
        self.secured = True
        return True


class IuLink(a_link.ALink):
    ran_name = 'Iu'
    collision_fault = 'iu_reset_collision_unanswered'
    ack_taken_fault = 'iu_reset_ack_taken_for_reset'

    def reset_ack_answer(self):
        return ranap.reset_ack(ranap.CN_CS)

    # The cause of the MSC's own RESET, as the real MSC's recordings show it.
    OWN_RESET_CAUSE = ('protocol', 99)

    def own_reset(self):
        """The MSC's own RESET of the RNC (25.413 8.26.2.1, ALink.reset_own), for the CS
        domain, with the real MSC's cause, message not compatible with receiver state; the
        faulty variant names the PS domain (9.2.1.5), a reset of the SGSN's side."""
        domain = ranap.CN_CS
        if self.msc.faults.on('iu_reset_ps_domain'):
            print('Iu link %d: fault: the MSC\'s own RESET naming the PS domain' % self.index, flush=True)
            domain = ranap.CN_PS
        return ranap.reset(domain, self.OWN_RESET_CAUSE)

    # The cause of the Iu Release Command of a connection refused until the RNC resets again
    # (ALink.refuse_unreset): unspecified failure.
    UNRESET_RELEASE_CAUSE = ('misc', 115)

    def unreset_clear(self):
        return ranap.iu_release_command(self.UNRESET_RELEASE_CAUSE)

    def on_sccp(self, m):
        t = m['type']
        c = self.conns.get(m.get('dst'))
        if t == sccp.DT1:
            if c:
                c.on_ranap(m['data'])
            return
        super().on_sccp(m)
        if c and t in (sccp.RLSD, sccp.RLC):
            c.ending.set()

    def on_udt(self, m):
        try:
            msg = ranap.decode(m['data'])
        except ValueError as e:
            print('Iu link %d: dropped unit data: %s' % (self.index, e), flush=True)
            return
        if msg['kind'] == ranap.SUCCESSFUL and msg['proc'] == ranap.PC_RESET:
            self.on_reset_ack(m)
            return
        if msg['kind'] == ranap.INITIATING and msg['proc'] == ranap.PC_RESET:
            if self.own_reset_collision_ignored():
                return
            self.own_reset_pending = False
            self.reset_seen = True
            self.restarted = False
            self.bsc_addr, self.msc_addr = m['calling'], m['called']
            domain = ranap.parse_cn_domain(msg['ies'].get(ranap.ID_CN_DOMAIN, b'\x00'))
            if self.msc.faults.on('iu_reset_ack_ps_domain'):
                print('Iu link %d: fault: RESET ACKNOWLEDGE naming the PS domain' % self.index, flush=True)
                domain = ranap.CN_PS
            # The answer goes back to the resetting RNC: the addresses swap.
            self.send_sccp(sccp.udt(m['calling'], m['called'], ranap.reset_ack(domain)))

    def on_cr(self, m):
        l3, cell = b'', {}
        try:
            msg = ranap.decode(m['data'] or b'')
            if msg['proc'] == ranap.PC_INITIAL_UE:
                l3 = ranap.parse_nas_pdu(msg['ies'].get(ranap.ID_NAS_PDU, b'\x00'))
                if ranap.ID_LAI in msg['ies']:
                    cell['plmn'], cell['lac'] = ranap.parse_lai(msg['ies'][ranap.ID_LAI])
        except ValueError as e:
            print('Iu link %d: connection request without an Initial UE: %s' % (self.index, e),
                  flush=True)
        self.accept(m, IuConn, cell, l3)

    def paging(self, sub):
        return ranap.paging(sub.imsi, self.msc.paging_tmsi(sub), cause=self.msc.paging_cause(sub))

    def page(self, sub):
        self.send_sccp(sccp.udt(self.bsc_addr, self.msc_addr, self.paging(sub)))
        repeat = settings(self.msc).paging_repeat
        if repeat > 0:
            asyncio.get_running_loop().call_later(repeat, self.page_again, sub, 3)

    def page_again(self, sub, left):
        """The same Paging while the subscriber has not answered."""
        if not sub.paged or left <= 0:
            return
        print('Iu: paging %s again' % sub.imsi, flush=True)
        self.send_sccp(sccp.udt(self.bsc_addr, self.msc_addr, self.paging(sub)))
        asyncio.get_running_loop().call_later(settings(self.msc).paging_repeat, self.page_again, sub,
                                              left - 1)
