"""Faults of single information elements (ie_faults.py, iu.py, asci.py):
each scenario breaks one element that the MSC otherwise sends as 3GPP fixes
it for the situation its test case creates, and names the reason the
suite's check of that element must give.  None has a subscriber of its own:
each applies to every message of its kind, in a run of its test case alone
(tests/msc/ies/CMakeLists.txt)."""
from scenarios import Scenario

SCENARIOS = [
    # HANDOVER REQUEST (48.008 3.2.1.8) and HANDOVER COMMAND (3.2.1.11)
    Scenario('ies_ho_request_cause', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with cause 0x00, not the HANDOVER REQUIRED\'s',
             'HANDOVER REQUEST: Cause 0x00, expected 0x0C better cell'),
    Scenario('ies_ho_request_no_cause', 'TC_ho_inter_msc_out', None,
             'HANDOVER REQUEST without cause',
             'HANDOVER REQUEST: no Cause, expected 0x0C better cell'),
    Scenario('ies_ho_request_cells_swapped', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with the serving and the target cell swapped',
             'HANDOVER REQUEST: Cell Identifier .Target. .*, expected 262-42 LAC 23 CI 42'),
    Scenario('ies_ho_request_data_channel', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST of a speech call with a data channel type',
             'HANDOVER REQUEST: Channel Type speech/data indicator 0x02, expected 0x01 speech'),
    Scenario('ies_ho_request_key', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST permitting A5/1 with a key although ciphering is off',
             'HANDOVER REQUEST: Encryption Information .*, expected permitted algorithms 0x01'),
    Scenario('ies_ho_request_codec_wb', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST naming FR AMR-WB, which the mobile did not name',
             'HANDOVER REQUEST: Codec List .MSC preferred. names codec type 0x09'),
    Scenario('ies_ho_request_group_call_ref', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST of a point-to-point call with a Group Call Reference',
             'HANDOVER REQUEST: elements present that nothing of the test case calls for: groupCallReference'),
    Scenario('ies_ho_command_l3', 'TC_ho_inter_bsc', None,
             'HANDOVER COMMAND whose layer 3 information is not the target\'s',
             'HANDOVER COMMAND: Layer 3 Information .*, expected .*unchanged'),
    # ASSIGNMENT REQUEST of a call (48.008 3.2.1.1, 3.2.2.11, 3.2.2.103)
    Scenario('ies_ass_req_data_channel', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST of a speech call with a data channel type',
             'ASSIGNMENT REQUEST: Channel Type speech/data indicator 0x02, expected 0x01 speech'),
    Scenario('ies_ass_req_speech_version', 'TC_lu_and_mt_call', None,
             'ASSIGNMENT REQUEST permitting speech version FR5, which the mobile did not name',
             'ASSIGNMENT REQUEST: Channel Type permitted speech version 0x41, expected only versions'),
    Scenario('ies_ass_req_no_codec_list', 'TC_lu_and_mt_call', None,
             'ASSIGNMENT REQUEST of a speech call without the codec list',
             'ASSIGNMENT REQUEST: no Codec List .MSC preferred.'),
    Scenario('ies_ass_req_codec_wb', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST naming FR AMR-WB, which the mobile did not name',
             'ASSIGNMENT REQUEST: Codec List .MSC preferred. names codec type 0x09'),
    Scenario('ies_ass_req_csd_transparency', 'TC_lu_and_mo_csd', None,
             'ASSIGNMENT REQUEST of a transparent data call asking for a non-transparent channel',
             'ASSIGNMENT REQUEST: Channel Type data rate 0x5., expected one of 0x1.'),
    # SECURITY MODE COMMAND (25.413 8.18)
    Scenario('ies_smc_uia1_only', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'SECURITY MODE COMMAND permitting UIA1 alone',
             'SECURITY MODE COMMAND: Permitted Integrity Protection Algorithms .*, expected UIA1 .0. and UIA2 .1.'),
    Scenario('ies_smc_key_status_old', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'SECURITY MODE COMMAND with key status old after the authentication',
             'SECURITY MODE COMMAND: Key Status old, expected new'),
    Scenario('ies_smc_key_status_criticality', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'SECURITY MODE COMMAND whose Key Status has criticality ignore, not reject',
             r'^\[ranap-criticality\] RANAP securityModeCommand: criticality of IE 75 ignore \(expected reject\) '
             r'\(25[.]413 9[.]1, 9[.]3[.]2, 9[.]3[.]3\)$'),
    Scenario('ies_smc_ciphering_offered', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'SECURITY MODE COMMAND offering UEA1 and UEA2 although "encryption uea 0" was accepted',
             'SECURITY MODE COMMAND: Encryption Information permitting .*, expected none'),
    Scenario('ies_smc_ciphering_left_out', 'TC_iu_ciphering', None,
             'SECURITY MODE COMMAND with integrity protection alone although "encryption uea 1 2" was accepted',
             'awaited a SECURITY MODE COMMAND with the CK and UEA1, UEA2, got one without ciphering'),
    # The envelopes the RAN emulation consumes: RESET ACKNOWLEDGE (48.008 3.1.4; 25.413 8.26),
    # Direct Transfer
    Scenario('reset_ack_selector', 'TC_lu_imsi_noauth_tmsi', None,
             "RESET ACKNOWLEDGE with an A-Interface Selector for RESET the BSS's RESET did not name",
             r'^\[bssmap-unasked-elements\] BSSAP bssmap[.]resetAck: elements present that nothing of the test '
             r"case calls for: a_InterfaceSelectorForReset, where the BSS's RESET named no A-Interface Selector "
             r'for RESET \(48[.]008 3[.]1[.]4\)$'),
    Scenario('iu_direct_transfer_criticality', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'Direct Transfer whose SAPI has criticality reject, not ignore',
             r'\[ranap-criticality\] (x[0-9]+ )?RANAP directTransfer: criticality of IE 59 reject \(expected ignore\) '
             r'\(25[.]413 9[.]1, 9[.]3[.]2, 9[.]3[.]3\)$'),
    Scenario('iu_reset_ack_ps_domain', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             "RESET ACKNOWLEDGE naming the PS domain for the RNC's RESET of the CS domain",
             r"^\[ranap-reset-ack-domain\] RANAP RESET ACKNOWLEDGE: CN Domain Indicator ps domain, expected cs domain, "
             r"the RESET's \(25[.]413 8[.]26\)$"),
    # RAB ASSIGNMENT REQUEST (25.413 8.2)
    Scenario('ies_rab_port', 'TC_iu_lu_and_mo_call', None,
             'RAB ASSIGNMENT REQUEST naming a port the media gateway did not give',
             'RAB ASSIGNMENT REQUEST: Transport Layer Address .* port .*, expected the media gateway\'s'),
    # Group calls (44.068, 44.069, 48.008)
    Scenario('ies_asci_no_callref_cause', 'TC_no_callref', None,
             'TERMINATION of an unknown group call reference with cause 17 network failure',
             'GCC TERMINATION to the calling subscriber: cause 0x11 .network failure., expected 0x21'),
    Scenario('ies_asci_assign_fail_cause', 'TC_assign_fail', None,
             'TERMINATION of a group call whose channel failed with cause 33',
             'GCC TERMINATION to the calling subscriber: cause 0x21 .requested service option not '
             'subscribed., expected 0x11'),
    Scenario('ies_asci_caller_gcr_wrong', 'TC_complete_vgcs', None,
             'the caller\'s ASSIGNMENT REQUEST naming another group call',
             'ASSIGNMENT REQUEST to the calling subscriber: Group Call Reference .*, expected'),
]
