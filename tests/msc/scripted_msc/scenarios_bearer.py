"""Scenarios of what the MSC tells the mobile, the BSS, call control and the
media gateway about a call's bearer and media (msc.py, cc.py, mgcp.py,
ie_faults.py, handover.py): each fault sends one value wrong that the MSC
otherwise sends as 3GPP, or on MNCC the suite's convention, fixes it: the
bearer capability of CALL PROCEEDING left out, half rate preferred where a
full-rate codec comes first (ASSIGNMENT REQUEST, HANDOVER REQUEST, the MT
SETUP's bearer capability, the one handed to call control), the RTP CREATE
answer naming the connection towards the radio network, an SDP "IN IP6"
with an IPv4 address, a packetisation period of 40 ms, the HANDOVER
REQUEST without its AoIP address to another BSC, and the one relayed to
another MSC with an address of UDP port 0 (there the address may be left
out, --ho-relayed-no-aoip).  None has a subscriber: the runs that switch one on hold only the test
cases that exercise it."""
from scenarios import Scenario

_MNCC = r'the suite.s convention on MNCC, no 3GPP interface'

# Reasons that several fault runs share.
_HO_REQUEST_NO_AOIP = (r'^\[handover-request-aoip-address\] HANDOVER REQUEST: no AoIP Transport '
                       r"Layer Address, expected the media gateway's .* [(]mandatory on AoIP, "
                       r'48[.]008 3[.]2[.]1[.]8, 3[.]2[.]2[.]102[)]$')


SCENARIOS = [
    # -- the bearer towards the mobile and the BSS --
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
    Scenario('mncc_rtp_create_sdp_unspecified', 'TC_lu_and_mt_call', None,
             "the MNCC RTP CREATE answer's SDP naming 0.0.0.0 port 0 beside the right RTP address",
             {'TC_lu_and_mt_call': r'^\[mncc-rtp-address\] MNCC RTP CREATE: SDP media address '
                                   r"0[.]0[.]0[.]0:0, expected the core network side's "
                                   r"[0-9.]+:[0-9]+ of the CRCX answers [(]the suite's convention "
                                   r'on MNCC'}),
    Scenario('mt_setup_csd_ir_8k', 'TC_lu_and_mt_csd', None,
             'the SETUP to the mobile of a 9.6 kbit/s data call with the intermediate rate 8 kbit/s',
             {'TC_lu_and_mt_csd': r'^2 deviations: \[cc-setup-bearer-cap-data\] x2 CC SETUP to '
                                  r'the mobile: bearer capability interm_rate 2, expected 3 '
                                  r'[(]octet 6b intermediate rate of the user rate[)], the bearer '
                                  r'service call control asked for [(]22[.]002. 24[.]008 '
                                  r'10[.]5[.]4[.]5, 27[.]001[)]$'}),
]
