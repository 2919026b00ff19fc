"""Scenarios of the identities the VLR keeps: the TMSI it allocated, by which
a mobile detaches (A and Iu-CS alike), the TMSI of an SGs location update and
its confirmation by the MME, the CTRL list of attached subscribers, and the
IMSI of an update by IMSI, which the VLR must take as given.  None has a
subscriber of its own: the runs that switch one on hold only the test cases
that exercise it."""
from scenarios import Scenario

# The IDENTITY REQUEST for the IMSI the update named ends the handler's wait for the MSC's
# request to the HLR at once (as_wait_refused).
_IMSI_ASKED = (r'^waiting for GSUP SendAuthInfo request on GSUP in f_mm_auth [(]since [0-9:.]+[)], got '
               r'IDENTITY REQUEST for the IMSI on (BSC|RNC) [0-9]+: the MSC asked for the identity the '
               r'mobile gave it in its LOCATION UPDATING REQUEST$')

SCENARIOS = [
    Scenario('lu_imsi_identity_asked', 'TC_lu_imsi_auth_tmsi', None,
             'the IMSI of a LOCATION UPDATING REQUEST misread: the VLR asks for it by IDENTITY REQUEST '
             'before the update',
             {'TC_lu_imsi_auth_tmsi': _IMSI_ASKED, 'TC_iu_lu_imsi_auth3g_tmsi': _IMSI_ASKED}),
    Scenario('mt_call_detached_rejected', 'TC_imsi_detach_by_alloc_tmsi', None,
             'the call for a detached subscriber released towards call control with #21 call rejected, not '
             '#20 subscriber absent',
             {tc: r'^\[mncc-rel-ind-cause-detached\] MNCC REL indication of the call for the detached '
                  r'subscriber: cause #21 call rejected, expected #20 [(]the suite.s convention on MNCC, no '
                  r'3GPP interface: 24[.]008 4[.]3[.]4[.]2, Annex H: subscriber absent, a mobile station that '
                  r'has logged off[)]$'
              for tc in ('TC_imsi_detach_by_alloc_tmsi', 'TC_iu_imsi_detach_by_alloc_tmsi')}),
    Scenario('imsi_detach_tmsi_ignored', 'TC_imsi_detach_by_alloc_tmsi', None,
             'an IMSI DETACH INDICATION naming the allocated TMSI finds no subscriber (the VLR looks the '
             'detach up by IMSI only): the subscriber stays attached, no PURGE MS',
             {'TC_imsi_detach_by_alloc_tmsi': r'^Tguard timeout [(][0-9]+ s[)] waiting for PURGE '
                                              r'MS REQUEST on GSUP in '
                                              r'f_tc_imsi_detach_by_alloc_tmsi [(]since '
                                              r'[0-9:.]+[)]. last from the MSC: .*SCCP RELEASED '
                                              r'[(]N-DISCONNECT[.]ind[)] on BSC 0 at [0-9:.]+(, '
                                              r'INSERT DATA RESULT on GSUP at [0-9:.]+)?(, '
                                              r'alert_notification on SMPP at [0-9:.]+)?. waited '
                                              r'[0-9]+[.][0-9] s[,;] (nothing at the head of a '
                                              r'queue)?(at the head of the queue of SMPP since '
                                              r'before the wait: alert_notification(. else nothing at the head of a queue)?)?$',
              'TC_imsi_detach_by_alloc_tmsi/no-purge': r'^2 deviations: \[imsi-detach-by-tmsi\] '
                                                       r'the IMSI DETACH INDICATION by the '
                                                       r'allocated TMSI [0-9A-F]+: the subscriber '
                                                       r'still attached, CTRL '
                                                       r'subscriber-list-active-v1 still has its '
                                                       r'line "[0-9]+,[0-9]+", expected it '
                                                       r'detached [(]24[.]008 4[.]3[.]4[.]2[)]. '
                                                       r'\[imsi-detach-mt-call\] a call for the '
                                                       r'subscriber after the IMSI DETACH '
                                                       r'INDICATION by the allocated TMSI '
                                                       r'[0-9A-F]+: BSSMAP PAGING, expected the '
                                                       r'call released towards call control '
                                                       r'without a paging [(]24[.]008 '
                                                       r'4[.]3[.]4[.]2. 29[.]002 Detach IMSI[)]$',
              'TC_iu_imsi_detach_by_alloc_tmsi': r'^Tguard timeout [(][0-9]+ s[)] waiting for '
                                                 r'PURGE MS REQUEST on GSUP in '
                                                 r'f_tc_imsi_detach_by_alloc_tmsi [(]since '
                                                 r'[0-9:.]+[)]. last from the MSC: .*SCCP '
                                                 r'RELEASED [(]N-DISCONNECT[.]ind[)] on RNC 2 at '
                                                 r'[0-9:.]+(, INSERT DATA RESULT on GSUP at '
                                                 r'[0-9:.]+)?(, alert_notification on SMPP at '
                                                 r'[0-9:.]+)?. waited [0-9]+[.][0-9] s[,;] '
                                                 r'(nothing at the head of a queue)?(at the head '
                                                 r'of the queue of SMPP since before the wait: '
                                                 r'alert_notification(. else nothing at the head of a queue)?)?$',
              'TC_iu_imsi_detach_by_alloc_tmsi/no-purge': r'^2 deviations: '
                                                          r'\[imsi-detach-by-tmsi\] the IMSI '
                                                          r'DETACH INDICATION by the allocated '
                                                          r'TMSI [0-9A-F]+: the subscriber still '
                                                          r'attached, CTRL '
                                                          r'subscriber-list-active-v1 still has '
                                                          r'its line "[0-9]+,[0-9]+", expected it '
                                                          r'detached [(]24[.]008 '
                                                          r'4[.]3[.]4[.]2[)]. '
                                                          r'\[imsi-detach-mt-call\] a call for '
                                                          r'the subscriber after the IMSI DETACH '
                                                          r'INDICATION by the allocated TMSI '
                                                          r'[0-9A-F]+: RANAP PAGING, expected the '
                                                          r'call released towards call control '
                                                          r'without a paging [(]24[.]008 '
                                                          r'4[.]3[.]4[.]2. 29[.]002 Detach '
                                                          r'IMSI[)]$'}),
    Scenario('sgs_lu_accept_no_tmsi', 'TC_sgsap_lu', None,
             'SGsAP-LOCATION-UPDATE-ACCEPT without the new TMSI although TMSIs are allocated',
             {'TC_sgsap_lu': r'^\[sgs-lu-accept-tmsi\] SGsAP-LOCATION-UPDATE-ACCEPT: Mobile '
                             r'Identity none, expected the new TMSI the VLR allocated, TMSI '
                             r'allocation on [(]29[.]118 5[.]2[.]3, 8[.]9[)]$'}),
    Scenario('sgs_tmsi_realloc_ignored', 'TC_sgsap_lu_tmsi_realloc', None,
             "the MME's SGsAP-TMSI-REALLOCATION-COMPLETE ignored: the new TMSI never becomes the subscriber's",
             {'TC_sgsap_lu_tmsi_realloc': r'^2 deviations: \[sgs-tmsi-realloc-complete\] VTY '
                                          r'subscriber view after '
                                          r'SGsAP-TMSI-REALLOCATION-COMPLETE: TMSI none, expected '
                                          r'the allocated TMSI ([0-9A-F]+) [(]29[.]118 5[.]2[.]3, '
                                          r'8[.]19[)]. \[sgs-paging-tmsi\] SGsAP PAGING-REQUEST: '
                                          r'TMSI none, expected the allocated TMSI \1 [(]29[.]118 '
                                          r'8[.]14[)]$'}),
    Scenario('ctrl_subscr_list_swapped', 'TC_imsi_detach_by_alloc_tmsi', None,
             'the CTRL subscriber list with the MSISDN first, then the IMSI',
             {'TC_imsi_detach_by_alloc_tmsi': r'^\[ctrl-subscriber-list-line\] CTRL '
                                              r"subscriber-list-active-v1: the subscriber's line "
                                              r'"([0-9]+),262420000003580", expected '
                                              r'"262420000003580,\1" [(]one line per attached '
                                              r'subscriber: IMSI, a comma, MSISDN[)]$'}),
    Scenario('ctrl_subscr_list_keeps_expired', 'TC_lu_and_expire_while_paging', None,
             'the CTRL subscriber list keeps a subscriber the VTY expired',
             {'TC_lu_and_expire_while_paging': r'^\[ctrl-subscriber-list-expired\] CTRL '
                                               r"subscriber-list-active-v1 after the VTY's "
                                               r'expire, once its connection ended: the line '
                                               r'"262420000000007,[0-9]+" still lists the '
                                               r'subscriber, expected none [(]one line per '
                                               r'attached subscriber: IMSI, a comma, MSISDN[)]$'}),
    Scenario('tmsi_sgsn_range', 'TC_lu_imsi_noauth_tmsi', None,
             "every TMSI the VLR allocates with both top bits set, of the SGSN's range",
             {'TC_lu_imsi_noauth_tmsi': r'^\[tmsi-reserved-range\] LOCATION UPDATING ACCEPT: TMSI '
                                        r"0xC[0-9A-F]+ with the two top bits 11, the SGSN's range "
                                        r"[(]a P-TMSI[)]: the VLR's TMSIs have the two top bits "
                                        r'00, 01 or 10 where an SGSN serves the area too '
                                        r'[(]23[.]003 2[.]4[)]$',
              'TC_sgsap_lu': r'^2 deviations: \[tmsi-reserved-range\] '
                             r'SGsAP-LOCATION-UPDATE-ACCEPT: TMSI 0xC[0-9A-F]+ with the two top '
                             r"bits 11, the SGSN's range [(]a P-TMSI[)]: the VLR's TMSIs have the "
                             r'two top bits 00, 01 or 10 where an SGSN serves the area too '
                             r'[(]23[.]003 2[.]4[)]. \[tmsi-reserved-range\] LOCATION UPDATING '
                             r"ACCEPT: TMSI 0xC[0-9A-F]+ with the two top bits 11, the SGSN's "
                             r"range [(]a P-TMSI[)]: the VLR's TMSIs have the two top bits 00, 01 "
                             r'or 10 where an SGSN serves the area too [(]23[.]003 2[.]4[)]$'}),
    Scenario('tmsi_all_ones', 'TC_lu_imsi_noauth_tmsi', None,
             'the all-ones TMSI, which is no valid TMSI, for every subscriber',
             {'TC_lu_imsi_noauth_tmsi': r'^\[tmsi-reserved-range\] LOCATION UPDATING ACCEPT: TMSI '
                                        r'0xFFFFFFFF, all ones, which is no valid TMSI '
                                        r'[(]23[.]003 2[.]4[)]$'}),
    Scenario('tmsi_same_for_all', 'TC_multi_lu_and_mo_ussd', None,
             'the same TMSI for every subscriber the VLR allocates one to',
             {'TC_multi_lu_and_mo_ussd': r'\[tmsi-distinct\] LOCATION UPDATING ACCEPT: TMSI '
                                         r'0x[0-9A-F]+ for IMSI [0-9]+, which is already the TMSI '
                                         r'of IMSI [0-9]+ in this test case: a TMSI names one '
                                         r'subscriber [(]23[.]003 2[.]4, 2[.]1[)]'}),
]
