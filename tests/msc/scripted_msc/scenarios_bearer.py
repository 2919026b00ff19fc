"""Scenarios of what the MSC tells the mobile, the BSS, call control and the
media gateway about a call's bearer and media (mo_call.py, mt_call.py, cc.py,
mgcp.py, ie_faults.py, handover.py): each fault sends one value wrong that the MSC
otherwise sends as 3GPP, or on MNCC the suite's convention, fixes it: the
bearer capability of CALL PROCEEDING left out, half rate preferred where a
full-rate codec comes first (ASSIGNMENT REQUEST, HANDOVER REQUEST, the MT
SETUP's bearer capability, the one handed to call control), the RTP CREATE
answer naming the connection towards the radio network or empty (0.0.0.0 port 0) for a call still
up, an SDP "IN IP6"
with an IPv4 address, a packetisation period of 40 ms, the HANDOVER
REQUEST without its AoIP address to another BSC, and the one relayed to
another MSC with an address of UDP port 0 (there the address may be left
out, --ho-relayed-no-aoip), the codecs of a BSS that names the ones it
supports ignored, the format parameters relayed between call control and
the gateway without their last character.  None has a subscriber: the runs that switch one on hold only
the test cases that exercise it.  The row tables of a call's addresses and bearers have theirs:
a call released with #47 over a peer's IPv6 address, the RAB's IPv6 transport address and the
MDCX's IPv6 address of the radio network cut to four octets, a bearer the MSC does not carry set up with a bearer capability nobody filled
in, and a reserved capability's call offered the mobile (mo_call.py refuses_ipv6, calls.py bearer_carried,
bearer_uninitialised; iu.py send_rab_assignment)."""
from scenarios import Scenario

_MNCC = r'the suite.s convention on MNCC, no 3GPP interface'

# Reasons that several fault runs share.
_HO_REQUEST_NO_AOIP = (r'^\[handover-request-aoip-address\] HANDOVER REQUEST: no AoIP Transport '
                       r"Layer Address, expected the media gateway's .* [(]mandatory on AoIP, "
                       r'48[.]008 3[.]2[.]1[.]8, 3[.]2[.]2[.]102[)]$')


SCENARIOS = [
    # -- the bearer towards the mobile and the BSS --
    # A call the MSC released in its set-up towards call control (its REL indication), as it
    # refuses an MT call without a channel for its bearer, followed by a REL confirmation that
    # answers no request of call control's.
    Scenario('mncc_rel_cnf_after_rel_ind', 'TC_mt_call_bearer_itc', None,
             "an MNCC REL confirmation after the REL indication of a call released in its set-up",
             {'TC_mt_call_bearer_itc': r'MNCC REL CNF[^:]* on MNCC for the call the MSC released towards call '
                                       r'control by its MNCC REL indication before: expected nothing more of that '
                                       r'call, whose reference the release ended, call control having sent nothing '
                                       r'for it to answer'}),
    Scenario('cc_call_proc_no_bcap', 'TC_lu_and_mo_call', None,
             "CALL PROCEEDING without the bearer capability of call control's CALL PROCEEDING request",
             {'TC_lu_and_mo_call': r'^\[cc-call-proceeding-bearer-cap\] CC CALL PROCEEDING: no '
                                   r"Bearer Capability, expected call control's [(]information "
                                   r'transfer capability 0, speech versions 0,2,4,1,5[)] '
                                   r'[(]24[.]008 9[.]3[.]3, 5[.]2[.]1[.]4[.]2[)]$'}),
    Scenario('ass_req_half_rate_preferred', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST of a dual-rate mobile with half rate preferred (0x0B) where FR AMR comes first',
             {'TC_lu_and_mo_call': r'^\[assignment-channel-rate-preference\] ASSIGNMENT REQUEST: '
                                   r'Channel Type channel rate and type 0x0B [(]full or half '
                                   r'rate, half rate preferred[)], expected full rate preferred '
                                   r'[(]one of 0x08,0x0A,0x1A,0x0F,0x1F[)] where the first '
                                   r'permitted codec, codec type 0x03 of the Codec List [(]MSC '
                                   r'preferred[)], is a full-rate one and the mobile dual rate '
                                   r'[(]radio channel requirement 11[)] [(]48[.]008 '
                                   r'3[.]2[.]2[.]11[)]$'}),
    Scenario('mt_setup_bcap_half_rate', 'TC_lu_and_mt_call', None,
             "the MT SETUP's bearer capability with the radio channel requirement 10, half rate preferred",
             {'TC_lu_and_mt_call': r'^\[cc-bearer-cap-radio-channel\] CC SETUP to the mobile: '
                                   r'Bearer Capability radio channel requirement 10 [(]dual rate, '
                                   r'half rate preferred[)], expected 01 as 24[.]008 '
                                   r'10[.]5[.]4[.]5 codes it towards the mobile'}),
    Scenario('mt_setup_speech_version_twice', 'TC_lu_and_mt_call', None,
             "the MT SETUP's bearer capability offering FR3 twice, HR1 left out",
             {'TC_lu_and_mt_call': r'^\[cc-bearer-cap-nw-speech-versions\] CC SETUP to the '
                                   r'mobile: Bearer Capability octet 3a number 6 speech version 4 '
                                   r'again, expected each version once [(]speech versions '
                                   r'4,5,11,2,0,4. 24[.]008 10[.]5[.]4[.]5[)]$'}),
    Scenario('mncc_setup_bcap_half_rate', 'TC_lu_and_mo_call', None,
             "the MNCC SETUP indication's bearer capability with half rate preferred, the mobile full",
             {'TC_lu_and_mo_call': r'^\[mncc-setup-bearer-cap\] MNCC SETUP indication: bearer '
                                   r'capability information transfer capability 0, radio 2 dual '
                                   r'rate, half rate preferred, speech versions 4,2,0,5,1, '
                                   r"expected the mobile's [(]information transfer capability 0, "
                                   r'radio 3 dual rate, full rate preferred'}),
    Scenario('mncc_setup_bcap_user_rate_none', 'TC_lu_and_mo_csd', None,
             "the MNCC SETUP indication's bearer capability of a data call with user rate none, whatever the "
             "mobile offered",
             {'TC_lu_and_mo_csd': r'^14 deviations: \[mncc-setup-bearer-cap-data\] x14 MNCC SETUP '
                                  r'indication: bearer capability data user_rate 0, expected 1 '
                                  r'[(]octet 6a user rate[)], as the mobile offered them [(]the '
                                  r"suite's convention on MNCC, no 3GPP interface: the mobile's "
                                  r'bearer capability, 24[.]008 10[.]5[.]4[.]5 octets 5 to 6c[)]$'}),
    # -- the media towards call control and the media gateway --
    Scenario('mncc_rtp_create_ran_side', 'TC_lu_and_mo_call', None,
             "the RTP CREATE answer naming the gateway's connection towards the radio network",
             {'TC_lu_and_mo_call': r'^\[mncc-rtp-address\] MNCC RTP CREATE: RTP address '
                                   r'[0-9.]+:[0-9]+, the connection towards the radio network, '
                                   r"expected the core network side's [0-9.]+:[0-9]+ of the CRCX "
                                   r"answers [(]the suite's convention on MNCC, no 3GPP interface"}),
    # the empty answer a real MSC gives for a call it released already, here for a call still up
    Scenario('mncc_rtp_create_empty', 'TC_lu_and_mo_call', None,
             "the RTP CREATE answer of a live call empty, as for a call released before: 0.0.0.0 port 0, "
             "frame type 0, no SDP",
             {'TC_lu_and_mo_call': r'^\[mncc-rtp-address\] MNCC RTP CREATE: RTP address 0[.]0[.]0[.]0:0, '
                                   r"expected the core network side's [0-9.]+:[0-9]+ of the CRCX answers",
              'TC_iu_lu_and_mo_call': r'^2 deviations: \[iu-speech-codec\] MNCC RTP CREATE answer: frame type 0, '
                                      r'expected 771 GSM_TCH_FRAME_AMR, .*\[mncc-rtp-address\] MNCC RTP CREATE: '
                                      r'RTP address 0[.]0[.]0[.]0:0, expected the core network side.s '}),
    # An MSC silent in the set-up: the set-up's wait ends on its own bound, naming what of the
    # set-up is still to come, and no guard runs out.
    Scenario('mncc_rtp_create_unanswered', 'TC_lu_and_mo_call', None,
             "call control's RTP CREATE left unanswered, the set-up silent after it",
             {'TC_lu_and_mo_call': r'^Timeout waiting for the MO call set-up [(]still to come: RTP CREATE, '
                                   r'ALERTING, CONNECT, MNCC SETUP COMPLETE ind[)] on BSC 0 in '
                                   r'f_mo_call_establish [(]bound 5 s[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the '
                                   r'head of a queue$',
              'TC_iu_lu_and_mo_call': r'^Timeout waiting for the MO call set-up [(]still to come: RTP CREATE, '
                                      r'ALERTING, CONNECT, MNCC SETUP COMPLETE ind[)] on RNC 2 in '
                                      r'f_mo_call_establish [(]bound 5 s[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the '
                                      r'head of a queue$'}),
    # The call released, its connections left at the gateway: the hang-up names it, the test case
    # going on; so does the end of a call whose clear the RAN asked for.
    Scenario('call_release_dlcx_left', 'TC_lu_and_mo_call', None,
             "a released call's connections left at the media gateway without DLCX",
             {tc: r'^\[call-connections-left\] the MSC released the call but left 2 of the 2 connections the '
                  r'gateway created for it without a DLCX within 5 s, expected each deleted [(]RFC 3435 2[.]3[.]7, '
                  r'2[.]3[.]9: the call agent deletes them[)]$'
              for tc in ('TC_lu_and_mo_call', 'TC_mo_cc_bssmap_clear', 'TC_mo_cc_iu_release')}),
    Scenario('sdp_ip6_for_ipv4', 'TC_lu_and_mo_call', None,
             'every SDP of the MSC with "IN IP6" in o= and c= for its IPv4 address',
             {'TC_lu_and_mo_call': r'^3 deviations: \[sdp-address-type\] x3 MDCX: SDP o= address '
                                   r'type IP6 with the address [0-9.]+, expected IP4 [(]RFC 4566 '
                                   r'5[.]2, 5[.]7[)]$'}),
    Scenario('mgcp_lco_p40', 'TC_lu_and_mo_call', None,
             'CRCX with the packetisation period p:40 in its local connection options',
             {'TC_lu_and_mo_call': r'^2 deviations: \[mgcp-lco-packetisation\] x2 CRCX: local '
                                   r"connection option p:40, expected p:20, 20 ms for the call's "
                                   r'GSM or AMR speech [(]RFC 3435 3[.]2[.]2[.]2, RFC 3551 '
                                   r'4[.]5[)]$'}),
    Scenario('mgcp_sdp_ptime_40', 'TC_lu_and_mo_call', None,
             "the SDP of every MDCX (and of MNCC) with a=ptime:40",
             {'TC_lu_and_mo_call': r'^2 deviations: \[sdp-ptime\] x2 MDCX: SDP a=ptime:40, '
                                   r"expected a=ptime:20, 20 ms for the call's GSM or AMR speech "
                                   r'[(]RFC 4566 6, RFC 3551 4[.]5[)]$'}),
    # -- the HANDOVER REQUEST of an inter-BSC and of an inter-MSC handover --
    Scenario('ho_request_no_aoip', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST to the other BSC without the AoIP transport layer address',
             {'TC_ho_inter_bsc': r'\[handover-request-aoip-address\] HANDOVER REQUEST: no AoIP '
                                 r"Transport Layer Address, expected the media gateway's .* "
                                 r'[(]mandatory on AoIP, 48[.]008 3[.]2[.]1[.]8, '
                                 r'3[.]2[.]2[.]102[)]',
              'TC_ho_inter_bsc/relayed-no-aoip': _HO_REQUEST_NO_AOIP,
              'TC_ho_inter_msc_out/relayed-no-aoip': _HO_REQUEST_NO_AOIP}),
    Scenario('ho_request_half_rate', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST to the other BSC with half rate preferred where FR AMR comes first',
             {'TC_ho_inter_bsc': r'\[handover-request-channel-rate-preference\] HANDOVER REQUEST: '
                                 r'Channel Type channel rate and type 0x0B [(]full or half rate, '
                                 r'half rate preferred[)], expected full rate preferred'}),
    Scenario('ho_inter_msc_request_aoip_port_zero', 'TC_ho_inter_msc_out', None,
             'the HANDOVER REQUEST relayed to the other MSC with an AoIP transport layer address of UDP port 0',
             {'TC_ho_inter_msc_out': r'^\[handover-request-aoip-address-relayed\] HANDOVER '
                                     r'REQUEST in the GSUP E PREPARE HANDOVER REQUEST: AoIP '
                                     r'Transport Layer Address [0-9.]+:0, expected an address to '
                                     r'send to, neither the unspecified address nor port 0, or '
                                     r'none [(]48[.]008 3[.]2[.]2[.]102[)]'}),
    Scenario('ho_inter_msc_request_half_rate', 'TC_ho_inter_msc_out', None,
             'the HANDOVER REQUEST relayed to the other MSC with half rate preferred where FR AMR comes first',
             {'TC_ho_inter_msc_out': r'\[handover-request-channel-rate-preference\] HANDOVER '
                                     r'REQUEST in the GSUP E PREPARE HANDOVER REQUEST: Channel '
                                     r'Type channel rate and type 0x0B [(]full or half rate, half '
                                     r'rate preferred[)]'}),
    # The media offered to call control: the SETUP indication's SDP once the core network side
    # has its address, the RTP CREATE answer's SDP beside its own address fields
    Scenario('mncc_setup_ind_sdp_empty', 'TC_lu_and_mo_call', None,
             'the MNCC SETUP indication with an empty SDP although the core network side has its RTP address',
             {'TC_lu_and_mo_call': r'^\[mncc-setup-ind-sdp\] MNCC SETUP indication: no SDP, '
                                   r"expected one naming the core network side's [0-9.]+:[0-9]+ "
                                   r'of its CRCX answer, with the codecs the mobile offers [(]AMR '
                                   r"GSM-EFR GSM GSM-HR-08[)] [(]the suite's convention on MNCC"}),
    Scenario('mncc_setup_ind_sdp_pt_twice', 'TC_lu_and_mo_call', None,
             "the MNCC SETUP indication's SDP offering GSM-EFR under GSM-HR-08's payload type",
             {'TC_lu_and_mo_call': r'^\[mncc-setup-ind-sdp\] MNCC SETUP indication: SDP payload type 111 listed '
                                   r'twice, expected each codec the mobile offers [(]AMR GSM-EFR GSM '
                                   r'GSM-HR-08[)] under a payload type of its own [(]the suite.s convention '
                                   r'on MNCC'}),
    Scenario('mncc_rtp_create_sdp_unspecified', 'TC_lu_and_mt_call', None,
             "the MNCC RTP CREATE answer's SDP naming 0.0.0.0 port 0 beside the right RTP address",
             {'TC_lu_and_mt_call': r'^\[mncc-rtp-address\] MNCC RTP CREATE: SDP media address '
                                   r"0[.]0[.]0[.]0:0, expected the core network side's "
                                   r"[0-9.]+:[0-9]+ of the CRCX answers [(]the suite's convention "
                                   r'on MNCC'}),
    # The codecs the BSS supports, as its COMPLETE LAYER 3 names them (48.008 3.2.1.32): the
    # MSC offers and asks for the mobile's that the BSS cannot carry
    Scenario('bss_codec_list_ignored', 'TC_lu_and_mo_call_bss_codecs', None,
             "the BSS's Codec List (BSS Supported) ignored: the mobile's AMR and HR offered and asked for",
             {'TC_lu_and_mo_call_bss_codecs': r'^3 deviations: \[assignment-channel-type-speech\] ASSIGNMENT '
                                              r'REQUEST: Channel Type permitted speech version 0x21, expected only '
                                              r'versions of the bearer capability that the BSS supports [(]its '
                                              r'Codec List [(]BSS Supported[)] names codec types 0x02,0x00[)] '
                                              r'0x11,0x01 [(]48[.]008 3[.]2[.]2[.]11, 24[.]008 10[.]5[.]4[.]5, '
                                              r'48[.]008 3[.]2[.]1[.]32[)]. \[assignment-codec-list\] ASSIGNMENT '
                                              r'REQUEST: Codec List [(]MSC preferred[)] names codec type 0x03, '
                                              r"expected only codecs of the bearer capability's speech versions "
                                              r'that the BSS supports .*\[mncc-setup-ind-sdp\] MNCC SETUP '
                                              r'indication: SDP format 112 AMR, expected only codecs the mobile '
                                              r'offers and the BSS supports [(]GSM-EFR GSM[)] '}),
    # An AMR the BSS supports in fewer configurations than the MSC offers by default (48.008
    # 3.2.2.103): the MSC drops it from what it offers call control and asks the BSS for
    Scenario('bss_amr_config_not_superset', 'TC_lu_and_mo_call_sdp_fmtp', None,
             "the mobile's AMR dropped where the BSS's Codec List (BSS Supported) gives it configurations "
             "that are not all of the MSC's default ones",
             {'TC_lu_and_mo_call_sdp_fmtp': r'^2 deviations: \[assignment-bss-amr\] ASSIGNMENT REQUEST: Channel '
                                            r'Type without permitted speech version 0x21 of FR AMR, which the '
                                            r'mobile offers and the BSS supports [(]its Codec List [(]BSS '
                                            r'Supported[)] gives it configurations S0-S15 0x0002[)] [(]48[.]008 '
                                            r'3[.]2[.]2[.]11, 3[.]2[.]1[.]32[)]. \[mncc-setup-ind-sdp-bss-amr\] '
                                            r'MNCC SETUP indication: SDP without AMR [(]formats 110 GSM-EFR 3 '
                                            r'GSM[)], which the mobile offers and the BSS supports'}),
    Scenario('bss_amr_config_ignored', 'TC_lu_and_mo_call_sdp_fmtp', None,
             "the MSC's own AMR configurations asked for where the BSS's Codec List (BSS Supported) gives "
             "fewer",
             {'TC_lu_and_mo_call_sdp_fmtp': r'^\[assignment-codec-list-amr-config\] ASSIGNMENT REQUEST: Codec '
                                            r'List [(]MSC preferred[)] gives FR AMR configurations S0-S15 '
                                            r"0x57FF, expected some of the BSS's 0x0002 alone"}),
    # Format parameters relayed between call control's SDP and the media gateway's (RFC 4867 8.1)
    Scenario('sdp_fmtp_last_char_lost', 'TC_lu_and_mo_call_sdp_fmtp', None,
             'every a=fmtp the MSC relays between call control and the media gateway without its last character',
             {'TC_lu_and_mo_call_sdp_fmtp': r'^3 deviations: \[mncc-sdp-fmtp-relayed\] x2 MNCC_SETUP_IND: '
                                            r'a=fmtp:112 octet-align=1.mode-set=2, of AMR, expected '
                                            r"octet-align=1.mode-set=2,7, the parameters the media gateway's "
                                            r"answer for the call's connection gave it, byte for byte [(]RFC 4566 "
                                            r'6, RFC 4867 8[.]1, 8[.]3[)]. \[mgcp-sdp-fmtp-relayed\] MDCX of the '
                                            r'connection towards call control: a=fmtp:112 '
                                            r'mode-set=0,2,4,7.octet-align= of AMR, expected '
                                            r"mode-set=0,2,4,7.octet-align=1, the parameters call control's SDP "
                                            r'gave it, byte for byte [(]RFC 4566 6, RFC 4867 8[.]1, 8[.]3[)]$'}),
    # The real MSC relays call control's SDP to the gateway on call control's ALERT request, which
    # may be before the RAN side's MDCX; its cut a=fmtp is judged whichever MDCX comes first.
    Scenario('sdp_fmtp_cut_at_alert', 'TC_lu_and_mo_call_sdp_fmtp', None,
             "call control's SDP relayed to the gateway on its ALERT request, before the RAN side's MDCX, "
             'its a=fmtp without its last character',
             {'TC_lu_and_mo_call_sdp_fmtp': r'^\[mgcp-sdp-fmtp-relayed\] MDCX of the connection towards '
                                            r'call control: a=fmtp:112 mode-set=0,2,4,7.octet-align= of AMR, '
                                            r"expected mode-set=0,2,4,7.octet-align=1, the parameters call "
                                            r"control's SDP gave it, byte for byte [(]RFC 4566 6, RFC 4867 "
                                            r'8[.]1, 8[.]3[)]$'}),
    Scenario('mt_setup_csd_ir_8k', 'TC_lu_and_mt_csd', None,
             'the SETUP to the mobile of a 9.6 kbit/s data call with the intermediate rate 8 kbit/s',
             {'TC_lu_and_mt_csd': r'^2 deviations: \[cc-setup-bearer-cap-data\] x2 CC SETUP to '
                                  r'the mobile: bearer capability interm_rate 2, expected 3 '
                                  r'[(]octet 6b intermediate rate of the user rate[)], the bearer '
                                  r'service call control asked for [(]22[.]002. 24[.]008 '
                                  r'10[.]5[.]4[.]5, 27[.]001[)]$'}),
    # -- the row tables: every address family of a call's peers, every bearer call control asks for --
    Scenario('call_ipv6_released', 'TC_call_addr_family', None,
             "every call released with #47 once a peer gives it an IPv6 address, as an MSC that cannot encode one",
             {'TC_call_addr_family': r'^[0-9]+ deviations: \[call-addr-family-refused\] row MO, MGW IPv6: the call '
                                     r'released towards call control by MNCC REL indication with cause #47, '
                                     r"expected the call carried on over the media gateway's IPv6 address, or "
                                     r'refused with a cause that says the MSC cannot carry it',
              # over Iu as the real MSC of the recordings: every row of an IPv6 address refused, each named
              'TC_iu_call_addr_family': r'^[0-9]+ deviations: \[call-addr-family-refused\] row MO, MGW IPv6: the '
                                        r'call released towards call control by MNCC REL indication with cause #47, '
                                        r'.*\[call-addr-family-refused\] row MT, MGW IPv6: .*'
                                        r'\[call-addr-family-refused\] row MO, RNC IPv6 NSAP: .*'
                                        r'\[call-addr-family-refused\] row MT, every address IPv6: .*$',
              # the gateway's longest IPv6 text, which the rows of its limits relay whole, refused
              'TC_iu_mgcp_limits': r'^2 deviations: \[limit-longest-refused\] x2 MGCP row sdp-c-ipv6-45 [(]CRCX answer, SDP '
                                   r'c= address of 45 octets, at most 45: [^)]*[)]: refused with CC RELEASE with cause '
                                   r'#47 towards the mobile, expected the call set up, the address relayed whole, as '
                                   r'the clause allows the element that long$'}),
    Scenario('mdcx_ipv6_truncated', 'TC_call_addr_family', None,
             "the MDCX of the connection towards the radio network naming the first four octets of the "
             "BSS's or RNC's IPv6 address as an IPv4 one",
             {'TC_call_addr_family': r'^[0-9]+ deviations: \[mgcp-sdp-media\] row MO, BSS AoIP IPv6: MDCX: SDP '
                                     r'media address 32[.]1[.]13[.]184:9000, expected the far end the call gave '
                                     r"the MSC: .*\[call-addr-relayed\] row MO, BSS AoIP IPv6: the BSS's AoIP "
                                     r'address [(]ASSIGNMENT COMPLETE. 48[.]008 3[.]2[.]2[.]102[)] '
                                     r"\[2001:db8::b5\]:9000: the gateway's connection towards the radio network "
                                     r'[(][0-9]+[)] got an MDCX naming 32[.]1[.]13[.]184:9000, expected the '
                                     r'address byte for byte',
              # the target BSS's address of its HANDOVER REQUEST ACKNOWLEDGE, "::8", cut to 0.0.0.0
              'TC_ho_addr_family': r'^[0-9]+ deviations: \[handover-media\] row inter-BSC, target BSS IPv6: no '
                                   r"MDCX pointing the call's RAN-side connection at the new BSS's AoIP address "
                                   r'\[::8\]:2342 of its HANDOVER REQUEST ACKNOWLEDGE within 3 s of the '
                                   r"handover's end [(]48[.]008 3[.]2[.]1[.]10, 3[.]2[.]2[.]102; RFC 3435 "
                                   r'2[.]3[.]5[)]. \[mgcp-sdp-media\] row inter-BSC, MGW and serving BSS IPv6, '
                                   r'target BSS IPv4: MDCX: SDP media address 0[.]0[.]0[.]0:9000',
              # the RNC's IPv6 Transport Layer Address read as IPv4, as the real MSC of the recordings
              'TC_iu_ranap_limits': r'^2 deviations: \[mgcp-sdp-media\] RANAP row rab-tla-ipv6-128 [(]RAB ASSIGNMENT '
                                    r'RESPONSE, Transport Layer Address of 128 bits, .*[)]: MDCX: SDP media address '
                                    r'32[.]1[.]13[.]184:1036, expected the far end the call gave the MSC: '
                                    r'\[2001:db8::c3\]:1036 .*; \[mgcp-sdp-media\] RANAP row rab-tla-nsap-ipv6-160 '
                                    r'.*: MDCX: SDP media address 32[.]1[.]13[.]184:1036, .*$'}),
    Scenario('iu_rab_ipv6_truncated', 'TC_iu_call_addr_family', None,
             "the RAB ASSIGNMENT REQUEST's Transport Layer Address of the gateway's IPv6 connection cut to the "
             "IPv4 NSAP of its first four octets",
             {'TC_iu_call_addr_family': r'^[0-9]+ deviations: \[rab-transport-address\] row MO, MGW IPv6: RAB '
                                        r'ASSIGNMENT REQUEST: Transport Layer Address 35000120010DB8'}),
    Scenario('mt_setup_bearer_uninitialised', 'TC_mt_call_bearer_itc', None,
             'a call of a bearer the MSC does not carry (other ITC; on Iu facsimile group 3 too) set up, its '
             "bearer capability's octets 4 to 6c those of a structure nobody filled in",
             {'TC_mt_call_bearer_itc': r'^[0-9]+ deviations: \[cc-setup-bearer-cap-form\] row other ITC '
                                       r'[(]information transfer capability 5[)]: CC SETUP to the mobile: Bearer '
                                       r'Capability octet 5 signalling access protocol 0, reserved',
              # over Iu facsimile group 3 too, which the MSC otherwise refuses at the paging response
              'TC_iu_mt_call_bearer_itc': r'^[0-9]+ deviations: \[cc-setup-bearer-cap-form\] row facsimile group 3 '
                                          r'[(]information transfer capability 3[)]: CC SETUP to the mobile: Bearer '
                                          r'Capability octet 5 signalling access protocol 0, reserved.*'
                                          r'\[cc-setup-bearer-cap-form\] row other ITC [(]information transfer '
                                          r'capability 5[)]: CC SETUP to the mobile: Bearer Capability octet 5 '
                                          r'signalling access protocol 0, reserved'}),
    # The Iu call of 3.1 kHz audio, which the MSC releases once its RAB is up, released with #16
    # "normal call clearing" both ways, as if the call had been answered and ended: the row's
    # refusal named on each side.
    Scenario('iu_bearer_released_normal', 'TC_iu_mt_call_bearer_itc', 53202,
             'the Iu call of 3.1 kHz audio released once its RAB is up with #16 towards the mobile and call control',
             {'TC_iu_mt_call_bearer_itc': r'^2 deviations: \[mt-call-bearer-refused\] row 3[.]1 kHz audio ex PLMN '
                                          r'[(]information transfer capability 2[)]: the call released towards call '
                                          r'control by MNCC REL indication with cause #16, expected for information '
                                          r'transfer capability 2, .*; \[mt-call-bearer-refused\] row 3[.]1 kHz audio '
                                          r'ex PLMN .*: the call released towards the mobile by CC RELEASE with cause '
                                          r'#16, expected .*24[.]008 5[.]4[.]2, 10[.]5[.]4[.]11[)]$'}),
    # The Iu call of 3.1 kHz audio, the one row it concerns, kept up on the speech RAB, which carries no modem's
    # stream: the row's deviation.
    Scenario('iu_data_call_on_speech_rab', 'TC_iu_mt_call_bearer_itc', None,
             'the Iu call of 3.1 kHz audio kept up on the speech RAB the RNC set up',
             {'TC_iu_mt_call_bearer_itc': r'^\[mt-call-data-on-speech-rab\] row 3[.]1 kHz audio ex PLMN '
                                          r'[(]information transfer capability 2[)]: the data call of information '
                                          r'transfer capability 2, 3[.]1 kHz audio ex PLMN [(].*[)] kept up on a '
                                          r'RAB for speech [(]source statistics descriptor speech[)], expected a '
                                          r'RAB that carries its stream, or the call released [(]25[.]413 '
                                          r'9[.]2[.]1[.]3, 23[.]107 6[.]4[.]3[.]1, 27[.]001[)]$'}),
    # The facsimile group 3 call over A (53190 + 3), offered the mobile with its Bearer Capability,
    # released with #47 where its channel would be assigned: the row fails naming the ASSIGNMENT
    # REQUEST that never came, the other rows pass.
    Scenario('mt_fax_released_unassigned', 'TC_mt_call_bearer_itc', 53193,
             'the MT call of facsimile group 3 offered the mobile in its SETUP, then released with #47 instead '
             'of the ASSIGNMENT REQUEST of its channel',
             {'TC_mt_call_bearer_itc': r'^1 of 8 rows failed: facsimile group 3 [|] row facsimile group 3 '
                                       r'[(]information transfer capability 3[)]: the MSC released the call [(]CC '
                                       r'RELEASE #47, MNCC REL indication #47[)] once the mobile answered the SETUP '
                                       r'that offered it a Bearer Capability of information transfer capability 3, '
                                       r'without asking for its channel: no ASSIGNMENT REQUEST [(]48[.]008 '
                                       r'3[.]2[.]1[.]1[)] with the Channel Type the bearer needs [(]3[.]2[.]2[.]11[)]; '
                                       r'expected for information transfer capability 3, facsimile group 3 .* the '
                                       r'channel asked for and the call set up, an MSC that cannot carry it refusing '
                                       r'it before it offers it [(]24[.]008 5[.]2[.]2[.]7, 9[.]3[.]23[.]1[.]1[)]$'}),
    # As the real MSC of the recordings answered: an MT call of a reserved capability paged for,
    # its SETUP to the mobile without Bearer Capability as the one of "other ITC" (calls.py
    # ITC_WITHOUT_BCAP), which the mobile refuses as incompatible: each its row's deviation.
    # Whoever it is for: each run holds one of TC_mt_call_bearer_itc and TC_iu_mt_call_bearer_itc.
    Scenario('mt_bearer_itc_as_recorded', 'TC_mt_call_bearer_itc', None,
             "an MT call of a reserved information transfer capability is paged for and sent to the mobile in a "
             "SETUP without Bearer Capability",
             {tc: r'^3 deviations: \[mt-call-bearer-refused\] row reserved 4 [(]information transfer capability '
                  r'4[)]: CC SETUP without Bearer Capability to the mobile for information transfer capability 4, '
                  r'reserved 4 .*, expected none: no bearer the table reserves can be set up [(]24[.]008 '
                  r'10[.]5[.]4[.]5[)]; \[mt-call-bearer-refused\] row reserved 6 .*: CC SETUP without Bearer '
                  r'Capability .*; \[mt-call-bearer-refused\] row reserved 7 .*: CC SETUP without Bearer '
                  r'Capability .*$'
              for tc in ('TC_mt_call_bearer_itc', 'TC_iu_mt_call_bearer_itc')}),
]
