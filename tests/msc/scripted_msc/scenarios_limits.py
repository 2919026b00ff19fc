"""Scenarios of the limits test cases: each peer's elements whose length a clause bounds, sent at
their longest and beyond.  Each fault serves the message of an over-long element as if it
fitted, the element cut to its longest value, as an MSC that copies it into a buffer of that
size does; the test case must name every over-long row as limit-success."""
import ttcn_tables
from scenarios import Scenario

_CALL_LIMITS = 'msc/MSC_Behaviour_Call_Limits.ttcn'
# The SETUP's rows beyond their limit, each refused with #96 or #100: setup_limit_cause_swapped
# swaps the cause of each.
_SETUP_ROWS_REFUSED = ttcn_tables.count('msc/MSC_Behaviour_Dtap_Setup_Limits.ttcn', 'c_setup_limit_rows',
                                        lambda row: row[6] in ('c_setup_limit_rel96', 'c_setup_limit_rel100'))
# The ASSIGNMENT COMPLETE's AoIP addresses of a length 48.008 does not give, each used where the
# fault cuts it: a limit-success each, and the media address of the 17 octets' row named too (its
# first 6 octets are no address of the BSS's).
_ASS_AOIP_ROWS_REFUSED = ttcn_tables.count(_CALL_LIMITS, 'c_ass_limit_rows',
                                           lambda row: row[2] == 'c_ass_limit_aoip' and row[6] == 'c_ass_limit_refused')
# The RNC's Transport Layer Addresses of a length no form has, by their bits: each used where a
# fault cuts it, its MDCX's media address and its limit-success named.
_RANAP_TLA_ROWS_REFUSED = [int(row[3]) for row in ttcn_tables.rows(_CALL_LIMITS, 'c_ranap_limit_rows')
                           if row[6] == 'c_ranap_limit_refused']

SCENARIOS = [
    # SGs (sgs.py): the update sent on to the HLR and accepted, the short message taken, the
    # detach acknowledged.
    Scenario('sgs_limit_truncated', 'TC_sgsap_limits', None,
             "a mandatory element of the MME's message longer than 29.118 allows is cut to its longest value "
             "and the message served",
             {'TC_sgsap_limits': r'^10 deviations: \[limit-success\] SGsAP row sgs-lu-mme-name-56 [(]'
                                 r'LOCATION-UPDATE-REQUEST, MME name of 56 octets, at most 55: 29[.]118 8[.]11, '
                                 r'9[.]4[.]14[)]: answered an UpdateLocation request to the HLR, expected '
                                 r'SGsAP-STATUS with SGs cause #9 Invalid mandatory information [(]29[.]118 7[)]. '
                                 r'the MSC cannot have stored the element whole. \[limit-success\] SGsAP row '
                                 r'sgs-lu-mme-name-255 .*\[limit-success\] SGsAP row sgs-lu-imsi-9 .*'
                                 r'\[limit-success\] SGsAP row sgs-lu-imsi-255 .*\[limit-success\] SGsAP row '
                                 r'sgs-imsidet-mme-name-56 [(]IMSI-DETACH-INDICATION, MME name of 56 octets, at most '
                                 r'55: 29[.]118 8[.]8, 9[.]4[.]14[)]: answered IMSI-DETACH-ACK, .*\[limit-success\] '
                                 r'SGsAP row sgs-imsidet-mme-name-255 .*\[limit-success\] SGsAP row '
                                 r'sgs-epsdet-mme-name-56 [(]EPS-DETACH-INDICATION, MME name of 56 octets, at most 55: '
                                 r'29[.]118 8[.]6, 9[.]4[.]14[)]: answered EPS-DETACH-ACK, .*\[limit-success\] SGsAP '
                                 r'row sgs-epsdet-mme-name-255 .*\[limit-success\] SGsAP row sgs-reset-mme-name-56 '
                                 r'[(]RESET-INDICATION, MME name of 56 octets, at most 55: 29[.]118 8[.]16, 9[.]4[.]14[)]: '
                                 r'answered RESET-ACK, expected SGsAP-STATUS with SGs cause #10 Conditional IE error '
                                 r'[(]29[.]118 7[)]. reset the association the MME made under its configured name. '
                                 r'\[limit-success\] SGsAP row sgs-reset-mme-name-255 .*$'}),
    # SGs (sgs.py): the MME's reset with an over-long MME name left unanswered at 56 octets and
    # refused with the cause of a mandatory element at 255, as a VLR that takes the conditional
    # name for a mandatory one; each row goes on to the valid reset.
    Scenario('sgs_reset_limit_other_answers', 'TC_sgsap_limits', None,
             "an MME reset whose MME name is one octet too long is left unanswered, one whose name is "
             "longer still refused with Invalid mandatory information, the name's conditional element "
             "taken for a mandatory one",
             {'TC_sgsap_limits': r'^2 deviations: \[limit-no-answer\] SGsAP row sgs-reset-mme-name-56 [(]'
                                 r'RESET-INDICATION, MME name of 56 octets, at most 55: 29[.]118 8[.]16, 9[.]4[.]14[)]: '
                                 r'no answer within 10 s, expected SGsAP-STATUS with SGs cause #10 Conditional IE error '
                                 r'[(]29[.]118 7[)]. \[limit-error\] SGsAP row '
                                 r'sgs-reset-mme-name-255 [(]RESET-INDICATION, MME name of 255 octets, at most 55: '
                                 r'29[.]118 8[.]16, 9[.]4[.]14[)]: refused with SGsAP-STATUS with SGs cause #9, '
                                 r'expected SGsAP-STATUS with SGs cause #10 Conditional IE error [(]29[.]118 7[)]$'}),
    # SMPP (sms.py): the submit_sm answered ESME_ROK and the message delivered cut to one
    # SMS-DELIVER.  Whoever it is for: the run holds TC_smpp_limits alone.
    Scenario('smpp_limit_truncated', 'TC_smpp_limits', None,
             'a submit_sm field longer than SMPP 3.4 or one SMS-DELIVER allows is cut to its limit and the '
             'message delivered',
             {'TC_smpp_limits': r'^16 deviations: \[limit-success\] SMPP row smpp-sm-7bit-161 [(]submit_sm, '
                                r'short_message, data_coding 0 of 161 octets, at most 160: SMPP 3[.]4 5[.]2[.]21. '
                                r'23[.]040 9[.]2[.]3[.]16, 9[.]2[.]3[.]24[)]: answered submit_sm_resp ESME_ROK, '
                                r'expected submit_sm_resp ESME_RINVMSGLEN [(]1[)] [(]SMPP 3[.]4 5[.]1[.]3[)] or a '
                                r'generic_nack [(]4[.]3[)], or submit_sm_resp ESME_ROK and the message in '
                                r'SMS-DELIVERs of a concatenation element each [(]23[.]040 9[.]2[.]3[.]24[.]1[)]; '
                                r'sent it on in one SMS-DELIVER of TP-UDL 160 septets, the message cut; .*\[limit-success\] SMPP row smpp-payload-ucs2-udh-141 .*'
                                r'\[limit-success\] SMPP row smpp-sm-255 .*\[limit-success\] SMPP row '
                                r'smpp-payload-1024 .*; sent it on in one SMS-DELIVER of TP-UDL 140 octets, the '
                                r'message cut; \[limit-success\] SMPP row smpp-source-addr-21 .*; sent it on as a '
                                r'TP-Originating-Address of 20 digits [(]23[.]040 9[.]1[.]2[.]5: 20 at most[)]; '
                                r'\[limit-success\] SMPP row smpp-source-addr-255 .*$'}),
    # SMPP (sms.py): the real MSC's answers to the ESME's rows as its recording shows them: a
    # submit_sm with sm_length 255 left without any answer (SMPP answers every request: the
    # deviation limit-no-answer, the row going on), a message of 141 octets or 161 septets taken
    # and sent on whole in one SMS-DELIVER, whose TP-UDL beyond that bound is sms-deliver-tp-udl
    # before the row's limit-success.  The scripted MSC refuses them by default.
    Scenario('smpp_limit_as_recorded', 'TC_smpp_limits', None,
             "a submit_sm with sm_length 255 is left without any answer, a message one SMS-DELIVER cannot "
             "carry is taken and sent on whole in one",
             {'TC_smpp_limits': r'^25 deviations: \[sms-deliver-tp-udl\] SMPP row smpp-sm-7bit-161 [(]submit_sm, '
                                r'short_message, data_coding 0 of 161 octets, at most 160: .*[)]: SMS-DELIVER: TP-UDL '
                                r'161 septets [(]TP-DCS 0x00[)] with 141 octets of TP-User-Data, expected at most 160 '
                                r'septets, the octets they take [(]23[.]040 9[.]2[.]3[.]16, 9[.]2[.]3[.]24; 23[.]038 '
                                r'4[)]; \[limit-success\] SMPP row smpp-sm-7bit-161 [(]submit_sm, '
                                r'short_message, data_coding 0 of 161 octets, at most 160: .*[)]: answered '
                                r'submit_sm_resp ESME_ROK, expected submit_sm_resp ESME_RINVMSGLEN [(]1[)] [(]SMPP '
                                r'3[.]4 5[.]1[.]3[)] or a generic_nack [(]4[.]3[)], or submit_sm_resp ESME_ROK and the '
                                r'message in SMS-DELIVERs of a concatenation element each [(]23[.]040 '
                                r'9[.]2[.]3[.]24[.]1[)]; sent it on in one SMS-DELIVER of TP-UDL 161 septets, the '
                                r'message whole, beyond the 160 septets of 23[.]040 '
                                r'9[.]2[.]3[.]16; .*\[sms-deliver-tp-udl\] SMPP row smpp-sm-8bit-141 .*: SMS-DELIVER: '
                                r'TP-UDL 141 octets [(]TP-DCS 0x04[)] with 141 octets of TP-User-Data, expected at most '
                                r'140 octets, .*\[limit-success\] SMPP row smpp-sm-8bit-141 .*; sent it on in '
                                r'one SMS-DELIVER of TP-UDL 141 octets, the message whole, beyond the 140 octets '
                                r'of 23[.]040 9[.]2[.]3[.]16; .*\[sms-deliver-tp-udl\] SMPP row '
                                r'smpp-payload-ucs2-udh-141 .*\[limit-success\] SMPP row '
                                r'smpp-payload-ucs2-udh-141 .*\[limit-no-answer\] SMPP row smpp-sm-255 [(]submit_sm, '
                                r'short_message, data_coding 4 of 255 octets, at most 254: SMPP 3[.]4 4[.]4[.]1, '
                                r'5[.]2[.]21[)]: no answer within 10 s, expected submit_sm_resp '
                                r'ESME_RINVMSGLEN [(]1[)] [(]SMPP 3[.]4 5[.]1[.]3[)] or a generic_nack [(]4[.]3[)]$'}),
    # SMPP (sms.py): the second SMS-DELIVER of a message delivered in segments, the MSC's own
    # (--smpp-long-segmented) or the ESME's second SAR part, numbered 1 in its concatenation
    # element again: the deviation sms-deliver-concatenation on each such segment, the rows going on.
    # SMPP (sms.py, --smpp-sar-ignored): the ESME's SAR parts delivered each as a message of its own,
    # the second without its last octet: their texts joined are not the message.
    Scenario('smpp_sar_ignored_part_cut', 'TC_smpp_sar_limits', None,
             "the second of the ESME's SAR parts, their parameters ignored, delivered without its last octet",
             {'TC_smpp_sar_limits': r'^3 deviations: \[sms-deliver-concatenation\] SMPP row smpp-sar-7bit-153 [(][^)]*[)]: '
                                    r'SMS-DELIVER: the user data of the 2 segments joined are 305 characters, '
                                    r'expected the 306 of the message as it was submitted .*'
                                    r'\[sms-deliver-concatenation\] SMPP row smpp-sar-8bit-134 .*joined are 267 '
                                    r'characters, expected the 268 .*'
                                    r'\[sms-deliver-concatenation\] SMPP row smpp-sar-ucs2-134 .*$'}),
    Scenario('smpp_segment_sequence_wrong', 'TC_smpp_limits', None,
             "the second segment of a short message delivered in segments carries sequence number 1 again",
             {'TC_smpp_limits': r'^13 deviations: \[sms-deliver-concatenation\] SMPP row smpp-sm-7bit-161 [(]submit_sm, '
                                r'short_message, data_coding 0 of 161 octets, at most 160: .*[)]: SMS-DELIVER 2 of a '
                                r'message delivered in segments: sequence number 1, expected 2: from 1 on, one more '
                                r'in each segment [(]23[.]040 9[.]2[.]3[.]24[.]1, 9[.]2[.]3[.]24[.]8[)]; .*'
                                r'\[sms-deliver-concatenation\] SMPP row smpp-payload-1024 [(]submit_sm, '
                                r'message_payload, data_coding 4 of 1024 octets, .*[)]: SMS-DELIVER 2 of a message '
                                r'delivered in segments: sequence number 1, expected 2: .*$',
              'TC_smpp_sar_limits': r'^3 deviations: \[sms-deliver-concatenation\] SMPP row smpp-sar-7bit-153 '
                                    r'[(]submit_sm, short_message of each of 2 SAR parts, data_coding 0 of 153 octets, '
                                    r'at most 153: .*[)]: SMS-DELIVER 2 of a message delivered in segments: sequence '
                                    r'number 1, expected 2: from 1 on, one more in each segment [(]23[.]040 '
                                    r'9[.]2[.]3[.]24[.]1, 9[.]2[.]3[.]24[.]8[)]; \[sms-deliver-concatenation\] SMPP '
                                    r'row smpp-sar-8bit-134 .*: sequence number 1, expected 2: .*; '
                                    r'\[sms-deliver-concatenation\] SMPP row smpp-sar-ucs2-134 .*: sequence number 1, '
                                    r'expected 2: .*$'}),
    # DTAP (msc.py, cm_service.py): the mobile's LOCATION UPDATING REQUEST or CM SERVICE REQUEST with an
    # over-long mobile identity or classmark 2 served, the identity cut to an IMSI's 15 digits,
    # the classmark to its 3 octets; its SETUP with an over-long called number, subaddress or
    # user-user set up, the number cut to the 32 digits of call control's SETUP indication, the
    # user-user relayed as far as MNCC's field carries it (the over-long subaddresses are taken
    # as not present without the fault too); on A and on Iu alike.  Whoever it is for: each run
    # holds one of the four test cases.
    Scenario('dtap_limit_truncated', 'TC_dtap_limits', None,
             "an element of the mobile's request or SETUP longer than 24.008 allows is cut to its longest "
             "value and the request served or the call set up",
             {tc: r'^4 deviations: \[limit-success\] DTAP row dtap-lu-mi-9 [(]LOCATION UPDATING REQUEST, '
                  r'mobile identity [(]IMSI[)] of 9 octets, at most 8: 24[.]008 10[.]5[.]1[.]4, 23[.]003 '
                  r'2[.]2[)]: answered LOCATION UPDATING ACCEPT, expected LOCATION UPDATING REJECT with cause '
                  r'#96 Invalid mandatory information [(]24[.]008 8[.]5[)] or #95 Semantically incorrect message '
                  r'[(]24[.]008 8[.]1: an initial message[)], or the connection released without a '
                  r'reject [(]24[.]008 8[.]1[)]; kept the identity cut to the 15 digits of an IMSI [(]23[.]003 '
                  r'2[.]2[)]: it served the subscriber they name; \[limit-success\] DTAP row dtap-lu-mi-64 .*'
                  r'\[limit-success\] DTAP row dtap-cmserv-mi-9 [(]CM SERVICE REQUEST, mobile identity [(]IMSI[)] '
                  r'of 9 octets, at most 8: 24[.]008 10[.]5[.]1[.]4, 23[.]003 2[.]2[)]: answered ' + accept +
                  r', expected CM SERVICE REJECT with cause #96 .*\[limit-success\] DTAP row dtap-cmserv-mi-64 .*$'
              for tc, accept in (('TC_dtap_limits', 'CM SERVICE ACCEPT'),
                                 ('TC_iu_dtap_limits', 'SECURITY MODE COMMAND, the implicit CM SERVICE ACCEPT'))} |
             {tc: r'^2 deviations: \[limit-success\] DTAP row dtap-setup-called-42 [(]SETUP, called party BCD '
                  r'number of 42 octets, at most 41: 24[.]008 10[.]5[.]4[.]7[)]: answered call control.s SETUP '
                  r'indication, expected RELEASE COMPLETE with cause #96 Invalid mandatory information [(]24[.]008 '
                  r'8[.]5[)]; handed call control the first 32 of the 82 digits the mobile dialled, '
                  r'47120123456789012345678901234567: a call to another number; \[limit-success\] DTAP row '
                  r'dtap-setup-called-200 .*; handed call control the first 32 of the 398 digits the mobile dialled, '
                  r'47120123456789012345678901234567: a call to another number$'
              for tc in ('TC_dtap_setup_limits', 'TC_iu_dtap_setup_limits')}),
    # DTAP (msc.py): the mobile's LOCATION UPDATING REQUEST or CM SERVICE REQUEST with an over-long
    # mobile identity or classmark 2 refused with #17 network failure, a cause that names no fault
    # of the message (the classmark's too, which the MSC serves without the fault): every row
    # beyond the limit named limit-error, on A and on Iu alike.
    Scenario('dtap_limit_cause_unrelated', 'TC_dtap_limits', None,
             "the mobile's request whose mobile identity or classmark 2 is longer than 24.008 allows is refused "
             "with #17 network failure",
             {tc: r'^6 deviations: \[limit-error\] DTAP row dtap-lu-mi-9 [(]LOCATION UPDATING REQUEST, mobile '
                  r'identity [(]IMSI[)] of 9 octets, at most 8: 24[.]008 10[.]5[.]1[.]4, 23[.]003 2[.]2[)]: refused '
                  r'with LOCATION UPDATING REJECT with cause #17, expected LOCATION UPDATING REJECT with cause #96 '
                  r'.*\[limit-error\] DTAP row dtap-lu-mi-64 .*\[limit-error\] DTAP row dtap-cmserv-mi-9 [(]CM '
                  r'SERVICE REQUEST, .*[)]: refused with CM SERVICE REJECT with cause #17, .*\[limit-error\] DTAP '
                  r'row dtap-cmserv-mi-64 .*\[limit-error\] DTAP row dtap-cmserv-cm2-4 [(]CM SERVICE REQUEST, '
                  r'mobile station classmark 2 of 4 octets, at most 3: 24[.]008 10[.]5[.]1[.]6[)]: refused with CM '
                  r'SERVICE REJECT with cause #17, expected the service.s acceptance, the classmark.s octets '
                  r'beyond the third ignored [(]24[.]007 11[.]4[.]2[)], or CM SERVICE REJECT with cause #96 .*'
                  r'\[limit-error\] DTAP row dtap-cmserv-cm2-64 .*$'
              for tc in ('TC_dtap_limits', 'TC_iu_dtap_limits')}),
    # MNCC (mo_call.py): the user-user information of the mobile's SETUP relayed to call control cut
    # by its last octet.
    Scenario('mncc_setup_useruser_cut', 'TC_dtap_setup_limits', None,
             "call control's SETUP indication carries the user-user of the mobile's SETUP without its last "
             "octet",
             {'TC_dtap_setup_limits': r'^\[mncc-setup-useruser\] DTAP row dtap-setup-uu-33 [(][^)]*[)]: MNCC SETUP '
                                      r'indication: user-user protocol '
                                      r'discriminator 4 with 31 octets of information, expected the mobile.s '
                                      r'SETUP.s whole, protocol discriminator 4 with 32 octets, or none [(]the '
                                      r'suite.s convention on MNCC, no 3GPP interface: 24[.]008 10[.]5[.]4[.]25, '
                                      r'8[.]7[.]1[)]$'}),
    # DTAP (cm_service.py): the RELEASE COMPLETE that refuses an over-long element of the SETUP with the
    # other cause, #100 for the mandatory called number, #96 for an optional element.
    Scenario('setup_limit_cause_swapped', 'TC_dtap_setup_limits', None,
             "an over-long element of the mobile's SETUP is refused with the cause 24.008 gives the other kind "
             "of element",
             {'TC_dtap_setup_limits': '^%d deviations: ' % _SETUP_ROWS_REFUSED +
                                      r'\[limit-error\] DTAP row dtap-setup-called-42 [(]SETUP, called '
                                      r'party BCD number of 42 octets, at most 41: 24[.]008 10[.]5[.]4[.]7[)]: refused '
                                      r'with RELEASE COMPLETE with cause #100, expected RELEASE COMPLETE with cause '
                                      r'#96 Invalid mandatory information [(]24[.]008 8[.]5[)].* \[limit-error\] DTAP '
                                      r'row dtap-setup-calling-sub-22 [(]SETUP, calling party subaddress of 22 '
                                      r'octets, at most 21: 24[.]008 10[.]5[.]4[.]10[)]: refused with RELEASE '
                                      r'COMPLETE with cause #96, expected RELEASE COMPLETE with cause #100 .*'
                                      r'\[limit-error\] DTAP row dtap-setup-uu-200 .*$'}),
    # BSSMAP (mo_call.py, bssmap.py): the ASSIGNMENT COMPLETE with an AoIP address of a length its
    # clause does not give cut to the longest form it reaches and used (an over-long classmark,
    # Cell Identifier or chosen codec the scripted MSC reads as far as its element is defined
    # without the fault, as the real MSC, which the rows pass).  RANAP (iu.py): the RNC's
    # Transport Layer Address of a length no form has cut to the longest form it holds and
    # used.  Whoever it is for: each run holds one of TC_assignment_limits and
    # TC_iu_ranap_limits.
    Scenario('ran_limit_truncated', 'TC_assignment_limits', None,
             "an AoIP address of the BSS's ASSIGNMENT COMPLETE of a length 48.008 does not give, or the RNC's "
             "Transport Layer Address of a length no form of 25.414 has, is cut to its longest form and used",
             {'TC_assignment_limits': '^%d deviations: ' % (_ASS_AOIP_ROWS_REFUSED + 1) +
                                      r'\[limit-success\] BSSMAP row bssmap-asscmpl-aoip-7 '
                                      r'[(]ASSIGNMENT COMPLETE, '
                                      r'AoIP Transport Layer Address of 7 octets, at most 6: 48[.]008 3[.]2[.]2[.]102: '
                                      r'6 octets for IPv4, 18 for IPv6, no other length[)]: answered the call set up '
                                      r"over the BSS's assignment, expected the call released towards the mobile and "
                                      r'call control with cause #47 .*; relayed to the gateway an address read out of '
                                      r'part of it .*\[mgcp-sdp-media\] BSSMAP row bssmap-asscmpl-aoip-17 .*'
                                      r'\[limit-success\] BSSMAP row bssmap-asscmpl-aoip-17 .*\[limit-success\] '
                                      r'BSSMAP row bssmap-asscmpl-aoip-19 .*\[limit-success\] BSSMAP row '
                                      r'bssmap-asscmpl-aoip-200 .*$',
              'TC_iu_ranap_limits': '^%d deviations: ' % (2 * len(_RANAP_TLA_ROWS_REFUSED)) +
                                    r'\[mgcp-sdp-media\] RANAP row rab-tla-33 [(]RAB ASSIGNMENT '
                                    r'RESPONSE, Transport Layer Address of 33 bits, the longest form it holds 32: '
                                    r'25[.]413 9[.]2[.]2[.]1 BIT STRING [(]SIZE [(]1[.][.]160, [.][.][.][)][)], '
                                    r'25[.]414 5[.]1[.]3: 32 or 128 bits raw, 160 as an X[.]213 NSAP[)]: MDCX: SDP '
                                    r'media address 192[.]168[.]2[.]21:1036, .*\[limit-success\] RANAP row rab-tla-33 '
                                    r'[(]RAB ASSIGNMENT RESPONSE, .*, 160 as an X[.]213 NSAP[)]: answered the call set '
                                    r'up over a Transport Layer Address read from the value, expected the RAB not set up .*\[limit-success\] '
                                    r'RANAP row rab-tla-159 .*\[limit-success\] RANAP row rab-tla-161 .*'
                                    r'\[limit-success\] RANAP row rab-tla-1024 .*$'}),
    # BSSMAP (mo_call.py): the call of the valid row bssmap-asscmpl-aoip-6 released with #47 once the
    # MSC's RTP set-up timer X2 ran out, as the real MSC released it while the suite's steps were
    # slow; here the MSC waits the timer out in silence after the row's ASSIGNMENT COMPLETE, so the
    # set-up's own bound names that silence first, no refusal of the row.  A release at a timer the
    # test case set that the suite's own steps outlasted is named as that timer's expiry (the
    # handler's self-test TC_fail_mo_call_cleared_after_msc_timer).  The call the MSC still holds
    # then is released at the timer's expiry while a later row runs: its DLCX, at the endpoint
    # name every row's call has, is none of that row's (the gateway's emulation keeps the command
    # of an ended row's call from the next row), so no later row fails or deviates by it.
    Scenario('ran_row_released_at_x2', 'TC_assignment_limits', 53380,
             "the call of the valid row bssmap-asscmpl-aoip-6 released with #47 when the RTP set-up timer "
             "(timer mgw X2) expires, its ASSIGNMENT COMPLETE left unused",
             {'TC_assignment_limits': r'^1 of 10 rows failed: bssmap-asscmpl-aoip-6 [|] BSSMAP row '
                                      r'bssmap-asscmpl-aoip-6 [(]ASSIGNMENT COMPLETE, AoIP Transport Layer Address of '
                                      r'6 octets, at most 6: [^)]*[)]: Timeout waiting for the MO call set-up [(]still '
                                      r'to come: RTP CREATE, MDCX, ALERTING, CONNECT, MNCC SETUP COMPLETE ind[)] on '
                                      r'BSC 0 in f_mo_call_establish [(]bound 5 s[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the '
                                      r'head of a queue$'}),
    # BSSMAP (handover.py): the target BSS's HANDOVER REQUEST ACKNOWLEDGE with an AoIP address of
    # a length its clause does not give cut to the longest form it reaches and the call handed
    # over to it, where the sound MSC gives the handover up.
    Scenario('ho_ack_limit_truncated', 'TC_ho_request_ack_limits', None,
             "an AoIP address of the target BSS's HANDOVER REQUEST ACKNOWLEDGE of a length 48.008 does not "
             "give is cut to its longest form and the handover carried out",
             {'TC_ho_request_ack_limits': r'^4 deviations: \[limit-success\] BSSMAP row bssmap-hoack-aoip-7 [(]HANDOVER '
                                          r'REQUEST ACKNOWLEDGE, AoIP Transport Layer Address of 7 octets, at most 6: '
                                          r'48[.]008 3[.]2[.]2[.]102: 6 octets for IPv4, 18 for IPv6, no other length[)]: '
                                          r'answered the HANDOVER COMMAND, the handover carried out, expected the '
                                          r"handover given up: the target's connection cleared or sent a CONFUSION, .*; "
                                          r"moved the call's media to an address read out of part of it [(]the MDCX "
                                          r'naming 1[.]2[.]3[.]4:2342[)].*\[limit-success\] BSSMAP row '
                                          r'bssmap-hoack-aoip-17 .*\[limit-success\] BSSMAP row bssmap-hoack-aoip-19 .*'
                                          r'\[limit-success\] BSSMAP row bssmap-hoack-aoip-200 .*$'}),
    # BSSMAP (handover.py): the target's RR HANDOVER COMMAND kept in a buffer of 200 octets, the
    # longest relayed cut, one whose length runs over the message read as far as it goes and the
    # handover carried out with it, where the sound MSC relays the longest whole and gives the
    # others up.
    Scenario('ho_ack_l3_cut', 'TC_ho_request_ack_limits', None,
             "the Layer 3 Information of the target BSS's HANDOVER REQUEST ACKNOWLEDGE cut to 200 octets in the "
             "HANDOVER COMMAND, one whose length runs over the message read as far as it goes and relayed so",
             {'TC_ho_request_ack_limits': r'^3 deviations: \[handover-command-layer3\] BSSMAP row bssmap-hoack-l3-239 '
                                          r'[(]HANDOVER REQUEST ACKNOWLEDGE, Layer 3 Information of 239 octets, at most '
                                          r'239: 48[.]008 3[.]2[.]1[.]10, 3[.]2[.]2[.]24: .*[)]: HANDOVER COMMAND: Layer 3 '
                                          r'Information 062B0701094001(00){193}, expected 062B0701094001(00){232}, the '
                                          r"target's RR HANDOVER COMMAND .* \[limit-success\] BSSMAP row "
                                          r'bssmap-hoack-l3-240 [(].*[)]: answered the HANDOVER COMMAND, the handover '
                                          r'carried out, expected the handover given up: .*; relayed a Layer 3 '
                                          r'Information of 200 octets, those octets cut; \[limit-success\] BSSMAP row '
                                          r'bssmap-hoack-l3-255 .*; relayed a Layer 3 Information of 200 octets, those '
                                          r'octets cut$'}),
    # BSSMAP (handover.py): the target's Speech Codec (Chosen) ignored, the call's media moved to it
    # with the codec the call had before the handover.
    Scenario('ho_ack_codec_kept', 'TC_ho_request_ack_limits', None,
             "the Speech Codec (Chosen) of the target BSS's HANDOVER REQUEST ACKNOWLEDGE ignored, the MDCX that "
             "moves the call's media to the target naming the codec the call had before the handover",
             {'TC_ho_request_ack_limits': r'^3 deviations: \[handover-codec\] BSSMAP row bssmap-hoack-codec-3 [(]HANDOVER '
                                          r'REQUEST ACKNOWLEDGE, Speech Codec [(]Chosen[)] of 3 octets, at most 3: '
                                          r'48[.]008 3[.]2[.]2[.]104, 3[.]2[.]2[.]103: .*[)]: the MDCX moving the call.s '
                                          r'media to the target names GSM as its first format, expected AMR, the codec of '
                                          r"the target's Speech Codec [(]Chosen[)] [(]48[.]008 3[.]2[.]1[.]10, "
                                          r'3[.]2[.]2[.]104; RFC 4566 5[.]14[)]; \[handover-codec\] BSSMAP row '
                                          r'bssmap-hoack-codec-4 .* names GSM .*; \[handover-codec\] BSSMAP row '
                                          r'bssmap-hoack-codec-200 .* names GSM as its first format, expected AMR, .*$'}),
    # BSSMAP (handover.py): the mobile back on its old channel after its media moved to the target,
    # the MDCX that moves them back to the serving BSS naming the target's codec.
    Scenario('ho_reverted_codec_target', 'TC_ho_request_ack_limits', None,
             "the MDCX that moves the call's media back to the serving BSS, once the mobile went back to its old "
             "channel, naming the codec of the target's Speech Codec (Chosen) instead of the serving BSS's",
             {'TC_ho_request_ack_limits': r'^3 deviations: \[handover-reverted-codec\] BSSMAP row bssmap-hoack-codec-3 '
                                          r'[(]HANDOVER REQUEST ACKNOWLEDGE, Speech Codec [(]Chosen[)] of 3 octets, at '
                                          r'most 3: .*[)]: the MDCX moving the call.s media back to the serving BSS, the '
                                          r'mobile back on its old channel, names AMR as its first format, expected '
                                          r'GSM, the codec of that BSS.s Speech Codec [(]Chosen[)] of its ASSIGNMENT '
                                          r'COMPLETE [(]48[.]008 3[.]1[.]5[.]3[.]2, 3[.]2[.]2[.]104; RFC 4566 '
                                          r'5[.]14[)]; \[handover-reverted-codec\] BSSMAP row bssmap-hoack-codec-4 .* '
                                          r'names AMR .*; \[handover-reverted-codec\] BSSMAP row '
                                          r'bssmap-hoack-codec-200 .* names AMR as its first format, expected GSM, .*$'}),
    Scenario('ran_limit_confusion_fields', 'TC_bssmap_limits', None,
             "the CONFUSION for an element of the BSS's message one octet too long with the cause protocol "
             "error, for a longer one with its Diagnostics pointing at the message type",
             {'TC_bssmap_limits': r'^6 deviations: \[limit-error\] BSSMAP row bssmap-cmupd-cm3-33 [(]CLASSMARK '
                                  r'UPDATE, .*[)]: refused with CONFUSION with cause 0x6F .*, expected CONFUSION with '
                                  r'cause 0x51 invalid message contents [(]48[.]008 3[.]1[.]19[)], or the update '
                                  r'taken, the octets beyond the classmark.s defined length ignored [(]24[.]008 8[.]5, '
                                  r'10[.]5[.]1[.]7[)]. \[limit-error\] BSSMAP row bssmap-cmupd-cm3-240 [(]CLASSMARK UPDATE, .*[)]: CONFUSION.s '
                                  r"Diagnostics pointing at octet 1, bit pointer '0000'B, a message received of 245 "
                                  r'octets that begins the CLASSMARK UPDATE as sent, expected octet 7 or 8 [(]the '
                                  r'Classmark Information Type 3.s identifier or length[)], no bit and the CLASSMARK '
                                  r'UPDATE as sent or its beginning [(]48[.]008 3[.]2[.]2[.]32[)]. \[limit-error\] '
                                  r'BSSMAP row bssmap-cmupd-cm2-4 [(]CLASSMARK UPDATE, .*[)]: refused with CONFUSION '
                                  r'with cause 0x6F .* \[limit-error\] BSSMAP row bssmap-cmupd-cm2-240 [(]CLASSMARK '
                                  r'UPDATE, .*[)]: CONFUSION.s Diagnostics pointing at octet 1, .*expected octet 2 or 3 '
                                  r'[(]the Classmark Information Type 2.s identifier or length[)].* \[limit-error\] '
                                  r'BSSMAP row bssmap-cl3-cell-id-9 [(]COMPLETE LAYER 3 INFORMATION, .*[)]: refused '
                                  r'with CONFUSION with cause 0x6F .*, expected CONFUSION with cause 0x51 invalid '
                                  r'message contents [(]48[.]008 3[.]1[.]19[)] and the clear, or the connection '
                                  r'cleared at once without one [(]48[.]008 3[.]1[.]19[)], or the request served, the '
                                  r'octets beyond the CGI ignored. \[limit-error\] BSSMAP row bssmap-cl3-cell-id-100 '
                                  r'[(]COMPLETE LAYER 3 INFORMATION, .*[)]: CONFUSION.s Diagnostics pointing at octet 1, '
                                  r'.*expected octet 2 or 3 [(]the Cell Identifier.s identifier or length[)].*$'}),
    # GSUP (vlr.py on_gsup): after the HLR's InsertSubscriberData request whose IMSI does not
    # decode, dropped as GSUP allows (its answers are addressed by the IMSI), the MSC leaves the
    # subscriber's own valid request that follows unanswered too: the two rows of such an IMSI
    # fail naming the request the MSC did not answer, the 10 other rows pass.
    Scenario('gsup_limit_dropped_stuck', 'TC_gsup_limits', None,
             "after a GSUP request whose IMSI does not decode, dropped, the MSC answers the next valid "
             "InsertSubscriberData request neither",
             # The update the unanswered request belongs to is refused (#17) within the row's
             # 10 s wait for its result, which that refusal ends at once.
             {'TC_gsup_limits': r'^2 of 12 rows failed: gsup-isd-imsi-9, gsup-isd-imsi-255 [|] GSUP row '
                                r'gsup-isd-imsi-9 [(]InsertSubscriberData request, IMSI of 9 octets, at most 8: '
                                r'29[.]002 17[.]7[.]8 IMSI[)]: waiting for InsertSubscriberData result of the '
                                r'valid request after gsup-isd-imsi-9 on GSUP in f_gsup_limit_went_on '
                                r'[(]since [^)]*[)], got LOCATION UPDATING REJECT cause #17 on BSC 0: the MSC '
                                r'refused the procedure [|] GSUP row gsup-isd-imsi-255 [(].*[)]: waiting for '
                                r'InsertSubscriberData result of the valid request after gsup-isd-imsi-255 on '
                                r'GSUP in f_gsup_limit_went_on [(]since [^)]*[)], got LOCATION UPDATING REJECT '
                                r'cause #17 on BSC 0: the MSC refused the procedure$'}),
    # GSUP (vlr.py, auth.py, sms.py, ussd.py): the InsertSubscriberData of an over-long MSISDN or
    # IMSI answered with its result, the update with an over-long HLR Number accepted (as it is
    # without the fault: GSUP is no MAP, and the update does not depend on the number), the first
    # octet of an over-long Cause relayed (as it is without the fault: the octets behind the
    # cause ignored), an MT-forwardSM's over-long element and a ProcessSS's
    # SS info cut and served.  Whoever it is for: each run holds one of TC_gsup_limits,
    # TC_gsup_sms_limits and TC_gsup_ss_limits (tests/msc/limits), this the first's reason.
    Scenario('gsup_limit_truncated', 'TC_gsup_limits', None,
             "an element of the HLR's message longer than its clause allows is cut to its longest value and "
             "the message served",
             {'TC_gsup_limits': r'^4 deviations: \[limit-success\] GSUP row gsup-isd-msisdn-10 '
                                r'[(]InsertSubscriberData request, MSISDN of 10 octets, at most 9: 29[.]002 '
                                r'17[.]7[.]8 ISDN-AddressString[)]: answered InsertSubscriberData result, expected '
                                r'InsertSubscriberData error with cause #96 Invalid mandatory information '
                                r'[(]24[.]008 10[.]5[.]5[.]14[)]; kept the MSISDN as 16 digits: its '
                                r'alert_notification names 4900005304001234; \[limit-success\] GSUP row '
                                r'gsup-isd-msisdn-255 .*\[limit-success\] GSUP row gsup-isd-imsi-9 .*; kept the IMSI '
                                r'cut to its 15 digits: its InsertSubscriberData result quotes 262420000053043; '
                                r'\[limit-success\] GSUP row gsup-isd-imsi-255 .*$',
              'TC_gsup_sms_limits': r'^4 deviations: \[limit-success\] GSUP row gsup-mt-sm-rp-ui-233 '
                                    r'[(]MT-forwardSM request, SM-RP-UI of 233 octets, at most 232: 24[.]011 '
                                    r'7[.]3[.]1[.]1, 8[.]2[.]5[.]3 RP-User Data[)]: answered a paging of the '
                                    r'subscriber for the short message, expected MT-forwardSM error with cause #96 '
                                    r'Invalid mandatory information [(]24[.]008 10[.]5[.]5[.]14[)]; sent it on in a '
                                    r'CP-DATA whose RP-User Data holds 232 octets of TPDU, the SM-RP-UI cut; '
                                    r'\[limit-success\] GSUP row gsup-mt-sm-rp-ui-255 .*\[limit-success\] GSUP '
                                    r'row gsup-mt-sm-rp-oa-12 .*; sent it on as an '
                                    r'RP-Originator Address of 20 digits, 11 octets with its type; \[limit-success\] '
                                    r'GSUP row gsup-mt-sm-rp-oa-254 .*$',
              'TC_gsup_ss_limits': r'^2 deviations: \[limit-success\] GSUP row gsup-ss-info-248 [(]ProcessSS '
                                   r'request, SS info of 248 octets, at most 247: 24[.]080 2[.]4[.]1. 24[.]008 '
                                   r'10[.]5[.]4[.]15[)]: answered a paging of the subscriber for the session, '
                                   r'expected ProcessSS error with cause #96 Invalid mandatory information '
                                   r'[(]24[.]008 10[.]5[.]5[.]14[)]; sent it on in a REGISTER of 251 octets, the SS '
                                   r'info cut to 247 octets; \[limit-success\] GSUP row gsup-ss-info-255 .*$'}),
    # GSUP (hlr_causes.py): an over-long Cause of the HLR's UpdateLocation error answered with a reject of
    # a cause that is neither its first octet nor #17.
    Scenario('gsup_cause_overlong_invalid', 'TC_gsup_limits', None,
             "the location update whose UpdateLocation error carries a Cause longer than its octet rejected with "
             "#96, neither the Cause's first octet nor #17",
             {'TC_gsup_limits': r'^2 deviations: \[limit-error\] GSUP row gsup-ul-cause-2 [(]UpdateLocation error, '
                                r'Cause of 2 octets, at most 1: 24[.]008 10[.]5[.]5[.]14[)]: .*LOCATION UPDATING '
                                r'REJECT with cause #96.*\[limit-error\] GSUP row gsup-ul-cause-255 .*$'}),
    # GSUP (vlr.py, sms.py, ussd.py): the real MSC's answers to the HLR's rows as its recording shows
    # them: an InsertSubscriberData with an MSISDN of 10 octets answered with its result, the
    # MSISDN kept cut to 15 digits (its alert_notification names them); an SM-RP-UI or SS info
    # beyond its bound relayed whole, in a CP-DATA or REGISTER whose 8-bit length wraps where the
    # message outgrows 255 octets (the message cut to what the wrapped length says).  Whoever it is
    # for: each run holds one of TC_gsup_limits, TC_gsup_sms_limits and TC_gsup_ss_limits.
    # GSUP (vlr.py): the location update whose UpdateLocation result carries an over-long HLR
    # Number rejected with #96 Invalid mandatory information, as if the mobile's request were at
    # fault, where the update may be accepted or, as after a failed answer of the HLR, refused
    # with #17: both rows named limit-error.
    Scenario('gsup_hlr_number_reject_mobile_cause', 'TC_gsup_limits', None,
             "a location update whose HLR Number is longer than 29.002 allows is rejected with #96",
             {'TC_gsup_limits': r'^2 deviations: \[limit-error\] GSUP row gsup-ul-hlr-number-10 [(]UpdateLocation result, '
                                r'HLR Number of 10 octets, at most 9: 29[.]002 17[.]7[.]8 ISDN-AddressString[)]: refused '
                                r'with LOCATION UPDATING REJECT with cause #96, expected LOCATION UPDATING ACCEPT, the '
                                r'HLR Number kept whole or dropped [(]GSUP is no MAP: the update.s result does not depend '
                                r'on it[)], or LOCATION UPDATING REJECT with cause #17 Network failure [(]29[.]010 4[)]; '
                                r'\[limit-error\] GSUP row gsup-ul-hlr-number-255 .*$'}),
    # GSUP (sms.py): the MT-forwardSM's over-long SM-RP-DA, which the MSC does not route by, sent
    # on to the mobile as the RP-DATA's RP-Destination Address (as much of it as an RP address
    # holds), which 24.011 7.3.1.1 leaves empty towards the mobile: both rows named.
    Scenario('gsup_sm_rp_da_relayed', 'TC_gsup_sms_limits', None,
             "the SM-RP-DA of an MT-forwardSM request is sent on to the mobile as the RP-Destination Address",
             {'TC_gsup_sms_limits': r'^2 deviations: \[limit-success\] GSUP row gsup-mt-sm-rp-da-10 [(]MT-forwardSM '
                                    r'request, SM-RP-DA MSISDN of 10 octets, at most 9: 29[.]002 17[.]7[.]8 '
                                    r'ISDN-AddressString[)]: answered a paging of the subscriber for the short message, '
                                    r'expected the short message delivered by the request.s IMSI, .*; sent it on as an '
                                    r'RP-Destination Address of 10 octets, which 24[.]011 7[.]3[.]1[.]1 leaves empty '
                                    r'towards the mobile; \[limit-success\] GSUP row gsup-mt-sm-rp-da-254 .*; sent it '
                                    r'on as an RP-Destination Address of 11 octets, .*$'}),
    Scenario('gsup_limit_as_recorded', 'TC_gsup_limits', None,
             "an over-long MSISDN of the HLR is kept cut to 15 digits, an over-long SM-RP-UI or SS info relayed "
             "whole in a CP-DATA or REGISTER whose length octet wraps",
             {'TC_gsup_limits': r'^2 deviations: \[limit-success\] GSUP row gsup-isd-msisdn-10 [(]InsertSubscriberData '
                                r'request, MSISDN of 10 octets, at most 9: 29[.]002 17[.]7[.]8 ISDN-AddressString[)]: '
                                r'answered InsertSubscriberData result, expected InsertSubscriberData error with cause '
                                r'#96 Invalid mandatory information [(]24[.]008 10[.]5[.]5[.]14[)]; kept the MSISDN as '
                                r'15 digits: its alert_notification names 490000530400123; \[limit-success\] GSUP row '
                                r'gsup-isd-msisdn-255 .*; kept the MSISDN as 15 digits: its alert_notification names '
                                r'490000530410123$',
              'TC_gsup_sms_limits': r'^2 deviations: \[limit-success\] GSUP row gsup-mt-sm-rp-ui-233 [(]MT-forwardSM '
                                    r'request, SM-RP-UI of 233 octets, at most 232: .*[)]: answered a paging of the '
                                    r'subscriber for the short message, .*; sent it on in a CP-DATA whose RP-User Data '
                                    r'holds 233 octets of TPDU, the SM-RP-UI whole, beyond the 232 of 24[.]011 '
                                    r'7[.]3[.]1[.]1; \[limit-success\] GSUP row gsup-mt-sm-rp-ui-255 .*; sent it on '
                                    r'cut: a DTAP message of 14 octets that does not decode, 09010B01[0-9A-F]{20}$',
              'TC_gsup_ss_limits': r'^2 deviations: \[limit-success\] GSUP row gsup-ss-info-248 [(]ProcessSS request, SS '
                                   r'info of 248 octets, at most 247: .*[)]: answered a paging of the subscriber for the '
                                   r'session, .*; sent it on in a REGISTER of 252 octets, the SS info whole, beyond the '
                                   r'251 octets of a layer 3 message [(]24[.]008 10[.]5[.]4[.]15, 44[.]006[)]; '
                                   r'\[limit-success\] GSUP row gsup-ss-info-255 .*; sent it on cut: a DTAP message of '
                                   r'3 octets that does not decode, 0B3B1C$'}),
    # MNCC (calls.py numbers_fit, mo_call.py connected_shown): call control's calling number cut to the 22
    # digits a Calling Party BCD Number carries, its redirecting number to the 32 of a Redirecting
    # Party BCD Number without octet 3a, a number field without its NUL to its 32 digits, its user-user
    # information to the 32 octets the SETUP's User-user carries, the call set up, paged through
    # the BSS or the RNC alike; the connected number of an MO call's SETUP response shown in the
    # CONNECT cut to 20 digits.  Whoever it is for: each run holds one of TC_mncc_limits,
    # TC_iu_mncc_limits and TC_call_waiting_limits (a waiting call's SETUP), the called number the
    # subscriber's MSISDN.
    Scenario('mncc_limit_truncated', 'TC_mncc_limits', None,
             "a number or the user-user information of call control's MNCC SETUP request, or the connected "
             "number of its SETUP response, longer than the SETUP or CONNECT to the mobile or the MNCC structure "
             "allows is cut to its longest value and the call set up",
             {tc: r'^11 deviations: \[limit-success\] MNCC row mncc-calling-32 [(]MNCC SETUP request, calling '
                  r'number of 32 octets, at most 22: 24[.]008 10[.]5[.]4[.]9 Calling Party BCD Number of 14 octets, 22 '
                  r'digits without octet 3a[)]: answered a PAGING of the subscriber and a CC SETUP to the mobile, '
                  r'expected MNCC REL indication with cause #100 Invalid information element contents '
                  r'[(]24[.]008 10[.]5[.]4[.]11[)], nobody paged, or a CC SETUP to the mobile without the element '
                  r'[(]24[.]008 9[.]3[.]23[.]1: optional[)], never cut; sent it on in the SETUP.s Calling Party BCD '
                  r'Number: 22 digits 1234501234567890123456; \[limit-success\] MNCC row mncc-calling-33 .*; sent it '
                  r'on in the SETUP.s Calling Party BCD Number: 22 digits 1234501234567890123456; \[limit-success\] '
                  r'MNCC row mncc-called-33 [(]MNCC SETUP request, called number of 33 octets, at most 32: .*; sent it '
                  r'on in the SETUP.s Called Party BCD Number: 32 digits 490000' + idx + r'012345678901234567890; '
                  r'\[limit-success\] MNCC row mncc-uu-33 [(]MNCC SETUP request, user-user information of 33 octets, '
                  r'at most 32: 24[.]008 10[.]5[.]4[.]25 User-user of at most 35 octets in the SETUP[)]: .*; sent it '
                  r'on in the SETUP.s User-user: protocol 4 with 32 octets; \[limit-success\] MNCC row mncc-uu-129 '
                  r'.*; sent it on in the SETUP.s User-user: protocol 4 with 32 octets; \[limit-success\] MNCC row '
                  r'mncc-redirecting-33 [(]MNCC SETUP request, redirecting number of 33 octets, at most 32: 24[.]008 '
                  r'10[.]5[.]4[.]21a Redirecting Party BCD Number of 19 octets, 32 digits without octet 3a. .*; sent '
                  r'it on in the SETUP.s Redirecting Party BCD Number: 32 digits 49770123456789012345678901234567; '
                  r'\[cc-connect-connected-number\] MNCC row mncc-connected-21 .*: CC CONNECT to the mobile: connected '
                  r'number 49880123456789012345 type 1 plan 1 presentation 0, expected 498801234567890123456 .*'
                  r'\[cc-connect-connected-number\] MNCC row mncc-connected-23 .*: CC CONNECT to the mobile: connected '
                  r'number 49880123456789012345, expected none.*\[limit-success\] MNCC row mncc-connected-23 [(]MNCC '
                  r'SETUP response, connected number of 23 octets, at most 22: 24[.]008 10[.]5[.]4[.]13 .*; sent it on '
                  r'in the CONNECT.s Connected Number: 20 digits 49880123456789012345; '
                  r'\[cc-connect-connected-number\] MNCC row mncc-connected-33 .*\[limit-success\] MNCC row '
                  r'mncc-connected-33 .*; sent it on in the CONNECT.s Connected Number: 20 digits '
                  r'49880123456789012345$'
              for tc, idx in (('TC_mncc_limits', '53115'), ('TC_iu_mncc_limits', '53135'))}
             | {'TC_call_waiting_limits': r'^2 deviations: \[limit-success\] MNCC row mncc-cw-calling-23 [(]MNCC SETUP '
                                          r'request of a waiting call, calling number of 23 octets, at most 22: '
                                          r'24[.]008 10[.]5[.]4[.]9 .*[)]: answered a CC SETUP of the waiting call to '
                                          r'the mobile, expected MNCC REL indication with cause #100 .*, never cut; '
                                          r'sent it on in the SETUP.s Calling Party BCD Number: 22 digits '
                                          r'2345601234567890123456; \[limit-success\] MNCC row mncc-cw-calling-33 '
                                          r'.*; sent it on in the SETUP.s Calling Party BCD Number: 22 digits '
                                          r'2345601234567890123456$'}),
    # MNCC (calls.py numbers_fit): call control's redirecting number that fills its field without
    # NUL relayed whole, 33 digits in a Redirecting Party BCD Number of 20 octets without octet 3a,
    # beyond the 19 of 24.008 10.5.4.21a.  Whoever it is for: each run holds one of
    # TC_mncc_limits and TC_iu_mncc_limits.
    Scenario('mncc_redirecting_overlong', 'TC_mncc_limits', None,
             "call control's redirecting number of 33 digits is relayed whole in a Redirecting Party BCD Number "
             "of 20 octets",
             {tc: r'^2 deviations: \[limit-success\] MNCC row mncc-redirecting-33 [(]MNCC SETUP request, redirecting '
                  r'number of 33 octets, at most 32: 24[.]008 10[.]5[.]4[.]21a Redirecting Party BCD Number of 19 '
                  r'octets, 32 digits without octet 3a. .*[)]: answered a PAGING of the subscriber and a CC SETUP to '
                  r'the mobile, expected MNCC REL indication with cause #100 .*, never cut; sent it on in the SETUP.s '
                  r'Redirecting Party BCD Number: 33 digits 497701234567890123456789012345678; \[element-coding\] '
                  r'MNCC row mncc-redirecting-33 [(].*[)]: DTAP CC SETUP: Redirecting party BCD number [(]IEI '
                  r'0x74[)]: length 18, the element has 1 to 17 [(]24[.]007 11[.]2[.]1[.]1, 11[.]4, 11[.]5[)]$'
              for tc in ('TC_mncc_limits', 'TC_iu_mncc_limits')}),
    # MNCC as the real MSC of the recordings answered (calls.py numbers_fit, mo_call.py on_mncc): a
    # primitive whose number fills its field without NUL left without any answer: a SETUP request's
    # calling number, no paging and no release, and a SETUP response's connected number, no CONNECT
    # and the call left ringing; the rows name it, the table's other rows pass.  Whoever it is for:
    # each run holds one of TC_mncc_limits, TC_iu_mncc_limits, TC_call_waiting_limits and
    # TC_iu_call_waiting_limits.
    Scenario('mncc_limit_as_recorded', 'TC_mncc_limits', None,
             "call control's MNCC SETUP request whose calling number, or SETUP response whose connected "
             "number, fills its field without NUL is left without any answer",
             {tc: r'^2 deviations: \[limit-no-answer\] MNCC row mncc-calling-33 [(]MNCC SETUP request, calling '
                  r'number of 33 octets, at most 22: .*[)]: no answer within 5 s, expected MNCC REL indication with '
                  r'cause #100 .*; \[limit-no-answer\] MNCC row mncc-connected-33 [(]MNCC SETUP response, connected '
                  r'number of 33 octets, at most 22: .*[)]: no answer within 5 s, expected CC CONNECT to the mobile '
                  r'without the connected number, never cut .*$'
              for tc in ('TC_mncc_limits', 'TC_iu_mncc_limits')}
             | {tc: r'^\[limit-no-answer\] MNCC row mncc-cw-calling-33 [(]MNCC SETUP request of '
                    r'a waiting call, calling number of 33 octets, at most 22: .*[)]: no answer '
                    r'within 10 s, expected MNCC REL indication with cause #100 .*$'
                for tc in ('TC_call_waiting_limits', 'TC_iu_call_waiting_limits')}),
    # MNCC (calls.py numbers_fit): call control's SETUP request beyond the limits released towards
    # call control with #100 and set up all the same, the waiting call offered on the connection
    # after its release.  Whoever it is for: each run holds one of TC_call_waiting_limits and
    # TC_iu_call_waiting_limits.
    Scenario('mncc_limit_released_offered', 'TC_call_waiting_limits', None,
             "call control's MNCC SETUP request beyond its limits released towards call control with #100 "
             "and its call set up all the same",
             {tc: r'^1 of 4 rows failed: mncc-cw-calling-33 [|] MNCC row mncc-cw-calling-33 [(]MNCC SETUP request '
                  r'of a waiting call, calling number of 33 octets, at most 22: .*[)]: the waiting call released '
                  r'towards call control by its MNCC REL indication offered to the mobile all the same: CC SETUP of '
                  r'transaction [0-7], expected none, the call being over [(]MNCC REL indication with cause #100 .*, '
                  r'never cut[)]$'
              for tc in ('TC_call_waiting_limits', 'TC_iu_call_waiting_limits')}),
    # MGCP (mo_call.py answer_fits, mgcp.as_recorded): the real MSC's answers to the gateway's rows as
    # its recording shows them: a c= address that names none cut to the 45 characters of an IPv6
    # text and a port of more digits than any saturated at 65535, the call set up with them; a
    # connection id or endpoint name beyond its bound and a port of five digits beyond 65535 the
    # call released without a DLCX of the connection the gateway made, which stays there.  The
    # scripted MSC deletes it, and refuses the cut values, by default.  Whoever it is for: the run
    # holds TC_mgcp_limits alone.
    Scenario('mgcp_limit_as_recorded', 'TC_mgcp_limits', None,
             "a c= address or m= port of the gateway's CRCX answer that names none is used cut or saturated, "
             "a call refused over the answer is released without a DLCX",
             {'TC_mgcp_limits': r'^13 deviations: \[limit-connections-left\] MGCP row mgcp-conn-id-33 [(]CRCX answer, '
                                r'connection id of 33 octets, at most 32: [^)]*[)]: released the call but left 1 of the '
                                r'1 connections the gateway created for it without a DLCX, expected the gateway.s '
                                r'connections deleted [(]DLCX[)], .*[(]RFC 3435 2[.]3[.]7, 2[.]3[.]9: the call agent '
                                r'deletes them[)]; \[limit-connections-left\] MGCP row mgcp-conn-id-255 .*'
                                r'\[assignment-aoip-address\] MGCP row sdp-c-46 [(][^)]*[)]: ASSIGNMENT REQUEST: AoIP '
                                r'Transport Layer Address \[2001:db8::ffff:c0a8:64c8\]:11000, .*\[mncc-rtp-address\] MGCP '
                                r'row sdp-c-46 [(][^)]*[)]: MNCC RTP CREATE answer: RTP address '
                                r'\[2001:db8::ffff:c0a8:64c8\]:10000, .*\[limit-success\] MGCP '
                                r'row sdp-c-46 .*; relayed an address read out of the first characters of the text, '
                                r'which names no address [(]RFC 4566 9: IP6-address[)], .*\[assignment-aoip-address\] '
                                r'MGCP row sdp-c-255 .*\[mncc-rtp-address\] MGCP row sdp-c-255 .*\[limit-success\] MGCP '
                                r'row sdp-c-255 .*\[limit-connections-left\] MGCP row mgcp-ep-1024 .*'
                                r'\[limit-connections-left\] MGCP '
                                r'row sdp-m-port-65536 .*\[assignment-aoip-address\] MGCP row sdp-m-port-255 [(][^)]*[)]: '
                                r'ASSIGNMENT REQUEST: AoIP Transport Layer Address 10[.]0[.]0[.]2:65535, .*'
                                r'\[mncc-rtp-address\] MGCP row sdp-m-port-255 [(][^)]*[)]: MNCC RTP CREATE answer: RTP '
                                r'address 10[.]0[.]0[.]1:65535, .*'
                                r'\[limit-success\] MGCP row sdp-m-port-255 .*; relayed a port read out of a number that '
                                r'names no port .*$'}),
    # RANAP (iu.py, ranap.tla_as_recorded): the real MSC's answers to the RNC's rows as its recording
    # shows them: a Transport Layer Address of a length no form has read as the IPv4 address of its
    # first 32 bits or of the NSAP it begins, and the call set up with it.  The scripted MSC refuses
    # the RAB by default.
    Scenario('ranap_limit_as_recorded', 'TC_iu_ranap_limits', None,
             "the RNC's Transport Layer Address of a length no form of 25.414 has is read as the IPv4 address "
             "it begins with and the call set up",
             {'TC_iu_ranap_limits': '^%d deviations: ' % (2 * len(_RANAP_TLA_ROWS_REFUSED)) + ''.join(
                 r'\[mgcp-sdp-media\] RANAP row rab-tla-%d [(][^:]*: .*[)]: MDCX: SDP media address '
                 r'192[.]168[.]2[.]21:1036, .*\[limit-success\] RANAP row rab-tla-%d [(].*[)]: answered the call set '
                 r'up over a Transport Layer Address read from the value, expected the RAB not set up .*; relayed to '
                 r'the gateway an address read out of part of the value, a form the value does not have .*' % (n, n)
                 for n in _RANAP_TLA_ROWS_REFUSED) + r'$'}),
    # MGCP (mo_call.py answer_fits): the gateway's connection id cut to 32 characters, its endpoint's
    # local name to 255, its c= address to 45, its m= port to 16 bits, the call set up with them;
    # each MDCX and DLCX then names a connection the gateway never made, which the suite's gateway
    # answers for the connection the id was cut from, and every row beyond the limit is named.  A
    # call's second CRCX names the endpoint cut, which the call's set-up takes and answers, MO and
    # MT alike, and its row's endpoint judge names (mgcp-endpoint).  Whoever it is for: each run
    # holds one test case (MO and MT over A, MO over Iu).
    Scenario('mgcp_limit_truncated', 'TC_mgcp_limits', None,
             "a connection id, endpoint name, c= address or m= port of the media gateway's CRCX answer "
             "beyond what RFC 3435, an address or a port allows is cut to its longest value and the call set up",
             {tc: r'^[0-9]+ deviations: \[mgcp-connection-id\] x2 MGCP row mgcp-conn-id-33 [(]CRCX answer, '
                  r'connection id of 33 octets, at most 32: RFC 3435 2[.]1[.]3, 3[.]2[.]1[.]5: hexadecimal of at most '
                  r'32 characters[)]: MDCX: connection id (A1|B2)012345678901234567890123456789, expected '
                  r'A10123456789012345678901234567890 or B20123456789012345678901234567890, a connection the gateway '
                  r'created for the call .*\[limit-success\] MGCP row mgcp-conn-id-33 [(][^)]*[)]: answered the call '
                  r'set up over the gateway.s connection, expected the gateway.s connections deleted [(]DLCX[)], '
                  r'.*\[mgcp-connection-id\] x2 MGCP row mgcp-conn-id-255 .*\[limit-success\] MGCP row '
                  r'mgcp-conn-id-255 .*\[' + addr + r'\] MGCP row sdp-c-46 .*\[limit-success\] MGCP row sdp-c-46 '
                  r'[(]CRCX answer, SDP c= address of 46 octets, at most 45: .*\[' + addr + r'\] MGCP row sdp-c-255 '
                  r'.*\[limit-success\] MGCP row sdp-c-255 .*\[mgcp-endpoint\] MGCP row mgcp-ep-256 .*'
                  r'\[mgcp-endpoint\] MGCP row mgcp-ep-1024 .*\[' + addr + r'\] MGCP row sdp-m-port-255 '
                  r'.*\[limit-success\] MGCP row sdp-m-port-255 .*$'
              for tc, addr in (('TC_mgcp_limits', 'assignment-aoip-address'),
                               ('TC_iu_mgcp_limits', 'rab-transport-address'),
                               ('TC_mgcp_mt_limits', 'assignment-aoip-address'))}),
]
