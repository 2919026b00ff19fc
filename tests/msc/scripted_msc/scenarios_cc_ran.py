"""Scenarios of call control beyond the plain set-up and release (cc.py):
the answers in an active call, the network's supervision timers, the MT
set-up completed by call control and the calling number's presentation;
of the BSS or RNC refusing the MSC's ciphering, assignment or handover,
or resetting (auth.py, iu.py, cc.py, handover.py); and of the media gateway
refusing a call's CRCX (mo_call.py).
Where a newer MSC release was seen to deviate from 3GPP, the fault plays
that release: it drops a message of an unknown transaction silently, and
writes a timer's digits over the cause value of the timer's DISCONNECT.  Each call control
timer that a test case lets expire runs early and late under a fault of its own
(timer_faults.py), at the 2 s that the runs of tests/msc/cc_ran set it to; so does the MSC's
wait for the target BSS's HANDOVER REQUEST ACKNOWLEDGE (three times as long), and the
target's HANDOVER FAILURE may be ignored until that wait ends."""
from scenarios import Scenario
import timer_faults

# Reasons that several fault runs share.
_CRCX_ERROR_IGNORED = (r"^\[call-release-after-crcx-error\] release after the media gateway's "
                       r'CRCX error: towards the mobile CC RELEASE after [0-9.]+ s, towards call '
                       r'control MNCC REL indication after [0-9.]+ s, expected both within 1[.]0 '
                       r's [(]MSC_Settings[.]mp_crcx_error_release_bound: nothing is left to wait '
                       r'for[)]$')


# The MSC's wait for the gateway's answer to a command, as the test cases name it
# (MSC_Settings.mp_msc_mgcp_response_timer, 4 s), and the reason of a wait for what follows
# once it gave the command up that ran out first: three times the wait and the margin.
_MGCP_WAIT = "the MSC's wait for the media gateway's answer"


def _mgcp_wait_missed(awaited, cmd):
    return (r'^no %s within 14 s of %s: the MSC gives a command the gateway leaves unanswered up at its wait '
            r"for the answer [(]MSC_Settings[.]mp_msc_mgcp_response_timer, 4 s, the MSC's configuration[)] and "
            r'goes on[;] waited (1[4-9]|[2-9][0-9])[.][0-9] s, nothing at the head of a queue$' % (awaited, cmd))


# The call control timers the runs of tests/msc/cc_ran shorten to 2 s (MSC_Tests_cc_timers.cfg
# tells the suite so), with what the MSC does at each expiry and the message that started it.
_CC_TIMERS = [('T303', 'TC_cc_t303_expiry', 'CC DISCONNECT', 'the SETUP to the called mobile'),
              ('T305', 'TC_cc_t305_expiry', 'CC RELEASE', 'the DISCONNECT to the mobile'),
              ('T308', 'TC_cc_t308_expiry', 'CC RELEASE repeated', 'the first RELEASE to the mobile'),
              ('T310', 'TC_mt_t310', 'MNCC DISC indication', "the called mobile's CALL CONFIRMED"),
              ('T313', 'TC_cc_t313_expiry', 'CC DISCONNECT', 'the CONNECT to the calling mobile')]
_CC_TIMER_SECS = 2.0

SCENARIOS = [
    Scenario('cc_unknown_ti', 'TC_cc_unknown_ti', 3500,
             'a CC message of an unknown transaction dropped silently, as a newer release does',
             {'TC_cc_unknown_ti': r'^unknown TI 3, DISCONNECT: awaited CC RELEASE COMPLETE with '
                                  r'cause #81 .invalid transaction identifier value. on TI 3 '
                                  r'[(]24[.]008 8[.]3[.]1 a[)][)], got nothing within 5[.]0* s$'}),
    # The real MSC's: the STATUS answering the STATUS ENQUIRY of an unknown transaction
    # (--unknown-ti-status-answer) opens a transaction that nothing ends, so the connection
    # is never released, not even on the BSC's CLEAR REQUEST.
    Scenario('cc_unknown_ti_kept', 'TC_cc_unknown_ti', None,
             'the transaction of the STATUS ENQUIRY on an unknown TI kept: the connection never released',
             {}),
    Scenario('cc_status_enquiry', 'TC_cc_status_enquiry', 3501,
             'STATUS ENQUIRY left unanswered',
             {'TC_cc_status_enquiry': r'^STATUS ENQUIRY: awaited CC STATUS with cause #30 '
                                      r'.response to STATUS ENQUIRY. and call state 10 .active. '
                                      r'[(]24[.]008 5[.]5[.]3[.]1[)], got nothing within 5[.]0* s$'}),
    Scenario('cc_status_enquiry_states', 'TC_cc_status_enquiry_states', 55000,
             'STATUS ENQUIRY answered in the active state alone, dropped in every other call state',
             {'TC_cc_status_enquiry_states': r'^STATUS ENQUIRY in call state 1 [(]call initiated[)]: awaited CC '
                                             r'STATUS with cause #30 [(]response to STATUS ENQUIRY[)] and call '
                                             r'state 1 [(]call initiated[)] [(]24[.]008 5[.]5[.]3[.]1[)], got '
                                             r'nothing. waited [0-9]+[.][0-9] s[,;] (nothing at the head of a '
                                             r'queue)?(at the head of the queue of [A-Z]+ since [^;]*(. else nothing at the head of a queue)?)?$'}),
    Scenario('cc_dtmf', 'TC_cc_dtmf', 3502,
             'STOP DTMF relayed to call control, its acknowledgement not passed on',
             {'TC_cc_dtmf': r'^STOP DTMF: awaited CC STOP DTMF ACKNOWLEDGE, got nothing within '
                            r'5[.]0* s$'}),
    Scenario('cc_t303_cause', 'TC_cc_t303_expiry', 3503,
             "the DISCONNECT at T303 expiry with the timer's digits over its cause value, as a newer release",
             {'TC_cc_t303_expiry': r'^\[cc-cause-t303\] CC DISCONNECT at T303 expiry: cause '
                                   r'malformed [(]extension bit 0 in the value octet, which must '
                                   r'end the value[)], value #51, expected #102 recovery on timer '
                                   r'expiry [(]24[.]008 5[.]2[.]2[.]3[.]1, 24[.]008 '
                                   r'10[.]5[.]4[.]11[)]$',
              'TC_cc_t303_expiry/t303-release': r'^\[cc-cause-t303\] CC RELEASE at T303 expiry: '
                                                r'cause malformed [(]extension bit 0 in the value '
                                                r'octet, which must end the value[)], value #51, '
                                                r'expected #102 recovery on timer expiry '
                                                r'[(]24[.]008 5[.]2[.]2[.]3[.]1, 24[.]008 '
                                                r'10[.]5[.]4[.]11[)]$'}),
    Scenario('cc_t303_mncc_cause', 'TC_cc_t303_expiry', None,
             'the MNCC REL indication of T303 with #102 instead of #18 no user responding',
             {'TC_cc_t303_expiry': r'^\[mncc-rel-ind-cause-t303\] MNCC REL indication at T303 '
                                   r'expiry: cause #102 recovery on timer expiry, expected #18 no '
                                   r"user responding [(]the suite's convention on MNCC, no 3GPP "
                                   r'interface: 24[.]008 5[.]2[.]2[.]3[.]1[)]$'}),
    Scenario('cc_t313_clear_at_once', 'TC_cc_t313_expiry', None,
             "the call's connection cleared right after T313's DISCONNECT, call control's release unawaited",
             {'TC_cc_t313_expiry': r"^T313: awaited CC RELEASE for call control's MNCC REL request after the DISC "
                                   r'indication at T313 expiry, got CLEAR COMMAND'}),
    Scenario('cc_t303_clear_at_once', 'TC_cc_t303_expiry', None,
             "the call's connection cleared right after T303's DISCONNECT or RELEASE, the mobile's answer "
             'unawaited',
             {'TC_cc_t303_expiry': r'^\[cc-clear-before-answer\] CLEAR COMMAND of the call cleared at T303 '
                                   r"expiry before the mobile's RELEASE that answered the MSC's clearing "
                                   r'reached it, expected the MM connection released once the '
                                   r"mobile's answer ended the clearing, or at T308's second expiry "
                                   r'[(]24[.]008 5[.]4[.]4[)]$',
              'TC_cc_t303_expiry/t303-release': r'^\[cc-clear-before-answer\] CLEAR COMMAND of the call '
                                                r'cleared at T303 expiry before the mobile.s RELEASE '
                                                r'COMPLETE that answered'}),
    # Its run has a guard of every test case below the handler's wait (tests/msc/cc_ran).
    Scenario('cc_t303_not_started', 'TC_cc_t303_expiry', None,
             'no T303: the SETUP that the called mobile leaves unanswered never released',
             {'TC_cc_t303_expiry': r'^T303: awaited CC DISCONNECT or RELEASE with cause #102 [(]recovery on '
                                   r'timer expiry[)] at T303 expiry, got nothing within 8[.]0* s$'}),
    Scenario('cc_end_untold', 'TC_cc_t303_expiry', None,
             'the call that T303 ended released towards the mobile, call control never told',
             {'TC_cc_t303_expiry': r'^T303: awaited an MNCC DISC, REL or REJ indication of the released call '
                                   r'towards call control, got nothing; waited ([2-9]|[1-9][0-9])[.][0-9] s, nothing at the head of '
                                   r'a queue$'}),
    Scenario('cc_release_taken_as_crossed', 'TC_cc_dtmf', None,
             "call control's release of the live call answered by a REL indication #81, the call not released "
             'towards the mobile',
             {'TC_cc_dtmf': r'^waiting for CC RELEASE on BSC 0 in f_call_hangup [(]since [0-9:.]+[)], got MNCC REL '
                            r"IND cause #81 on MNCC: the MSC answered call control's release with a release of its "
                            r'own instead of releasing the call towards the mobile$'}),
    Scenario('cc_t313_cause', 'TC_cc_t313_expiry', 3504,
             "the DISCONNECT at T313 expiry with the timer's digits over its cause value, as a newer release",
             {'TC_cc_t313_expiry': r'^\[cc-cause-t313\] CC DISCONNECT at T313 expiry: cause '
                                   r'malformed [(]extension bit 0 in the value octet, which must '
                                   r'end the value[)], value #51, expected #102 recovery on timer '
                                   r'expiry [(]24[.]008 5[.]2[.]1[.]6, 24[.]008 '
                                   r'10[.]5[.]4[.]11[)]$'}),
    Scenario('cc_t313_mncc_cause', 'TC_cc_t313_expiry', None,
             'the MNCC DISC indication of T313 with its cause left 0, a value 24.008 does not define',
             {'TC_cc_t313_expiry': r'^\[mncc-disc-ind-cause-t313\] MNCC DISC indication at T313 expiry: cause #0, '
                                   r"expected one 24[.]008 10[.]5[.]4[.]11 defines, the cause of the MSC's "
                                   r"clearing [(]the suite's convention on MNCC, no 3GPP interface: 24[.]008 "
                                   r'5[.]2[.]1[.]6, 10[.]5[.]4[.]11[)]$'}),
    Scenario('cc_t305', 'TC_cc_t305_expiry', 3505,
             'no T305: a DISCONNECT that the mobile ignores is never followed by a RELEASE',
             {'TC_cc_t305_expiry': r'^T305: awaited CC RELEASE with the cause #31 of the ignored '
                                   r'DISCONNECT, got nothing within 8[.]0* s$'}),
    Scenario('cc_t308', 'TC_cc_t308_expiry', 3506,
             'the unanswered RELEASE not repeated: the call released at the first T308 expiry',
             {'TC_cc_t308_expiry': r'^T308: awaited the CC RELEASE repeated at the first T308 '
                                   r'expiry, got CLEAR COMMAND$'}),
    Scenario('cc_t308_not_started', 'TC_cc_t308_expiry', None,
             'no T308: the RELEASE that the mobile ignores is neither repeated nor followed by the '
             "call's release",
             {'TC_cc_t308_expiry': r'^T308: awaited the CC RELEASE repeated at the first T308 '
                                   r'expiry, got nothing within 8[.]0* s$'}),
    Scenario('cc_mt_connect_ack', 'TC_cc_mt_connect_ack', 3507,
             "call control's SETUP-COMPLETE request not acknowledged to the mobile",
             {'TC_cc_mt_connect_ack': r'^MT call: awaited CC CONNECT ACKNOWLEDGE after the MNCC '
                                      r'SETUP-COMPLETE request, got nothing within 5[.]0* s$'}),
    # Both rows of the test case call subscriber 3508; only the restricted one is affected.
    Scenario('cc_mt_clir', 'TC_cc_mt_calling_presentation', 3508,
             'a calling number whose presentation is restricted shown to the called mobile',
             {'TC_cc_mt_calling_presentation': r'^\[cc-setup-calling-presentation\] presentation '
                                               r'restricted: awaited CC SETUP with the calling '
                                               r'party without number, presentation restricted '
                                               r'[(]24[.]081, 24[.]008 10[.]5[.]4[.]9[)], got CC '
                                               r'SETUP with the calling party '}),
    Scenario('mt_connected_as_refused', 'TC_cc_status_enquiry_states', None,
             'the answered MT call that call control released ended towards it with a REJ indication, as if '
             'refused, instead of the REL confirmation of its request',
             {'TC_cc_status_enquiry_states': r'^\[mncc-call-end-kind\] MNCC REJ indication at the end of '
                                             r"the call [(]the mobile's DISCONNECT[)] after call control's REL "
                                             r'request, expected MNCC REL confirmation, which answers the '
                                             r"request [(]the suite's convention on MNCC, no 3GPP interface: "
                                             r'24[.]008 5[.]4[.]4[)]$'}),
    Scenario('ran_assignment_failure', 'TC_ran_assignment_failure', 3510,
             'the call kept after the ASSIGNMENT FAILURE of the BSS, nothing released',
             {'TC_ran_assignment_failure': r'^ASSIGNMENT FAILURE: awaited the release of the call '
                                           r'and its connection, got nothing within 6[.]0* s$'}),
    # The fault holds for whoever the run has: its run holds TC_ran_assignment_failure alone.
    Scenario('ran_released_before_assignment', 'TC_ran_assignment_failure', None,
             'the call released towards call control and the mobile right after the MNCC SETUP '
             'indication, before any ASSIGNMENT REQUEST',
             {'TC_ran_assignment_failure': r'^ASSIGNMENT FAILURE: awaited the ASSIGNMENT REQUEST '
                                           r'of the call, got the MNCC REL indication of the call '
                                           r'with cause #47 before it$'}),
    Scenario('ran_cipher_mode_reject', 'TC_ran_cipher_mode_reject', 3511,
             'the location update goes on in clear after the CIPHER MODE REJECT of the BSS',
             {'TC_ran_cipher_mode_reject': r'^CIPHER MODE REJECT: awaited LOCATION UPDATING '
                                           r'REJECT or the clear of the connection, got an '
                                           r'UpdateLocation request to the HLR$'}),
    Scenario('iu_security_mode_reject', 'TC_iu_ciphering', 3512,
             "the location update goes on in clear after the RNC's SECURITY MODE REJECT",
             {'TC_iu_ciphering': r'^SECURITY MODE REJECT: awaited LOCATION UPDATING REJECT or the '
                                 r'release of the connection, got an UpdateLocation request to '
                                 r'the HLR$'}),
    Scenario('ho_failure_kept', 'TC_ho_failure_handover_failure', 3513,
             "the target BSC's connection kept after its HANDOVER FAILURE",
             {'TC_ho_failure_handover_failure': r'^HANDOVER FAILURE: awaited the clear of the '
                                                r"target BSC's connection, got nothing within "
                                                r'32[.]0* s. waited [0-9]+[.][0-9] s[,;] (nothing '
                                                r'at the head of a queue)?(at the head of the '
                                                r'queue of SMPP since before the wait: '
                                                r'alert_notification(. else nothing at the head of a queue)?)?$'}),
    # The MSC's own wait for the target's answer, and the target's refusal acted on late.
    Scenario('ho_request_ack_wait_long', 'TC_ho_failure_no_request_ack', 3514,
             "the MSC waits three times as long as before (30 s) for the target's HANDOVER REQUEST "
             "ACKNOWLEDGE",
             {'TC_ho_failure_no_request_ack': '^' + timer_faults.reason(
                 'late', 'the wait for the HANDOVER REQUEST ACKNOWLEDGE',
                 "the target's connection cleared (CLEAR COMMAND)", 'the HANDOVER REQUEST', 10.0,
                 'mp_msc_ho_request_ack_guard') + '$'}),
    Scenario('ho_failure_ignored', 'TC_ho_failure_handover_failure', None,
             "the target's HANDOVER FAILURE ignored: the handover ended by the MSC's own wait for the "
             "acknowledgement",
             {'TC_ho_failure_handover_failure': r"^\[refusal-at-once\] the target's connection cleared "
                                                r'[(]CLEAR COMMAND[)] [0-9]+[.][0-9] s after the HANDOVER '
                                                r'FAILURE, expected at once, within 1 s: the refusal '
                                                r'leaves the MSC nothing to wait for, not its own timer$'}),
    # The serving BSS's HANDOVER FAILURE after the HANDOVER COMMAND (the mobile back on its old
    # channel) ignored: the target's connection ended by the MSC's own wait for its HANDOVER
    # COMPLETE, in each row of the acknowledgement's limits that reached the command.
    Scenario('ho_reverted_target_kept', 'TC_ho_request_ack_limits', None,
             "the serving BSS's HANDOVER FAILURE after the HANDOVER COMMAND ignored: the target's connection "
             "ended by the MSC's own wait for the target's HANDOVER COMPLETE",
             {'TC_ho_request_ack_limits': r'\[refusal-at-once\] BSSMAP row bssmap-hoack-codec-3 [(].*[)]: the '
                                          r"target's connection ended [(]CLEAR COMMAND[)] [0-9]+[.][0-9] s after the "
                                          r'HANDOVER FAILURE of the serving BSS, expected at once, within 1 s: the '
                                          r'refusal leaves the MSC nothing to wait for, not its own timer'}),
    # The fault holds for whoever the run has: its runs hold the CRCX reject cases alone.
    Scenario('crcx_error_ignored', 'TC_mo_crcx_ran_reject', None,
             "the media gateway's CRCX error ignored: the call released only when the MSC's RTP "
             "set-up timer (timer mgw X2) expires",
             {'TC_iu_mo_crcx_ran_reject': _CRCX_ERROR_IGNORED,
              'TC_iu_mt_crcx_ran_reject': _CRCX_ERROR_IGNORED,
              'TC_mo_crcx_ran_reject': _CRCX_ERROR_IGNORED,
              'TC_mt_crcx_ran_reject': _CRCX_ERROR_IGNORED}),
    # Call control had the call (an MT call): its release is owed, and missing.
    Scenario('crcx_error_cc_unreleased', 'TC_mt_crcx_ran_reject', None,
             "the call whose CRCX the media gateway refused released towards the mobile alone, "
             "though call control had heard of it",
             {'TC_mt_crcx_ran_reject': r'^no MNCC REL or DISC indication towards call control, '
                                       r'which knew of the call, within 32[.]0 s of the media '
                                       r"gateway's CRCX error$"}),
    # The call released towards the mobile a second time once its connection was cleared: the
    # RELEASE comes after the SCCP release, on a connection the MSC no longer has.
    Scenario('cc_release_twice_after_crcx_error', 'TC_mo_crcx_ran_reject', None,
             "a second CC RELEASE of the call whose CRCX the media gateway refused, sent on its "
             "connection already cleared",
             {'TC_mo_crcx_ran_reject': r'^the MSC sent RELEASE on the connection [0-9]+ after it had released '
                                       r'that connection [(]its SCCP RLSD[)], expected nothing more on it: the '
                                       r"connection's release ends all it carried [(]48[.]008 3[.]1[.]9[.]1[)]$"}),
    # The same RELEASE sent twice before the clear: the wait for the release names the second.
    Scenario('cc_release_twice_before_clear', 'TC_mo_crcx_ran_reject', None,
             "a second CC RELEASE of the call whose CRCX the media gateway refused, right after its first",
             {'TC_mo_crcx_ran_reject': r"^a second CC RELEASE [0-9]+[.][0-9] s after the MSC's first in the release "
                                       r"after the media gateway's CRCX error, expected none before T308 [(]30 s[)] "
                                       r'expired: having sent RELEASE the network awaits RELEASE COMPLETE and '
                                       r"repeats RELEASE only at T308's first expiry [(]24[.]008 5[.]4[.]4[.]1[.]3[)]$"}),
    # A GSUP message that does not decode while the call is released: the wait for the release
    # ends at it, naming it, as a wait on GSUP would.
    Scenario('crcx_error_gsup_undecodable', 'TC_mt_crcx_ran_reject', None,
             "an UpdateLocation request that does not decode, sent as the call whose CRCX the media "
             "gateway refused is released",
             {'TC_mt_crcx_ran_reject': r'^the MSC sent a GSUP UPDATE LOCATION REQUEST of 16 octets that does '
                                       r'not decode, [0-9A-F]+: the codec cannot read the element of IEI 0x28 '
                                       r'at octet 12 [(]length 0[)] on GSUP while the call was released after '
                                       r"the media gateway's CRCX error$"}),
    # The same request sent right behind the release's last message: it comes up the suite's GSUP
    # path while the handler takes that message, and the wait for the release still names it.
    Scenario('crcx_error_gsup_undecodable_late', 'TC_mt_crcx_ran_reject', None,
             "an UpdateLocation request that does not decode, sent right after the release of the call "
             "whose CRCX the media gateway refused",
             {'TC_mt_crcx_ran_reject': r'^the MSC sent a GSUP UPDATE LOCATION REQUEST of 16 octets that does '
                                       r'not decode, [0-9A-F]+: the codec cannot read the element of IEI 0x28 '
                                       r'at octet 12 [(]length 0[)] on GSUP while the call was released after '
                                       r"the media gateway's CRCX error$"}),
    # The paged mobile's connection up, and no SETUP: the MT call's wait for it ends on its own
    # bound, naming the MSC's silence, and no guard runs out.
    # The MT call ended at the mobile's CALL CONFIRMED, before any CRCX: the wait for the bearer's
    # CRCX ends at the MSC's release, named.
    Scenario('mt_call_conf_call_ended', 'TC_mt_crcx_ran_reject', None,
             "the mobile-terminated call ended at the mobile's CALL CONFIRMED, its bearer never set up",
             {'TC_mt_crcx_ran_reject': r'^waiting for CRCX on MGCP in f_tc_mt_crcx_ran_reject [(]since [0-9:.]+[)], '
                                       r'got [^:]* on BSC 0: the MSC released the (call|connection)$',
              'TC_iu_mt_crcx_ran_reject': r'^waiting for CRCX on MGCP in f_tc_mt_crcx_ran_reject [(]since '
                                          r'[0-9:.]+[)], got [^:]* on RNC[^:]*: the MSC released the '
                                          r'(call|connection)$'}),
    Scenario('mt_setup_never_sent', 'TC_mt_crcx_ran_reject', None,
             "no SETUP to the paged mobile once its connection is up",
             {'TC_mt_crcx_ran_reject': r'^Timeout waiting for SETUP on BSC 0 in f_mt_call_start [(]bound 5 s[)]; '
                                       r'waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the head of a queue$'}),
    # The MSC's wait for the gateway's answer to a command (mgcp.py): a call whose CRCX went
    # unanswered released at twice its value, or at ten times it as a real MSC set to 40 s; a
    # release held for the answer to its DLCX (--release-gateway-first) goes on as late.  No
    # subscriber: the fault holds for whoever the run has.
    Scenario('mgcp_response_timer_late', 'TC_mo_crcx_ran_timeout', None,
             "the MSC's wait for the media gateway's answer runs twice its value (8 s): the call whose CRCX "
             "went unanswered released late",
             {'TC_mo_crcx_ran_timeout': '^' + timer_faults.reason(
                 'late', _MGCP_WAIT, 'the call released (CLEAR COMMAND)', 'the CRCX that the gateway left '
                 'unanswered', 4.0, 'mp_msc_mgcp_response_timer') + '$',
              'TC_iu_mo_crcx_ran_timeout': '^' + timer_faults.reason(
                 'late', _MGCP_WAIT, 'the call released (Iu RELEASE COMMAND)', 'the CRCX that the gateway left '
                 'unanswered', 4.0, 'mp_msc_mgcp_response_timer') + '$'}),
    Scenario('mgcp_response_timer_tenfold', 'TC_mo_crcx_ran_timeout', None,
             "the MSC gives a command the media gateway leaves unanswered up after 40 s, ten times its wait "
             "for the answer: the call whose CRCX went unanswered and the release held for a DLCX's answer "
             "go on only then",
             {'TC_mo_crcx_ran_timeout': _mgcp_wait_missed('CLEAR COMMAND', 'the CRCX that the gateway left '
                                                          'unanswered'),
              'TC_iu_mo_crcx_ran_timeout': _mgcp_wait_missed('Iu RELEASE COMMAND', 'the CRCX that the gateway '
                                                             'left unanswered'),
              'TC_lu_and_mt_call_no_dlcx_resp/gateway-first': _mgcp_wait_missed(
                  'MNCC REL indication', "the call's DLCX that the gateway left unanswered")}),
    Scenario('ran_reset_kept', 'TC_ran_reset_with_call', 3515,
             "the call's connection and the call kept over the BSS's RESET",
             {'TC_ran_reset_with_call': r'^BSS RESET: awaited the release of the call towards '
                                        r'call control .MNCC REL or DISC indication., got nothing '
                                        r'within 10 s. waited [0-9]+[.][0-9] s[,;] (nothing at '
                                        r'the head of a queue)?(at the head of the queue of SMPP '
                                        r'since before the wait: alert_notification(. else nothing at the head of a queue)?)?$'}),
]
# No subscriber: the fault holds for whoever the run has, whose run holds the timer's test case alone.
for _tmr, _tc, _act, _after in _CC_TIMERS:
    for _when, _factor in (('early', timer_faults.EARLY), ('late', timer_faults.LATE)):
        SCENARIOS.append(Scenario(
            '%s_%s' % (_tmr.lower(), _when), _tc, None,
            '%s runs %s (%g s instead of the %g s the run sets)' % (_tmr, _when, _CC_TIMER_SECS * _factor,
                                                                   _CC_TIMER_SECS),
            {_tc: '^' + timer_faults.reason(_when, _tmr, _act, _after, _CC_TIMER_SECS, 'mp_' + _tmr.lower(),
                                            '24.008 Table 11.4') + '$'}))
