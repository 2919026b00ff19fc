"""Scenarios of call control beyond the plain set-up and release (cc.py):
the answers in an active call, the network's supervision timers, the MT
set-up completed by call control and the calling number's presentation;
of the BSS or RNC refusing the MSC's ciphering, assignment or handover,
or resetting (auth.py, iu.py, cc.py, handover.py); and of the media gateway
refusing a call's CRCX (msc.py).
Where a newer MSC release was seen to deviate from 3GPP, the fault plays
that release: it drops a message of an unknown transaction silently, and
writes a timer's digits over the cause value of the timer's DISCONNECT."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('cc_unknown_ti', 'TC_cc_unknown_ti', 3500,
             'a CC message of an unknown transaction dropped silently, as a newer release does',
             'unknown TI .*: awaited CC RELEASE COMPLETE with cause #81 .*, got nothing'),
    # The real MSC's: the STATUS answering the STATUS ENQUIRY of an unknown transaction
    # (--unknown-ti-status-answer) opens a transaction that nothing ends, so the connection
    # is never released, not even on the BSC's CLEAR REQUEST.
    Scenario('cc_unknown_ti_kept', 'TC_cc_unknown_ti', None,
             'the transaction of the STATUS ENQUIRY on an unknown TI kept: the connection never released',
             r'\[connection-not-released\] CLEAR COMMAND none within [0-9.]+ s after the call.s release'),
    Scenario('cc_status_enquiry', 'TC_cc_status_enquiry', 3501,
             'STATUS ENQUIRY left unanswered',
             'STATUS ENQUIRY: awaited CC STATUS with cause #30 .*, got nothing'),
    Scenario('cc_status_enquiry_states', 'TC_cc_status_enquiry_states', 55000,
             'STATUS ENQUIRY answered in the active state alone, dropped in every other call state',
             r'^STATUS ENQUIRY in call state 1 \(call initiated\): awaited CC STATUS with cause #30 .*, got nothing'),
    Scenario('cc_dtmf', 'TC_cc_dtmf', 3502,
             'STOP DTMF relayed to call control, its acknowledgement not passed on',
             'STOP DTMF: awaited CC STOP DTMF ACKNOWLEDGE, got nothing'),
    Scenario('cc_t303_cause', 'TC_cc_t303_expiry', 3503,
             "the DISCONNECT at T303 expiry with the timer's digits over its cause value, as a newer release",
             '[[]cc-cause-t303[]] CC DISCONNECT at T303 expiry: cause malformed .*, value #51, expected #102'),
    Scenario('cc_t303_mncc_cause', 'TC_cc_t303_expiry', None,
             'the MNCC REL indication of T303 with #102 instead of #18 no user responding',
             r'^\[mncc-rel-ind-cause-t303\] MNCC REL indication at T303 expiry: cause #102 recovery on '
             r'timer expiry, expected #18'),
    Scenario('cc_t313_cause', 'TC_cc_t313_expiry', 3504,
             "the DISCONNECT at T313 expiry with the timer's digits over its cause value, as a newer release",
             '[[]cc-cause-t313[]] CC DISCONNECT at T313 expiry: cause malformed .*, value #51, expected #102'),
    Scenario('cc_t313_mncc_cause', 'TC_cc_t313_expiry', None,
             'the MNCC DISC indication of T313 with its cause left 0, a value 24.008 does not define',
             r'^\[mncc-disc-ind-cause-t313\] MNCC DISC indication at T313 expiry: cause #0, expected one '
             r'24\.008 10\.5\.4\.11 defines'),
    Scenario('cc_t305', 'TC_cc_t305_expiry', 3505,
             'no T305: a DISCONNECT that the mobile ignores is never followed by a RELEASE',
             'T305: awaited CC RELEASE with the cause #31 of the ignored DISCONNECT, got nothing'),
    Scenario('cc_t308', 'TC_cc_t308_expiry', 3506,
             'the unanswered RELEASE not repeated: the call released at the first T308 expiry',
             'T308: awaited the CC RELEASE repeated at the first T308 expiry, got CLEAR COMMAND'),
    Scenario('cc_mt_connect_ack', 'TC_cc_mt_connect_ack', 3507,
             "call control's SETUP-COMPLETE request not acknowledged to the mobile",
             'awaited CC CONNECT ACKNOWLEDGE after the MNCC SETUP-COMPLETE request, got nothing'),
    # Both rows of the test case call subscriber 3508; only the restricted one is affected.
    Scenario('cc_mt_clir', 'TC_cc_mt_calling_presentation', 3508,
             'a calling number whose presentation is restricted shown to the called mobile',
             '[[]cc-setup-calling-presentation[]] presentation restricted: awaited CC SETUP with the calling party without '
             'number, presentation restricted .*, got CC SETUP with the calling party '),
    Scenario('ran_assignment_failure', 'TC_ran_assignment_failure', 3510,
             'the call kept after the ASSIGNMENT FAILURE of the BSS, nothing released',
             'ASSIGNMENT FAILURE: awaited the release of the call and its connection, got nothing'),
    # The fault holds for whoever the run has: its run holds TC_ran_assignment_failure alone.
    Scenario('ran_released_before_assignment', 'TC_ran_assignment_failure', None,
             'the call released towards call control and the mobile right after the MNCC SETUP '
             'indication, before any ASSIGNMENT REQUEST',
             r'^ASSIGNMENT FAILURE: awaited the ASSIGNMENT REQUEST of the call, got the MNCC REL indication of '
             r'the call with cause #47 before it$'),
    Scenario('ran_cipher_mode_reject', 'TC_ran_cipher_mode_reject', 3511,
             'the location update goes on in clear after the CIPHER MODE REJECT of the BSS',
             'CIPHER MODE REJECT: awaited LOCATION UPDATING REJECT or the clear of the connection, '
             'got an UpdateLocation request to the HLR'),
    Scenario('iu_security_mode_reject', 'TC_iu_ciphering', 3512,
             "the location update goes on in clear after the RNC's SECURITY MODE REJECT",
             'SECURITY MODE REJECT: awaited LOCATION UPDATING REJECT or the release of the connection, '
             'got an UpdateLocation request to the HLR'),
    Scenario('ho_failure_kept', 'TC_ho_failure_handover_failure', 3513,
             "the target BSC's connection kept after its HANDOVER FAILURE",
             "HANDOVER FAILURE: awaited the clear of the target BSC's connection, got nothing"),
    # The fault holds for whoever the run has: its runs hold the CRCX reject cases alone.
    Scenario('crcx_error_ignored', 'TC_mo_crcx_ran_reject', None,
             "the media gateway's CRCX error ignored: the call released only when the MSC's RTP "
             "set-up timer (timer mgw X2) expires",
             r'^\[call-release-after-crcx-error\] release after the media gateway.s CRCX error: towards the '
             r'mobile CC RELEASE after [0-9.]+ s, towards call control MNCC REL indication after [0-9.]+ s, '
             r'expected both within 1[.]0 s'),
    # Call control had the call (an MT call): its release is owed, and missing.
    Scenario('crcx_error_cc_unreleased', 'TC_mt_crcx_ran_reject', None,
             "the call whose CRCX the media gateway refused released towards the mobile alone, "
             "though call control had heard of it",
             r'^no MNCC REL or DISC indication towards call control, which knew of the call, within 30[.]0 s of '
             r'the media gateway.s CRCX error$'),
    Scenario('ran_reset_kept', 'TC_ran_reset_with_call', 3515,
             "the call's connection and the call kept over the BSS's RESET",
             'BSS RESET: awaited the release of the call towards call control .MNCC REL or DISC indication., '
             'got nothing within 10 s'),
]
