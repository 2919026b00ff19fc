"""Scenarios of the identities the VLR keeps: the TMSI it allocated, by which
a mobile detaches (A and Iu-CS alike), the TMSI of an SGs location update and
its confirmation by the MME, and the CTRL list of attached subscribers.  None
has a subscriber of its own: the runs that switch one on hold only the test
cases that exercise it."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('imsi_detach_tmsi_ignored', 'TC_imsi_detach_by_alloc_tmsi', None,
             'an IMSI DETACH INDICATION naming the allocated TMSI finds no subscriber (the VLR looks the '
             'detach up by IMSI only): the subscriber stays attached, no PURGE MS',
             r'^Tguard timeout \([0-9]+ s\) waiting for PURGE MS REQUEST on GSUP in f_tc_imsi_detach_by_alloc_tmsi; '
             r'without the purge (MSC_Settings.mp_imsi_detach_purge false): ^2 deviations: \[imsi-detach-by-tmsi\] '
             r'.*; \[imsi-detach-mt-call\] '),
    Scenario('sgs_lu_accept_no_tmsi', 'TC_sgsap_lu', None,
             'SGsAP-LOCATION-UPDATE-ACCEPT without the new TMSI although TMSIs are allocated',
             r'^\[sgs-lu-accept-tmsi\] SGsAP-LOCATION-UPDATE-ACCEPT: Mobile Identity none, expected the new TMSI '
             r'the VLR allocated'),
    Scenario('sgs_tmsi_realloc_ignored', 'TC_sgsap_lu_tmsi_realloc', None,
             "the MME's SGsAP-TMSI-REALLOCATION-COMPLETE ignored: the new TMSI never becomes the subscriber's",
             r'^2 deviations: \[sgs-tmsi-realloc-complete\] VTY subscriber view after '
             r'SGsAP-TMSI-REALLOCATION-COMPLETE: TMSI none, expected the allocated TMSI .*; \[sgs-paging-tmsi\] '),
    Scenario('ctrl_subscr_list_swapped', 'TC_imsi_detach_by_alloc_tmsi', None,
             'the CTRL subscriber list with the MSISDN first, then the IMSI',
             r'^\[ctrl-subscriber-list-line\] CTRL subscriber-list-active-v1: the subscriber.s line'),
    Scenario('ctrl_subscr_list_keeps_expired', 'TC_lu_and_expire_while_paging', None,
             'the CTRL subscriber list keeps a subscriber the VTY expired',
             r'^\[ctrl-subscriber-list-expired\] CTRL subscriber-list-active-v1 after the VTY.s expire'),
    Scenario('tmsi_sgsn_range', 'TC_lu_imsi_noauth_tmsi', None,
             "every TMSI the VLR allocates with both top bits set, of the SGSN's range",
             r'^\[tmsi-reserved-range\] LOCATION UPDATING ACCEPT: TMSI 0xC[0-9A-F]{7} with the two top bits 11, '
             r"the SGSN's range \(a P-TMSI\): the VLR's TMSIs have the two top bits 00, 01 or 10 where an SGSN "
             r"serves the area too \(23\.003 2\.4\)$"),
    Scenario('tmsi_all_ones', 'TC_lu_imsi_noauth_tmsi', None,
             'the all-ones TMSI, which is no valid TMSI, for every subscriber',
             r'^\[tmsi-reserved-range\] LOCATION UPDATING ACCEPT: TMSI 0xFFFFFFFF, all ones, which is no valid TMSI '
             r'\(23\.003 2\.4\)$'),
    Scenario('tmsi_same_for_all', 'TC_multi_lu_and_mo_ussd', None,
             'the same TMSI for every subscriber the VLR allocates one to',
             r'\[tmsi-distinct\] LOCATION UPDATING ACCEPT: TMSI 0x[0-9A-F]{8} for IMSI [0-9]+, which is already the '
             r'TMSI of IMSI [0-9]+ in this test case'),
]
