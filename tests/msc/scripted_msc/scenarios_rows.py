"""Scenarios of the row tables as the main component walks them (msc/MSC_Rows): each fault
ends one row the way a real MSC can, left unanswered, answered by a clear, a peer's socket closed
during it, or with the MSC gone after it; the table's other rows must run and pass, and the
verdict name the row.  Each plays
one row's subscriber (its table's first index and the row's number)."""
from scenarios import Scenario

SCENARIOS = [
    # DTAP (msc.py): the row dtap-lu-mi-64 of TC_dtap_limits (53090 + 1) gets no answer at all, its
    # connection kept: the row ends on its own wait, the eight others pass.
    Scenario('dtap_limit_unanswered', 'TC_dtap_limits', 53091,
             "the LOCATION UPDATING REQUEST of one row, with a mobile identity longer than an IMSI, gets no "
             "answer and its connection is kept",
             {'TC_dtap_limits': r'^1 of 9 rows failed: dtap-lu-mi-64 [|] DTAP row dtap-lu-mi-64 [(]LOCATION '
                                r'UPDATING REQUEST, mobile identity [(]IMSI[)] of 64 octets, at most 8: 24[.]008 '
                                r'10[.]5[.]1[.]4, 23[.]003 2[.]2[)]: no answer within 10 s, expected LOCATION '
                                r'UPDATING REJECT with cause #96 Invalid mandatory information [(]24[.]008 8[.]5[)] '
                                r'or #95 Semantically incorrect message [(]24[.]008 8[.]1: an initial message[)], '
                                r'or the connection released without a reject [(]24[.]008 8[.]1[)]$'}),
    # SS (ussd.py): the paging response of the row gsup-ss-info-247 of TC_gsup_ss_limits (53080 + 2)
    # is cleared at once, the REGISTER never sent: that row fails on the clear, the two others pass.
    Scenario('gsup_ss_limit_cleared', 'TC_gsup_ss_limits', 53082,
             "the connection that answers the paging for a network-initiated SS session is cleared before "
             "the REGISTER",
             {'TC_gsup_ss_limits': r'^1 of 3 rows failed: gsup-ss-info-247 [|] GSUP row gsup-ss-info-247 '
                                   r'[(]ProcessSS request, SS info of 247 octets, at most 247: 24[.]080 2[.]4[.]1. '
                                   r'24[.]008 10[.]5[.]4[.]15[)]: .*CLEAR COMMAND.*$'}),
    # The MSC (msc.py gone_after): once the connection of the row gsup-mt-sm-rp-ui-232 of
    # TC_gsup_sms_limits (53060 + 3) is released, the MSC is gone, every socket closed.  The
    # verdict names the crash after (or, as the emulations find the links lost first, during) that
    # row and the six rows not run; TC_gsup_ss_limits, the run's next test case, says at its start
    # that the MSC is gone.
    Scenario('msc_gone_after_row', 'TC_gsup_sms_limits', 53063,
             "the MSC is gone (a crash: every socket closed) once the connection of one row is released",
             {'TC_gsup_sms_limits': r'^the MSC went (after|during) row gsup-mt-sm-rp-ui-232, a crash: its VTY '
                                    r'connection (was closed|is gone) .*; 6 rows not run: gsup-mt-sm-rp-da-10, '
                                    r'gsup-mt-sm-rp-da-254, gsup-mt-sm-rp-da-9, gsup-mt-sm-rp-oa-12, '
                                    r'gsup-mt-sm-rp-oa-254, gsup-mt-sm-rp-oa-11( [|] .*)?$',
              'TC_gsup_ss_limits': r'^the MSC is gone since TC_gsup_sms_limits, (after|during) row '
                                   r'gsup-mt-sm-rp-ui-232 [(]its VTY connection .*[)]: not run$'}),
    # The same crash after the row gsup-mt-sm-rp-da-10 (53060 + 4), with a supervisor
    # (with-scripted-msc --restart-after 5) that starts the MSC again 5 s later on the same ports:
    # the row is named a crash and the restart, the MSC given
    # the suite's baseline again, the emulations' links back (the ESME's and call control's asked
    # once more where they gave up meanwhile), the five later rows run and pass, and so does
    # TC_gsup_ss_limits, the run's next test case.
    Scenario('msc_restarted_after_row', 'TC_gsup_sms_limits', 53064,
             "the MSC is gone (a crash: every socket closed) once the connection of one row is released, "
             "and its supervisor starts it again",
             {'TC_gsup_sms_limits': r'^1 of 10 rows failed: gsup-mt-sm-rp-da-10 [|] the MSC went (after|during) '
                                    r'row gsup-mt-sm-rp-da-10, a crash: its VTY connection (was closed|is gone) '
                                    r'.*; the MSC restarted after its crash in TC_gsup_sms_limits, row '
                                    r'gsup-mt-sm-rp-da-10$'}),
    # The same after the row gsup-mt-sm-rp-da-254 (53060 + 5), with a supervisor slower than the
    # table's wait for it (MSC_Settings.mp_msc_restart_wait
    # of 6 s, the restart after 8 s): the table ends as without one, and TC_gsup_ss_limits, the next
    # test case, waits for the MSC at its start, finds it back and passes, its reason naming the
    # restart.
    Scenario('msc_restarted_late', 'TC_gsup_sms_limits', 53065,
             "the MSC is gone (a crash: every socket closed) once the connection of one row is released, "
             "and its supervisor starts it again only after the table gave up",
             {'TC_gsup_sms_limits': r'^the MSC went (after|during) row gsup-mt-sm-rp-da-254, a crash: its VTY '
                                    r'connection (was closed|is gone) .*; 4 rows not run: gsup-mt-sm-rp-da-9, '
                                    r'gsup-mt-sm-rp-oa-12, gsup-mt-sm-rp-oa-254, gsup-mt-sm-rp-oa-11( [|] .*)?$',
              'TC_gsup_ss_limits': r'^the MSC restarted after its crash in TC_gsup_sms_limits, row '
                                   r'gsup-mt-sm-rp-da-254$'}),
    # SMPP (sms.py): the submit_sm of the row smpp-sm-8bit-140 of TC_smpp_limits (53000 + 4) is left
    # unanswered and the ESME's connection closed: that row fails naming the loss, the ESME binds
    # again and the 30 other rows pass.
    Scenario('smpp_link_closed_at_row', 'TC_smpp_limits', 53004,
             "the MSC closes the ESME's SMPP connection at the submit_sm of one row, unanswered",
             {'TC_smpp_limits': r'^1 of 31 rows failed: smpp-sm-8bit-140 [|] SMPP row smpp-sm-8bit-140 [(]submit_sm, '
                                r'short_message, data_coding 4 of 140 octets, at most 140: SMPP 3[.]4 5[.]2[.]21; '
                                r'23[.]040 9[.]2[.]3[.]16, 9[.]2[.]3[.]24[)]: the MSC closed the SMPP connection after '
                                r'the ESME.s submit_sm [(]sequence number [0-9]+[)], 1 request[(]s[)] of the ESME left '
                                r'unanswered; the MSC.s last PDU before it: alert_notification$'}),
    # The same at the row smpp-sm-ucs2-140 (53000 + 8), every later bind of the ESME refused: the
    # link does not come back, and the table ends there naming that row and the 22 rows not run.
    Scenario('smpp_link_closed_for_good', 'TC_smpp_limits', 53008,
             "the MSC closes the ESME's SMPP connection at the submit_sm of one row, unanswered, and refuses "
             "every later bind",
             {'TC_smpp_limits': r'^the SMPP link that the MSC closed during row smpp-sm-ucs2-140 did not come back: '
                                r'the MSC answered the ESME.s bind again with bind_transceiver_resp '
                                r'command_status ESME_RBINDFAIL [(]0x0000000D[)]; 22 rows not run: smpp-sm-ucs2-141, '
                                r'.*, smpp-destination-addr-255 [|] 1 of 9 rows failed: smpp-sm-ucs2-140 [|] SMPP row '
                                r'smpp-sm-ucs2-140 [(]submit_sm, short_message, data_coding 8 of 140 octets, at most '
                                r'140: .*[)]: the MSC closed the SMPP connection after the ESME.s submit_sm '
                                r'[(]sequence number [0-9]+[)], 1 request[(]s[)] of the ESME left unanswered; the '
                                r'MSC.s last PDU before it: alert_notification$'}),
    # GSUP (gsup.py): the HLR's InsertSubscriberData request of the row gsup-isd-imsi-8 of
    # TC_gsup_limits (53040 + 5) is left unanswered and the MSC's connection to the HLR closed: that
    # row fails naming the loss, the MSC connects again and the 11 other rows pass.
    Scenario('gsup_link_closed_at_row', 'TC_gsup_limits', 53045,
             "the MSC closes its GSUP connection to the HLR at the InsertSubscriberData request of one row, "
             "unanswered, and connects again",
             {'TC_gsup_limits': r'^1 of 12 rows failed: gsup-isd-imsi-8 [|] GSUP row gsup-isd-imsi-8 [(]'
                                r'InsertSubscriberData request, IMSI of 8 octets, at most 8: 29[.]002 17[.]7[.]8 '
                                r'IMSI[)]: the MSC closed its GSUP connection to the HLR after the HLR.s '
                                r'INSERT DATA REQUEST; the MSC.s last message before it: UPDATE LOCATION REQUEST$'}),
    # A and Iu over IPA (msc.py ran_link_closed_at_row): the LOCATION UPDATING REQUEST of the row
    # dtap-lu-mi-8 of TC_dtap_limits (53090 + 2) is left unanswered and the IPA connection of its
    # BSC closed: that row fails naming the loss, the BSC connects again and resets the interface,
    # and the eight other rows pass.  The same on Iu, TC_iu_dtap_limits (53100 + 2).  On A the
    # BSC's CLASSMARK UPDATE follows the request at once: whether it went before the close reached
    # the BSC is the machine's timing, so either is the last message named.
    Scenario('ran_link_closed_at_row', 'TC_dtap_limits', 53092,
             "the MSC closes the IPA connection of a BSC at the LOCATION UPDATING REQUEST of one row, "
             "unanswered, and takes the BSC's new connection",
             {'TC_dtap_limits': r'^1 of 9 rows failed: dtap-lu-mi-8 [|] DTAP row dtap-lu-mi-8 [(]LOCATION UPDATING '
                                r'REQUEST, mobile identity [(]IMSI[)] of 8 octets, at most 8: 24[.]008 10[.]5[.]1[.]4, '
                                r'23[.]003 2[.]2[)]: the MSC closed the IPA connection of the BSC at A [(]point code '
                                r'193[)] after the BSC.s (COMPLETE LAYER 3 INFORMATION [(]LOCATION UPDATING REQUEST[)]|'
                                r'CLASSMARK UPDATE); 1 connection open$'}),
    Scenario('iu_link_closed_at_row', 'TC_iu_dtap_limits', 53102,
             "the MSC closes the IPA connection of an RNC at the LOCATION UPDATING REQUEST of one row, "
             "unanswered, and takes the RNC's new connection",
             {'TC_iu_dtap_limits': r'^1 of 9 rows failed: dtap-lu-mi-8 [|] DTAP row dtap-lu-mi-8 [(]LOCATION '
                                   r'UPDATING REQUEST, mobile identity [(]IMSI[)] of 8 octets, at most 8: 24[.]008 '
                                   r'10[.]5[.]1[.]4, 23[.]003 2[.]2[)]: the MSC closed the IPA connection of the RNC '
                                   r'at Iu-CS [(]point code 188[)] after the RNC.s INITIAL UE MESSAGE [(]LOCATION '
                                   r'UPDATING REQUEST[)]; 1 connection open$'}),
    # The MSC (msc.py restarted_at_row) crashes at the location update of the row dtap-cmserv-cm2-4
    # of TC_dtap_limits (53090 + 6) and restarts behind its STP, the BSC's link kept: that row is
    # named a crash and the restart; the BSC resets again with the new process, which refuses its
    # connections until it has, and the two rows after it pass.  The same on Iu,
    # TC_iu_dtap_limits (53100 + 6), the RNC's link kept.
    Scenario('ran_restart_links_kept_at_row', 'TC_dtap_limits', 53096,
             "the MSC restarts behind its STP (the BSC's link kept) at the location update of one row, "
             "unanswered, and refuses the BSC's next connection until the BSC resets again",
             # The restart closes the VTY and the GSUP connection together: the HLR link's loss
             # is named where its event reached the main component before the VTY's.
             {'TC_dtap_limits': r'^1 of 9 rows failed: dtap-cmserv-cm2-4 [|] the MSC went during row '
                                r'dtap-cmserv-cm2-4, a crash: its VTY connection was closed [^;]*'
                                r'(, and it closed its GSUP connection to the HLR)?; the MSC restarted after its '
                                r'crash in TC_dtap_limits, row dtap-cmserv-cm2-4$'}),
    Scenario('iu_restart_links_kept_at_row', 'TC_iu_dtap_limits', 53106,
             "the MSC restarts behind its STP (the RNC's link kept) at the location update of one row, "
             "unanswered, and refuses the RNC's next connection until the RNC resets again",
             {'TC_iu_dtap_limits': r'^1 of 9 rows failed: dtap-cmserv-cm2-4 [|] the MSC went during row '
                                   r'dtap-cmserv-cm2-4, a crash: its VTY connection was closed [^;]*'
                                   r'(, and it closed its GSUP connection to the HLR)?; the MSC restarted after '
                                   r'its crash in TC_iu_dtap_limits, row dtap-cmserv-cm2-4$'}),
    # The same at the location update that attaches the subscriber of the row dtap-cmserv-mi-8
    # (53090 + 5) before its CM SERVICE REQUEST, every later A link closed as soon as it is
    # accepted: the link does not come back, and the table ends there naming that row and the
    # three rows not run.
    Scenario('ran_link_closed_for_good', 'TC_dtap_limits', 53095,
             "the MSC closes the IPA connection of a BSC at the LOCATION UPDATING REQUEST of one row's "
             "subscriber, unanswered, and closes every later A link at once",
             {'TC_dtap_limits': r'^the A [(]point code 193[)] link that the MSC closed during row dtap-cmserv-mi-8 '
                                r'did not come back: the BSC.s IPA connection to the MSC was not up again within 8 '
                                r's: the MSC refused or closed each new one; 3 rows not run: dtap-cmserv-cm2-4, '
                                r'dtap-cmserv-cm2-64, dtap-cmserv-cm2-3 [|] 1 of 6 rows failed: dtap-cmserv-mi-8 [|] '
                                r'DTAP row dtap-cmserv-mi-8 [(]CM SERVICE REQUEST, mobile identity [(]IMSI[)] of 8 '
                                r'octets, at most 8: 24[.]008 10[.]5[.]1[.]4, 23[.]003 2[.]2[)]: the MSC closed the '
                                r'IPA connection of the BSC at A [(]point code 193[)] after the BSC.s (COMPLETE LAYER '
                                r'3 INFORMATION [(]LOCATION UPDATING REQUEST[)]|CLASSMARK UPDATE); 1 connection '
                                r'open$'}),
    # A over M3UA (msc.py ran_link_closed_at_row, m3ua.py): the LOCATION UPDATING REQUEST of the
    # subscriber of the row gsup-ss-info-248 of TC_gsup_ss_limits (53080 + 0), which attaches it
    # before the HLR's ProcessSS request, is left unanswered and the SCTP association of its BSC's
    # ASP closed: that row fails naming the loss, the BSC associates again, brings its ASP up and
    # active and resets the interface, and the two other rows pass.
    Scenario('m3ua_link_closed_at_row', 'TC_gsup_ss_limits', 53080,
             "the MSC's side closes the SCTP association of a BSC's M3UA ASP at the LOCATION UPDATING "
             "REQUEST of one row's subscriber, unanswered, and takes the BSC's new association",
             {'TC_gsup_ss_limits': r'^1 of 3 rows failed: gsup-ss-info-248 [|] GSUP row gsup-ss-info-248 '
                                   r'[(]ProcessSS request, SS info of 248 octets, at most 247: 24[.]080 2[.]4[.]1; '
                                   r'24[.]008 10[.]5[.]4[.]15[)]: '
                                   r'the SCTP association of the BSC.s M3UA ASP at A [(]point code 193[)] was lost after '
                                   r'the BSC.s (COMPLETE LAYER 3 INFORMATION [(]LOCATION UPDATING REQUEST[)]|CLASSMARK '
                                   r'UPDATE); 1 connection open$'}),
    # The same at the row gsup-ss-info-255 (53080 + 1), the STP listening no more: every new
    # association refused, the table ends there naming that row and the row not run.
    Scenario('m3ua_link_closed_for_good', 'TC_gsup_ss_limits', 53081,
             "the MSC's side closes the SCTP association of a BSC's M3UA ASP at the LOCATION UPDATING "
             "REQUEST of one row's subscriber, unanswered, and refuses every new association",
             {'TC_gsup_ss_limits': r'^the A [(]point code 193[)] link that the MSC closed during row '
                                   r'gsup-ss-info-255 did not come back: the BSC.s M3UA ASP was not active again '
                                   r'within 8 s: each new SCTP association was refused or lost, or its ASP UP or ASP '
                                   r'ACTIVE was left unanswered; 1 rows? not run: gsup-ss-info-247 [|] 1 of 2 rows '
                                   r'failed: gsup-ss-info-255 [|] GSUP row gsup-ss-info-255 [(]ProcessSS request, SS '
                                   r'info of 255 octets, at most 247: 24[.]080 2[.]4[.]1; 24[.]008 10[.]5[.]4[.]15[)]: '
                                   r'the SCTP association of the BSC.s M3UA ASP at A [(]point code 193[)] was lost after '
                                   r'the BSC.s (COMPLETE LAYER 3 INFORMATION [(]LOCATION UPDATING REQUEST[)]|CLASSMARK '
                                   r'UPDATE); 1 connection open$'}),
    # SGs (sgs.py closed_at_row): the LOCATION-UPDATE-REQUEST of the row sgs-lu-imsi-8 of
    # TC_sgsap_limits (54100 + 3) is left unanswered and the MME's association closed: that row
    # fails naming the loss, the MME makes the association again and the other rows pass.
    Scenario('sgs_link_closed_at_row', 'TC_sgsap_limits', 54103,
             "the MSC closes the MME's SGs association at the LOCATION-UPDATE-REQUEST of one row, "
             "unanswered, and takes the MME's new association",
             {'TC_sgsap_limits': r'^1 of 18 rows failed: sgs-lu-imsi-8 [|] SGsAP row sgs-lu-imsi-8 '
                                 r'[(]LOCATION-UPDATE-REQUEST, IMSI of 8 octets, at most 8: 29[.]118 8[.]11, '
                                 r'9[.]4[.]6[)]: the MSC closed the SGs association of the MME after the MME.s '
                                 r'LOCATION UPDATE REQUEST$'}),
    # The same at the location update that attaches the subscriber of the row
    # sgs-imsidet-mme-name-55 (54100 + 9), the VLR listening no more: the association does not
    # come back, and the table ends there naming that row and the eight rows not run.
    Scenario('sgs_link_closed_for_good', 'TC_sgsap_limits', 54109,
             "the MSC closes the MME's SGs association at the LOCATION-UPDATE-REQUEST of one row's "
             "subscriber, unanswered, and refuses every new association",
             {'TC_sgsap_limits': r'^the SGs link that the MSC closed during row sgs-imsidet-mme-name-55 did not '
                                 r'come back: the MME.s SGs association to the MSC was not up again within 8 s: the '
                                 r'MSC refused each new one; 8 rows not run: sgs-imsidet-mme-name-56, .*, '
                                 r'sgs-reset-mme-name-255 [|] 1 of 10 rows failed: sgs-imsidet-mme-name-55 [|] SGsAP '
                                 r'row sgs-imsidet-mme-name-55 [(]IMSI-DETACH-INDICATION, MME name of 55 octets, at '
                                 r'most 55: 29[.]118 8[.]8, 9[.]4[.]14[)]: the MSC closed the SGs association of the '
                                 r'MME after the MME.s LOCATION UPDATE REQUEST$'}),
    # The MSC (sgs.py closed_at_row) gone at the LOCATION-UPDATE-REQUEST that attaches the
    # subscriber of the row sgs-ul-nas-251 (54100 + 6), a crash, and its supervisor
    # (with-scripted-msc --restart-after 11) starting it again only after the MME gave up making
    # its association again (8 s): asked once more (LINK_AGAIN), the MME associates with the new
    # process, and the eleven later rows run and pass.
    Scenario('sgs_msc_restarted_at_row', 'TC_sgsap_limits', 54106,
             "the MSC is gone (a crash: every socket closed) at the LOCATION-UPDATE-REQUEST of one row's "
             "subscriber, and its supervisor starts it again after the MME gave up its new association",
             {'TC_sgsap_limits': r'^1 of 18 rows failed: sgs-ul-nas-251 [|] the MSC went (after|during) row '
                                 r'sgs-ul-nas-251, a crash: its VTY connection (was closed|is gone) .*; the MSC '
                                 r'restarted after its crash in TC_sgsap_limits, row sgs-ul-nas-251$'}),
    # MNCC (calls.py, mncc.closed_at_row): call control's SETUP request of the row mncc-calling-22
    # of TC_mncc_limits (53110 + 2) is left unanswered and its connection closed: that row fails
    # naming the loss, call control connects again, takes the MSC's HELLO, and the 15 other rows
    # pass.
    Scenario('mncc_link_closed_at_row', 'TC_mncc_limits', 53112,
             "the MSC closes call control's MNCC connection at the SETUP request of one row, unanswered",
             {'TC_mncc_limits': r'^1 of 16 rows failed: mncc-calling-22 [|] MNCC row mncc-calling-22 [(]MNCC SETUP '
                                r'request, calling number of 22 octets, at most 22: 24[.]008 10[.]5[.]4[.]9 [^)]*[)]: '
                                r'the MSC closed the MNCC socket after call control.s MNCC SETUP REQ [(]call reference '
                                r'[0-9]+[)], 1 call[(]s[)] open, 1 set-up request[(]s[)] of call control left '
                                r'unanswered; the MSC.s last message before it: MNCC [A-Z ]+( cause #[0-9]+)?$'}),
    # The same at the row mncc-calling-22 of TC_iu_mncc_limits (53130 + 2), the socket listening no
    # more: the link does not come back, and the table ends there naming that row and the 13 rows
    # not run.
    Scenario('mncc_link_closed_for_good', 'TC_iu_mncc_limits', 53132,
             "the MSC closes call control's MNCC connection at the SETUP request of one row, unanswered, and "
             "its MNCC socket listens no more",
             {'TC_iu_mncc_limits': r'^the MNCC link that the MSC closed during row mncc-calling-22 did not come back: '
                                   r'the emulation could not connect to the MSC.s MNCC socket again within 5 s [(]Error '
                                   r'connecting to MNCC socket .*: Connect was unsuccessful[)]; 13 rows not run: mncc-calling-32, .*, '
                                   r'mncc-connected-33 [|] 1 of 3 rows failed: mncc-calling-22 [|] MNCC row '
                                   r'mncc-calling-22 [(]MNCC SETUP request, calling number of 22 octets, [^)]*[)]: the '
                                   r'MSC closed the MNCC socket after call control.s MNCC SETUP REQ [(]call reference '
                                   r'[0-9]+[)], 1 call[(]s[)] open, 1 set-up request[(]s[)] of call control left '
                                   r'unanswered; the MSC.s last message before it: MNCC [A-Z ]+( cause #[0-9]+)?$'}),
    # The identity changes (msc.identity_change) as the real MSC answered them.  It crashed at the
    # update from another location area of a subscriber whose connection serves something: every
    # socket closed, the row named a crash with the rows after it not run, and the run's next test
    # case saying at once that the MSC is gone.
    Scenario('id_change_other_la_crash', 'TC_id_change_silent_call', None,
             "the MSC is gone (a crash: every socket closed) at the location update from another location "
             "area of a subscriber whose connection serves something",
             {'TC_id_change_silent_call': r'^the MSC went (during|after) row other-la, a crash: its VTY connection '
                                          r'(was closed|is gone) .*; 2 rows not run: detach, answered-other-tmsi'
                                          r'( [|] .*)?$',
              'TC_id_change_ussd': r'^the MSC is gone since TC_id_change_silent_call, (during|after) row other-la '
                                   r'[(]its VTY connection .*[)]: not run$'}),
    # The same crash with a supervisor that starts the MSC again 5 s later: the row other-la of
    # each identity change that reaches it (TC_id_change_silent_call's, TC_id_change_ussd's) is
    # named a crash and the restart, the rows after it run and pass, and so does the run's next
    # test case, TC_lu_imsi_noauth_tmsi.
    Scenario('id_change_other_la_crash_restarted', 'TC_id_change_silent_call', None,
             "the MSC is gone (a crash: every socket closed) at the location update from another location "
             "area of a subscriber whose connection serves something, and its supervisor starts it again",
             {'TC_id_change_silent_call': r'^1 of 4 rows failed: other-la [|] the MSC went (during|after) row '
                                          r'other-la, a crash: its VTY connection (was closed|is gone) .*; the MSC '
                                          r'restarted after its crash in TC_id_change_silent_call, row other-la$',
              'TC_id_change_ussd': r'^1 of 3 rows failed: other-la [|] the MSC went (during|after) row '
                                   r'other-la, a crash: its VTY connection (was closed|is gone) .*; the MSC '
                                   r'restarted after its crash in TC_id_change_ussd, row other-la$'}),
    # The same crash behind the STP in front of a real MSC, as its supervisor starts it again
    # within a few seconds (msc.restart_links_kept): every RAN link kept, the VTY and the HLR's
    # connection closed; the new process refuses a peer's first connection until that peer has
    # reset again (it clears the connection and sends its own RESET).  The row other-la is named
    # a crash and the restart, the suite resets each RAN before the next row, the rows after it
    # run and pass, and so does the run's next test case.
    Scenario('id_change_other_la_restart_links_kept', 'TC_id_change_silent_call', None,
             "the MSC restarts behind its STP (every RAN link kept) at the location update from another "
             "location area of a subscriber whose connection serves something, and refuses each RAN's first "
             "connection until that RAN resets again",
             {'TC_id_change_silent_call': r'^1 of 4 rows failed: other-la [|] the MSC went during row other-la, a '
                                          r'crash: its VTY connection was closed .*, and it closed its GSUP '
                                          r'connection to the HLR; the MSC restarted after its crash in '
                                          r'TC_id_change_silent_call, row other-la$',
              'TC_id_change_ussd': r'^1 of 3 rows failed: other-la [|] the MSC went during row other-la, a crash: '
                                   r'its VTY connection was closed .*, and it closed its GSUP connection to the '
                                   r'HLR; the MSC restarted after its crash in TC_id_change_ussd, row other-la$'}),
    # The same restart, its new process acknowledging the BSC's RESET and refusing the BSC's next
    # connection all the same, as one of a BSC that has not reset (cleared, the MSC's own RESET with
    # it): the first row after the crash, detach, fails naming that clear and RESET, at once; the
    # RESET acknowledged, the row after it passes.  The BSC's CLASSMARK UPDATE follows its request
    # at once: whether it went before the clear came is the machine's timing, so either is named.
    Scenario('id_change_other_la_restart_reset_ignored', 'TC_id_change_silent_call', None,
             "the MSC restarts behind its STP at the location update from another location area of a "
             "subscriber whose connection serves something, and refuses a BSC's next connection (cleared, "
             "its own RESET with it) although the BSC has reset since",
             {'TC_id_change_silent_call': r'^2 of 4 rows failed: other-la, detach [|] the MSC went during row '
                                          r'other-la, a crash: .*; the MSC restarted after its crash in '
                                          r'TC_id_change_silent_call, row other-la [|] a silent call started from '
                                          r'the VTY, detached by IMSI DETACH INDICATION [(][^|]*[)]: the MSC released '
                                          r'the BSC.s connection at A [(]point code 193[)] after the BSC.s (COMPLETE '
                                          r'LAYER 3 INFORMATION [(]LOCATION UPDATING REQUEST[)]|CLASSMARK UPDATE) [(]its last message '
                                          r'on it: CLEAR COMMAND cause #32 at [0-9:.]+[)] and reset the interface by '
                                          r'its own RESET with it(; [0-9]+ connections? open ended with it)?$'}),
    # It kept the paging for a call past the subscriber's new registration without its timer, and
    # never released the call: the rows of the new registration name the deviation, the table goes on.
    Scenario('id_change_paging_timer_lost', 'TC_id_change_paging', None,
             "a paging for a call, when its subscriber registers again, moved to the new registration "
             "without its timer: the call never released towards call control",
             {'TC_id_change_paging': r'^2 deviations: \[id-change-paging-released\] a paging for a call, registered '
                                     r'again under another TMSI, identified by IDENTITY REQUEST [(][^)]*[)]: .*no '
                                     r'MNCC REL indication of the call within [0-9]+ s .*; '
                                     r'\[id-change-paging-released\] a paging for a call, attached by IMSI in '
                                     r'another location area [(][^)]*[)]: .*no MNCC REL indication of the call '
                                     r'within [0-9]+ s .*$'}),
    # It stored a short message queued from the VTY already expired, as the real MSC of the
    # recordings does: delivered at the paging it was queued for, else given up at that paging's
    # failure (no retry), dropped at the next registration and deleted by "sms delete expired".
    # A message submitted over SMPP with a validity period is kept and retried all the same.
    Scenario('sms_vty_stored_expired', 'TC_sms_vty_pending', None,
             "a short message queued from the VTY stored already expired: delivered at its paging, else "
             "given up at its failure, dropped at the subscriber's next registration and deleted by "
             "\"sms delete expired\"",
             {'TC_sms_vty_pending': r'^4 deviations: \[sms-store-kept\] sms send pending, its subscriber detached '
                                    r'.*after .sms send pending.: not delivered at the subscriber.s next '
                                    r'registration .*; \[sms-store-kept\] sms delete expired, its subscriber '
                                    r'detached .*; \[sms-store-kept\] sms send pending, its subscriber unknown to '
                                    r'the VLR .*; \[sms-store-kept\] sms delete expired, its subscriber unknown '
                                    r'to the VLR .*$',
              'TC_lu_and_mt_sms_paging_repeated': r'^\[sms-queue-retry\] MT short message whose first paging the '
                                                  r'mobile did not answer: no paging again within [0-9.]+ s of '
                                                  r'the first, expected the SMS queue.s next attempt .*$',
              'TC_id_change_sms': r'^2 deviations: \[id-change-sms-kept\] a short message awaiting the mobile.s '
                                  r'answer, registered again under another TMSI, .*: the registration.s connection '
                                  r'released without it .*; \[id-change-sms-kept\] a short message awaiting the '
                                  r'mobile.s answer, attached by IMSI in another location area .*$'}),
    # Its SMS queue gave a stored short message up at the first failed attempt although the test case
    # had raised its attempts (queue max-failure): the rows whose subscriber detached while paged
    # for it find it gone at the next registration.
    Scenario('sms_queue_dropped_with_retries', 'TC_sms_vty_pending', None,
             "a stored short message given up at a failed paging although the SMS queue has attempts left",
             {'TC_sms_vty_pending': r'^2 deviations: \[sms-store-kept\] sms send pending, its subscriber detached '
                                    r'.*after .sms send pending.: not delivered at the subscriber.s next '
                                    r'registration .*; \[sms-store-kept\] sms delete expired, its subscriber '
                                    r'detached .*after .sms delete expired.: not delivered .*$'}),
]
