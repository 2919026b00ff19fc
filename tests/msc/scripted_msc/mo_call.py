"""The mobile-originated call (MoCall), whose set-up towards call control and the media
gateway, assignment on the RAN and release by either side every call of the MSC shares
(mt_call.py's MtCall builds on it), and the bearer capability's octets
read for a data call."""
import asyncio
import ipaddress

from a_link import Closed
import bssmap
import call_waiting
import cc as call_control
import dtap
import dtap_faults
import gsup
import handover
import ie_faults
import mgcp
import mncc
import reestablish

# Seconds by which --assignment-before-setup-ind holds back a call's MNCC SETUP
# indication after its ASSIGNMENT REQUEST, so that the BSC has that first.
SETUP_IND_AFTER_ASSIGNMENT = 0.3
# How long after sending the RAN side's CRCX a real MSC's SETUP indication follows (55 ms seen).
SETUP_IND_AFTER_CN_CRCX = 0.05
# The RTP payload type and encoding each speech version of a bearer capability (24.008
# 10.5.4.5 octet 3a) is offered as: GSM FR (RFC 3551), HR (RFC 5993), EFR, the AMR of FR3,
# HR3 and OHR3, the AMR-WB of FR5, OFR and OHR AMR-WB (RFC 4867).
SPEECH_VERSION_FORMATS = {0x0: (3, 'GSM/8000'), 0x1: (111, 'GSM-HR-08/8000'), 0x2: (110, 'GSM-EFR/8000'),
                          0x4: (112, 'AMR/8000'), 0x5: (112, 'AMR/8000'), 0xB: (112, 'AMR/8000'),
                          0x6: (113, 'AMR-WB/16000'), 0x8: (113, 'AMR-WB/16000'), 0xD: (113, 'AMR-WB/16000')}
# The cause a call is given up with when call control's codecs have none in common with the
# MSC's for the mobile (24.008 Annex H: #88 incompatible destination).
CAUSE_INCOMPATIBLE_DESTINATION = 88
# The cause of a set-up released at the expiry of the MNCC guard (24.008 Annex H: #102
# recovery on timer expiry).
CAUSE_RECOVERY_ON_TIMER_EXPIRY = 102


def _bcap_groups(bcap):
    """The octet groups of a bearer capability (24.008 10.5.4.5): each
    group ends with the octet whose extension bit is set (3 with 3a..., 4,
    5 with 5a..., 6 with 6a to 6d...)."""
    groups, cur = [], []
    for b in bcap:
        cur.append(b)
        if b & 0x80:
            groups.append(cur)
            cur = []
    return groups + ([cur] if cur else [])


def _data_channel(bcap):
    """The channel type of a data call for the mobile's bearer capability:
    its connection element (octet 6c) and user rate (octet 6a)."""
    groups = _bcap_groups(bcap)
    six = groups[3] if len(groups) > 3 else []
    user_rate = six[1] & 0x0F if len(six) > 1 else 5
    transparent = ((six[3] >> 5) & 0x03) == 0 if len(six) > 3 else True
    return bssmap.data_channel(transparent, user_rate)


def _mncc_bearer_data(bcap):
    """The data part of the bearer capability as call control gets it from the mobile's
    bearer capability (24.008 10.5.4.5 octets 5 to 6c): the codes of 24.008, but the stop
    and data bits, which the MNCC structure counts (octet 6a bit 7: 1 or 2 stop bits, bit
    5: 7 or 8 data bits).  An octet the mobile left out gives 0, as a real MSC's cleared
    structure does."""
    groups = _bcap_groups(bcap)
    five = groups[2] if len(groups) > 2 else []
    six = groups[3] if len(groups) > 3 else []
    d = dict.fromkeys(mncc.BCAP_DATA_FIELDS, 0)
    if five:
        d['sig_access'], d['rate_adaptation'] = five[0] & 0x07, (five[0] >> 3) & 0x03
    if six:
        d['async'] = six[0] & 0x01
    if len(six) > 1:
        d['user_rate'] = six[1] & 0x0F
        d['nr_data_bits'] = 7 + ((six[1] >> 4) & 0x01)
        d['nr_stop_bits'] = 1 + ((six[1] >> 6) & 0x01)
    if len(six) > 2:
        d['parity'], d['interm_rate'] = six[2] & 0x07, (six[2] >> 5) & 0x03
    if len(six) > 3:
        d['modem_type'], d['transp'] = six[3] & 0x1F, (six[3] >> 5) & 0x03
    return d


class MoCall:
    """Call set-up towards call control and the media gateway (24.008 5.2.1,
    the MNCC primitives of 24.007 and the A interface assignment of 48.008
    3.1.1), then the release by either side."""

    # Whether call control knows the call before the MSC tells it anything (it set it up).
    CC_STARTS = False

    def __init__(self, msc, c, sub, setup):
        self.msc, self.c, self.sub, self.setup = msc, c, sub, setup
        # call control heard of the call: only then is it owed the call's release
        self.indicated = self.CC_STARTS
        self.ti = setup['ti'] & 0x07
        self.callref = msc.next_callref
        msc.next_callref += 1
        self.mncc_queue = asyncio.Queue()
        self.ep = 'rtpbridge/*@' + mgcp.DOMAIN
        self.whole_call_dlcx = []
        self.call_id = '%X' % (self.callref & 0xFFFFFFF)
        # (endpoint, connection id) at the media gateway, the RAN side's first
        self.conns = []
        self.clear_requested = False
        # The BSS's RTP address the RAN side connection sends to (media_to).
        self.ran_remote = None
        # What the mobile asked for: speech, or data with its bearer capability.
        self.itc = setup.get('itc', 0)
        _, self.bc_radio, self.bc_versions, self.bc_data = dtap.bcap_octets(setup.get('bcap', b''))
        bss_configs = self.bss_configs()
        if bss_configs and msc.faults.on('bss_amr_config_ignored'):
            print('A: fault: the BSS\'s AMR configurations %s ignored, the MSC\'s own offered' % bss_configs,
                  flush=True)
            bss_configs = {}
        self.channel_type, self.codecs = bssmap.speech_channel(self.bc_radio, self.radio_versions(), bss_configs)
        if self.itc != 0:
            self.channel_type, self.codecs = _data_channel(setup.get('bcap', b'')), bssmap.CSDATA_CODECS
        self.ran_side = None     # the gateway's RTP address for the BSS
        self.kermux_cid = None   # the Kermux CID the gateway gave the BSS side ("kermux on")
        self.cn_side = None      # and towards call control
        self.assigning = False   # the connections are created, the ASSIGNMENT REQUEST sent
        self.assigned = False    # ASSIGNMENT COMPLETE came
        self.rtp_create_asked = False
        self.rtp_created = False  # RTP CREATE answered
        self.crcx_refused = False  # the gateway's answer to the last CRCX was an error
        self.released_towards_cc = False  # call control got the call's REL indication
        # call control's messages held until the assignment's outcome
        # (--assignment-failure-rel-ind-at-once)
        self.held_mncc = []
        # The codec type the BSS chose at the last ASSIGNMENT COMPLETE (48.008 3.2.2.104).
        self.chosen_codec = None
        # (cause, what) where the call is refused over a peer's IPv6 address (refuses_ipv6).
        self.ipv6_refusal = None
        # (cause, what) where the call is given up over an MDCX left unanswered
        # (mdcx_unanswered_gives_up).
        self.mdcx_unanswered = None

    def refuses_ipv6(self, what, ip):
        """Whether the call is given up over a peer's IPv6 address ip (what names whose): as
        an MSC that carries IPv4 media alone (--ipv4-only-media) with cause #79 "service or
        option not implemented", which says so (24.008 10.5.4.11); under the fault
        call_ipv6_released with #47 "resources unavailable", as an MSC that cannot encode it
        releases the call.  Records the cause for the release that follows."""
        if ':' not in ip:
            return False
        if self.msc.faults.on('call_ipv6_released', self.sub.imsi):
            print('A: fault: the call released over %s %s, cause 47' % (what, ip), flush=True)
            self.ipv6_refusal = (47, 'fault: released over %s' % what)
        elif self.msc.ipv4_only_media:
            print('A: %s %s: IPv4 media only, call refused, cause 79' % (what, ip), flush=True)
            self.ipv6_refusal = (call_control.CAUSE_SERVICE_NOT_IMPLEMENTED, 'IPv4 media only: %s' % what)
        else:
            return False
        return True

    def gateway_fmtp(self, fmt):
        """The format parameters the gateway gave the encoding of fmt ('AMR/8000') in its answer
        for the connection towards call control, as an SDP to call control relays them; None
        where it gave none."""
        params = getattr(self, 'cn_fmtp', {}).get(mgcp.encoding_name(fmt))
        return mgcp.relayed_fmtp(params, self.msc.faults) if params else None

    def radio_versions(self):
        """The mobile's speech versions that its BSS can carry: of the bearer capability's,
        those whose codec the Codec List (BSS Supported) of the connection's COMPLETE LAYER 3
        names (48.008 3.2.1.32), all where it named none.  The MSC offers, asks for and
        re-assigns only these."""
        bss = getattr(self.c, 'bss_codecs', None) if self.c is not None else None
        if not bss:
            return self.bc_versions
        if self.msc.faults.on('bss_codec_list_ignored'):
            print('A: fault: the BSS\'s Codec List (BSS Supported) %s ignored' % bss, flush=True)
            return self.bc_versions
        versions = [v for v in self.bc_versions if bssmap.version_codec_type(v) in bss]
        if self.msc.faults.on('bss_amr_config_not_superset'):
            narrow = [v for v in versions if self.amr_config_narrower(v)]
            if narrow:
                print('A: fault: the mobile\'s AMR %s dropped, the BSS\'s configurations %s not all of the '
                      'default\'s' % (narrow, self.bss_configs()), flush=True)
                versions = [v for v in versions if v not in narrow]
        return versions

    def bss_configs(self):
        """The configurations the BSS's Codec List (BSS Supported) gives each AMR type
        (bssmap.codec_configs), {} where it named none."""
        if self.c is None:
            return {}
        return getattr(self.c, 'bss_codec_configs', None) or {}

    def amr_config_narrower(self, version):
        """Whether the BSS gives the AMR of a speech version configurations that leave out
        some of those the MSC offers by default (the fault bss_amr_config_not_superset)."""
        own = bssmap.SPEECH_VERSIONS[version][1] if version in bssmap.SPEECH_VERSIONS else b''
        return bool(own) and bssmap.shared_config(own, self.bss_configs()) != own

    async def cc_sdp_relayed_at_alert(self):
        """The fault sdp_fmtp_cut_at_alert: call control's SDP of its ALERT request relayed to the
        gateway at once, as the real MSC relays it (its address and codecs, on the connection
        towards call control), each a=fmtp without its last character, before the RAN side's
        MDCX, which the fault holds back until then."""
        if not self.msc.faults.on('sdp_fmtp_cut_at_alert', self.sub.imsi):
            return
        formats = mgcp.formats_of(getattr(self, 'cc_sdp', ''))
        far = mgcp.parse_response('200 0 OK\r\n\r\n' + getattr(self, 'cc_sdp', ''))['rtp']
        if formats and far and self.cn_side is not None and len(self.conns) > 1:
            cut = [(pt, enc, params[:-1] if params else params) for pt, enc, params in formats]
            print('SDP: fault: call control\'s SDP relayed at its ALERT request, each a=fmtp cut: %s' % cut,
                  flush=True)
            ep, cid = self.conns[-1]
            await self.msc.mgcp.command('MDCX', ep, [('C', self.call_id), ('I', cid), ('M', 'sendrecv')],
                                        mgcp.offer(far[0], far[1], cut, self.msc.faults))
        held, self.held_ran_mdcx = getattr(self, 'held_ran_mdcx', None), None
        if held:
            await self.msc.mgcp.command('MDCX', *held)

    def assigned_codec_sdp(self, ies):
        """The (payload type, encoding) of the codec the BSS chose in its ASSIGNMENT COMPLETE
        (the first element of its Speech Codec (Chosen), 48.008 3.2.2.104), which the RAN side's
        MDCX names, as the real MSC's does: GSM full rate as its static payload type, EFR and
        half rate by their encodings, CSData as CLEARMODE; None for AMR, the call's own SDP.
        The fault assignment_codec_kept ignores the BSS's choice and names AMR."""
        chosen = ies.get(bssmap.IE_SPEECH_CODEC, b'')
        if not chosen:
            return None
        codec_type = chosen[0] & 0x0F
        ext = chosen[1] if codec_type == 0x0F and len(chosen) > 1 else None
        # the GSM codec types (48.008 3.2.2.103: FR 0, HR 1, EFR 2) are numbered as their speech versions
        sdp = SPEECH_VERSION_FORMATS.get(codec_type) if codec_type in (0, 1, 2) else None
        if ext == 0xFD:
            sdp = (120, 'CLEARMODE/8000')
        if sdp is not None and self.msc.faults.on('assignment_codec_kept', self.sub.imsi):
            print('MGCP: fault: the BSS\'s Speech Codec (Chosen) ignored, the MDCX of the RAN side naming AMR',
                  flush=True)
            return None
        return sdp

    async def media_to(self, ies, codec=None):
        """The call's RAN side at the gateway to the BSS that completed the
        assignment (or acknowledged a handover): its AoIP address in ies,
        when it gave one, codec the SDP's (payload type, encoding) where not
        the call's own; False where the call is refused over it
        (refuses_ipv6)."""
        if bssmap.IE_AOIP_TLA in ies and self.conns:
            ip, port = bssmap.parse_aoip_tla(ies[bssmap.IE_AOIP_TLA])
            if self.refuses_ipv6('the radio network\'s address', ip):
                return False
            if ':' in ip and self.msc.faults.on('mdcx_ipv6_truncated'):
                # as an MSC whose media address holds four octets
                cut = str(ipaddress.ip_address(ipaddress.ip_address(ip).packed[:4]))
                print('MGCP: fault: the radio network\'s address %s cut to %s' % (ip, cut), flush=True)
                ip = cut
            self.ran_remote = (ip, port)
            ep, cid = self.conns[0]
            mode = 'sendrecv'
            if self.msc.faults.on('mgcp_mdcx_recvonly'):
                print('MGCP: fault: MDCX of the RAN side with mode recvonly', flush=True)
                mode = 'recvonly'
            if self.c.ran == 'utran' and self.msc.iu_rtp_iufp:
                # The connection facing the RNC carries the Iu user plane framed in RTP
                # (25.415, 29.414), as the real MSC names it.
                sdp = mgcp.sdp(ip, port, pt=96, fmt='VND.3GPP.IUFP/16000', faults=self.msc.faults)
            else:
                sdp = mgcp.sdp(ip, port, faults=self.msc.faults)
            if self.iu_codec_gsm_fr():
                print('MGCP: fault: MDCX of the RNC side naming GSM full rate', flush=True)
                sdp = mgcp.sdp(ip, port, 3, 'GSM/8000', faults=self.msc.faults)
            if codec is not None:
                sdp = mgcp.sdp(ip, port, codec[0], codec[1], faults=self.msc.faults)
            if self.msc.faults.on('mgcp_sdp_bounded'):
                print('SDP: fault: the MDCX of the RAN side with a bounded session, t=3000000000 3000003600',
                      flush=True)
                sdp = sdp.replace('t=0 0\r\n', 't=3000000000 3000003600\r\n')
            params = [('C', self.call_id), ('I', cid), ('M', mode)]
            if self.kermux_cid is not None:
                # the BSS's own Kermux CID, from its ASSIGNMENT COMPLETE
                params.append((mgcp.KERMUX, str(ies.get(bssmap.IE_KERMUX_CID, b'\x00')[:1][0])))
            if (self.msc.faults.on('sdp_fmtp_cut_at_alert', self.sub.imsi) and not getattr(self, 'cc_sdp', '')
                    and not self.assigned):
                # held until call control's SDP is relayed (cc_sdp_relayed_at_alert)
                self.held_ran_mdcx = (ep, params, sdp)
                return True
            if self.msc.mdcx_order == 'cn-first' and not self.assigned and not getattr(self, 'cn_mdcx_sent', False):
                # --mdcx-order cn-first: held until the core network side's MDCX went (RTP CONNECT)
                print('MGCP: the RAN side\'s MDCX held until the core network side\'s', flush=True)
                self.held_ran_mdcx = (ep, params, sdp)
                return True
            if await self.msc.mgcp.command('MDCX', ep, params, sdp) is None and not self.assigned and \
                    self.mdcx_unanswered_gives_up('the RAN side'):
                return False
        return True

    def mdcx_unanswered_gives_up(self, side):
        """Whether the call in set-up whose MDCX of side the gateway left unanswered is given up
        (--mdcx-unanswered-release); its release names why (mdcx_unanswered)."""
        if not self.msc.mdcx_unanswered_release:
            return False
        print('MGCP: the MDCX of %s unanswered: call given up' % side, flush=True)
        self.mdcx_unanswered = (call_control.CAUSE_RESOURCES_UNAVAILABLE, 'MDCX of %s unanswered' % side)
        return True

    async def crcx(self, ran_side=True):
        """The gateway's RTP address of the new connection; None when the
        gateway refused the CRCX (crcx_refused) or left it unanswered, or the
        call is refused over its address (refuses_ipv6)."""
        codec = 'AMR'
        if self.itc != 0:
            # a data call's 64 kbit/s unrestricted stream (RFC 4040), as the real MSC names it;
            # the fault names AMR as for speech
            codec = 'CLEARMODE'
            if self.msc.faults.on('mgcp_lco_data_as_speech', self.sub.imsi):
                print('MGCP: fault: CRCX of a data call naming a:AMR', flush=True)
                codec = 'AMR'
        elif self.iu_codec_gsm_fr():
            codec = 'GSM'
        elif ran_side and self.c.ran == 'utran' and self.msc.iu_rtp_iufp:
            # the connection facing the RNC names the Iu user plane that frames the AMR, as
            # the real MSC's options do (29.414, 25.415)
            codec = 'VND.3GPP.IUFP'
        elif self.c.ran != 'utran':
            # on A the codecs the MSC's gateway may take from the BSS, as the real MSC lists them
            codec = 'AMR;GSM-EFR;GSM;GSM-HR-08'
        params = [('C', self.call_id), ('L', mgcp.lco(self.msc.faults, codec)), ('M', 'recvonly')]
        kermux = ran_side and self.msc.kermux and self.c.ran != 'utran'
        if kermux:
            # The gateway picks the multiplex's CID for the BSS side (any: "*").
            params.append((mgcp.KERMUX, '*'))
        r = await self.msc.mgcp.command('CRCX', self.ep, params)
        self.crcx_refused = r is not None and r['code'] >= 300
        if r is None or r['code'] >= 300:
            return None
        asked = self.ep
        self.ep = r['params'].get('Z', self.ep)
        if not self.answer_fits(r, asked):
            return None
        conn = (self.ep, r['params'].get('I', ''))
        self.last_conn = conn
        if kermux and r['params'].get(mgcp.KERMUX, '').isdigit():
            self.kermux_cid = int(r['params'][mgcp.KERMUX])
        if ran_side:
            self.conns.insert(0, conn)
        else:
            self.conns.append(conn)
            # the gateway's format parameters of the connection towards call control, which
            # the SDPs to call control relay
            self.cn_fmtp = {mgcp.encoding_name(enc): params for _, enc, params in mgcp.formats_of(r.get('sdp', ''))
                            if params}
        if r['rtp'] is not None and self.refuses_ipv6('the media gateway\'s address', r['rtp'][0]):
            return None
        return r['rtp']

    def answer_fits(self, r, asked):
        """Whether the gateway's CRCX answer r to a CRCX at the endpoint asked is one the call
        can use whole: its connection id hexadecimal of at most 32 characters (RFC 3435 2.1.3),
        its endpoint's local name of at most 256 (2.1.1 bounds the gateway's at 255; the MSC of
        the recordings kept 256 whole, mgcp.LOCAL_NAME_KEPT), its c= address one of IPv4 or IPv6
        (RFC 4566 5.7), its m= port at most 65535 (5.14).  One that does not is not used cut:
        the call's connections at the endpoint are deleted by a DLCX of the call, which needs
        no connection id (RFC 3435 2.3.9), at the endpoint asked where the answer's cannot be
        named, as the call is released (release_all); the caller gives the CRCX up.  Under the
        fault mgcp_limit_truncated the id is cut to 32 characters, the local name to 255, the
        address to the 45 an IPv6 text has at most, the port to 16 bits, and the call goes on
        with them; under mgcp_limit_as_recorded the address and a port of too many digits are
        read as the real MSC read them (mgcp.as_recorded) and the other values leave the
        connection to the gateway."""
        cut = mgcp.over_limit(r, mgcp.LOCAL_NAME_MAX)
        if cut and self.msc.faults.on('mgcp_limit_truncated', self.sub.imsi):
            bad = cut
            print('MGCP: fault: CRCX answer with %s, used cut' % bad, flush=True)
            mgcp.cut_to_limit(r)
            self.ep = r['params'].get('Z', self.ep)
            return True
        bad = mgcp.over_limit(r)
        if not bad:
            return True
        if self.msc.faults.on('mgcp_limit_as_recorded', self.sub.imsi):
            # as the real MSC of the recordings: an address cut to the 45 characters of an IPv6
            # text and a port of more digits than any saturated at 65535, the call set up with
            # them; any other value the call released without a DLCX of what the gateway made
            if mgcp.as_recorded(r):
                print('MGCP: fault: CRCX answer with %s, used as read' % bad, flush=True)
                return True
            print('MGCP: fault: CRCX answer with %s: the call released, its connection left' % bad, flush=True)
            return False
        print('MGCP: CRCX answer with %s: the call\'s connections deleted, the call released' % bad, flush=True)
        if mgcp.endpoint_over(r):
            self.ep = asked
        self.whole_call_dlcx.append(self.ep)
        return False

    def setup_indication(self):
        if self.setup.get('type') == dtap.CC_EMERG_SETUP:
            # Routed to the configured number, flagged as emergency; the
            # mobile's EMERGENCY SETUP carried no bearer capability to pass on.
            emergency = not self.msc.faults.on('mncc_emergency_unflagged')
            if not emergency:
                print('MNCC: fault: emergency call not flagged', flush=True)
            return mncc.signal(mncc.SETUP_IND, self.callref, called=self.msc.emergency_number,
                               calling=self.sub.msisdn, imsi=self.sub.imsi, emergency=emergency,
                               sdp=self.setup_indication_sdp())
        calling, calling_type = self.sub.msisdn, mncc.INTERNATIONAL_E164
        if self.msc.faults.on('mncc_calling_ton_unknown'):
            # as a real MSC release: the MSISDN's type and plan left unknown
            calling_type = (0, 0)
        if self.msc.faults.on('mncc_calling_other'):
            calling = self.setup.get('called', '')
        # The mobile's bearer capability, as it offered it (24.008 10.5.4.5).
        radio = self.bc_radio
        if self.msc.faults.on('mncc_setup_bcap_half_rate'):
            print('MNCC: fault: SETUP indication bearer capability with half rate preferred', flush=True)
            radio = mncc.RADIO_DUAL_HR
        data = _mncc_bearer_data(self.setup.get('bcap', b'')) if self.itc != 0 else None
        if data and self.msc.faults.on('mncc_setup_bcap_user_rate_none'):
            print('MNCC: fault: SETUP indication bearer capability with user rate none', flush=True)
            data['user_rate'] = 0
        bcap = mncc.bearer_cap(self.itc, radio, self.bc_versions if self.itc == 0 else [], data)
        called_type = mncc.UNKNOWN_E164
        if self.msc.faults.on('mncc_called_international'):
            print('MNCC: fault: SETUP indication called number of international type', flush=True)
            called_type = mncc.INTERNATIONAL_E164
        # The mobile's user-user information, relayed whole as a real MSC relays it.
        useruser = self.setup.get('useruser')
        if useruser is not None and self.msc.faults.on('mncc_setup_useruser_cut'):
            print('MNCC: fault: SETUP indication with the user-user cut by an octet', flush=True)
            useruser = (useruser[0], useruser[1][:-1])
        return mncc.signal(mncc.SETUP_IND, self.callref, called=self.setup.get('called', ''),
                           calling=calling, imsi=self.sub.imsi, bcap=bcap, calling_type=calling_type,
                           called_type=called_type, sdp=self.setup_indication_sdp(), useruser=useruser)

    def setup_indication_sdp(self):
        """The call's media offered to call control in its SETUP indication, once the core
        network side's connection has its RTP address (else none): that address with the
        speech codecs of the mobile's bearer capability in its order, as a real MSC offers
        them, of them those the BSS supports where it named them (radio_versions); a data
        call's none."""
        if self.cn_side is None or self.itc != 0:
            return ''
        if self.msc.faults.on('mncc_setup_ind_sdp_empty'):
            print('MNCC: fault: SETUP indication with an empty SDP beside a known RTP address', flush=True)
            return ''
        formats = []
        pt_twice = self.msc.faults.on('mncc_setup_ind_sdp_pt_twice')
        for v in self.radio_versions():
            f = SPEECH_VERSION_FORMATS.get(v)
            if f is not None and pt_twice and f[1] == 'GSM-EFR/8000':
                print('MNCC: fault: SETUP indication offering GSM-EFR under GSM-HR-08\'s payload type', flush=True)
                f = (SPEECH_VERSION_FORMATS[0x1][0], f[1])
            if f is not None and f not in formats:
                formats.append(f)
        formats = [(pt, fmt, self.gateway_fmtp(fmt)) for pt, fmt in formats or [(3, 'GSM/8000')]]
        return mgcp.offer(self.cn_side[0], self.cn_side[1], formats, self.msc.faults)

    def indicate(self):
        """The MNCC SETUP indication: call control now knows the call."""
        self.msc.mncc.send(self.setup_indication())
        self.indicated = True

    async def run(self):
        if self.msc.crcx_before_setup_ind and not await self.crcx_before_setup_ind():
            return
        if self.msc.setup_ind_after_cn_crcx and self.msc.crcx_order == 'cn-first':
            # The SETUP indication once the core network side's connection gave the call its
            # RTP address (start_assignment), as a real MSC.
            if await self.start_assignment():
                await self.serve()
            return
        if self.msc.assignment_failure_rel_ind_at_once:
            # The channel asked for, call control told at once: a BSS that refuses the
            # channel at once has the call released towards call control a few ms after it
            # heard of it, before it answered.
            if await self.start_assignment():
                self.indicate()
                await self.serve()
            return
        if not self.msc.assignment_before_setup_ind:
            self.indicate()
            if self.msc.faults.on('ran_released_before_assignment'):
                print('A: fault: the call released right after the SETUP indication, no ASSIGNMENT REQUEST',
                      flush=True)
                await self.give_up_in_setup(47, 'released before its assignment')
                return
            if await self.assignment_within_mncc_guard():
                await self.serve()
            return
        # The channel first, call control told after it (--assignment-before-setup-ind): 3GPP
        # fixes no order between the A interface and call control.  A call that did not get
        # as far as its assignment is nothing call control needs to hear of.
        if not await self.start_assignment():
            return
        await asyncio.sleep(SETUP_IND_AFTER_ASSIGNMENT)
        self.indicate()
        await self.serve()

    async def assignment_within_mncc_guard(self):
        """start_assignment while the MNCC guard ("mncc guard-timeout", Msc.mncc_guard; 0: none)
        waits for call control's first answer to the SETUP indication: where it runs out with
        call control silent and the assignment not through (its CRCX unanswered), the call is
        released towards the mobile and call control, #102 "recovery on timer expiry" (24.008
        10.5.4.11), and the connection cleared; False then, and where the assignment gave the
        call up."""
        guard = self.msc.mncc_guard
        assignment = asyncio.ensure_future(self.start_assignment())
        if guard > 0:
            done, _ = await asyncio.wait({assignment}, timeout=guard)
            if not done and self.mncc_queue.empty():
                assignment.cancel()
                await self.give_up_in_setup(CAUSE_RECOVERY_ON_TIMER_EXPIRY,
                                            'the MNCC guard (%g s) expired, call control silent' % guard)
                return False
        return await assignment

    async def crcx_before_setup_ind(self):
        """The RAN side's connection at the gateway right after the mobile's SETUP,
        before call control hears of the call (--crcx-before-setup-ind, as a real MSC
        release): refused, the call is released towards the mobile at once (CC RELEASE
        #47, the connection cleared) and nothing is owed to call control, which never
        heard of it; False then."""
        self.assigning = True
        self.ran_side = await self.crcx()
        if self.ran_side is not None and mgcp.usable(self.ran_side):
            return True
        await self._release_before_indication('the RAN side')
        return False

    async def _release_before_indication(self, side):
        """The call released before call control heard of it, whose CRCX for side the
        gateway refused, left unanswered or gave no usable address: towards the mobile
        alone (CC RELEASE #47, the connection cleared)."""
        print('A: the %s CRCX before the SETUP indication failed or is unusable: call released towards '
              'the mobile' % side, flush=True)
        cause = self.ipv6_refusal[0] if self.ipv6_refusal else call_control.CAUSE_RESOURCES_UNAVAILABLE
        self.c.send_dtap(dtap.release(self.ti, cause, location=0x1))
        await self.msc.clear(self.c)
        await self.release_all()

    async def start_assignment(self):
        """The call's connections at the media gateway, in the order of the
        MSC release played (Msc.crcx_order), and the ASSIGNMENT REQUEST;
        False when the call went instead."""
        c, msc = self.c, self.msc
        self.assigning = True
        ran_crcx_made = False
        if msc.crcx_order == 'cn-first':
            self.cn_side = await self.crcx(ran_side=False)
            if msc.setup_ind_after_cn_crcx and not self.indicated:
                if not await self._indicate_with_cn_side():
                    return False
                ran_crcx_made = True
            elif self.cn_side is None:
                await self.bearer_failed()
                return False
        if not ran_crcx_made:
            self.ran_side = self.ran_side or await self.crcx()
        ran_side = self.ran_side
        if ran_side is None:
            await self.bearer_failed()
            return False
        if not mgcp.usable(ran_side):
            # Nothing a BSS could send its media to: the call is released
            # before it is established (24.008 5.4.2), cause 47 "resources
            # unavailable", and the BSS let go first.
            print('A: gateway address %s:%d unusable, call released' % ran_side, flush=True)
            c.send_dtap(dtap.release(self.ti, 47))
            msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=47))
            await msc.clear(c)
            await self.release_all()
            return False
        if self.without_channel():
            # The SETUP went without Bearer Capability (calls.py ITC_WITHOUT_BCAP): the BSS or
            # the RNC has no channel for the bearer call control asked for, and the call is
            # released before its assignment, #47 "resources unavailable, unspecified" (24.008
            # 5.4.2, 10.5.4.11), as the real MSC of the recordings released it.
            await self.give_up_in_setup(call_control.CAUSE_RESOURCES_UNAVAILABLE,
                                        'no channel for information transfer capability %d' % self.itc)
            return False
        if self.fax_released_unassigned():
            # The fault mt_fax_released_unassigned: the facsimile group 3 call, whose SETUP offered
            # the mobile its Bearer Capability, released with #47 where its channel would be
            # assigned, as an MSC that finds no Channel Type for that bearer.
            await self.give_up_in_setup(call_control.CAUSE_RESOURCES_UNAVAILABLE,
                                        'fault: no channel asked for the facsimile group 3 call')
            return False
        if msc.faults.on('lu_and_mo_call', self.sub.imsi):
            print('A: fault: ASSIGNMENT REQUEST without AoIP address', flush=True)
            c.send(bssmap.bssmap(bytes([bssmap.ASSIGNMENT_REQUEST]) +
                                 bssmap.tlv(bssmap.IE_CHANNEL_TYPE, [0x01, 0x08, 0x01])))
        else:
            kermux_cid = self.kermux_cid
            if kermux_cid is not None and msc.faults.on('ass_req_kermux_cid_other'):
                print('A: fault: ASSIGNMENT REQUEST naming another Kermux CID than the gateway\'s', flush=True)
                kermux_cid = (kermux_cid + 1) % 256
            c.send(ie_faults.assignment_request(msc.faults, bssmap.assignment_request(
                ran_side[0], ran_side[1], self.callref, self.channel_type, self.codecs,
                kermux_cid=kermux_cid)))
        return True

    def without_channel(self):
        """An MT call whose SETUP went without Bearer Capability for a data bearer."""
        req = getattr(self, 'req_bcap', None)
        return bool(self.CC_STARTS and req and req.get('data') and
                    self.msc.bearer_without_bcap(req.get('transfer', 0), self.sub.imsi))

    def fax_released_unassigned(self):
        """An MT call of facsimile group 3 under the fault mt_fax_released_unassigned."""
        req = getattr(self, 'req_bcap', None)
        return bool(self.CC_STARTS and req and req.get('transfer', 0) == 3 and
                    self.msc.faults.on('mt_fax_released_unassigned', self.sub.imsi))

    def iu_rab_without_bearer(self):
        """An MT call over Iu of 3.1 kHz audio (calls.py ITC_CODED): the RAB the RNC set up is
        a speech RAB, none that carries the modem's bearer (ranap.SPEECH_RAB), so the call
        goes once it is up, as the real MSC of the recordings released it (the fault
        iu_data_call_on_speech_rab keeps it up on that RAB)."""
        req = getattr(self, 'req_bcap', None)
        return bool(self.CC_STARTS and self.c.ran == 'utran' and req and req.get('data') and
                    req.get('transfer', 0) == 2 and
                    not self.msc.faults.on('iu_data_call_on_speech_rab', self.sub.imsi))

    async def _indicate_with_cn_side(self):
        """--setup-ind-after-cn-crcx: the core network side's connection made, call control
        hears of the call while the RAN side's CRCX is pending, as a real MSC tells it once
        the RTP address is known.  A core network side the gateway refused, left unanswered
        or gave no usable address releases the call before call control heard of it:
        towards the mobile alone (CC RELEASE #47, the connection cleared)."""
        if self.cn_side is None or not mgcp.usable(self.cn_side):
            if self.cn_side is not None:
                # An answer without a usable address counts as a failed CRCX, as a
                # real MSC takes it: it sends no DLCX for that connection (RFC 3435
                # obliges the call agent to none; the suite's wait for it ends at
                # its bound).
                self.conns.remove(self.last_conn)
            await self._release_before_indication('core network side')
            return False
        ran_crcx = asyncio.ensure_future(self.crcx())
        await asyncio.sleep(SETUP_IND_AFTER_CN_CRCX)
        self.indicate()
        self.ran_side = await ran_crcx
        return True

    async def bearer_failed(self):
        """A CRCX of the call failed: the call cannot be set up.  After the
        gateway's error nothing is left to wait for, and the call is released
        at once towards the mobile and call control, cause 47 "resources
        unavailable" (24.008 5.4), its connection cleared; an unanswered CRCX
        has taken the command's wait by then.  A call refused over the
        gateway's IPv6 address is released with the cause of its refusal."""
        if self.ipv6_refusal:
            await self.give_up_in_setup(*self.ipv6_refusal)
            return
        if self.crcx_refused and self.msc.faults.on('crcx_error_ignored'):
            print('MGCP: fault: the CRCX error ignored until timer X2 (%g s) expires' % self.msc.mgw_x2,
                  flush=True)
            await asyncio.sleep(self.msc.mgw_x2)
        if self.crcx_refused and self.msc.faults.on('crcx_error_gsup_undecodable') and self.msc.gsup:
            print('GSUP: fault: an UpdateLocation request that does not decode, as the call whose CRCX was '
                  'refused is released', flush=True)
            self.msc.gsup.send(gsup.ul_req_undecodable(self.sub.imsi))
        if self.crcx_refused and self.msc.faults.on('crcx_error_gsup_undecodable_late') and self.msc.gsup:
            # on the wire right behind the release's last message, the SCCP release: it comes up
            # the suite's GSUP path while the handler takes that release
            await self.release_in_setup(47, 'CRCX failed')
            await self.msc.clear(self.c)
            print('GSUP: fault: an UpdateLocation request that does not decode, right after the release of '
                  'the call whose CRCX was refused', flush=True)
            self.msc.gsup.send(gsup.ul_req_undecodable(self.sub.imsi))
            await self.release_all()
            return
        if self.crcx_refused and self.msc.faults.on('crcx_error_cc_unreleased'):
            print('MGCP: fault: the call whose CRCX was refused released towards the mobile alone, '
                  'call control never told', flush=True)
            self.c.send_dtap(dtap.release(self.ti, 47, location=0x1))
            await self.msc.clear(self.c)
            await self.release_all()
            return
        if self.crcx_refused and self.msc.faults.on('cc_release_twice_after_crcx_error'):
            await self.give_up_in_setup(47, 'CRCX failed')
            print('A: fault: a second CC RELEASE of the call whose CRCX was refused, on its connection '
                  'already cleared', flush=True)
            self.c.send_dtap(dtap.release(self.ti, 47, location=0x1))
            return
        if self.crcx_refused and self.msc.faults.on('cc_release_twice_before_clear'):
            print('A: fault: a second CC RELEASE of the call whose CRCX was refused, right after its first',
                  flush=True)
            self.c.send_dtap(dtap.release(self.ti, 47, location=0x1))
        await self.give_up_in_setup(47, 'CRCX failed')

    async def answer_rtp_create(self):
        """The answer to call control's RTP CREATE, once it was asked for and
        the core network side's connection is ready: at ASSIGNMENT COMPLETE
        where both connections came first, after that side's CRCX
        otherwise."""
        if not self.rtp_create_asked or self.rtp_created or self.cn_side is None:
            return
        if self.msc.crcx_order == 'cn-first' and not self.assigned:
            return
        self.rtp_created = True
        if self.msc.faults.on('mncc_rtp_create_unanswered'):
            print('MNCC: fault: call control\'s RTP CREATE left unanswered, the set-up silent', flush=True)
            return
        if self.msc.faults.on('mncc_rtp_create_empty'):
            print('MNCC: fault: RTP CREATE of a live call answered as one of a released call: 0.0.0.0 port 0, '
                  'frame type 0', flush=True)
            self.msc.mncc.send(mncc.rtp(mncc.RTP_CREATE, self.callref))
            return
        side = self.cn_side
        if self.msc.faults.on('mncc_rtp_create_ran_side') and self.ran_side is not None:
            print('MNCC: fault: RTP CREATE answered with the RAN side\'s connection', flush=True)
            side = self.ran_side
        # AMR (RFC 4867) as the SDP names it, in the frame type of AMR
        frame_type = mncc.FRAME_AMR
        if self.msc.faults.on('mncc_rtp_create_frame_type'):
            print('MNCC: fault: RTP CREATE answer with the frame type of GSM full rate for its AMR SDP', flush=True)
            frame_type = mncc.FRAME_FR
        pt, fmt = 112, 'AMR/8000'
        if self.iu_codec_gsm_fr():
            print('MNCC: fault: RTP CREATE answer of an Iu call with GSM full rate, not AMR', flush=True)
            pt, fmt, frame_type = 3, 'GSM/8000', mncc.FRAME_FR
        sdp = mgcp.sdp(side[0], side[1], pt, fmt, faults=self.msc.faults, fmtp=self.gateway_fmtp(fmt))
        if self.msc.faults.on('mncc_rtp_create_sdp_unspecified'):
            print('MNCC: fault: RTP CREATE answer whose SDP names 0.0.0.0 port 0 beside the right address',
                  flush=True)
            sdp = mgcp.sdp('0.0.0.0', 0, pt, fmt, faults=self.msc.faults)
        self.msc.mncc.send(mncc.rtp(mncc.RTP_CREATE, self.callref, side[0], side[1], pt, frame_type, sdp=sdp))

    def iu_codec_gsm_fr(self):
        """The fault that gives an Iu call GSM full rate in place of UTRAN's AMR (26.103)."""
        return self.c.ran == 'utran' and self.msc.faults.on('rab_call_codec_gsm_fr')

    async def release_in_setup(self, cause, why):
        """The call given up before it was connected: released towards the
        mobile and call control (24.008 5.4.2), which is owed it once it heard
        of the call; the caller ends the call."""
        print('A: %s: call released, cause %d' % (why, cause), flush=True)
        self.c.send_dtap(dtap.release(self.ti, cause, location=0x1))
        if not self.indicated:
            # (--setup-ind-after-cn-crcx, --assignment-before-setup-ind: call control has not
            # heard of the call yet)
            return
        stale_imsi = ''
        if self.msc.faults.on('mncc_rel_ind_stale_imsi'):
            print('MNCC: fault: REL indication of the call released in set-up with another subscriber\'s IMSI',
                  flush=True)
            stale_imsi = '001010000000001'
        self.msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=cause, imsi=stale_imsi))
        if self.msc.faults.on('mncc_rel_cnf_after_rel_ind', self.sub.imsi):
            print('MNCC: fault: a REL confirmation after the REL indication of the call released in set-up',
                  flush=True)
            self.msc.mncc.send(mncc.signal(mncc.REL_CNF, self.callref, cause=cause))
        self.released_towards_cc = True
        held, self.held_mncc = self.held_mncc, []
        for m in held:
            await self.after_release(m)

    async def give_up_in_setup(self, cause, why):
        """The call given up before it was connected (release_in_setup), its connection cleared
        and the call ended."""
        await self.release_in_setup(cause, why)
        await self.msc.clear(self.c)
        await self.release_all()

    async def after_release(self, m):
        """Call control's message for the call released towards it, whose
        connection is still being cleared (--assignment-failure-rel-ind-at-once),
        as the real MSC of the recordings answers it (TC_ran_assignment_failure):
        an RTP CREATE with the empty answer of a call reference it no longer
        holds (address 0.0.0.0, port 0, payload and frame type 0, no SDP),
        anything else with the release #81 of the call reference
        (Msc.unknown_callref)."""
        if m['type'] == mncc.RTP_CREATE:
            print('MNCC: RTP CREATE for the call %x released before: the empty answer' % m['callref'],
                  flush=True)
            self.msc.mncc.send(mncc.rtp(mncc.RTP_CREATE, m['callref']))
            return
        self.msc.unknown_callref(m)

    async def serve(self):
        c, msc = self.c, self.msc
        loop = asyncio.get_running_loop()
        ran = loop.create_task(c.recv(timeout=60.0))
        cc = loop.create_task(self.mncc_queue.get())
        while True:
            done, _ = await asyncio.wait({ran, cc}, return_when=asyncio.FIRST_COMPLETED,
                                         timeout=60.0)
            if not done:
                break
            if ran in done and cc not in done:
                # A RAN event may take call control's messages itself while it is served
                # (a handover's wait for the target): the call's own wait gives way.  Nothing
                # ran since the wait returned, so the wait has taken no message yet.
                cc.cancel()
            if cc in done:
                # The next wait for call control starts only once this message is served:
                # one started before it would take the next message while this one awaits
                # the gateway, and a RAN event served after it would then cancel it with
                # that message taken (a SETUP response lost behind the RTP CONNECT of a
                # re-assigned call).
                if not await call_control.dispatch_mncc(self, cc.result()):
                    break
            if ran in done:
                try:
                    item = ran.result()
                except Closed:
                    if self.indicated and not self.released_towards_cc and self.c.released:
                        # The connection went without a clearing (the SCCP release at
                        # T(iar)): as at the BSC's clear request, no mobile is left, and
                        # call control hears of the release at once, #47.
                        if msc.faults.on('mncc_rel_ind_tiar_missing', self.sub.imsi):
                            print('MNCC: fault: the call released at T(iar) never told to call control', flush=True)
                            self.released_towards_cc = True
                            break
                        msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=47))
                        self.released_towards_cc = True
                    break
                if item is not None and not call_waiting.on_ran(self, item) and \
                        not await call_control.dispatch_ran(self, item):
                    break
                # A handover may have moved the call to another connection.
                ran = loop.create_task(self.c.recv(timeout=60.0))
            cc = loop.create_task(self.mncc_queue.get())
        ran.cancel()
        cc.cancel()
        if self.c.released:
            # The connection is gone already (the SCCP release at T(iar), the BSS's RESET):
            # its calls end now and are counted now, as the MSC counts them at that release,
            # not once the gateway has answered (or left unanswered) the DLCX that follow.
            msc.counters.finish(self.c)
        if self.clear_requested:
            # The BSC asked for the clear (48.008 3.1.9.2): it is answered at
            # once, before the media gateway's connections go.
            await msc.clear(self.c)
        if call_control.keeps_connection(self):
            await self.release_all()
            # nothing ends the kept transaction, not even the BSC's CLEAR REQUEST: the
            # connection stays until the BSC releases it itself
            while not self.c.released:
                try:
                    await self.c.recv(timeout=60.0)
                except Closed:
                    break
            await msc.clear(self.c)
        else:
            # The CLEAR COMMAND first and the DLCX right after it, as a real MSC sends
            # them: the connection's clearing waits for no answer of the gateway's, and a
            # gateway that never answers the DLCX delays it by nothing.
            clearing = loop.create_task(msc.clear(self.c))
            await asyncio.sleep(0)
            await self.release_all()
            await clearing
        msc.conn_ended(self.sub, self.c)

    async def on_mncc(self, m):
        """One message from call control; False ends the call."""
        c, t = self.c, m['type']
        if t in (mncc.CALL_PROC_REQ, mncc.ALERT_REQ, mncc.SETUP_RSP) and m.get('transfer', self.itc) != self.itc:
            # Call control may not change what the mobile asked for.
            await self.release_in_setup(47, 'Unexpected Information Transfer Capability %d from MNCC, '
                                        'transaction has %d' % (m['transfer'], self.itc))
            return False
        if t == mncc.RTP_CREATE:
            self.rtp_create_asked = True
            if not self.assigning and not await self.start_assignment():
                return False
            await self.answer_rtp_create()
        elif t == mncc.RTP_CONNECT:
            if self.refuses_ipv6('call control\'s address', m['ip']):
                await self.release_in_setup(*self.ipv6_refusal)
                return False
            if self.cn_side is None:
                # The connection towards call control is not at the gateway
                # yet: the MDCX for it would come before its CRCX, which the
                # gateway refuses.
                await self.release_in_setup(47, 'RTP CONNECT before the RTP CREATE was answered')
                return False
            ep, cid = self.conns[-1]
            sdp = mgcp.sdp(m['ip'], m['port'], faults=self.msc.faults)
            formats = mgcp.formats_of(getattr(self, 'cc_sdp', ''))
            if formats:
                # The far end's codecs as call control's SDP gave them, their format
                # parameters relayed (a real MSC names call control's codec here).
                sdp = mgcp.offer(m['ip'], m['port'], [(pt, enc, mgcp.relayed_fmtp(params, self.msc.faults))
                                                      for pt, enc, params in formats], self.msc.faults)
            if await self.msc.mgcp.command('MDCX', ep, [('C', self.call_id), ('I', cid), ('M', 'sendrecv')],
                                           sdp) is None and self.mdcx_unanswered_gives_up('the core network side'):
                await self.release_in_setup(*self.mdcx_unanswered)
                return False
            self.cn_mdcx_sent = True
            held, self.held_ran_mdcx = getattr(self, 'held_ran_mdcx', None), None
            if held:
                await self.msc.mgcp.command('MDCX', *held)
        elif t == mncc.CALL_PROC_REQ:
            # the call's bearer as call control answered it, which a call forwarded to another
            # MSC's handover number carries (handover.py _forward_call)
            self.cc_bcap = m.get('bcap')
            c.send_dtap(dtap_faults.call_proceeding(dtap.call_proceeding(self.ti, self.call_proceeding_bcap(m)),
                                                    self.msc.faults))
        elif t == mncc.ALERT_REQ:
            if m.get('sdp'):
                self.cc_sdp = m['sdp']
            if not self.reassign_for(m.get('sdp', '')):
                await self.release_in_setup(CAUSE_INCOMPATIBLE_DESTINATION, 'no codec in common with the far end')
                return False
            c.send_dtap(dtap_faults.alerting(dtap.cc_mt(self.ti, dtap.CC_ALERTING), self.msc.faults))
            await self.cc_sdp_relayed_at_alert()
        elif t == mncc.SETUP_RSP:
            number = m.get('connected')
            if number is not None and len(number) >= mncc.NUMBER_TEXT and \
                    self.msc.faults.on('mncc_limit_as_recorded', self.sub.imsi):
                # as the real MSC of the recordings: the malformed primitive dropped, the call left ringing
                print('MNCC: fault: connected number without its NUL: the SETUP response left unanswered',
                      flush=True)
                return True
            c.send_dtap(dtap.cc_connect(self.ti, self.connected_shown(m)))
        return True

    def connected_shown(self, m):
        """The connected number of call control's SETUP response as the CONNECT to the calling
        mobile shows it (24.081 3; 24.008 10.5.4.13): whole, its digits and kind; none where
        call control gave none, or one longer than the Connected Number carries or a field
        without its NUL, which is left out (the element is optional, 9.3.5.1) and never cut.
        Under the fault mncc_limit_truncated it is cut to the element's digits, as an MSC that
        copies it into a buffer of that size does."""
        number = m.get('connected')
        if number is None:
            return None
        if len(number) <= self.msc.CONNECTED_DIGITS_MAX:
            return number, m['connected_kind']
        if self.msc.faults.on('mncc_limit_truncated', self.sub.imsi):
            print('MNCC: fault: connected number of the SETUP response cut to its limit', flush=True)
            return number[:self.msc.CONNECTED_DIGITS_MAX], m['connected_kind']
        print('MNCC: connected number of the SETUP response beyond its limit: left out of the CONNECT', flush=True)
        return None

    def reassign_for(self, sdp):
        """The far end's SDP (call control's, in its ALERT request) against the codec the BSS
        chose: where that codec is not among the SDP's, a second ASSIGNMENT REQUEST asks the
        BSS for the SDP's codecs the mobile offered, in the SDP's order, so that no
        transcoding is needed; as a real MSC, its channel type and codec list built as the
        first assignment's are.  The MSC matches the SDP's codecs with its own by encoding
        name and clock rate.  False where the call cannot go on with the far end's codecs."""
        if not sdp or not self.assigned or self.chosen_codec is None or self.itc != 0:
            return True
        codecs = bssmap.sdp_codecs(sdp)
        if bssmap.CODEC_TYPE_SDP.get(self.chosen_codec) in [name for name, _ in codecs]:
            return True
        own = bssmap.SDP_CODEC_VERSIONS
        if self.msc.faults.on('reass_codec_clock_rate_lost') or self.msc.faults.on('sdp_codec_clock_rate_lost'):
            # as a release whose own codec list lost the clock rate: nothing the far end offers matches
            print('A: fault: the MSC\'s codecs without their clock rate, none matches the far end\'s SDP', flush=True)
            own = {(name, None): v for (name, _), v in own.items()}
        versions = []
        for codec in codecs:
            versions += [v for v in own.get(codec, []) if v in self.radio_versions() and v not in versions]
        if not versions:
            # Nothing in common with the far end: the call given up, as the release whose
            # codecs lost their clock rate gives it up (sdp_codec_clock_rate_lost); else the
            # call stays on its channel, and the gateway transcodes.
            return not self.msc.faults.on('sdp_codec_clock_rate_lost')
        channel, codec_list = bssmap.speech_channel(self.bc_radio, versions, self.bss_configs())
        if self.msc.faults.on('reass_wrong_codec'):
            print('A: fault: the re-assignment asks for the first assignment\'s codecs again', flush=True)
            channel, codec_list = self.channel_type, self.codecs
        print('A: re-assignment for the far end\'s codecs %s' % codecs, flush=True)
        self.c.send(bssmap.assignment_request(self.ran_side[0], self.ran_side[1], self.callref, channel,
                                              codec_list))
        return True

    def call_proceeding_bcap(self, m):
        """The bearer capability of the CALL PROCEEDING (24.008 9.3.3, 5.2.1.4.2):
        call control's, where its CALL PROCEEDING request gave one: its information
        transfer capability and, for speech, its speech versions; a data call's octets
        from 4 on as the mobile gave them; the radio channel requirement coded towards
        the mobile."""
        given = m.get('bcap')
        if given is None:
            return None
        if self.msc.faults.on('cc_call_proc_no_bcap'):
            print('CC: fault: CALL PROCEEDING without call control\'s bearer capability', flush=True)
            return None
        return dtap.bearer_cap(given['transfer'], given['speech_ver'], self.bc_data)

    def relayed(self, cause, fault, instead):
        """The cause one side cleared with, for the other side (24.008 5.4.3,
        5.4.4); under the fault a cause of the MSC's own instead."""
        if cause is None:
            cause = 16
        if self.msc.faults.on(fault):
            print('CC: fault: cause %d instead of the relayed %d' % (instead, cause), flush=True)
            return instead
        return cause

    def stop_t310(self):
        pass

    async def on_ran(self, item):
        c, msc = self.c, self.msc
        if item[0] == 'reest':
            return await reestablish.take_over(self, item[1])
        if item[0] == 'bssmap':
            t = item[1][:1]
            if t == bytes([bssmap.ASSIGNMENT_COMPLETE]):
                if msc.faults.on('lu_and_mt_call', self.sub.imsi):
                    await self.release_in_setup(47, 'fault: the call given up at ASSIGNMENT COMPLETE')
                    return False
                if self.iu_rab_without_bearer():
                    cause = call_control.CAUSE_RESOURCES_UNAVAILABLE
                    if msc.faults.on('iu_bearer_released_normal', self.sub.imsi):
                        print('CC: fault: the call without a bearer released with #16', flush=True)
                        cause = 16
                    await self.release_in_setup(cause, 'no RAB for information transfer capability 2')
                    return False
                ies = bssmap.elements(item[1])
                wrong = bssmap.assignment_element_wrong(ies)
                if msc.faults.on('ran_row_released_at_x2', self.sub.imsi):
                    # the real MSC's release of a valid row's call at its RTP set-up timer's
                    # expiry, the suite's steps having outlasted it: here the MSC waits it out
                    await asyncio.sleep(msc.mgw_x2)
                    await self.release_in_setup(call_control.CAUSE_RESOURCES_UNAVAILABLE,
                                                'fault: the RTP set-up timer X2 (%g s) expired' % msc.mgw_x2)
                    return False
                if wrong and wrong[0] == 'Speech Codec (Chosen)' and wrong[1] > bssmap.SPEECH_CODEC_CHOSEN_MAX:
                    # the first Speech Codec Element read, the octets behind it ignored, as the
                    # real MSC set the call up (24.008 8.5's reading of a length beyond the defined one)
                    print('A: ASSIGNMENT COMPLETE with a %s of %d octets: its first element used' % wrong, flush=True)
                    ies = bssmap.assignment_elements_cut(ies)
                elif wrong and msc.faults.on('ran_limit_truncated'):
                    print('A: fault: ASSIGNMENT COMPLETE with a %s of %d octets cut and used' % wrong, flush=True)
                    ies = bssmap.assignment_elements_cut(ies)
                elif wrong:
                    # a content error of the BSS's message (48.008 3.1.19): neither the address
                    # nor the codec can be used, the assignment failed, the call has no bearer
                    await self.release_in_setup(call_control.CAUSE_RESOURCES_UNAVAILABLE,
                                                'ASSIGNMENT COMPLETE with a %s of %d octets' % wrong)
                    return False
                if bssmap.IE_SPEECH_CODEC in ies and ies[bssmap.IE_SPEECH_CODEC]:
                    self.chosen_codec = ies[bssmap.IE_SPEECH_CODEC][0] & 0x0F
                if not await self.media_to(ies, self.assigned_codec_sdp(ies)):
                    await self.release_in_setup(*(self.mdcx_unanswered or self.ipv6_refusal))
                    return False
                if not self.assigned:
                    self.assigned = True
                    held, self.held_mncc = self.held_mncc, []
                    for m in held:
                        self.mncc_queue.put_nowait(m)
                    if self.cn_side is None:
                        self.cn_side = await self.crcx(ran_side=False)
                        if self.cn_side is None and self.ipv6_refusal:
                            await self.release_in_setup(*self.ipv6_refusal)
                            return False
                    await self.answer_rtp_create()
            elif t == bytes([bssmap.CLEAR_REQUEST]):
                # The radio connection is going: the call is released towards
                # call control at once, cause 47 "resources unavailable"; a
                # ringing mobile-terminated call's with #18 "no user
                # responding", as its called user never answered (24.008
                # Annex H).  Towards the mobile the call is cleared with a
                # RELEASE of the same cause before the CLEAR COMMAND, as a real
                # MSC does (5.4.2 lets the network clear with RELEASE; with
                # no time left for a DISCONNECT's in-band phase).
                self.clear_requested = True
                cause = 47
                if getattr(self, 'ringing', False):
                    cause = 18
                    if msc.faults.on('mt_ringing_clear_cause_47'):
                        print('MNCC: fault: the ringing call the BSC cleared released with #47', flush=True)
                        cause = 47
                elif msc.faults.on('radio_cleared_cause_18'):
                    print('MNCC: fault: the call the BSC cleared released with #18 no user responding', flush=True)
                    cause = 18
                if call_control._st(self).state != call_control.N19_RELEASE_REQUEST:
                    c.send_dtap(dtap.release(self.ti, cause, location=0x1))
                msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref, cause=cause))
                return False
            elif t == bytes([handover.HANDOVER_REQUIRED]):
                return await handover.on_required(self, item[1])
            return True
        m = dtap.decode(item[2])
        if m['pd'] != dtap.PD_CC:
            return True
        if m['type'] == dtap.CC_CONNECT_ACK:
            msc.mncc.send(mncc.signal(mncc.SETUP_COMPL_IND, self.callref))
        elif m['type'] == dtap.CC_DISCONNECT:
            self.stop_t310()
            msc.mncc.send(mncc.signal(mncc.DISC_IND, self.callref,
                                      cause=self.relayed(m.get('cause'), 'ms_cause_not_relayed', 31)))
        elif m['type'] == dtap.CC_RELEASE:
            self.stop_t310()
            await self.release_gateway_first()
            stale_imsi = ''
            if msc.faults.on('mncc_rel_ind_stale_imsi'):
                # a message structure reused without clearing it: another call's subscriber left in it
                print('MNCC: fault: REL indication with another subscriber\'s IMSI', flush=True)
                stale_imsi = '001010000000001'
            location = 1
            if msc.faults.on('mncc_cause_location_reserved'):
                # a location code point the cause's coding does not list
                print('MNCC: fault: REL indication with cause location 6', flush=True)
                location = 6
            msc.mncc.send(mncc.signal(mncc.REL_IND, self.callref,
                                      cause=self.relayed(m.get('cause'), 'ms_cause_not_relayed', 31),
                                      imsi=stale_imsi, cause_location=location))
            # (call control's release request that crosses it: Msc.release_crossed)
            call_control._st(self).mncc_told = True
            c.send_dtap(dtap.cc_mt(self.ti, dtap.CC_RELEASE_COMPLETE))
            return False
        elif m['type'] == dtap.CC_RELEASE_COMPLETE:
            await self.release_gateway_first()
            if msc.faults.on('mncc_rel_cnf_missing', self.sub.imsi):
                print('MNCC: fault: call control\'s release of the call never confirmed', flush=True)
                return False
            msc.mncc.send(mncc.signal(mncc.REL_CNF, self.callref, cause=16))
            return False
        return True

    async def release_gateway_first(self):
        """With --release-gateway-first the call's connections at the media gateway
        are deleted, their DLCX answered, before call control and the mobile hear of
        the release: 3GPP fixes no order between the gateway and the other sides."""
        if self.msc.release_gateway_first:
            await self.release_all()

    async def release_all(self):
        # Every connection's DLCX at once, as the real MSC sends them, each
        # then waiting for its own answer: a gateway that leaves the first
        # unanswered delays the second by nothing.
        conns, self.conns = self.conns, []
        # an endpoint whose connection the call cannot name (answer_fits): the call's there
        whole, self.whole_call_dlcx = self.whole_call_dlcx, []
        if (conns or whole) and self.msc.faults.on('call_release_dlcx_left'):
            print('MGCP: fault: the call released, its connections left at the gateway without DLCX', flush=True)
            return
        conns = [(ep, cid) for ep, cid in conns if ep not in whole] + [(ep, None) for ep in whole]
        call_id = self.call_id
        if self.msc.faults.on('mgcp_dlcx_other_call_id'):
            call_id = '%X' % (int(call_id, 16) + 1)
            print('MGCP: fault: DLCX with the call id %s, not the call\'s %s' % (call_id, self.call_id),
                  flush=True)
        await asyncio.gather(*(self.msc.mgcp.command('DLCX', ep, [('C', call_id)] + ([('I', cid)] if cid else []))
                               for ep, cid in conns))
