"""Scenarios of the MSC's counters over StatsD (stp.py's reporter, counted in
counters.py): each fault counts one kind of request under the wrong counter, or
under none, or twice.  None has a subscriber: the runs that switch one on hold only
the test cases that exercise it."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('lu_counter_periodic_as_normal', 'TC_lu_periodic', None,
             'a periodic location update counted as a normal one',
             r'\[lu-type-counter\] StatsD counters after a periodic location update: periodic \+0, normal \+1, '
             r'expected periodic \+1 and the others \+0'),
    Scenario('lu_counter_detach_uncounted', 'TC_imsi_detach_by_imsi', None,
             'an IMSI DETACH INDICATION counted under no counter',
             r'\[lu-type-counter\] StatsD counters after an IMSI detach: detach \+0, '
             r'expected detach \+1 and the others \+0'),
    Scenario('vlr_detach_counted_as_t3212', 'TC_imsi_detach_by_alloc_tmsi', None,
             "an IMSI DETACH INDICATION counted by the VLR as the expiry of the mobile reachable timer",
             r'\[stat-counter\] StatsD vlr[.]0[.]detach[.]imsi_det_req moved [+]0 while the handlers saw 1 of '
             r'its event \(IMSI DETACH INDICATION\), expected [+]1'),
    Scenario('call_counter_complete_stuck', 'TC_call_counters_mo', None,
             'a call that was active and ended not counted as completed',
             r'\[call-counters\] StatsD call counters after a mobile-originated call: complete \+0, expected '
             r'mo setup \+1, mt setup \+0, active \+1, complete \+1, incomplete \+0'),
    Scenario('call_counter_mo_setup_twice', 'TC_call_counters_mo', None,
             'a mobile-originated call attempt counted twice',
             r'\[call-counters\] StatsD call counters after a mobile-originated call: mo setup \+2, expected '
             r'mo setup \+1, mt setup \+0, active \+1, complete \+1, incomplete \+0'),
    # The table of every counter (counters.py), judged in every test case.
    Scenario('stat_cm_serv_as_paging_resp', 'TC_lu_and_mo_call', None,
             'every accepted CM SERVICE REQUEST also counted as an accepted paging response',
             r'^\[stat-counter\] StatsD msc\.0\.paging_resp\.accepted moved \+1 while the handlers saw 0 of its '
             r'event \(PAGING RESPONSE accepted\), expected \+0'),
    # Where the real MSC does not count as its own description of the counter says: the
    # suite names it (stat-counter), the default counts as the description has it.
    Scenario('stat_cipher_complete_uncounted', 'TC_lu_imsi_auth_tmsi_encr_3_13', None,
             'a CIPHER MODE COMPLETE or REJECT counted under no counter',
             r'^\[stat-counter\] StatsD msc\.0\.bssmap\.cipher_mode_complete moved \+0 while the handlers saw 1 of '
             r'its event \(CIPHER MODE COMPLETE\), expected \+1'),
    Scenario('stat_cm_serv_reject_early_uncounted', 'TC_cm_serv_req_vgcs_reject', None,
             'a CM SERVICE REJECT before any subscriber procedure (an emergency call by IMEI, a group '
             'call or LCS refused) not counted as a rejected CM SERVICE REQUEST',
             r'\[stat-counter\] StatsD msc\.0\.cm_service_request\.rejected moved \+0 while the handlers saw 1'),
    # TC_auth_options_6: authentication required, the HLR has no vector for the subscriber; its
    # CM SERVICE REQUEST meets the SendAuthInfo error and is rejected.
    Scenario('stat_cm_serv_reject_hlr_uncounted', 'TC_auth_options_6', None,
             "a CM SERVICE REJECT after the HLR's error or timeout not counted as a rejected CM SERVICE REQUEST",
             r'\[stat-counter\] StatsD msc\.0\.cm_service_request\.rejected moved \+0 while the handlers saw 1'),
    Scenario('stat_reest_reject_uncounted', 'TC_cm_reest_req_reject', None,
             'a CM RE-ESTABLISHMENT REJECT for an unknown subscriber not counted',
             r'\[stat-counter\] StatsD msc\.0\.cm_re_establish_request\.rejected moved \+0 while the handlers saw 1'),
    Scenario('stat_lu_reject_no_cm_uncounted', 'TC_lu_imsi_auth_tmsi_encr_3_1_no_cm', None,
             'the LOCATION UPDATING REJECT after a CIPHER MODE COMMAND could not be built not counted as failed',
             r'\[stat-counter\] StatsD msc\.0\.loc_update_resp\.failed moved \+0 while the handlers saw 1'),
    # sms.no_receiver: the SMS-SUBMIT that no attached subscriber and no SMPP route takes,
    # not the RP-ERROR #1 that relays an ESME's refusal (read the other way round, and not at all).
    Scenario('stat_sms_rp_error_as_no_receiver', 'TC_smpp_mo_sms_rp_error', None,
             "the MSC's RP-ERROR #1 relaying an ESME's refusal counted as no receiver, the SMS kept "
             "for nobody not",
             r'\[stat-counter\] StatsD msc\.0\.sms\.no_receiver moved \+1 while the handlers saw 0'),
    Scenario('sms_counter_no_receiver_stuck', 'TC_lu_and_mo_sms', None,
             'an SMS-SUBMIT that no attached subscriber and no SMPP route takes not counted as no receiver',
             r'\[stat-counter\] StatsD msc\.0\.sms\.no_receiver moved \+0 while the handlers saw 1'),
    Scenario('stat_sms_gsup_uncounted', 'TC_gsup_mo_sms', None,
             'an SMS forwarded over GSUP not counted as submitted',
             r'\[stat-counter\] StatsD msc\.0\.sms\.submitted moved \+0 while the handlers saw 1'),
    # How the MSC defines its counters where their names suggest more or less: each fault
    # counts as the name suggests, the suite names it (stat-counter).
    Scenario('stat_detach_unknown_counted', 'TC_imsi_detach_by_imsi', None,
             'the IMSI DETACH INDICATION of a subscriber the VLR does not hold counted as its detach',
             r'\[stat-counter\] StatsD vlr\.0\.detach\.imsi_det_req moved \+1 while the handlers saw 0'),
    Scenario('stat_ss_mt_request_unknown_counted', 'TC_mt_ussd_for_unknown_subscr', None,
             "the HLR's PROCESS_SS_REQUEST for an unknown subscriber counted as a network-initiated request",
             r'\[stat-counter\] StatsD msc\.0\.nc_ss\.mt_requests moved \+1 while the handlers saw 0'),
    Scenario('stat_ss_late_answer_uncounted', 'TC_lu_and_ussd_notify_during_mt_call', None,
             "the mobile's late answer on a released network-initiated SS transaction not counted as a request",
             r'\[stat-counter\] StatsD msc\.0\.nc_ss\.mo_requests moved \+0 while the handlers saw 1'),
    Scenario('stat_paging_resp_common_id_uncounted', 'TC_lu_tmsi_noauth_notmsi', None,
             'a paging response whose access the MSC accepted (COMMON ID) counted rejected when nothing '
             'was pending for it',
             r'\[stat-counter\] StatsD msc\.0\.paging_resp\.accepted moved \+0 while the handlers saw 1'),
    Scenario('stat_sms_delivered_at_rp_data', 'TC_gsup_mt_sms_paging_timeout', None,
             'an MT short message counted as delivered at its RP-DATA to the mobile, not as the MSC '
             'starts to deliver it (an unanswered paging counts none, a repeated CP-DATA one more)',
             r'\[stat-counter\] StatsD msc\.0\.sms\.delivered moved \+0 while the handlers saw 1'),
    Scenario('stat_reest_call_ended_by_old_release', 'TC_call_re_establishment', None,
             "a re-established call ended, incomplete, by the release of the connection it was lost on",
             r'\[stat-counter\] StatsD msc\.0\.call\.complete moved \+0 while the handlers saw 1'),
    Scenario('stat_ho_old_clear_ends_call', 'TC_ho_inter_bsc', None,
             "a handed-over call ended, incomplete, by the old BSS's CLEAR COMMAND",
             r'\[stat-counter\] StatsD msc\.0\.call\.complete moved \+0 while the handlers saw 1'),
    Scenario('stat_lost_call_uncounted', 'TC_ran_reset_with_call', None,
             'an active call lost with its connection, without any CC message, not counted as incomplete',
             r'\[stat-counter\] StatsD msc\.0\.call\.incomplete moved \+0 while the handlers saw 1'),
    # The real MSC's own (its recordings' counts): the scripted MSC counts soundly by default.
    Scenario('stat_ho_number_call_as_mo_setup', 'TC_ho_inter_msc_out', None,
             "an outgoing inter-MSC handover's call to the handover number counted as a second "
             "mobile-originated call attempt",
             r'\[stat-counter\] StatsD msc\.0\.call\.mo_setup moved \+2 while the handlers saw 1'),
    # The GSUP counters, judged wherever the HLR answers.
    Scenario('stat_sai_err_as_res', 'TC_lu_auth_sai_err', None,
             "the HLR's SendAuthInfo error counted as a result",
             r'\[stat-counter\] StatsD vlr\.0\.gsup\.rx\.send_auth_info\.res moved \+1 while the handlers saw 0'),
]
