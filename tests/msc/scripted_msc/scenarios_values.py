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
             {'TC_mt_t310': r'^\[cc-cause-t310\] CC DISCONNECT at T310 expiry: cause malformed '
                            r'[(]extension bit 0 in the value octet, which must end the value[)], '
                            r'value #51, expected #102 recovery on timer expiry [(]24[.]008 '
                            r'5[.]2[.]2[.]3[.]2, 24[.]008 10[.]5[.]4[.]11[)]$',
              'TC_iu_mt_t310': r'^\[cc-cause-t310\] CC DISCONNECT at T310 expiry: cause malformed'}),
    Scenario('t310_mncc_cause', 'TC_mt_t310', None,
             'the MNCC DISC indication of T310 with #102 instead of #18 no user responding',
             {'TC_mt_t310': r'^\[mncc-disc-ind-cause-t310\] MNCC DISC indication at T310 expiry: '
                            r'cause #102 recovery on timer expiry, expected #18 no user '
                            r"responding [(]the suite's convention on MNCC, no 3GPP interface: "
                            r'24[.]008 5[.]2[.]2[.]3[.]2[)]$'}),
    Scenario('cc_cause_not_relayed', 'TC_lu_and_mo_call', None,
             "CC DISCONNECT and RELEASE with #16 whatever cause call control gave",
             {'TC_lu_and_mo_call': r'^2 deviations: \[cc-disconnect-cause-relayed\] CC DISCONNECT '
                                   r"after call control's DISCONNECT: cause #16 normal call "
                                   r'clearing, expected #23 [(]relayed from the side that '
                                   r'cleared[^)]*[)]. \[cc-release-cause-relayed\] CC RELEASE '
                                   r"after call control's RELEASE: cause #16 "}),
    Scenario('cc_cause_location_transit', 'TC_lu_and_mo_call', None,
             "CC DISCONNECT and RELEASE relaying call control's cause with the location transit network",
             # the DISCONNECT's and the RELEASE's deviation, of one value, named once
             {'TC_lu_and_mo_call': r'^2 deviations: \[cc-cause-location-relayed\] x2 CC DISCONNECT '
                                   r"after call control's DISCONNECT: cause location 3 transit "
                                   r'network, expected 2 public network serving the local user, '
                                   r"call control's, relayed with its cause [(]24[.]008 5[.]4[.]3, "
                                   r'10[.]5[.]4[.]11[)]$'}),
    Scenario('ms_cause_not_relayed', 'TC_lu_and_mt_call', None,
             "MNCC DISC, REL and REJ indications with #31 whatever cause the mobile gave",
             {'TC_lu_and_mt_call': r'^\[mncc-rel-ind-cause-relayed\] MNCC REL indication after '
                                   r"the mobile's RELEASE: cause #31 normal, unspecified, "
                                   r"expected #16 normal call clearing [(]the suite's convention "
                                   r'on MNCC, no 3GPP interface: relayed',
              'TC_cc_mt_calling_presentation': r'^2 deviations: \[mncc-rej-ind-cause-relayed\] x2 '
                                               r'presentation allowed: MNCC REJ indication of the '
                                               r'released call: cause #31 normal, unspecified, '
                                               r"expected #21 call rejected [(]the suite's "
                                               r'convention on MNCC, no 3GPP interface: relayed '
                                               r'from the side that cleared[^)]*[)]$',
              'TC_call_re_establishment': r'^\[mncc-disc-ind-cause-relayed\] MNCC DISC indication '
                                          r"after the mobile's DISCONNECT: cause #31 normal, "
                                          r'unspecified, expected #16'}),
    Scenario('mt_setup_called_other', 'TC_lu_and_mt_call', None,
             "the MT SETUP repeating a called number other than call control's",
             {'TC_lu_and_mt_call': r'^\[cc-setup-called-number\] CC SETUP to the mobile: called '
                                   r'number 12345 type 1 plan 1, expected [0-9]+ type 1 plan 1, '
                                   r"the number call control's SETUP request named [(]24[.]008 "
                                   r'9[.]3[.]23[.]1, 10[.]5[.]4[.]7[)]$'}),
    Scenario('sms_deliver_scts_month_13', 'TC_lu_and_mt_sms', None,
             'SMS-DELIVER whose TP-SCTS names the month 13',
             {'TC_lu_and_mt_sms': r'^\[sms-deliver-tp-scts\] SMS-DELIVER: TP-SCTS [0-9A-F]+: '
                                  r'month octet 0x31, expected two decimal semi-octets each, the '
                                  r'low one first, a month 1 to 12, a day 1 to 31, an hour 0 to '
                                  r'23, minutes and seconds 0 to 59, a time zone of 0 to 79 '
                                  r'quarters of an hour with its sign [(]23[.]040 '
                                  r'9[.]2[.]3[.]11[)]$'}),
    # The time stamp of an MSC whose clock gives its local time, an hour ahead of UTC, and that
    # codes the time zone 0: the moment it names is an hour after the delivery.
    Scenario('sms_deliver_scts_local_no_zone', 'TC_lu_and_mt_sms', None,
             'SMS-DELIVER whose TP-SCTS gives a local time an hour ahead of UTC with the time zone 0',
             {'TC_lu_and_mt_sms': r'^\[sms-deliver-tp-scts-time\] SMS-DELIVER: TP-SCTS [0-9A-F]+ names a '
                                  r'moment 3[56][0-9][0-9] s after the SMS-DELIVER came, expected the '
                                  r'time the service centre received it: after the hand-over and '
                                  r"before the delivery, within 60 s of the suite's clock [(]23[.]040 "
                                  r'9[.]2[.]2[.]1, 9[.]2[.]3[.]11[)]$'}),
    # -- the DTAP envelope --
    Scenario('dtap_lu_accept_sapi3', 'TC_lu_imsi_noauth_tmsi', None,
             'LOCATION UPDATING ACCEPT on SAPI 3, where only short messages travel',
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^\[ranap-direct-transfer-sapi\] RANAP DIRECT '
                                           r'TRANSFER of [^:]*LOCATION UPDATING ACCEPT[^:]*: SAPI '
                                           r'3, expected SAPI 0, as for every protocol but a '
                                           r"short message's [(]25[.]413 8[.]9[.]2, "
                                           r'9[.]2[.]3[.]8[)]$',
              'TC_lu_imsi_noauth_tmsi': r'\[dtap-dlci\] DTAP .*: DLCI 0x03 [(]SAPI 3[)], expected '
                                        r'SAPI 0 on the main signalling channel [(]0x00 or '
                                        r'0x80[)] [(]48[.]006 9[.]3[)]'}),
    Scenario('ss_unknown_ti_no_cause', 'TC_mo_ussd_for_unknown_trans', None,
             'SS RELEASE COMPLETE for an unknown transaction without a cause',
             {'TC_mo_ussd_for_unknown_trans': r'^\[ss-release-cause-unknown-ti\] SS RELEASE '
                                              r'COMPLETE for an unknown transaction: cause none, '
                                              r'expected #81 invalid transaction identifier value '
                                              r'[(]24[.]008 8[.]3[.]1 a[)][)]$'}),
    Scenario('ss_unknown_ti_wrong_cause', 'TC_mo_ussd_evil_ms', None,
             'SS RELEASE COMPLETE for an unknown transaction with #111 protocol error',
             {'TC_mo_ussd_evil_ms': r'^\[ss-release-cause-unknown-ti\] SS RELEASE COMPLETE for an '
                                    r'unknown transaction: cause #111 protocol error, '
                                    r'unspecified, expected #81 invalid transaction identifier '
                                    r'value'}),
    Scenario('cc_t308_rel_ind', 'TC_cc_t308_expiry', None,
             "MNCC REL indication instead of the confirmation at T308's second expiry after call control's "
             "REL request",
             {'TC_cc_t308_expiry': r"^\[mncc-rel-cnf-t308\] MNCC REL indication at T308's second "
                                   r"expiry after call control's REL request, expected MNCC REL "
                                   r"confirmation, which answers the request [(]the suite's "
                                   r'convention on MNCC, no 3GPP interface: 24[.]008 '
                                   r'5[.]4[.]4[.]1[.]3[)]$'}),
    Scenario('cc_t305_rel_cnf', 'TC_cc_t305_expiry', None,
             "MNCC REL confirmation instead of the indication at the end of the call released at T305 after "
             "call control's DISC request",
             {'TC_cc_t305_expiry': r"^\[mncc-rel-ind-t305\] MNCC REL confirmation at the end of the call "
                                   r"released at T305 after call control's DISC request, expected MNCC REL "
                                   r"indication: call control sent no REL request for a confirmation to "
                                   r"answer [(]the suite's convention on MNCC, no 3GPP interface: "
                                   r'24[.]008 5[.]4[.]4[.]1[.]1[.]1[)]$'}),
    Scenario('cc_rel_compl_answered', 'TC_cc_t303_expiry', None,
             "the mobile's RELEASE COMPLETE, which ends the transaction the MSC cleared, answered with a RELEASE "
             "COMPLETE of the MSC's own",
             {'TC_cc_t303_expiry': r"^T303: CC RELEASE COMPLETE from the MSC after the mobile's RELEASE COMPLETE "
                                   r'ended the transaction, expected nothing more of it: the network sends RELEASE '
                                   r'COMPLETE only in answer to a RELEASE, which the mobile did not send [(]24[.]008 '
                                   r'5[.]4[.]3[.]3, 5[.]4[.]4[.]1[.]3[)]$'}),
    Scenario('cc_clear_collision_rel_compl', 'TC_cc_t313_expiry', None,
             "the mobile's RELEASE that crossed the MSC's own RELEASE (a clear collision) answered with a "
             "RELEASE COMPLETE",
             {'TC_cc_t313_expiry': r"^T313: CC RELEASE COMPLETE from the MSC after its own RELEASE, which the "
                                   r"mobile's RELEASE crossed, expected none: in a clear collision the network "
                                   r'releases the MM connection without sending RELEASE COMPLETE [(]24[.]008 '
                                   r'5[.]4[.]5[)]$'}),
    Scenario('mncc_rel_ind_tiar_missing', 'TC_lu_and_mo_call_sccp_tiar_timeout', None,
             "the call whose connection the MSC released at T(iar) never told to call control",
             {'TC_lu_and_mo_call_sccp_tiar_timeout': r'^T[(]iar[)]: awaited the MNCC REL indication of the call '
                                                     r'whose connection the MSC released at T[(]iar[)], got '
                                                     r'nothing within 5[.]0+ s'}),
    # -- numbers --
    Scenario('mncc_calling_ton_unknown', 'TC_lu_and_mo_call', None,
             "the MNCC SETUP indication's calling number of unknown type and plan",
             {'TC_lu_and_mo_call': r'^\[mncc-setup-calling-number\] MNCC SETUP indication: '
                                   r'calling number [0-9]+ unknown unknown plan, expected [0-9]+ '
                                   r"international E[.]164 [(]the suite's convention on MNCC, no "
                                   r"3GPP interface: the subscriber's MSISDN, 23[.]003 3[.]3"}),
    Scenario('mncc_calling_other', 'TC_lu_and_mo_call', None,
             "the MNCC SETUP indication's calling number is the called number",
             {'TC_lu_and_mo_call': r'^\[mncc-setup-calling-number\] MNCC SETUP indication: '
                                   r'calling number 12345 international E[.]164, expected [0-9]+ '
                                   r'international E[.]164'}),
    Scenario('mncc_called_international', 'TC_lu_and_mo_call', None,
             'the MNCC SETUP indication with the dialled number of international type, which the mobile gave as unknown',
             {'TC_lu_and_mo_call': r'^\[mncc-setup-called-number\] MNCC SETUP indication: called '
                                   r'number 12345 international E[.]164, expected 12345 unknown '
                                   r"E[.]164 [(]the suite's convention on MNCC, no 3GPP "
                                   r'interface: the number the mobile dialled, 24[.]008 '
                                   r'10[.]5[.]4[.]7[)]$'}),
    Scenario('mncc_rel_ind_stale_imsi', 'TC_lu_and_mt_call', None,
             'the MNCC REL indication after the mobile\'s RELEASE, or of a call released in set-up, with another '
             'subscriber\'s IMSI, left in a structure reused uncleared',
             {'TC_lu_and_mt_call': r'^\[mncc-unused-fields\] MNCC_REL_IND: imsi 001010000000001, '
                                   r'expected the fields the message does not use empty, its SDP '
                                   r"a session description, an IMSI only the subscriber's [(]the "
                                   r"suite's convention on MNCC, no 3GPP interface: each message "
                                   r'type uses its own fields of the one signal record. RFC 4566 '
                                   r'5[.]1[)]$'}),
    Scenario('mncc_cause_location_reserved', 'TC_lu_and_mt_call', None,
             "the MNCC REL indication after the mobile's RELEASE with a cause location of 6, a code point the "
             'MNCC definitions do not list',
             {'TC_lu_and_mt_call': r'^\[element-coding\] MNCC_REL_IND: cause[.]location 6, a code '
                                   r"point its enumeration does not list [(]the suite's "
                                   r"convention on MNCC: the MSC's socket structures[)]$"}),
    Scenario('mncc_rtp_create_frame_type', 'TC_mt_t310', None,
             'the MNCC RTP CREATE answer with the frame type of GSM full rate while its SDP offers AMR',
             {'TC_mt_t310': r'^\[mncc-rtp-payload\] MNCC RTP CREATE answer: frame type 768, '
                            r"expected 771 GSM_TCH_FRAME_AMR of its SDP's encoding AMR [(]the "
                            r"suite's convention on MNCC, no 3GPP interface: the message's own "
                            r'SDP. RFC 4566 5[.]14, 6[)]$'}),
    Scenario('mncc_emergency_unflagged', 'TC_emerg_call_imsi', None,
             "the MNCC SETUP indication of an EMERGENCY SETUP not flagged as emergency",
             {'TC_emerg_call_imsi': r'^\[mncc-setup-emergency\] MNCC SETUP indication: emergency '
                                    r"0, expected 1 for the mobile's EMERGENCY SETUP [(]the "
                                    r"suite's convention on MNCC, no 3GPP interface: 24[.]008 "
                                    r'9[.]3[.]8[)]$'}),
    Scenario('setup_cnf_no_connected', 'TC_lu_and_mt_call', None,
             'the MNCC SETUP confirmation without the connected number',
             {'TC_lu_and_mt_call': r'^\[mncc-setup-cnf-connected-number\] MNCC SETUP '
                                   r'confirmation: connected number none, expected [0-9]+ [(]the '
                                   r"suite's convention on MNCC, no 3GPP interface: the answering "
                                   r"subscriber's MSISDN"}),
    Scenario('setup_cnf_bearer_cap', 'TC_lu_and_mt_call', None,
             'the MNCC SETUP confirmation with a bearer capability, a field its type does not use',
             {'TC_lu_and_mt_call': r'^\[mncc-unused-fields\] MNCC_SETUP_CNF: bearer_cap [{] transfer := 0, '
                                   r'.*, expected the fields the message does not use empty'}),
    Scenario('mt_setup_calling_type', 'TC_lu_and_mt_call', None,
             'the MT CC SETUP calling number of unknown type whatever call control gave',
             {'TC_lu_and_mt_call': r'^\[cc-setup-calling-number\] CC SETUP to the mobile: calling '
                                   r'number 12345 type 0 plan 1 presentation 0, expected 12345 '
                                   r'type 1 plan 1 presentation 0 [(]24[.]008 10[.]5[.]4[.]9'}),
    # -- identities --
    Scenario('paging_no_tmsi', 'TC_lu_and_mt_sms', None,
             'PAGING without the TMSI the MSC allocated',
             {'TC_lu_and_mt_sms': r'^\[paging-tmsi\] BSSMAP PAGING: TMSI none, expected the '
                                  r'allocated TMSI [0-9A-F]+ [(]48[.]008 3[.]1[.]10, '
                                  r'3[.]2[.]1[.]19[)]$',
              'TC_iu_lu_and_mt_sms': r'^\[paging-tmsi\] RANAP PAGING: TMSI none, expected the '
                                     r'allocated TMSI [0-9A-F]+ [(]25[.]413 8[.]15[.]2[)]$',
              'TC_sgsap_paging_rej': r'^2 deviations: \[sgs-paging-tmsi\] SGsAP PAGING-REQUEST: '
                                     r'TMSI none, expected the allocated TMSI [0-9A-F]+ '
                                     r'[(]29[.]118 8[.]14[)]. \[paging-tmsi\] BSSMAP PAGING: TMSI '
                                     r'none, expected the allocated TMSI [0-9A-F]+ [(]48[.]008 '
                                     r'3[.]1[.]10, 3[.]2[.]1[.]19[)]$'}),
    Scenario('paging_wrong_tmsi', 'TC_lu_and_mt_call', None,
             'PAGING with another TMSI than the one allocated',
             {'TC_lu_and_mt_call': r'^\[paging-tmsi\] BSSMAP PAGING: TMSI [0-9A-F]+, expected the '
                                   r'allocated TMSI [0-9A-F]+ [(]48[.]008'}),
    Scenario('lu_accept_old_lai', 'TC_lu_imsi_noauth_tmsi', None,
             "LOCATION UPDATING ACCEPT with the LAI of the mobile's request instead of the serving cell's",
             {'TC_lu_imsi_noauth_tmsi': r'^\[lu-accept-lai\] LOCATION UPDATING ACCEPT: LAI 62F220 '
                                        r"LAC 9999, expected 62F224 LAC 0017 the serving cell's "
                                        r'[(]24[.]008 4[.]4[.]4[.]6, 9[.]2[.]13[)]$'}),
    Scenario('lu_by_imei_id_type', 'TC_lu_by_imei', None,
             'IDENTITY REQUEST for the IMEI on a location update by IMEI',
             {'TC_lu_by_imei': r'^\[lu-by-imei-identity-type\] IDENTITY REQUEST on a location '
                               r'update by IMEI: type 2, expected 1 IMSI [(]24[.]008 4[.]4[.]4, '
                               r'4[.]3[.]3[)]$'}),
    Scenario('smpp_deliver_sm_source', 'TC_smpp_mo_sms_rp_error', None,
             "the deliver_sm of a mobile-originated SMS names its destination as its source",
             {'TC_smpp_mo_sms_rp_error': r'^\[smpp-deliver-sm-source\] SMPP deliver_sm: '
                                         r'source_addr 12345 ton 3 npi 1, expected [0-9]+ ton 3 '
                                         r"npi 1, the subscriber's MSISDN [(]the suite's "
                                         r'convention on SMPP, no 3GPP interface: the TP-OA of '
                                         r'23[.]040 9[.]1[.]2[.]5[)]$'}),
    Scenario('sgs_lu_accept_lai', 'TC_sgsap_lu', None,
             'SGsAP LOCATION-UPDATE-ACCEPT for another location area than the one requested',
             {'TC_sgsap_lu': r'^\[sgs-lu-accept-lai\] SGsAP LOCATION-UPDATE-ACCEPT: LAI .*, '
                             r'expected the requested .* [(]29[.]118 8[.]9[)]$'}),
    Scenario('sgs_lu_lai_not_stored', 'TC_sgsap_lu', None,
             "the VLR keeps the location area of the MME's SGsAP-LOCATION-UPDATE-REQUEST nowhere",
             {'TC_sgsap_lu': r'^\[sgs-lu-vlr-lai\] VTY subscriber view after the '
                             r'SGsAP-LOCATION-UPDATE-ACCEPT: (no LAC|LAC [0-9]+), expected LAC 2342, '
                             r"the location area of the MME's request [(]29[.]118 5[.]2[.]2[.]3[)]$"}),
    Scenario('paging_cause_wrong', 'TC_iu_lu_and_mt_sms', None,
             'RANAP PAGING for a short message or a supplementary service with the cause of a call',
             {'TC_iu_lu_and_mt_sms': r'^\[paging-cause\] RANAP PAGING: Paging Cause terminating '
                                     r'conversational call, expected terminating low priority '
                                     r'signalling for a mobile-terminated short message '
                                     r'[(]25[.]413 8[.]15[.]2, 9[.]2[.]3[.]3[)]$',
              'TC_iu_lu_and_mt_ussd_notification': r'^\[paging-cause\] RANAP PAGING: Paging Cause '
                                                   r'terminating conversational call, expected '
                                                   r'terminating low priority signalling or '
                                                   r'terminating high priority signalling for a '
                                                   r'network-initiated supplementary service '
                                                   r'[(]25[.]413 8[.]15[.]2, 9[.]2[.]3[.]3[)]$'}),
    Scenario('paging_cause_call_signalling', 'TC_iu_lu_and_mt_call', None,
             'RANAP PAGING for a call with the cause of high priority signalling',
             {'TC_iu_lu_and_mt_call': r'^\[paging-cause\] RANAP PAGING: Paging Cause terminating high '
                                      r'priority signalling, expected terminating conversational call for a '
                                      r'mobile-terminated call [(]25[.]413 8[.]15[.]2, 9[.]2[.]3[.]3[)]$'}),
    # -- SMS-DELIVER --
    Scenario('sms_deliver_mms_more', 'TC_lu_and_mt_sms', None,
             'TP-MMS 0 "more messages waiting" in every SMS-DELIVER the MSC builds',
             {'TC_lu_and_mt_sms': r'^\[sms-deliver-tp-mms\] SMS-DELIVER: TP-MMS 0 [(]more '
                                  r'messages waiting[)], expected 1 no more messages [(]23[.]040 '
                                  r'9[.]2[.]3[.]2[)]$'}),
    Scenario('sms_deliver_oa_smsc', 'TC_lu_and_mt_sms', None,
             "the SMS-DELIVER's TP-OA is the service centre's address, not the originator's",
             {'TC_lu_and_mt_sms': r'^\[sms-deliver-tp-oa\] SMS-DELIVER: TP-OA 447785016005, '
                                  r'expected 2342 the originator [(]23[.]040 9[.]2[.]2[.]1'}),
    Scenario('sms_deliver_udl_octets', 'TC_lu_and_mt_sms', None,
             'TP-UDL counts the packed octets, not the septets',
             {'TC_lu_and_mt_sms': r'^\[sms-deliver-tp-udl\] SMS-DELIVER: TP-UDL 8, expected 9 '
                                  r'septets of the text [(]23[.]040 9[.]2[.]3[.]16[)]$'}),
    Scenario('sms_deliver_sri_unasked', 'TC_lu_and_mt_sms', None,
             'TP-SRI 1 in the SMS-DELIVER of a message whose sender asked for no status report',
             {'TC_lu_and_mt_sms': r'^\[sms-deliver-tp-flags\] SMS-DELIVER: TP-SRI 1, expected 0 '
                                  r'[(]23[.]040 9[.]2[.]3[.]4[)], as the originating message '
                                  r'fixes it$'}),
    Scenario('sms_rp_error_user_data', 'TC_smpp_mo_sms_rp_error', None,
             "the RP-ERROR of a message the ESME refused with an SMS-SUBMIT-REPORT the ESME never returned",
             {'TC_smpp_mo_sms_rp_error': r'^\[sms-rp-error-elements\] RP-ERROR: RP-User-Data '
                                         r'0x01FF0081113281308582, expected none: the network '
                                         r'side returned no report for the mobile [(]24[.]011 '
                                         r'7[.]3[.]4, 8[.]2[.]5[.]3[)]$'}),
    Scenario('sms_rp_cause_length_past_end', 'TC_smpp_mo_sms_rp_error', None,
             "the RP-ERROR of a message the ESME refused whose RP-Cause claims 2 octets, one there",
             {'TC_smpp_mo_sms_rp_error': r'^\[element-coding\] DTAP CP-DATA RP-ERROR: RP-Cause: '
                                         r"length 2 runs past the message's end [(]1 octet "
                                         r'follows[)] [(]24[.]011 7[.]3, 8[.]2[)]$'}),
    # -- identities of the procedure --
    # A message no step reads, which stays queued until the handler's end sweep judges it.
    Scenario('purge_ms_ps_after_cs', 'TC_gsup_lu_and_det', None,
             "after the IMSI detach's PURGE MS for the CS domain, a second for the PS domain",
             {'TC_gsup_lu_and_det': r'^\[gsup-cn-domain\] GSUP PURGE_MS_REQUEST: CN Domain PS, '
                                    r"expected CS, the domain of the MSC's subscriber$"}),
    # A message no step awaits, which ends the wait for the clear after its judges named it.
    Scenario('common_id_late_other_imsi', 'TC_lu_imsi_noauth_tmsi', None,
             'a second COMMON ID at the end of the location update, naming another IMSI',
             {}),
    # A message of a subscriber no handler owns, which the GSUP emulation answers and keeps for the
    # first handler to ask at its end.
    Scenario('purge_ms_ps_unowned', 'TC_gsup_lu_and_det', None,
             "at an IMSI detach, a PURGE MS for the PS domain of a subscriber of no handler",
             {}),
    # -- spare bits --
    Scenario('bssap_spare_bits', 'TC_lu_and_mt_call', None,
             "the PAGING's Cell Identifier List with bit 8 of its spare half octet set",
             {'TC_lu_and_mt_call': r'^\[bssap-spare-bits\] PAGING[^:]*: spare bits spare1_4 '
                                   r"'1000'B, expected all 0 [(]48[.]006 9[.]3, 48[.]008 "
                                   r'3[.]2[.]2[)]$'}),
]
