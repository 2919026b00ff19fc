"""Scenarios of faults a real MSC once had and fixed, each of which a test case
passed over until it looked further: a crash after the test case's last
judged message, found only by the next test case.  None has a subscriber of
its own: each breaks one path, which only its test case drives."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('reest_reject_clear_restart', 'TC_cm_reest_req_reject', None,
             'the refused CM RE-ESTABLISHMENT REQUEST\'s connection cleared only at the connection set-up guard, '
             'and the MSC restarts (its uptime begins again) as it clears it',
             {'TC_cm_reest_req_reject': r'^\[clear-at-once\] CLEAR COMMAND or IU RELEASE COMMAND [0-9.]+ s after '
                                        r'the CM SERVICE REJECT of the refused CM RE-ESTABLISHMENT REQUEST, '
                                        r'expected at once, within 1 s [(]24[.]008 4[.]5[.]3[.]1: the connection '
                                        r'holds nothing more[)]. then the MSC restarted during the test case: '
                                        '"show uptime" read [0-9]+ s at the handler\'s end, [0-9]+ s at its start '
                                        r'[0-9]+ s before$'}),
    Scenario('ss_stray_release_clear_at_guard', 'TC_mo_ussd_for_unknown_trans', None,
             'the connection with nothing on it after a stray SS RELEASE COMPLETE cleared only at the guard',
             {'TC_mo_ussd_for_unknown_trans': r'^\[clear-at-once\] CLEAR COMMAND or IU RELEASE '
                                              r'COMMAND [0-9.]+ s after the stray SS RELEASE '
                                              r'COMPLETE, expected at once, within 1 s '
                                              r'[(]24[.]008 4[.]5[.]3[.]1: the connection holds '
                                              r'nothing more[)]$'}),
    Scenario('lu_held_sms_clear_at_guard', 'TC_gsup_mt_sms_lu_delay', None,
             "the location update's held connection cleared only at the guard after its short message",
             {'TC_gsup_mt_sms_lu_delay': r'^\[clear-at-once\] CLEAR COMMAND or IU RELEASE COMMAND '
                                         r'[0-9.]+ s after the short message delivered on the '
                                         r"location update's held connection, expected at once, "
                                         r'within 1 s [(]24[.]008 4[.]5[.]3[.]1: the connection '
                                         r'holds nothing more[)]$'}),
    Scenario('mt_ringing_clear_cause_47', 'TC_mt_call_ringing_clear_request', None,
             'the ringing mobile-terminated call that the BSC cleared released towards call control with #47',
             {'TC_mt_call_ringing_clear_request': r'^\[mncc-rel-ind-cause-ringing\] MNCC REL '
                                                  r'indication of the ringing call whose radio '
                                                  r'connection the RAN cleared: cause #47 '
                                                  r'resources unavailable, unspecified, expected '
                                                  r"#18 no user responding [(]the suite's "
                                                  r'convention on MNCC, no 3GPP interface: '
                                                  r'24[.]008 5[.]2[.]2[.]3[.]2, Annex H[)]$'}),
    Scenario('mncc_guard_after_dtmf', 'TC_cc_dtmf_mncc_guard', None,
             'the MNCC guard started again by the START DTMF indication: the active call released at its expiry',
             {'TC_cc_dtmf_mncc_guard': r'^An unexpected release event disconnected the active '
                                       r"call prematurely, held past the MSC's MNCC guard [(]mncc "
                                       r'guard-timeout 3 s[)] after the START DTMF call control '
                                       r'answered: an active call knows no MNCC guard$'}),
    Scenario('silent_stop_paging_expiry_restart', 'TC_silent_call_stop_while_paging', None,
             'the MSC crashes as the paging of the stopped silent call expires: its VTY connections close',
             {'TC_silent_call_stop_while_paging': r'^the MSC restarted during the test case, or hangs: its VTY '
                                                  r'connection was closed [(]connection closed by peer[)] after '
                                                  r'the paging of the stopped silent call expired$'}),
    Scenario('silent_stop_paging_late_expiry_restart', 'TC_silent_call_stop_while_paging', None,
             'the paging of the stopped silent call still pending past the paging expiry the suite is set to '
             '(a silent call started again is not paged), and the MSC crashes at its later expiry',
             {'TC_silent_call_stop_while_paging': r'^no PAGING for the silent call started again 12 s after the '
                                                  r'stop of the one whose paging was pending: that paging '
                                                  r"outlasted the MSC's paging expiry "
                                                  r'[(]MSC_Settings[.]mp_msc_paging_expiry 10 s and a margin[)], '
                                                  r"or the setting is shorter than the MSC's. waited ([4-9]|[1-9][0-9])[.][0-9] s"}),
    # The re-assignment for the far end's codec (mo_call.py reassign_for): the MSC's own codecs
    # without their clock rate match none of the SDP's, so none comes; or it asks again for
    # the first assignment's codecs.
    Scenario('reass_codec_clock_rate_lost', 'TC_lu_and_mo_call_reass_for_mt_codec', None,
             "the MSC's codec list without clock rates: call control's SDP matches none, no re-assignment",
             {'TC_lu_and_mo_call_reass_for_mt_codec': r'^MSC sent no second Assignment Request '
                                                      r'for the re-assignment. waited '
                                                      r'[0-9]+[.][0-9] s[,;] (nothing at the head '
                                                      r'of a queue)?(at the head of the queue of '
                                                      r'SMPP since before the wait: '
                                                      r'alert_notification(. else nothing at the head of a queue)?)?$'}),
    # Call control answers with another codec than the one the MSC offered first: the MSC,
    # its own codecs without clock rates, finds none in common and gives the call up.
    Scenario('sdp_codec_clock_rate_lost', 'TC_lu_and_mo_call_sdp_codec_change', None,
             "the MSC's codec list without clock rates: call control's other codec matches none, the call released",
             {}),
    Scenario('reass_wrong_codec', 'TC_lu_and_mo_call_reass_for_mt_codec', None,
             "the re-assignment's ASSIGNMENT REQUEST asks for the first assignment's codecs again",
             {'TC_lu_and_mo_call_reass_for_mt_codec': r'^\[assignment-codec-list-reassignment\] '
                                                      r'ASSIGNMENT REQUEST: Codec List [(]MSC '
                                                      r'preferred[)] '}),
    Scenario('mt_sms_report_not_relayed', 'TC_gsup_mt_sms_ack', None,
             "the mobile's RP-User-Data (SMS-DELIVER-REPORT) left out of the MT-forwardSM answer",
             {'TC_gsup_mt_sms_ack': r'^\[gsup-mt-forward-sm-report\] GSUP MT_FORWARD_SM_RESULT: '
                                    r"no SM-RP-UI, expected the mobile's SMS-DELIVER-REPORT "
                                    r'000100 of its RP-User-Data relayed [(]24[.]011 7[.]3[.]3, '
                                    r'7[.]3[.]4[)]$',
              'TC_gsup_mt_sms_err': r'^\[gsup-mt-forward-sm-report\] GSUP MT_FORWARD_SM_ERROR: no '
                                    r"SM-RP-UI, expected the mobile's SMS-DELIVER-REPORT 00D200 "
                                    r'of its RP-User-Data relayed [(]24[.]011 7[.]3[.]3, '
                                    r'7[.]3[.]4[)]$'}),
    # The subscriber registers again, or detaches, while something the MSC began for it is
    # under way (msc.identity_change): the MSC that aborts there restarts, its VTY sessions
    # closed, and answers again at once: the table of TC_id_change_silent_call names each row a
    # crash and the restart after it, each row's handler naming the restart it saw.
    Scenario('identity_change_abort', 'TC_id_change_silent_call', None,
             'the MSC aborts (restarts, its VTY sessions closed) at a new registration or detach of a '
             'subscriber while something it began for that subscriber is under way',
             {'TC_id_change_silent_call': r'^4 of 4 rows failed: other-tmsi, other-la, detach, answered-other-tmsi [|] '
                                          r'a silent call started from the VTY, registered again under another TMSI, '
                                          r'identified by IDENTITY REQUEST [(]24[.]008 4[.]4[.]1, 4[.]3[.]3: its '
                                          r'connection released[)]: the MSC restarted during the test case, or hangs: '
                                          r'its VTY connection was closed .*; then the MSC went (during|after) row '
                                          r'other-tmsi, a crash: its VTY connection was closed .*; the MSC restarted '
                                          r'after its crash in TC_id_change_silent_call, row other-tmsi [|] '
                                          r'.*row other-la, a crash: .*row detach, a crash: .*'
                                          r'row answered-other-tmsi, a crash: its VTY connection was closed .*; the MSC '
                                          r'restarted after its crash in TC_id_change_silent_call, row '
                                          r'answered-other-tmsi$'}),
]
