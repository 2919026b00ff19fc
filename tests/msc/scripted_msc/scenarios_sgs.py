"""The SGs scenarios (sgs.py): the MSC as the VLR behind an MME."""
from scenarios import Scenario

SCENARIOS = [
    # The MME's reset names no subscriber: the fault applies to every one.
    Scenario('sgsap_reset', 'TC_sgsap_reset', None,
             "the MME's RESET-INDICATION is acknowledged without the VLR name",
             {'TC_sgsap_reset': r"^\[sgs-vlr-name\] SGsAP-RESET-ACK of the VLR: no VLR Name, expected the "
                                r"VLR's name \S+ [(]29[.]118 8[.]15, 9[.]4[.]22[)]$"}),
    Scenario('sgs_reset_ack_vlr_name', 'TC_sgsap_reset', None,
             "the MME's RESET-INDICATION is acknowledged with another VLR's name",
             {'TC_sgsap_reset': r'^\[sgs-vlr-name\] SGsAP-RESET-ACK of the VLR: VLR Name '
                                r"vlr[.]other[.]net, expected the VLR's name vlr[.]example[.]net "
                                r'[(]29[.]118 8[.]15, 9[.]4[.]22[)]$'}),
    Scenario('sgs_reset_ack_mme_name', 'TC_sgsap_reset', None,
             "the MME's RESET-INDICATION is acknowledged with the MME's name beside the VLR's",
             {'TC_sgsap_reset': r'^\[sgs-vlr-name\] SGsAP-RESET-ACK of the VLR: MME Name .*, '
                                r"expected none: the VLR's names the VLR alone [(]29[.]118 "
                                r'8[.]15[)]$'}),
    Scenario('sgs_detach_refused', 'TC_sgsap_impl_imsi_det_noneps', None,
             "the MME's whole IMSI-DETACH-INDICATION refused with an SGsAP-STATUS of SGs cause #8",
             {'TC_sgsap_impl_imsi_det_noneps': r"^the VLR answered the MME's detach indication with "
                                               r'STATUS cause #missing_mandatory_IE [(]8[)], expected its '
                                               r'acknowledgement [(]29[.]118 5[.]4[.]2, 5[.]5[.]2, '
                                               r'5[.]6[.]2[)]$'}),
    # The VLR that resets the association at the MME's update, its HLR there all the same: the
    # RESET-INDICATION ends the wait for the HLR's UPDATE LOCATION REQUEST at once, named.
    Scenario('sgs_lu_answered_by_reset', 'TC_sgsap_impl_imsi_det_noneps', None,
             "the MME's SGsAP-LOCATION-UPDATE-REQUEST answered with the VLR's RESET-INDICATION, the HLR "
             'not asked',
             {'TC_sgsap_impl_imsi_det_noneps': r'^waiting for UPDATE LOCATION REQUEST on GSUP in f_sgs_lu_request '
                                               r'[(]since [0-9:.]+[)], got RESET INDICATION on SGs: the VLR '
                                               r"answered the MME's SGsAP-LOCATION-UPDATE-REQUEST without "
                                               r'updating the subscriber at the HLR$'}),
    # Only with the StatsD checker on (tests/msc/stp/stats.cfg): the counters of a handler that
    # used SGs judged as over A, the short message over SGs left out of the CM service requests.
    Scenario('stat_sgs_sms_uncounted', 'TC_sgsap_mo_sms', None,
             'a short message over SGs not counted as an accepted CM service request',
             {'TC_sgsap_mo_sms': r'^\[stat-counter\] StatsD msc[.]0[.]cm_service_request[.]accepted moved [+]1 '
                                 r'while the handlers saw 2 of its event [(][^)]*[)], expected [+]2 '
                                 r'[(]MSC_Settings[.]mp_stat_counters[)]$'}),
    Scenario('sgs_page_after_detach_lost', 'TC_sgsap_impl_imsi_det_noneps', None,
             "the paging of a subscriber whose SGs association ended, served over A since, sent nowhere",
             {'TC_sgsap_impl_imsi_det_noneps': r'^Timeout waiting for PAGING on BSC 0 in f_sgsap_bssmap_screening '
                                               r'[(]since [0-9:.]+[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the head of '
                                               r'a queue$'}),
    Scenario('sgs_paging_ss_code', 'TC_sgsap_paging_rej', None,
             'the SGsAP-PAGING-REQUEST of a CS call carries an SS Code',
             {'TC_sgsap_paging_rej': r'^\[sgs-paging-service-elements\] SGsAP-PAGING-REQUEST for '
                                     r'a CS call or a short message with an SS Code, expected '
                                     r'none: they are for the paging of a network-initiated SS or '
                                     r'an LCS request [(]29[.]118 8[.]14[)]$'}),
    Scenario('sgs_paging_lai', 'TC_sgsap_paging_rej', None,
             'the SGsAP-PAGING-REQUEST names another location area than that of the SGs location update',
             {'TC_sgsap_paging_rej': r'^\[sgs-paging-lai\] SGsAP-PAGING-REQUEST: LAI MCC 901 MNC '
                                     r'70 LAC 0927, expected MCC 901 MNC 70 LAC 0926, the '
                                     r"location area of the subscriber's SGs location update, "
                                     r'which the VLR holds [(]29[.]118 8[.]14[)]$'}),
    # The CS fallback call the user rejected released towards call control as the subscriber
    # absent, not as the user determined user busy.
    Scenario('sgs_csfb_rejected_absent', 'TC_sgsap_mt_call_paging_subscr_rej', None,
             "the CS fallback call the user rejected (SGsAP-PAGING-REJECT) released towards call control with "
             "#20 subscriber absent instead of #17 user busy",
             {'TC_sgsap_mt_call_paging_subscr_rej':
                  r"^\[sgs-csfb-rejected-mncc-cause\] MNCC REL indication of the call after the MME's "
                  r'SGsAP-PAGING-REJECT with SGs cause #13: cause #20, expected #17 user busy'}),
    # The user's reject keeps the association, and with the fault the VLR's paging timer too.
    Scenario('sgs_paging_reject_late_release', 'TC_sgsap_paging_subscr_rej', None,
             "the MME's PAGING-REJECT of a CS call's paging, the user rejecting it, leaves the paging to the "
             'VLR\'s timer, which gives it up with a SERVICE-ABORT-REQUEST',
             {'TC_sgsap_paging_subscr_rej': r'^\[sgs-paging-reject-abort\] SGsAP-SERVICE-ABORT-REQUEST after the '
                                            r"MME's SGsAP-PAGING-REJECT with SGs cause #13, expected none: the "
                                            r'reject ended the paging, which the VLR stops at once [(]29[.]118 '
                                            r'5[.]1[.]2[.]4, 8[.]13[)]$',
              'TC_sgsap_mt_call_paging_subscr_rej':
                  r'^2 deviations: \[sgs-paging-reject-call-release\] MNCC REL indication later than 2 s after '
                  r"the MME's SGsAP-PAGING-REJECT with SGs cause #13, expected the call released towards call "
                  r'control at once: the reject ended the paging [(]29[.]118 5[.]1[.]2[.]4, 8[.]13[)]; '
                  r'\[sgs-paging-reject-abort\] SGsAP-SERVICE-ABORT-REQUEST after the MME.s SGsAP-PAGING-REJECT '
                  r'with SGs cause #13, expected none: .*$'}),
    # The MME's UE-UNREACHABLE of a CS call's paging: the paging stopped, the call left to the MSC's
    # paging timer, released towards call control at its expiry.
    Scenario('sgs_ue_unreachable_call_kept', 'TC_sgsap_paging_ue_unr', None,
             "the MME's UE-UNREACHABLE of a CS call's paging leaves the call to the MSC's paging timer, which "
             'releases it towards call control at its expiry',
             {'TC_sgsap_paging_ue_unr': r'^\[sgs-ue-unreachable-call-release\] MNCC REL indication later than 2 s '
                                        r"after the MME's SGsAP-UE-UNREACHABLE with SGs cause #6, expected the call "
                                        r'released towards call control at once: the MME could not reach the mobile, '
                                        r'which ended the paging [(]29[.]118 5[.]1[.]2[.]5[)]$'}),
    # The paging for a short message with the service indicator of a call: named, the short message
    # delivered all the same once the MME answers for it.
    Scenario('sgs_sms_paging_cs_indicator', 'TC_sgsap_mt_sms', None,
             'the SGsAP-PAGING-REQUEST for a short message carries the service indicator of a CS call',
             {tc: r'^\[sgs-paging-service-indicator\] SGsAP-PAGING-REQUEST for a short message: service indicator 1 '
                  r'[(]CS call indicator[)], expected 2 [(]SMS indicator[)] [(]29[.]118 8[.]14[)]$'
              for tc in ('TC_sgsap_mt_sms', 'TC_sgsap_mt_sms_and_nothing', 'TC_sgsap_mt_sms_and_reject')}),
    # The paging for a CS call with the service indicator of a short message: named at each wait
    # for the paging, the call set up all the same once the MME answers for it.
    Scenario('sgs_call_paging_sms_indicator', 'TC_sgsap_lu_and_mt_call', None,
             'the SGsAP-PAGING-REQUEST for a CS call carries the service indicator of a short message',
             {'TC_sgsap_lu_and_mt_call': r'^2 deviations: \[sgs-paging-service-indicator\] x2 SGsAP-PAGING-REQUEST '
                                         r'for a CS call: service indicator 2 [(]SMS indicator[)], expected 1 [(]CS '
                                         r'call indicator[)] [(]29[.]118 8[.]14[)]$'}),
    # The NAS messages of an associated subscriber served, the answers never sent over SGs: the
    # first wait for one names itself, within its bound.
    Scenario('sgs_downlink_unitdata_withheld', 'TC_sgsap_mo_sms', None,
             'no SGsAP-DOWNLINK-UNITDATA for a mobile associated over SGs: its short messages served, the CP '
             'messages for it never sent',
             {'TC_sgsap_mo_sms': r'^Timeout waiting for CP-ACK on SGs in f_mo_sms_sgs [(]bound 5 s[)]; waited '
                                 r'5[.]0 s, nothing at the head of a queue$',
              'TC_sgsap_mt_sms': r'^Timeout waiting for CP-DATA [(]RP-DATA with SMS-DELIVER[)] on SGs in '
                                 r'f_mt_sms_sgs [(]bound 10 s[)]; waited (1[0-9]|[2-9][0-9])[.][0-9] s.*$'}),
    Scenario('sgsap_lu', 'TC_sgsap_lu', 11811,
             'LOCATION-UPDATE-REJECT although the HLR accepted the update',
             {'TC_sgsap_lu': r'^Received LU-REJECT instead of ACCEPT$'}),
    # The clear is the one awaited, its missing mark the deviation.
    Scenario('sgsap_lu_and_mt_call', 'TC_sgsap_lu_and_mt_call', 11827,
             'the CLEAR COMMAND that ends the CS fallback call lacks the CSFB Indication',
             {'TC_sgsap_lu_and_mt_call': r'^\[clear-csfb-indication-missing\] CLEAR COMMAND: no CSFB Indication, '
                                         r'expected one on a connection that CS fallback brought [(]48[.]008 '
                                         r'3[.]2[.]1[.]21[)]$'}),
    # The COMMON ID on the connection that CS fallback brought, without the PLMN the mobile used
    # in E-UTRAN: the wait for it names the value, and the call goes on.
    Scenario('sgs_csfb_common_id_plmn_missing', 'TC_sgsap_lu_and_mt_call', None,
             'the COMMON ID of a CS fallback connection without the Last used E-UTRAN PLMN Id',
             {'TC_sgsap_lu_and_mt_call': r'^\[common-id-last-eutran-plmn\] COMMON ID: no Last used E-UTRAN PLMN '
                                         r"Id, expected \S+, the PLMN of the subscriber's SGs association "
                                         r'[(]48[.]008 3[.]2[.]1[.]68[)]$'}),
    # The mobile's UPLINK-UNITDATA refused as a message the VLR does not know: the wait for the
    # MSC's CP-ACK names the STATUS at once.
    Scenario('sgs_uplink_unitdata_refused', 'TC_sgsap_mt_sms', None,
             "the MME's SGsAP-UPLINK-UNITDATA answered with an SGsAP-STATUS of SGs cause #12 message unknown",
             {'TC_sgsap_mt_sms': r'^waiting for CP-ACK on SGs in f_mt_sms_sgs [(]since [0-9:.]+[)], got STATUS '
                                 r'cause #message_unknown [(]12[)] on SGs: the VLR refused a message of the '
                                 r"MME's that it serves [(]29[.]118 5[.]10, 7[)]$",
              'TC_sgsap_unexp_ud': r'^waiting for SGsAP-RELEASE-REQUEST refusing its SGsAP-UPLINK-UNITDATA on SGs '
                                   r'in f_tc_sgsap_unexp_ud [(]since [0-9:.]+[)], got STATUS cause #message_unknown '
                                   r'[(]12[)] on SGs: the VLR refused its SGsAP-UPLINK-UNITDATA with an SGsAP-STATUS, '
                                   r'where a subscriber without an SGs association has its signalling released '
                                   r'[(]29[.]118 5[.]11[.]4[)]$'}),
    # The HLR refused the update, and the VLR tells the MME nothing: the wait for the reject runs
    # out its own bound, not the handler's guard.
    Scenario('sgs_lu_reject_unsent', 'TC_sgsap_lu_imsi_reject', None,
             "no SGsAP-LOCATION-UPDATE-REJECT after the HLR's error",
             {'TC_sgsap_lu_imsi_reject': r'^Timeout waiting for SGsAP-LOCATION-UPDATE-REJECT on SGs in '
                                         r'f_tc_sgsap_lu_imsi_reject [(]since [0-9:.]+[)]; waited [0-9.]+ s, '
                                         r'nothing at the head of a queue$'}),
    # The MM information (mm_info.py), which TC_sgsap_lu switches on: its element cut at its end,
    # the universal time and local time zone without its zone.
    Scenario('sgs_mm_info_cut', 'TC_sgsap_lu', None,
             "the SGsAP-MM-INFORMATION-REQUEST's MM information element without its last octet",
             {'TC_sgsap_lu': r'^\[sgs-mm-info-length\] SGsAP-MM-INFORMATION-REQUEST: MM information: element '
                             r'0x47 of 8 octets cut to 7 by the element.s length [0-9]+, expected the MM '
                             r'INFORMATION.s elements whole [(]29[.]118 9[.]4[.]12, 24[.]008 9[.]2[.]15a[)]$'}),
    Scenario('sgs_lu_accept_sgs_cause', 'TC_sgsap_lu', None,
             'SGsAP-LOCATION-UPDATE-ACCEPT with an SGs cause after its elements, which the message does not have',
             {'TC_sgsap_lu': r'^\[element-coding\] SGsAP-LOCATION-UPDATE-ACCEPT: the element of '
                             r'IEI 0x08 at octet [0-9]+, which the message type does not have '
                             r'[(]29[.]118 8, 9[.]1[)]$'}),
    # The answers of the VLR's short message service over SGs that a row of the message type
    # octet meets after its message (TC_sgsap_msg_type_cp, each row on a subscriber of its own):
    # a value the MSC chose wrong is each row's deviation, and every row goes on to its end.
    Scenario('sgs_cp_ti_flag', 'TC_sgsap_msg_type_cp', None,
             "the CP messages on the mobile's transaction over SGs carry the transaction identifier flag 0",
             {'TC_sgsap_msg_type_cp': r'^4 deviations: \[dtap-transaction-id\] x2 SMS CP, R99, bit 7 set [(][^)]*[)] '
                                      r'over SGs: DTAP sms[.]cP_ACK: transaction identifier flag 0, expected 1 on a '
                                      r'transaction whose value the mobile allocated [(]24[.]007 11[.]2[.]3[.]1[.]3[)]. '
                                      r'\[dtap-transaction-id\] x2 SMS CP, R99, bit 8 set [(][^)]*[)] over SGs: DTAP '
                                      r'sms[.]cP_ACK: transaction identifier flag 0, .*$'}),
    Scenario('sgs_release_withheld', 'TC_sgsap_msg_type_cp', None,
             "the VLR sends no SGsAP-RELEASE-REQUEST once the subscriber's short message ended",
             {'TC_sgsap_msg_type_cp': r'^2 deviations: \[connection-not-released\] SMS CP, R99, bit 7 set [(][^)]*[)] '
                                      r'over SGs: SGsAP-RELEASE-REQUEST none within [0-9.]+ s after the short message '
                                      r'sent after the row.s message [(]MSC_Settings[.]mp_msc_conn_release_bound[)], '
                                      r'expected the SGs connection released [(]24[.]008 4[.]5[.]3[.]1. 29[.]118 '
                                      r'5[.]10[)]. the MME side goes on. \[connection-not-released\] SMS CP, R99, bit '
                                      r'8 set [(][^)]*[)] over SGs: SGsAP-RELEASE-REQUEST none within .*$'}),
    # Every RELEASE-REQUEST with the SGs cause "IMSI unknown": at the end of the subscriber's
    # signalling, and for the unit data of a subscriber the VLR knows from A, both named, the
    # test case going on.
    Scenario('sgs_release_cause_imsi_unknown', 'TC_sgsap_mo_sms', None,
             'every SGsAP-RELEASE-REQUEST carries the SGs cause IMSI unknown, also at the end of an '
             "associated subscriber's short message and for a subscriber known from A",
             {'TC_sgsap_mo_sms': r'^\[sgs-release-cause-end\] SGsAP-RELEASE-REQUEST at the end of the subscriber.s '
                                 r'NAS signalling: SGs cause #3 IMSI unknown, expected none [(]or #0[)]: no more NAS '
                                 r'messages to exchange, which no other cause of 29[.]118 9[.]4[.]18 says, and the '
                                 r'subscriber is associated [(]29[.]118 8[.]23, 9[.]4[.]18[)]$',
              'TC_sgsap_unexp_ud': r'^\[sgs-release-cause\] SGsAP-RELEASE-REQUEST for the unit data of a subscriber '
                                   r'the VLR knows from the A or Iu interface alone, without SGs association: SGs '
                                   r'cause #3 IMSI unknown, expected SGs cause #2 IMSI detached for EPS and non-EPS '
                                   r'services [(]29[.]118 5[.]11[.]4, 8[.]23[)]$'}),
    # Every SGsAP-STATUS without the IMSI of the message it is about, as the real MSC of the
    # recordings sends the one refusing an element that is too long: each named, the test case
    # going on.
    Scenario('sgs_status_imsi_missing', 'TC_sgsap_unsol_ud', None,
             'every SGsAP-STATUS names no IMSI, also the one about a message that named a valid IMSI',
             {'TC_sgsap_unsol_ud': r'^\[sgs-status-imsi\] SGsAP-STATUS about the MME.s message of type 0x08: IMSI '
                                   r'none, expected the IMSI 26242\d{10} that the message in error named '
                                   r'[(]29[.]118 8[.]18[)]$',
              'TC_sgsap_unexp_ud': r'^\[sgs-status-imsi\] SGsAP-STATUS about the MME.s message of type 0x08: IMSI '
                                   r'none, expected the IMSI 26242\d{10} that the message in error named '
                                   r'[(]29[.]118 8[.]18[)]$',
              'TC_sgsap_limits': r'^6 deviations: (\[sgs-status-imsi\] [^;]*: SGsAP-STATUS about the MME.s message '
                                 r'of type 0x(09|11|13): IMSI none, expected the IMSI 26242\d{10} that the message in '
                                 r'error named [(]29[.]118 8[.]18[)](; |$)){6}'}),
    # Whoever the SMS paging is for: the test case's run has its subscriber alone.
    Scenario('sgs_sms_paging_abort', 'TC_sgsap_mt_sms_and_nothing', None,
             'the unanswered paging for a short message is given up with SGsAP-SERVICE-ABORT-REQUEST, '
             'which aborts a CS fallback call',
             {'TC_sgsap_mt_sms_and_nothing': r'^unexpected SGsAP message received: SERVICE ABORT '
                                             r'REQUEST$'}),
]
