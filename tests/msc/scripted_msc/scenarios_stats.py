"""Scenarios of the MSC's counters over StatsD (stp.py's reporter, counted in
counters.py): each fault counts one kind of request under the wrong counter, or
under none, or twice.  None has a subscriber: the runs that switch one on hold only
the test cases that exercise it."""
from scenarios import Scenario

# Reasons that several fault runs share.
_LU_COUNTER_PERIODIC_AS_NORMAL = (r'^3 deviations: \[lu-type-counter\] StatsD counters after a '
                                  r'periodic location update: periodic [+]0, normal [+]1, '
                                  r"expected periodic [+]1 and the others [+]0 [(]the MSC's own "
                                  r'counters, MSC_Settings[.]mp_stat_lu_[*][)]. \[stat-counter\] '
                                  r'StatsD msc[.]0[.]loc_update_type[.]normal moved [+]1 while '
                                  r'the handlers saw 0 of its event [(]LOCATION UPDATING REQUEST '
                                  r'of type normal location updating[)], expected [+]0 '
                                  r'[(]MSC_Settings[.]mp_stat_counters[)]. \[stat-counter\] '
                                  r'StatsD msc[.]0[.]loc_update_type[.]periodic moved [+]0 while '
                                  r'the handlers saw 1 of its event [(]LOCATION UPDATING REQUEST '
                                  r'of type periodic updating[)], expected [+]1 '
                                  r'[(]MSC_Settings[.]mp_stat_counters[)]$')
_STAT_CM_SERV_REJECT_EARLY_UNCOUNTED = (r'^\[stat-counter\] StatsD '
                                        r'msc[.]0[.]cm_service_request[.]rejected moved [+]0 '
                                        r'while the handlers saw 1 of its event [(]CM SERVICE '
                                        r'REQUEST rejected[)], expected [+]1 '
                                        r'[(]MSC_Settings[.]mp_stat_counters[)]$')
_STAT_REEST_CALL_ENDED_BY_OLD_RELEASE = (r'^2 deviations: \[stat-counter\] StatsD '
                                         r'msc[.]0[.]call[.]complete moved [+]0 while the '
                                         r'handlers saw 1 of its event [(]active call ended by a '
                                         r'DISCONNECT[)], expected [+]1 '
                                         r'[(]MSC_Settings[.]mp_stat_counters[)]. '
                                         r'\[stat-counter\] StatsD msc[.]0[.]call[.]incomplete '
                                         r'moved [+]1 while the handlers saw 0 of its event '
                                         r'[(]active call ended otherwise than by a '
                                         r'DISCONNECT[)], expected [+]0 '
                                         r'[(]MSC_Settings[.]mp_stat_counters[)]$')

_VLR_T3212_COUNTED_AS_DETACH = (r'^2 deviations: \[stat-counter\] StatsD vlr[.]0[.]detach[.]t3212_timeout '
                                r'moved [+]0 after the implicit detach of the handler.s subscriber at the '
                                r'mobile reachable timer [(][^)]*[)], expected [+]1 at least, one for the '
                                r'handler.s subscriber [(]MSC_Settings[.]mp_stat_vlr_detach_t3212[)]. '
                                r'\[stat-counter\] StatsD vlr[.]0[.]detach[.]imsi_det_req moved [+]1 '
                                r'while the handlers saw 0 of its event [(]IMSI DETACH INDICATION of '
                                r'a subscriber the VLR holds[)], expected [+]0 '
                                r'[(]MSC_Settings[.]mp_stat_counters[)]$')
_VLR_EXPIRE_COUNTED_AS_DETACH = (r'^\[stat-counter\] StatsD vlr[.]0[.]detach[.]imsi_det_req moved [+]1 '
                                 r'while the handlers saw 0 of its event [(]IMSI DETACH INDICATION of '
                                 r'a subscriber the VLR holds[)], expected [+]0 '
                                 r'[(]MSC_Settings[.]mp_stat_counters[)]$')


SCENARIOS = [
    Scenario('lu_counter_periodic_as_normal', 'TC_lu_periodic', None,
             'a periodic location update counted as a normal one',
             {'TC_lu_periodic': _LU_COUNTER_PERIODIC_AS_NORMAL,
              'TC_iu_lu_periodic': _LU_COUNTER_PERIODIC_AS_NORMAL}),
    Scenario('lu_counter_detach_uncounted', 'TC_imsi_detach_by_imsi', None,
             'an IMSI DETACH INDICATION counted under no counter',
             {'TC_imsi_detach_by_imsi': r'^2 deviations: \[lu-type-counter\] StatsD counters '
                                        r'after an IMSI detach: detach [+]0, expected detach [+]1 '
                                        r"and the others [+]0 [(]the MSC's own counters, "
                                        r'MSC_Settings[.]mp_stat_lu_[*][)]. \[stat-counter\] '
                                        r'StatsD msc[.]0[.]loc_update_type[.]detach moved [+]0 '
                                        r'while the handlers saw 1 of its event [(]IMSI DETACH '
                                        r'INDICATION[)], expected [+]1 '
                                        r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('vlr_detach_counted_as_t3212', 'TC_imsi_detach_by_alloc_tmsi', None,
             "an IMSI DETACH INDICATION counted by the VLR as the expiry of the mobile reachable timer",
             {'TC_imsi_detach_by_alloc_tmsi': r'^\[stat-counter\] StatsD '
                                              r'vlr[.]0[.]detach[.]imsi_det_req moved [+]0 while '
                                              r'the handlers saw 1 of its event [(]IMSI DETACH '
                                              r'INDICATION of a subscriber the VLR holds[)], '
                                              r'expected [+]1 '
                                              r'[(]MSC_Settings[.]mp_stat_counters[)]$',
              # the detach from a second connection of the mobile, the update accepted on the first
              'TC_id_change_paging': r'^\[stat-counter\] a paging for a call, detached by IMSI DETACH '
                                     r'INDICATION [(][^)]*[)]: StatsD vlr[.]0[.]detach[.]imsi_det_req moved '
                                     r'[+]0 while the handlers saw 1 of its event [(]IMSI DETACH INDICATION of '
                                     r'a subscriber the VLR holds[)], expected [+]1 '
                                     r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # The other way round: the implicit detach at the mobile reachable timer's expiry (24.008
    # 4.4.2) counted as the mobile's IMSI DETACH INDICATION, on A and on Iu, and a second late
    # (auth_mm.T3212_COUNT_LATE), after the CTRL list showed the subscriber gone: named every
    # time, as the handler waits for the report of the expiry's count.
    Scenario('vlr_t3212_counted_as_detach', 'TC_lu_implicit_detach', None,
             "the VLR's implicit detach at the mobile reachable timer's expiry counted as an IMSI DETACH "
             "INDICATION, a second after its lists showed it",
             {tc: _VLR_T3212_COUNTED_AS_DETACH for tc in ('TC_lu_implicit_detach', 'TC_iu_lu_implicit_detach')}),
    # The VTY's expire of a paged subscriber, in effect once its connection ended: no detach the
    # VLR counts (the recordings' MSC moves no detach counter); the faulty variant counts it as
    # an IMSI DETACH INDICATION a second after the CTRL list showed the subscriber gone.
    Scenario('vlr_expire_counted_as_detach', 'TC_lu_and_expire_while_paging', None,
             "the VTY's expire of a subscriber counted as an IMSI DETACH INDICATION, a second after its "
             "lists showed it",
             {tc: _VLR_EXPIRE_COUNTED_AS_DETACH
              for tc in ('TC_lu_and_expire_while_paging', 'TC_iu_lu_and_expire_while_paging')}),
    Scenario('call_counter_complete_stuck', 'TC_call_counters_mo', None,
             'a call that was active and ended not counted as completed',
             {'TC_call_counters_mo': r'^2 deviations: \[call-counters\] StatsD call counters '
                                     r'after a mobile-originated call: complete [+]0, expected mo '
                                     r'setup [+]1, mt setup [+]0, active [+]1, complete [+]1, '
                                     r"incomplete [+]0 [(]no 3GPP interface: the MSC's own "
                                     r'counters, MSC_Settings[.]mp_stat_call_[*][)]. '
                                     r'\[stat-counter\] StatsD msc[.]0[.]call[.]complete moved '
                                     r'[+]0 while the handlers saw 1 of its event [(]active call '
                                     r'ended by a DISCONNECT[)], expected [+]1 '
                                     r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_active_calls_uncounted', 'TC_call_counters_mt', None,
             'the gauge of the active calls never counting a call',
             {'TC_call_counters_mt': r'^\[call-active-gauge\] StatsD gauge of the active calls during a '
                                     r'mobile-terminated call, which is open: 0 in every report since '
                                     r'the set-up began, expected 1 at least, it counted [(]no 3GPP '
                                     r"interface: the MSC's own gauge, MSC_Settings[.]mp_stat_active_calls[)]$"}),
    Scenario('stat_active_nc_ss_uncounted', 'TC_lu_and_mo_ussd_mo_release', None,
             'the gauge of the open SS sessions never counting a session',
             {'TC_lu_and_mo_ussd_mo_release': r'^\[ss-active-gauge\] StatsD gauge of the open SS sessions during '
                                              r"the mobile's USSD session, which is open: 0 in every report "
                                              r'since the set-up began, expected 1 at least, it counted [(]no '
                                              r"3GPP interface: the MSC's own gauge, "
                                              r'MSC_Settings[.]mp_stat_active_nc_ss[)]$'}),
    Scenario('call_counter_mo_setup_twice', 'TC_call_counters_mo', None,
             'a mobile-originated call attempt counted twice',
             {'TC_call_counters_mo': r'^2 deviations: \[call-counters\] StatsD call counters '
                                     r'after a mobile-originated call: mo setup [+]2, expected mo '
                                     r'setup [+]1, mt setup [+]0, active [+]1, complete [+]1, '
                                     r"incomplete [+]0 [(]no 3GPP interface: the MSC's own "
                                     r'counters, MSC_Settings[.]mp_stat_call_[*][)]. '
                                     r'\[stat-counter\] StatsD msc[.]0[.]call[.]mo_setup moved '
                                     r'[+]2 while the handlers saw 1 of its event [(]CC SETUP or '
                                     r'EMERGENCY SETUP from the mobile[)], expected [+]1 '
                                     r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # The table of every counter (counters.py), judged in every test case.
    Scenario('stat_cm_serv_as_paging_resp', 'TC_lu_and_mo_call', None,
             'every accepted CM SERVICE REQUEST also counted as an accepted paging response',
             {'TC_lu_and_mo_call': r'^\[stat-counter\] StatsD msc[.]0[.]paging_resp[.]accepted '
                                   r'moved [+]1 while the handlers saw 0 of its event [(]PAGING '
                                   r'RESPONSE accepted[)], expected [+]0 '
                                   r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # Where the real MSC does not count as its own description of the counter says: the
    # suite names it (stat-counter), the default counts as the description has it.
    Scenario('stat_cipher_complete_uncounted', 'TC_lu_imsi_auth_tmsi_encr_3_13', None,
             'a CIPHER MODE COMPLETE or REJECT counted under no counter',
             {'TC_lu_imsi_auth_tmsi_encr_3_13': r'^\[stat-counter\] StatsD '
                                                r'msc[.]0[.]bssmap[.]cipher_mode_complete moved '
                                                r'[+]0 while the handlers saw 1 of its event '
                                                r'[(]CIPHER MODE COMPLETE[)], expected [+]1 '
                                                r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_cm_serv_reject_early_uncounted', 'TC_cm_serv_req_vgcs_reject', None,
             'a CM SERVICE REJECT before any subscriber procedure (an emergency call by IMEI, a group '
             'call or LCS refused) not counted as a rejected CM SERVICE REQUEST',
             {'TC_cm_serv_req_vgcs_reject': _STAT_CM_SERV_REJECT_EARLY_UNCOUNTED}),
    # TC_auth_options_6: authentication required, the HLR has no vector for the subscriber; its
    # CM SERVICE REQUEST meets the SendAuthInfo error and is rejected.
    Scenario('stat_cm_serv_reject_hlr_uncounted', 'TC_auth_options_6', None,
             "a CM SERVICE REJECT after the HLR's error or timeout not counted as a rejected CM SERVICE REQUEST",
             {'TC_auth_options_6': _STAT_CM_SERV_REJECT_EARLY_UNCOUNTED}),
    Scenario('stat_reest_reject_uncounted', 'TC_cm_reest_req_reject', None,
             'a CM RE-ESTABLISHMENT REJECT for an unknown subscriber not counted',
             {'TC_cm_reest_req_reject': r'^\[stat-counter\] StatsD '
                                        r'msc[.]0[.]cm_re_establish_request[.]rejected moved [+]0 '
                                        r'while the handlers saw 1 of its event [(]CM '
                                        r'RE-ESTABLISHMENT REQUEST rejected[)], expected [+]1 '
                                        r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_lu_reject_no_cm_uncounted', 'TC_lu_imsi_auth_tmsi_encr_3_1_no_cm', None,
             'the LOCATION UPDATING REJECT after a CIPHER MODE COMMAND could not be built not counted as failed',
             {'TC_lu_imsi_auth_tmsi_encr_3_1_no_cm': r'^\[stat-counter\] StatsD '
                                                     r'msc[.]0[.]loc_update_resp[.]failed moved '
                                                     r'[+]0 while the handlers saw 1 of its event '
                                                     r'[(]location update failed: its REJECT, or '
                                                     r'its connection released before it '
                                                     r'completed[)], expected [+]1 '
                                                     r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # sms.no_receiver: the SMS-SUBMIT that no attached subscriber and no SMPP route takes,
    # not the RP-ERROR #1 that relays an ESME's refusal (read the other way round, and not at all).
    Scenario('stat_sms_rp_error_as_no_receiver', 'TC_smpp_mo_sms_rp_error', None,
             "the MSC's RP-ERROR #1 relaying an ESME's refusal counted as no receiver, the SMS kept "
             "for nobody not",
             {'TC_smpp_mo_sms_rp_error': r'^\[stat-counter\] StatsD msc[.]0[.]sms[.]no_receiver '
                                         r'moved [+]1 while the handlers saw 0 of its event '
                                         r'[(]SMS-SUBMIT from the mobile to no attached '
                                         r'subscriber and no SMPP route[)], expected [+]0 '
                                         r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('sms_counter_no_receiver_stuck', 'TC_lu_and_mo_sms', None,
             'an SMS-SUBMIT that no attached subscriber and no SMPP route takes not counted as no receiver',
             {'TC_lu_and_mo_sms': r'^\[stat-counter\] StatsD msc[.]0[.]sms[.]no_receiver moved '
                                  r'[+]0 while the handlers saw 1 of its event [(]SMS-SUBMIT from '
                                  r'the mobile to no attached subscriber and no SMPP route[)], '
                                  r'expected [+]1 [(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_sms_gsup_uncounted', 'TC_gsup_mo_sms', None,
             'an SMS forwarded over GSUP not counted as submitted',
             {'TC_gsup_mo_sms': r'^\[stat-counter\] StatsD msc[.]0[.]sms[.]submitted moved [+]0 '
                                r'while the handlers saw 1 of its event [(]RP-DATA from the '
                                r'mobile[)], expected [+]1 [(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # How the MSC defines its counters where their names suggest more or less: each fault
    # counts as the name suggests, the suite names it (stat-counter).
    Scenario('stat_detach_unknown_counted', 'TC_imsi_detach_by_imsi', None,
             'the IMSI DETACH INDICATION of a subscriber the VLR does not hold counted as its detach',
             {'TC_imsi_detach_by_imsi': r'^\[stat-counter\] StatsD '
                                        r'vlr[.]0[.]detach[.]imsi_det_req moved [+]1 while the '
                                        r'handlers saw 0 of its event [(]IMSI DETACH INDICATION '
                                        r'of a subscriber the VLR holds[)], expected [+]0 '
                                        r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_ss_mt_request_unknown_counted', 'TC_mt_ussd_for_unknown_subscr', None,
             "the HLR's PROCESS_SS_REQUEST for an unknown subscriber counted as a network-initiated request",
             {'TC_mt_ussd_for_unknown_subscr': r'^\[stat-counter\] StatsD '
                                               r'msc[.]0[.]nc_ss[.]mt_requests moved [+]1 while '
                                               r'the handlers saw 0 of its event [(]GSUP '
                                               r'PROCESS_SS_REQUEST to the MSC for a session it '
                                               r'does not know, of a subscriber the VLR holds[)], '
                                               r'expected [+]0 '
                                               r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_ss_late_answer_uncounted', 'TC_lu_and_ussd_notify_during_mt_call', None,
             "the mobile's late answer on a released network-initiated SS transaction not counted as a request",
             {'TC_lu_and_ussd_notify_during_mt_call': r'^\[stat-counter\] StatsD '
                                                      r'msc[.]0[.]nc_ss[.]mo_requests moved [+]0 '
                                                      r'while the handlers saw 2 of its event '
                                                      r'[(]SS message from the mobile on a TI '
                                                      r'without a transaction[)], expected [+]2 '
                                                      r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_vty_notify_counted', 'TC_lu_and_ussd_notify_during_mt_call', None,
             "the REGISTER of the VTY's USSD notification counted as a network-initiated session established",
             {'TC_lu_and_ussd_notify_during_mt_call': r'^\[stat-counter\] StatsD '
                                                      r'msc[.]0[.]nc_ss[.]mt_established moved [+]2 '
                                                      r'while the handlers saw 1 of its event '
                                                      r'[(]SS REGISTER to the mobile of a session the HLR '
                                                      r'opened[)], expected [+]1 '
                                                      r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_paging_resp_common_id_uncounted', 'TC_lu_tmsi_noauth_notmsi', None,
             'a paging response whose access the MSC accepted (COMMON ID) counted rejected when nothing '
             'was pending for it',
             {'TC_lu_tmsi_noauth_notmsi': r'^2 deviations: \[stat-counter\] StatsD '
                                          r'msc[.]0[.]paging_resp[.]accepted moved [+]0 while the '
                                          r'handlers saw 1 of its event [(]PAGING RESPONSE '
                                          r'accepted[)], expected [+]1 '
                                          r'[(]MSC_Settings[.]mp_stat_counters[)]. '
                                          r'\[stat-counter\] StatsD '
                                          r'msc[.]0[.]paging_resp[.]rejected moved [+]1 while the '
                                          r'handlers saw 0 of its event [(]PAGING RESPONSE '
                                          r'rejected[)], expected [+]0 '
                                          r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('stat_sms_delivered_at_rp_data', 'TC_gsup_mt_sms_paging_timeout', None,
             'an MT short message counted as delivered at its RP-DATA to the mobile, not as the MSC '
             'starts to deliver it (an unanswered paging counts none, a repeated CP-DATA one more)',
             {'TC_gsup_mt_sms_paging_timeout': r'^\[stat-counter\] StatsD '
                                               r'msc[.]0[.]sms[.]delivered moved [+]0 while the '
                                               r'handlers saw 1 of its event [(]MT SMS delivery '
                                               r'attempt: a short message the MSC takes to '
                                               r'deliver to the mobile, before its paging[)], '
                                               r'expected [+]1 '
                                               r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # sms.py on_smpp: a submit_sm the MSC refuses (ESME_RINVMSGLEN, _RINVSRCADR, _RINVDSTADR)
    # counted as a short message taken to deliver: each refused row of TC_smpp_limits named.
    Scenario('stat_sms_delivered_refused_submit', 'TC_smpp_limits', None,
             'a submit_sm refused over a field beyond its limit counted as an MT short message taken to deliver',
             {'TC_smpp_limits': r'^18 deviations: \[stat-counter\] SMPP row smpp-sm-7bit-161 [(]submit_sm, short_message, '
                                r'data_coding 0 of 161 octets, at most 160: [^)]*[)]: StatsD msc[.]0[.]sms[.]delivered '
                                r'moved [+]2 while the handlers saw 1 of its event [(]MT SMS delivery attempt: a short '
                                r'message the MSC takes to deliver to the mobile, before its paging[)], expected [+]1 '
                                r'[(]MSC_Settings[.]mp_stat_counters[)]; .*\[stat-counter\] SMPP row '
                                r'smpp-destination-addr-255 [(][^)]*[)]: StatsD msc[.]0[.]sms[.]delivered moved [+]2 '
                                r'while the handlers saw 1 of its event .*$'}),
    # counters.py _ss: the REGISTER to the mobile that the MSC sent cut (its SS info over 255
    # octets, the length wrapped: the fault gsup_limit_as_recorded beside it) not counted as
    # one: the row gsup-ss-info-255 names its limit-success and the count.
    Scenario('stat_ss_register_cut_uncounted', 'TC_gsup_ss_limits', None,
             "a REGISTER to the mobile that the MSC sent cut short, undecodable, not counted as a REGISTER",
             {'TC_gsup_ss_limits': r'^3 deviations: \[limit-success\] GSUP row gsup-ss-info-248 .*\[limit-success\] GSUP row '
                                   r'gsup-ss-info-255 .*; sent it on cut: a DTAP message of 3 octets that does not '
                                   r'decode, 0B3B1C; \[stat-counter\] GSUP row gsup-ss-info-255 [(][^)]*[)]: StatsD '
                                   r'msc[.]0[.]nc_ss[.]mt_established moved [+]1 while the handlers saw 2 of its event '
                                   r'[(]SS REGISTER to the mobile of a session the HLR opened[)], expected [+]2 '
                                   r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # counters.py l3: a LOCATION UPDATING REQUEST whose mobile identity is longer than an IMSI
    # counted as an update of its type (attach) and, at the release of its connection without a
    # reject, as a failed one: the rows dtap-lu-mi-9 and -64 named.
    Scenario('stat_lu_undecodable_counted', 'TC_dtap_limits', None,
             "a location update whose mobile identity does not decode counted as an IMSI attach and a failed "
             "update",
             {'TC_dtap_limits': r'^4 deviations: ' + ''.join(
                 r'\[stat-counter\] DTAP row dtap-lu-mi-%d [(]LOCATION UPDATING REQUEST, mobile identity [(]IMSI[)] of '
                 r'%d octets, at most 8: 24[.]008 10[.]5[.]1[.]4, 23[.]003 2[.]2[)]: StatsD '
                 r'msc[.]0[.]loc_update_type[.]attach moved [+]2 while the handlers saw 1 of its event [(]LOCATION '
                 r'UPDATING REQUEST of type IMSI attach[)], expected [+]1 [(]MSC_Settings[.]mp_stat_counters[)]; '
                 r'\[stat-counter\] DTAP row dtap-lu-mi-%d [(][^)]*[)][^)]*[)]: StatsD msc[.]0[.]loc_update_resp[.]failed '
                 r'moved [+]1 while the handlers saw 0 of its event .*, expected [+]0 '
                 r'[(]MSC_Settings[.]mp_stat_counters[)]%s' % (n, n, n, sep)
                 for n, sep in ((9, '; '), (64, '$')))}),
    Scenario('stat_reest_call_ended_by_old_release', 'TC_call_re_establishment', None,
             "a re-established call ended, incomplete, by the release of the connection it was lost on",
             {'TC_call_re_establishment': _STAT_REEST_CALL_ENDED_BY_OLD_RELEASE}),
    Scenario('stat_ho_old_clear_ends_call', 'TC_ho_inter_bsc', None,
             "a handed-over call ended, incomplete, by the old BSS's CLEAR COMMAND",
             {'TC_ho_inter_bsc': _STAT_REEST_CALL_ENDED_BY_OLD_RELEASE}),
    Scenario('stat_lost_call_uncounted', 'TC_ran_reset_with_call', None,
             'an active call lost with its connection, without any CC message, not counted as incomplete',
             {'TC_ran_reset_with_call': r'^\[stat-counter\] StatsD msc[.]0[.]call[.]incomplete '
                                        r'moved [+]0 while the handlers saw 1 of its event '
                                        r'[(]active call ended otherwise than by a DISCONNECT[)], '
                                        r'expected [+]1 [(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # The real MSC's own (its recordings' counts): the scripted MSC counts soundly by default.
    Scenario('stat_ho_number_call_as_mo_setup', 'TC_ho_inter_msc_out', None,
             "an outgoing inter-MSC handover's call to the handover number counted as a second "
             "mobile-originated call attempt",
             {'TC_ho_inter_msc_out': r'^\[stat-counter\] StatsD msc[.]0[.]call[.]mo_setup moved '
                                     r'[+]2 while the handlers saw 1 of its event [(]CC SETUP or '
                                     r'EMERGENCY SETUP from the mobile[)], expected [+]1 '
                                     r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # The GSUP counters, judged wherever the HLR answers.
    Scenario('stat_sai_err_as_res', 'TC_lu_auth_sai_err', None,
             "the HLR's SendAuthInfo error counted as a result",
             {'TC_lu_auth_sai_err': r'^2 deviations: \[stat-counter\] StatsD '
                                    r'vlr[.]0[.]gsup[.]rx[.]send_auth_info[.]res moved [+]1 while '
                                    r'the handlers saw 0 of its event [(]GSUP SendAuthInfo Result '
                                    r'to the MSC[)], expected [+]0 '
                                    r'[(]MSC_Settings[.]mp_stat_counters[)]. \[stat-counter\] '
                                    r'StatsD vlr[.]0[.]gsup[.]rx[.]send_auth_info[.]err moved '
                                    r'[+]0 while the handlers saw 1 of its event [(]GSUP '
                                    r'SendAuthInfo Error to the MSC[)], expected [+]1 '
                                    r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    # counters.py sms_retry_started: the SMS queue's retry of a stored message, which the MSC
    # counts as one more delivery attempt, not counted, as the counter's name would suggest:
    # sms.delivered one short of the attempts on A and Iu.
    Scenario('stat_sms_retry_uncounted', 'TC_smpp_mt_sms_paging_repeated', None,
             "the SMS queue's retry of a stored short message not counted as a delivery attempt (sms.delivered)",
             {tc: r'^\[stat-counter\] StatsD msc[.]0[.]sms[.]delivered moved [+]1 while the handlers saw 2 of its '
                  r'event [(]MT SMS delivery attempt: a short message the MSC takes to deliver to the mobile, before '
                  r'its paging[)], expected [+]2 [(]MSC_Settings[.]mp_stat_counters[)]$'
              for tc in ('TC_smpp_mt_sms_paging_repeated', 'TC_iu_smpp_mt_sms_paging_repeated')}),
    # counters.py gsup: an InsertSubscriberData request whose IMSI element is longer than an IMSI,
    # which the MSC's GSUP layer drops as it decodes it, counted as one received: the rows
    # gsup-isd-imsi-9 and -255 of TC_gsup_limits named.
    Scenario('stat_gsup_undecodable_counted', 'TC_gsup_limits', None,
             'a GSUP request whose IMSI element is longer than an IMSI counted as received (vlr.0.gsup.rx.*)',
             # the row's valid requests counted, and under the fault the row's own as a third
             {'TC_gsup_limits': r'^2 deviations: \[stat-counter\] GSUP row gsup-isd-imsi-9 [(][^)]*[)]: StatsD '
                                r'vlr[.]0[.]gsup[.]rx[.]ins_sub_data[.]req moved [+]3 while the handlers saw 2 of its '
                                r'event [(]GSUP InsertSubscriberData Request to the MSC[)], expected [+]2 '
                                r'[(]MSC_Settings[.]mp_stat_counters[)]; \[stat-counter\] GSUP row gsup-isd-imsi-255 '
                                r'[(][^)]*[)]: StatsD vlr[.]0[.]gsup[.]rx[.]ins_sub_data[.]req moved [+]3 .*$'}),
    # The mobile's CONNECT of a call the MSC was releasing already counted as a connected call (the
    # Iu row of 3.1 kHz audio, released as its RAB comes up, the mobile's CONNECT after it).
    Scenario('stat_mt_connect_while_releasing', 'TC_iu_mt_call_bearer_itc', None,
             'the CONNECT of a call to the mobile that the MSC was releasing already counted',
             {'TC_iu_mt_call_bearer_itc': r'^\[stat-counter\] row 3[.]1 kHz audio ex PLMN [(]information '
                                          r'transfer capability 2[)]: StatsD msc[.]0[.]call[.]mt_connect moved '
                                          r'[+]1 while the handlers saw 0 of its event [(]CONNECT from the '
                                          r'mobile[)], expected [+]0 [(]MSC_Settings[.]mp_stat_counters[)]$'}),
]
