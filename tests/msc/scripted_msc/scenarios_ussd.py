"""Scenarios of supplementary services (USSD): a session the mobile opens, one
the HLR opens towards an idle subscriber, and one for a subscriber the MSC
does not know (its IMSI is no index of the suite's, so its fault applies to
every such refusal); and the refusal of a REGISTER or FACILITY whose Facility
holds no component, which must end the transaction."""
from scenarios import Scenario
import timer_faults

# Reasons that several fault runs share.
_SS_GUARD_CAUSE_LENGTH_PAST_END = (r'^\[element-coding\] DTAP SS RELEASE COMPLETE: Cause [(]IEI '
                                   r"0x08[)]: length 4 runs past the message's end [(]2 octets "
                                   r'follow[)] [(]24[.]007 11[.]2[.]1[.]1, 11[.]4, 11[.]5[)]$')


SCENARIOS = [
    Scenario('lu_and_mo_ussd_single_request', 'TC_lu_and_mo_ussd_single_request', 46,
             "the mobile's REGISTER reaches the HLR as the continuation of a session, not its begin",
             {'TC_lu_and_mo_ussd_single_request': r'^GSUP PROC SS REQUEST differs from the '
                                                  r'expected one: ies [(]closest of 2 allowed '
                                                  r'forms[)]: session_state '
                                                  r'KERV_GSUP_SESSION_STATE_CONTINUE [(]2[)], '
                                                  r'expected KERV_GSUP_SESSION_STATE_BEGIN '
                                                  r'[(]1[)] [(]in f_expect_gsup_msg[)]$'}),
    Scenario('lu_and_mt_ussd_notification', 'TC_lu_and_mt_ussd_notification', 47,
             "the mobile's answer goes to the HLR under another session id",
             {'TC_lu_and_mt_ussd_notification': r'^GSUP PROC SS REQUEST differs from the expected '
                                                r'one: ies [(]closest of 2 allowed forms[)]: '
                                                r"session_id '200001FE'O, expected '20000101'O "
                                                r'[(]in f_expect_gsup_msg[)]$'}),
    # The mobile's RELEASE COMPLETE without its optional elements, two octets, dropped: the session
    # towards the HLR is never ended.
    Scenario('ss_release_complete_bare_dropped', 'TC_lu_and_mo_ussd_mo_release', None,
             "the mobile's RELEASE COMPLETE without Cause and Facility dropped, the HLR's session not ended",
             {'TC_lu_and_mo_ussd_mo_release': r'^Timeout waiting for GSUP message: PROC SS REQUEST'}),
    # The MSC's paging of a session the HLR opens given up at half its expiry: the ProcessSS error
    # judged against MSC_Settings.mp_msc_paging_expiry.
    Scenario('ss_paging_early', 'TC_proc_ss_paging_fail', None,
             "the paging of a session the HLR opens given up after 5 s instead of the MSC's paging expiry",
             {'TC_proc_ss_paging_fail': '^' + timer_faults.reason(
                 'early', 'the paging expiry', 'the ProcessSS error', 'the PAGING', 10.0,
                 'mp_msc_paging_expiry') + '$'}),
    Scenario('mt_ussd_register_ss_version', 'TC_lu_and_mt_ussd_notification', None,
             "the network's REGISTER with an SS version indicator, which only the mobile's carries",
             {'TC_lu_and_mt_ussd_notification': r'^\[ss-register-no-ss-version\] SS REGISTER to '
                                                r'the mobile: SS version indicator 0x00, expected '
                                                r"none: the network's REGISTER carries the "
                                                r'Facility alone [(]24[.]080 2[.]4, 3[.]7[.]2[)]$'}),
    Scenario('mt_ussd_for_unknown_subscr', 'TC_mt_ussd_for_unknown_subscr', None,
             'a session for an unknown IMSI refused with network failure, not IMSI unknown',
             {'TC_mt_ussd_for_unknown_subscr': r'^GSUP PROC SS ERROR differs from the expected '
                                               r'one: ies [(]closest of 2 allowed forms[)]: cause '
                                               r'17, expected 2 [(]in f_expect_gsup_msg[)]$'}),
    Scenario('ss_guard_cause_length_past_end', 'TC_lu_and_ss_session_timeout', None,
             "the RELEASE COMPLETE at the session's guard with a Cause whose length claims 4 octets where 2 follow",
             {'TC_lu_and_ss_session_timeout': _SS_GUARD_CAUSE_LENGTH_PAST_END}),
    Scenario('ss_abort_cause_length_past_end', 'TC_proc_ss_abort', None,
             "the RELEASE COMPLETE at the HLR's abort with a Cause whose length claims 4 octets where 2 follow",
             {'TC_proc_ss_abort': _SS_GUARD_CAUSE_LENGTH_PAST_END}),
    Scenario('ss_abort_cause_value_ext_bit', 'TC_proc_ss_abort', None,
             "the RELEASE COMPLETE at the HLR's abort with a Cause whose value octet has its extension bit 0",
             {'TC_proc_ss_abort': r"^\[ss-release-cause\] SS RELEASE COMPLETE at the HLR's abort "
                                  r'of the session: cause #31 .*, malformed [(]extension bit 0 in '
                                  r'the value octet, which must end the value[)], expected none '
                                  r'or a well-formed cause [(]24[.]080 2[.]5, 24[.]008 '
                                  r'10[.]5[.]4[.]11[)]$'}),
    Scenario('ss_reject_in_facility_register', 'TC_mo_ss_register_empty_facility', 56010,
             'the Reject of a REGISTER without a usable Facility sent in a FACILITY, the transaction left open',
             {'TC_mo_ss_register_empty_facility': r'^\[ss-reject-release-complete\] SS FACILITY answering the '
                                                  r'REGISTER whose Facility holds no component, expected RELEASE '
                                                  r'COMPLETE, which ends the transaction [(]24[.]080 3[.]6[.]1, '
                                                  r'24[.]008 8[.]5[)]: the transaction stays open$'}),
    Scenario('ss_reject_in_facility_facility', 'TC_mo_ss_facility_empty_facility', 56011,
             'the Reject of a FACILITY without a usable Facility sent in a FACILITY, the transaction left open',
             {'TC_mo_ss_facility_empty_facility': r'^\[ss-reject-release-complete\] SS FACILITY answering the '
                                                  r'FACILITY whose Facility holds no component, on the open '
                                                  r'transaction, expected RELEASE COMPLETE, which ends the '
                                                  r'transaction [(]24[.]080 3[.]6[.]1, 24[.]008 8[.]5[)]: the '
                                                  r'transaction stays open$'}),
    Scenario('ss_unusable_facility_relayed', 'TC_mo_ss_facility_empty_facility', None,
             'the FACILITY without a usable Facility relayed to the HLR on its open session, not refused',
             {'TC_mo_ss_facility_empty_facility': r'^waiting for SS RELEASE COMPLETE with a Reject component, '
                                                  r'answering the FACILITY whose Facility holds no component, on '
                                                  r'the open transaction on BSC 0 in f_expect_ss_reject [(]since '
                                                  r'[0-9:.]+[)], got PROC SS REQUEST .* on GSUP: the MSC relayed '
                                                  r'to the HLR the FACILITY whose Facility holds no component, on '
                                                  r'the open transaction, which it must refuse itself [(]24[.]080 '
                                                  r'3[.]6[.]1[)]$'}),
    Scenario('ss_session_end_missing', 'TC_mo_ss_facility_empty_facility', None,
             "the session towards the HLR of the transaction the MSC refused not ended (the real MSC's)",
             {'TC_mo_ss_facility_empty_facility': r'^\[ss-session-end\] no GSUP PROC-SS request or error with '
                                                  r'Session State END for session [0-9A-Fa-f]+ within .* of the '
                                                  r'RELEASE COMPLETE that ended the mobile.s transaction it '
                                                  r'carried, expected the session ended towards the HLR with the '
                                                  r'transaction [(]23[.]090 4[.]2; 29[.]002 '
                                                  r'processUnstructuredSS-Request[)]: the HLR.s session stays '
                                                  r'open$'}),
    Scenario('ss_session_end_missing_at_release', 'TC_id_change_ussd', None,
             "the session towards the HLR of a connection released under it not ended (the real MSC's)",
             {'TC_id_change_ussd': r'^\[ss-session-end\] a USSD request awaiting the HLR.s answer, .*: no GSUP '
                                   r'PROC-SS request or error with Session State END for session [0-9A-Fa-f]+ '
                                   r'within 2 s of the release of the connection that carried it [(].*[)], '
                                   r'expected the session ended towards the HLR with its '
                                   r'connection [(]23[.]090 4[.]2; 29[.]002 processUnstructuredSS-Request[)]: the '
                                   r'HLR.s session stays open$'}),
    # The SS sessions' guard setting (ncss guard-timeout) applied to the MNCC guard, the sessions
    # left at their default: the SS session outlasts the guard its test case set, and the call
    # set-up that TC_mo_setup_and_nothing leaves unanswered is released at the SS value.
    Scenario('ncss_guard_sets_mncc_guard', 'TC_lu_and_ss_session_timeout', None,
             "the SS sessions' guard setting applied to the MNCC guard, the sessions kept at their default",
             {'TC_lu_and_ss_session_timeout': r'^no SS RELEASE COMPLETE to the mobile and no GSUP PROC-SS error '
                                              r'to the HLR within 11 s of the GSUP PROC-SS request that relayed '
                                              r"the mobile's REGISTER: the MSC's guard of the session [(]ncss "
                                              r'guard-timeout 3 s, set by this test case[)] did not end the '
                                              r'session at its value[;] waited .*$',
              'TC_mo_setup_and_nothing': r'^\[mncc-guard-expiry-time\] the call set-up that neither call '
                                         r"control nor the gateway answered released 1[.][0-9] s after the mobile's "
                                         r"SETUP, at the SS sessions' guard [(]ncss guard-timeout 1, set by this "
                                         r'test case after its MNCC guard, mncc guard-timeout 20[)]: the SS '
                                         r'setting guards no call, the MNCC guard keeps its own value$'}),
    Scenario('ussd_notify_level_in_text', 'TC_lu_and_ussd_notify_during_mt_call', None,
             "the VTY's USSD notification with the alerting level's digit in front of its text",
             {'TC_lu_and_ussd_notify_during_mt_call': r'^\[ussd-notify-text\] SS REGISTER of the VTY.s USSD '
                                                      r'notification: USSD string "1 Call me back", expected "Call '
                                                      r'me back" as the command gave it [(]24[.]090 4[.]2, 24[.]080 '
                                                      r"4[.]5[)]: the alerting level's digit in front of the text$"}),
]
