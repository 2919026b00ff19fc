"""Scenarios of the values 3GPP fixes for a situation (causes, numbers,
identities, SMS-DELIVER fields): each fault sends one wrong value, as a real
MSC release did (the overwritten T310 cause, the SS RELEASE COMPLETE without
#81, the calling number of unknown type, TP-MMS "more messages" on every
SMS-DELIVER) or as a fault family would (a wrong cause, a missing or wrong
identity, a swapped field).  None has a subscriber of its own: the runs that
switch one on hold only the test cases that exercise it, so the fault holds
for whoever the run has."""
from scenarios import Scenario

SCENARIOS = [
    # -- call control causes --
    Scenario('t310_cause_overwritten', 'TC_mt_t310', None,
             'the T310 DISCONNECT cause value octet overwritten by its diagnostic "310" (octets E0 33 31 30 00)',
             r'^\[cc-cause-t310\] CC DISCONNECT at T310 expiry: cause malformed \(extension bit 0 in the value octet'),
    Scenario('t310_mncc_cause', 'TC_mt_t310', None,
             'the MNCC DISC indication of T310 with #102 instead of #18 no user responding',
             r'^\[mncc-disc-ind-cause-t310\] MNCC DISC indication at T310 expiry: cause #102 recovery on '
             r'timer expiry, expected #18'),
    Scenario('cc_cause_not_relayed', 'TC_lu_and_mo_call', None,
             "CC DISCONNECT and RELEASE with #16 whatever cause call control gave",
             r'^2 deviations: \[cc-disconnect-cause-relayed\] CC DISCONNECT after call control.s DISCONNECT: cause #16 '
             r'normal call clearing, expected #23 .*; \[cc-release-cause-relayed\] CC RELEASE after call control.s '
             r'RELEASE: cause #16 '),
    Scenario('ms_cause_not_relayed', 'TC_lu_and_mt_call', None,
             "MNCC DISC, REL and REJ indications with #31 whatever cause the mobile gave",
             r'^\[mncc-rel-ind-cause-relayed\] MNCC REL indication after the mobile.s RELEASE: cause #31 '
             r'normal, unspecified, expected #16'),
    Scenario('mt_setup_called_other', 'TC_lu_and_mt_call', None,
             "the MT SETUP repeating a called number other than call control's",
             r'^\[cc-setup-called-number\] CC SETUP to the mobile: called number 12345 type 1 plan 1, expected '
             r'[0-9]+ type 1 plan 1, the number call control.s SETUP request named \(24\.008 9\.3\.23\.1, '
             r'10\.5\.4\.7\)$'),
    Scenario('sms_deliver_scts_month_13', 'TC_lu_and_mt_sms', None,
             'SMS-DELIVER whose TP-SCTS names the month 13',
             r'^\[sms-deliver-tp-scts\] SMS-DELIVER: TP-SCTS [0-9A-F]{14}: month octet 0x31, expected two decimal '
             r'semi-octets each'),
    # -- the DTAP envelope --
    Scenario('dtap_lu_accept_sapi3', 'TC_lu_imsi_noauth_tmsi', None,
             'LOCATION UPDATING ACCEPT on SAPI 3, where only short messages travel',
             r'\[dtap-dlci\] DTAP .*: DLCI 0x03 \(SAPI 3\), expected SAPI 0'),
    Scenario('ss_unknown_ti_no_cause', 'TC_mo_ussd_for_unknown_trans', None,
             'SS RELEASE COMPLETE for an unknown transaction without a cause',
             r'^\[ss-release-cause-unknown-ti\] SS RELEASE COMPLETE for an unknown transaction: cause none, '
             r'expected #81'),
    Scenario('ss_unknown_ti_wrong_cause', 'TC_mo_ussd_evil_ms', None,
             'SS RELEASE COMPLETE for an unknown transaction with #111 protocol error',
             r'^\[ss-release-cause-unknown-ti\] SS RELEASE COMPLETE for an unknown transaction: cause #111 '
             r'protocol error, unspecified, expected #81'),
    Scenario('cc_t308_rel_ind', 'TC_cc_t308_expiry', None,
             "MNCC REL indication instead of the confirmation at T308's second expiry after call control's "
             "REL request",
             r'^\[mncc-rel-cnf-t308\] MNCC REL indication at T308.s second expiry after call control.s REL '
             r'request, expected MNCC REL confirmation, which answers the request'),
    # -- numbers --
    Scenario('mncc_calling_ton_unknown', 'TC_lu_and_mo_call', None,
             "the MNCC SETUP indication's calling number of unknown type and plan",
             r'^\[mncc-setup-calling-number\] MNCC SETUP indication: calling number [0-9]+ unknown unknown plan, '
             r'expected [0-9]+ international E.164 \(the suite.s convention on MNCC, no 3GPP interface: the '
             r'subscriber.s MSISDN, 23.003 3.3'),
    Scenario('mncc_calling_other', 'TC_lu_and_mo_call', None,
             "the MNCC SETUP indication's calling number is the called number",
             r'^\[mncc-setup-calling-number\] MNCC SETUP indication: calling number 12345 international '
             r'E.164, expected [0-9]+ international E.164'),
    Scenario('mncc_called_international', 'TC_lu_and_mo_call', None,
             'the MNCC SETUP indication with the dialled number of international type, which the mobile gave as unknown',
             r'^\[mncc-setup-called-number\] MNCC SETUP indication: called number 12345 international E.164, '
             r'expected 12345 unknown E.164 \(the suite.s convention on MNCC, no 3GPP interface: the number the '
             r'mobile dialled, 24.008 10.5.4.7\)$'),
    Scenario('mncc_rel_ind_stale_imsi', 'TC_lu_and_mt_call', None,
             'the MNCC REL indication after the mobile\'s RELEASE, or of a call released in set-up, with another '
             'subscriber\'s IMSI, left in a structure reused uncleared',
             r'^\[mncc-unused-fields\] MNCC_REL_IND: imsi 001010000000001, expected the fields the message does '
             r'not use empty'),
    Scenario('mncc_cause_location_reserved', 'TC_lu_and_mt_call', None,
             "the MNCC REL indication after the mobile's RELEASE with a cause location of 6, a code point the "
             'MNCC definitions do not list',
             r'^\[element-coding\] MNCC_REL_IND: cause.location 6, a code point its enumeration does not list '
             r'\(the suite.s convention on MNCC: the MSC.s socket structures\)$'),
    Scenario('mncc_rtp_create_frame_type', 'TC_mt_t310', None,
             'the MNCC RTP CREATE answer with the frame type of GSM full rate while its SDP offers AMR',
             r'^\[mncc-rtp-payload\] MNCC RTP CREATE answer: frame type 768, expected 771 GSM_TCH_FRAME_AMR of its '
             r'SDP.s encoding AMR \(the suite.s convention on MNCC, no 3GPP interface: the message.s own SDP; '
             r'RFC 4566 5.14, 6\)$'),
    Scenario('mncc_emergency_unflagged', 'TC_emerg_call_imsi', None,
             "the MNCC SETUP indication of an EMERGENCY SETUP not flagged as emergency",
             r'^\[mncc-setup-emergency\] MNCC SETUP indication: emergency 0, expected 1 for the mobile.s EMERGENCY '
             r'SETUP \(the suite.s convention on MNCC, no 3GPP interface: 24.008 9.3.8\)$'),
    Scenario('setup_cnf_no_connected', 'TC_lu_and_mt_call', None,
             'the MNCC SETUP confirmation without the connected number',
             r'^\[mncc-setup-cnf-connected-number\] MNCC SETUP confirmation: connected number none, expected [0-9]+'),
    Scenario('mt_setup_calling_type', 'TC_lu_and_mt_call', None,
             'the MT CC SETUP calling number of unknown type whatever call control gave',
             r'^\[cc-setup-calling-number\] CC SETUP to the mobile: calling number 12345 type 0 plan 1 presentation 0, '
             r'expected 12345 type 1 plan 1 presentation 0 \(24.008 10.5.4.9'),
    # -- identities --
    Scenario('paging_no_tmsi', 'TC_lu_and_mt_sms', None,
             'PAGING without the TMSI the MSC allocated',
             r'^\[paging-tmsi\] (BSSMAP|RANAP) PAGING: TMSI none, expected the allocated TMSI [0-9A-F]{8}'),
    Scenario('paging_wrong_tmsi', 'TC_lu_and_mt_call', None,
             'PAGING with another TMSI than the one allocated',
             r'^\[paging-tmsi\] (BSSMAP|RANAP) PAGING: TMSI [0-9A-F]{8}, expected the allocated TMSI [0-9A-F]{8}'),
    Scenario('lu_accept_old_lai', 'TC_lu_imsi_noauth_tmsi', None,
             "LOCATION UPDATING ACCEPT with the LAI of the mobile's request instead of the serving cell's",
             r"^\[lu-accept-lai\] LOCATION UPDATING ACCEPT: LAI 62F220 LAC 9999, expected 62F224 LAC 0017 the "
             r"serving cell's"),
    Scenario('lu_by_imei_id_type', 'TC_lu_by_imei', None,
             'IDENTITY REQUEST for the IMEI on a location update by IMEI',
             r'^\[lu-by-imei-identity-type\] IDENTITY REQUEST on a location update by IMEI: type 2, expected 1 IMSI \(24.008 4.4.4, 4.3.3\)$'),
    Scenario('smpp_deliver_sm_source', 'TC_smpp_mo_sms_rp_error', None,
             "the deliver_sm of a mobile-originated SMS names its destination as its source",
             r'^\[smpp-deliver-sm-source\] SMPP deliver_sm: source_addr 12345 ton 3 npi 1, expected [0-9]+ ton 3 npi 1'),
    Scenario('sgs_lu_accept_lai', 'TC_sgsap_lu', None,
             'SGsAP LOCATION-UPDATE-ACCEPT for another location area than the one requested',
             r'^\[sgs-lu-accept-lai\] SGsAP LOCATION-UPDATE-ACCEPT: LAI .*, expected the requested .* \(29.118 8.9\)$'),
    Scenario('paging_cause_wrong', 'TC_iu_lu_and_mt_sms', None,
             'RANAP PAGING for a short message with the cause of a call',
             r'^\[paging-cause\] RANAP PAGING: Paging Cause terminating conversational call, expected terminating '
             r'low priority signalling for a mobile-terminated short message \(25\.413 8\.15\.2, 9\.2\.3\.3\)$'),
    # -- SMS-DELIVER --
    Scenario('sms_deliver_mms_more', 'TC_lu_and_mt_sms', None,
             'TP-MMS 0 "more messages waiting" in every SMS-DELIVER the MSC builds',
             r'^\[sms-deliver-tp-mms\] SMS-DELIVER: TP-MMS 0 \(more messages waiting\), expected 1 no more '
             r'messages \(23.040 9.2.3.2\)$'),
    Scenario('sms_deliver_oa_smsc', 'TC_lu_and_mt_sms', None,
             "the SMS-DELIVER's TP-OA is the service centre's address, not the originator's",
             r'^\[sms-deliver-tp-oa\] SMS-DELIVER: TP-OA 447785016005, expected 2342 the originator'),
    Scenario('sms_deliver_udl_octets', 'TC_lu_and_mt_sms', None,
             'TP-UDL counts the packed octets, not the septets',
             r'^\[sms-deliver-tp-udl\] SMS-DELIVER: TP-UDL 8, expected 9 septets of the text \(23.040 9.2.3.16\)$'),
    Scenario('sms_deliver_sri_unasked', 'TC_lu_and_mt_sms', None,
             'TP-SRI 1 in the SMS-DELIVER of a message whose sender asked for no status report',
             r'^\[sms-deliver-tp-flags\] SMS-DELIVER: TP-SRI 1, expected 0 \(23.040 9.2.3.4\), as the originating '
             r'message fixes it$'),
    Scenario('sms_rp_error_user_data', 'TC_smpp_mo_sms_rp_error', None,
             "the RP-ERROR of a message the ESME refused with an SMS-SUBMIT-REPORT the ESME never returned",
             r'^\[sms-rp-error-elements\] RP-ERROR: RP-User-Data 0x01FF0081113281308582, expected none: the network '
             r'side returned no report for the mobile \(24\.011 7\.3\.4, 8\.2\.5\.3\)$'),
    Scenario('sms_rp_cause_length_past_end', 'TC_smpp_mo_sms_rp_error', None,
             "the RP-ERROR of a message the ESME refused whose RP-Cause claims 2 octets, one there",
             r"^\[element-coding\] DTAP CP-DATA RP-ERROR: RP-Cause: length 2 runs past the message's end "
             r"\(1 octet follows\) \(24\.011 7\.3, 8\.2\)$"),
    # -- identities of the procedure --
    # A message no step reads, which stays queued until the handler's end sweep judges it.
    Scenario('purge_ms_ps_after_cs', 'TC_gsup_lu_and_det', None,
             "after the IMSI detach's PURGE MS for the CS domain, a second for the PS domain",
             r"^\[gsup-cn-domain\] GSUP PURGE_MS_REQUEST: CN Domain PS, expected CS, the domain of the MSC's "
             r"subscriber$"),
    # A message no step awaits, which ends the wait for the clear after its judges named it.
    Scenario('common_id_late_other_imsi', 'TC_lu_imsi_noauth_tmsi', None,
             'a second COMMON ID at the end of the location update, naming another IMSI',
             r'^\[bssmap-imsi\] COMMON ID: IMSI 262420000054998, expected the subscriber.s [0-9]+ \(48\.008 '
             r'3\.2\.2\.6\); then Unexpected BSSMAP while waiting for ClearCommand'),
    # A message of a subscriber no handler owns, which the GSUP emulation answers and keeps for the
    # first handler to ask at its end.
    Scenario('purge_ms_ps_unowned', 'TC_gsup_lu_and_det', None,
             "at an IMSI detach, a PURGE MS for the PS domain of a subscriber of no handler",
             r"^\[gsup-cn-domain\] GSUP PURGE_MS_REQUEST: CN Domain PS, expected CS, the domain of the MSC's "
             r"subscriber$"),
    # -- spare bits --
    Scenario('bssap_spare_bits', 'TC_lu_and_mt_call', None,
             "the PAGING's Cell Identifier List with bit 8 of its spare half octet set",
             r"^\[bssap-spare-bits\] PAGING[^:]*: spare bits spare1_4 '1000'B, expected all 0 "
             r"\(48\.006 9\.3, 48\.008 3\.2\.2\)$"),
]
