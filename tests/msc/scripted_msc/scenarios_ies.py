"""Faults of single information elements (ie_faults.py, auth.py, iu.py, asci.py):
each scenario breaks one element that the MSC otherwise sends as 3GPP fixes
it for the situation its test case creates, and names the reason the
suite's check of that element must give.  None has a subscriber of its own:
each applies to every message of its kind, in a run of its test case alone
(tests/msc/ies/CMakeLists.txt, or the run made from the scenario where no row
there takes its reason).  A fault that only puts an element into a message, or
changes or drops one, whatever part of the MSC sends it, is a row of ELEMENTS
below beside its scenario, and nothing else."""
import ttcn_tables
from scenarios import Scenario

# The rows of TC_iu_ciphering_uea, the MSC's "encryption uea" set to each: iu_uea_both_offered
# offers UEA1 and UEA2 in every one of them, a deviation each.
_UEA_ROWS = ttcn_tables.count('msc/MSC_Behaviour_Authentication.ttcn', 'c_iu_uea_rows', lambda row: True)

# Reasons that several fault runs share.
_IES_HO_COMMAND_CELL = (r'^\[handover-command-target-cell\] HANDOVER COMMAND: Cell Identifier .*, '
                        r'expected [0-9]+-[0-9]+ LAC [0-9]+ CI [0-9]+, the cell the HANDOVER '
                        r'REQUIRED asked for [(]48[.]008 3[.]2[.]1[.]11, 3[.]2[.]2[.]17[)]$')
_IES_CIPHER_KC128_UNASKED = (r'^\[bssmap-unasked-elements\] BSSAP bssmap[.]cipherModeCommand: '
                             r'elements present that nothing of the test case calls for: kC128, '
                             r'where the permitted algorithms do not name A5/4 [(]48[.]008 '
                             r'3[.]2[.]1[.]30, 3[.]2[.]2[.]10[)]$')
_IES_ASS_REQ_KEY = (r'\[assignment-encryption\] ASSIGNMENT REQUEST: Encryption Information .*, '
                    r'expected none, or permitted algorithms 0x01 [(]no encryption[)] alone and '
                    r'no key, as ciphering is off [(]48[.]008 3[.]2[.]1[.]1, 3[.]2[.]2[.]10[)]')


# The faults of one element of a BSSMAP message that the MSC sends, whichever of its parts builds
# the message: scenario -> (the message type, the element's identifier, its value's octets, or
# None to leave it out).  ie_faults.element_faults plays each where the connection sends the
# message, the element put where the message's record declares it (the element registry); its
# scenario below names the reason, and its fault run is made from the scenario.
ELEMENTS = {
    'ies_ass_req_lcls_configuration': (0x01, 0x8A, bytes([0x00])),
}

def _reset_kermux(msg):
    """The reason of a RESET or RESET ACKNOWLEDGE (msg as the field coverage names it) that
    carries Kermux Support unasked."""
    return (r'^\[bssmap-unasked-elements\] BSSAP bssmap[.]%s: elements present that nothing of the test case '
            r'calls for: kermuxSupport, where the test case switched on no RTP multiplexing: the MSC announces it '
            r"in its RESET and RESET ACKNOWLEDGE only where it multiplexes the BSS's calls [(]no 3GPP element: the "
            r"MSC's own extension of the messages, 48[.]008 3[.]2[.]1[.]23, 3[.]2[.]1[.]24 list none[)]$" % msg)


SCENARIOS = [
    # HANDOVER REQUEST (48.008 3.2.1.8) and HANDOVER COMMAND (3.2.1.11)
    Scenario('ies_ho_request_cause', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with cause 0x00, not the HANDOVER REQUIRED\'s',
             {'TC_ho_inter_bsc': r'^\[handover-request-cause\] HANDOVER REQUEST: Cause 0x00, '
                                 r"expected 0x0C better cell, the HANDOVER REQUIRED's [(]48[.]008 "
                                 r'3[.]2[.]1[.]8[)]$'}),
    Scenario('ies_ho_request_no_cause', 'TC_ho_inter_msc_out', None,
             'HANDOVER REQUEST without cause',
             {'TC_ho_inter_msc_out': r'^3 deviations: \[handover-request-cause\] x2 HANDOVER '
                                     r'REQUEST in the GSUP E PREPARE HANDOVER REQUEST: no Cause, '
                                     r"expected 0x0C better cell, the HANDOVER REQUIRED's "
                                     r'[(]48[.]008 3[.]2[.]1[.]8[)]. \[element-coding\] BSSMAP '
                                     r'HANDOVER REQUEST: mandatory Cause [(]IEI 0x04[)] missing '
                                     r'[(]48[.]008 3[.]2[.]1, 3[.]2[.]2[)]$'}),
    Scenario('ies_ho_request_cells_swapped', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with the serving and the target cell swapped',
             {'TC_ho_inter_bsc': r'^2 deviations: \[handover-request-target-cell\] HANDOVER '
                                 r'REQUEST: Cell Identifier [(]Target[)] .*, expected 262-42 LAC '
                                 r'23 CI 42, the cell the HANDOVER REQUIRED asked for [(]48[.]008 '
                                 r'3[.]2[.]1[.]8[)]. \[handover-request-serving-cell\] HANDOVER '
                                 r'REQUEST: Cell Identifier [(]Serving[)] .*, expected 023-42 LAC '
                                 r'5 CI 6, the cell the handover before took the call to, whence '
                                 r'the HANDOVER REQUIRED came [(]48[.]008 3[.]2[.]1[.]8, '
                                 r'3[.]2[.]2[.]17[)]$'}),
    Scenario('ies_ho_request_data_channel', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST of a speech call with a data channel type',
             {'TC_ho_inter_bsc': r'^\[handover-request-channel-type-speech\] HANDOVER REQUEST: '
                                 r'Channel Type speech/data indicator 0x02, expected 0x01 speech '
                                 r"for the call's speech bearer capability [(]48[.]008 "
                                 r'3[.]2[.]2[.]11[)]$'}),
    Scenario('ies_ho_request_key', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST permitting A5/1 with a key although ciphering is off',
             {'TC_ho_inter_bsc': r'^\[handover-request-encryption\] HANDOVER REQUEST: Encryption '
                                 r'Information .*, expected permitted algorithms 0x01 [(]no '
                                 r'encryption[)] alone and no key, as ciphering is off '
                                 r'[(]48[.]008 3[.]2[.]1[.]8, 3[.]2[.]2[.]10[)]$'}),
    Scenario('ies_ho_request_codec_wb', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST naming FR AMR-WB, which the mobile did not name',
             {'TC_ho_inter_bsc': r'^\[handover-request-codec-list\] HANDOVER REQUEST: Codec List '
                                 r'[(]MSC preferred[)] names codec type 0x09, expected only '
                                 r"codecs of the bearer capability's speech versions [(]types "
                                 r'[0-9A-Fx,]+[)] [(]48[.]008 3[.]2[.]2[.]103, 24[.]008 '
                                 r'10[.]5[.]4[.]5[)]$'}),
    Scenario('ies_ho_request_group_call_ref', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST of a point-to-point call with a Group Call Reference',
             {'TC_ho_inter_bsc': r'^\[bssmap-unasked-elements\] BSSAP bssmap[.]handoverRequest: '
                                 r'elements present that nothing of the test case calls for: '
                                 r'groupCallReference, where the call is point-to-point, not a '
                                 r'voice group call [(]48[.]008 3[.]2[.]1[.]1, 3[.]2[.]1[.]8[)]$'}),
    Scenario('ies_ho_succeeded_talker_priority', 'TC_ho_inter_bsc', None,
             'HANDOVER SUCCEEDED of a point-to-point call with a Talker Priority',
             {'TC_ho_inter_bsc': r'^\[bssmap-unasked-elements\] BSSAP bssmap[.]handoverSucceeded: '
                                 r'elements present that nothing of the test case calls for: '
                                 r'talkerPriority, where the call is point-to-point, not a voice '
                                 r'group call [(]48[.]008 3[.]2[.]1[.]1, 3[.]2[.]1[.]8[)]$'}),
    Scenario('ies_ho_request_classmark_fixed', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with a fixed classmark 2, not the one the mobile gave last',
             {'TC_ho_inter_bsc': r'\[handover-request-classmark\] HANDOVER REQUEST: Classmark '
                                 r'Information Type 2 3319A2, expected classmark 2 531882, the '
                                 r"mobile's from its CM SERVICE REQUEST [(]48[.]008 "
                                 r'3[.]2[.]1[.]8, 3[.]2[.]2[.]19, 3[.]2[.]2[.]30[)]'}),
    Scenario('ies_ho_request_classmark3', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with a classmark 3 other than the mobile\'s',
             {'TC_ho_inter_bsc': r'\[handover-request-classmark3\] HANDOVER REQUEST: Classmark '
                                 r"Information Type 3 0F, expected 01, the mobile's from its "
                                 r'CLASSMARK UPDATE [(]48[.]008 3[.]2[.]1[.]8, 3[.]2[.]2[.]20[)]'}),
    Scenario('ies_ho_request_serving_cell_stale', 'TC_ho_inter_bsc', None,
             'the hand-back\'s HANDOVER REQUEST naming the cell of the first connection as serving, as the '
             'real MSC does',
             {'TC_ho_inter_bsc': r'\[handover-request-serving-cell\] HANDOVER REQUEST: Cell '
                                 r'Identifier [(]Serving[)] .*, expected 023-42 LAC 5 CI 6, the '
                                 r'cell the handover before took the call to, whence the HANDOVER '
                                 r'REQUIRED came [(]48[.]008 3[.]2[.]1[.]8, 3[.]2[.]2[.]17[)]'}),
    Scenario('ies_ho_request_cic', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST of a call on AoIP with a Circuit Identity Code',
             {'TC_ho_inter_bsc': r'\[bssmap-unasked-elements\] BSSAP bssmap[.]handoverRequest: '
                                 r'elements present that nothing of the test case calls for: '
                                 r"circuitIdentityCode, where the call's media are on AoIP, which "
                                 r'its AoIP Transport Layer Address names, not on a circuit '
                                 r'[(]48[.]008 3[.]2[.]1[.]8, 3[.]2[.]2[.]2[)]'}),
    Scenario('ies_ho_request_current_channel', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with a Current Channel Type 1 that neither the BSS nor its answers named',
             {'TC_ho_inter_bsc': r'\[bssmap-unasked-elements\] BSSAP bssmap[.]handoverRequest: '
                                 r'elements present that nothing of the test case calls for: '
                                 r'currentChannelType1, where neither the HANDOVER REQUIRED nor '
                                 r'the ASSIGNMENT COMPLETE named the channel in use [(]48[.]008 '
                                 r'3[.]2[.]1[.]8, 3[.]2[.]2[.]49[)]'}),
    Scenario('ies_ho_request_speech_version', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with a Speech Version (Used) the HANDOVER REQUIRED did not name',
             {'TC_ho_inter_bsc': r'\[bssmap-unasked-elements\] BSSAP bssmap[.]handoverRequest: '
                                 r'elements present that nothing of the test case calls for: '
                                 r'speechVersion, where the HANDOVER REQUIRED named no speech '
                                 r'version in use [(]48[.]008 3[.]2[.]1[.]8, 3[.]2[.]2[.]51[)]'}),
    Scenario('ies_ho_request_old_to_new', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST with Old BSS to New BSS Information the HANDOVER REQUIRED did not carry',
             {'TC_ho_inter_bsc': r'\[bssmap-unasked-elements\] BSSAP bssmap[.]handoverRequest: '
                                 r'elements present that nothing of the test case calls for: '
                                 r'oldToNewBSSInfo, where the HANDOVER REQUIRED carried no Old '
                                 r'BSS to New BSS Information to relay [(]48[.]008 3[.]2[.]1[.]8, '
                                 r'3[.]2[.]2[.]58[)]'}),
    Scenario('ies_ho_request_chosen_alg', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST naming A5/1 as the chosen algorithm although ciphering is off',
             {'TC_ho_inter_bsc': r'\[handover-request-encryption\] HANDOVER REQUEST: Chosen '
                                 r'Encryption Algorithm [(]Serving[)] 0x02, expected 0x01 [(]no '
                                 r'encryption[)] or none, as ciphering is off [(]48[.]008 '
                                 r'3[.]2[.]1[.]8, 3[.]2[.]2[.]44[)]'}),
    Scenario('ies_ho_command_l3', 'TC_ho_inter_bsc', None,
             'HANDOVER COMMAND whose layer 3 information is not the target\'s',
             {'TC_ho_inter_bsc': r'^\[handover-command-layer3\] HANDOVER COMMAND: Layer 3 '
                                 r"Information [0-9A-F]+, expected [0-9A-F]+, the target's RR "
                                 r'HANDOVER COMMAND from its HANDOVER REQUEST ACKNOWLEDGE, '
                                 r'unchanged [(]48[.]008 3[.]2[.]1[.]11[)]$'}),
    Scenario('ies_ho_command_cell', 'TC_ho_inter_bsc', None,
             'HANDOVER COMMAND with a Cell Identifier naming the serving cell, not the target',
             {'TC_ho_inter_bsc': _IES_HO_COMMAND_CELL}),
    # the real MSC's: its HANDOVER COMMAND names a cell of zeros (recordings of run-2026-12-29)
    Scenario('ies_ho_command_cell_zero', 'TC_ho_inter_bsc', None,
             'HANDOVER COMMAND with a Cell Identifier whose CGI is all zeros, not the target',
             {'TC_ho_inter_bsc': _IES_HO_COMMAND_CELL}),
    # HANDOVER REQUIRED REJECT (48.008 3.1.5, 3.2.2.5)
    Scenario('ies_ho_required_reject_cause', 'TC_ho_inter_bsc_unknown_cell', None,
             'HANDOVER REQUIRED REJECT for a cell without neighbour with cause 0x0B handover successful',
             {'TC_ho_inter_bsc_unknown_cell': r'^\[handover-required-reject-cause\] HANDOVER REQUIRED REJECT for a '
                                              r'cell the MSC has no neighbour for: cause 0x0B [(]handover '
                                              r'successful[)], expected 0x27 invalid cell or 0x21 no radio '
                                              r'resource available [(]48[.]008 3[.]1[.]5, 3[.]2[.]2[.]5: no '
                                              r'neighbour for the cells asked for[)]$'}),
    Scenario('ies_ho_required_reject_equipment_failure', 'TC_ho_inter_bsc_unknown_cell', None,
             'HANDOVER REQUIRED REJECT for a cell without neighbour with cause 0x20 equipment failure',
             {'TC_ho_inter_bsc_unknown_cell': r'^\[handover-required-reject-cause\] HANDOVER REQUIRED REJECT for a '
                                              r'cell the MSC has no neighbour for: cause 0x20 [(]equipment '
                                              r'failure[)], expected 0x27 invalid cell or 0x21 no radio resource '
                                              r'available [(]48[.]008 3[.]1[.]5, 3[.]2[.]2[.]5: no neighbour for '
                                              r'the cells asked for[)]$'}),
    Scenario('ies_ho_required_reject_after_failure', 'TC_ho_failure_handover_failure', None,
             'HANDOVER REQUIRED REJECT after the target\'s HANDOVER FAILURE with cause 0x27 invalid cell',
             {'TC_ho_failure_handover_failure': r'^\[handover-required-reject-cause\] HANDOVER '
                                                r"REQUIRED REJECT after the target's HANDOVER "
                                                r'FAILURE: cause 0x27 [(]invalid cell[)], '
                                                r'expected 0x20 equipment failure or 0x21 no '
                                                r'radio resource available [(]48[.]008 3[.]1[.]5, '
                                                r"3[.]2[.]2[.]5: the target's HANDOVER FAILURE[)]$"}),
    # An element of ELEMENTS: an ASSIGNMENT REQUEST asking for local switching (48.008 3.2.1.1,
    # 3.2.2.116) where the test case asked for none.
    Scenario('ies_ass_req_lcls_configuration', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST of a call that asked for no local switching with an LCLS-Configuration',
             {'TC_lu_and_mo_call': r'^\[bssmap-unasked-elements\] BSSAP bssmap[.]assignmentRequest: elements '
                                   r'present that nothing of the test case calls for: lCLS_Configuration, where '
                                   r'the test case asked for no local switching [(]48[.]008 3[.]2[.]1[.]1, '
                                   r'3[.]2[.]1[.]8[)]$'}),
    # CIPHER MODE COMMAND (48.008 3.2.1.30)
    Scenario('ies_cipher_kc128_unasked', 'TC_ran_cipher_mode_reject', None,
             'CIPHER MODE COMMAND with a Kc128 although A5/4 is not permitted',
             {'TC_ran_cipher_mode_reject': _IES_CIPHER_KC128_UNASKED,
              'TC_lu_imsi_auth_tmsi_encr_13_13': _IES_CIPHER_KC128_UNASKED}),
    Scenario('ies_cipher_kc128_wrong', 'TC_lu_imsi_auth_tmsi_encr_0134_34', None,
             'CIPHER MODE COMMAND permitting A5/4 with a Kc128 that is not the vector\'s',
             {'TC_lu_imsi_auth_tmsi_encr_0134_34': r'^\[cipher-mode-key\] CIPHER MODE COMMAND permitting A5/4: '
                                                   r"Kc128 '[0-9A-F]{32}'O, expected the one of the connection's "
                                                   r"authentication vector '[0-9A-F]{32}'O [(]48[.]008 "
                                                   r'3[.]2[.]1[.]30, 3[.]2[.]2[.]109[;] 33[.]102 6[.]8[.]1[.]2[)]$'}),
    # ASSIGNMENT REQUEST of a call (48.008 3.2.1.1, 3.2.2.11, 3.2.2.103)
    Scenario('ies_ass_req_data_channel', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST of a speech call with a data channel type',
             {'TC_lu_and_mo_call': r'^\[assignment-channel-type-speech\] ASSIGNMENT REQUEST: '
                                   r'Channel Type speech/data indicator 0x02, expected 0x01 '
                                   r"speech for the call's speech bearer capability [(]48[.]008 "
                                   r'3[.]2[.]2[.]11[)]$'}),
    Scenario('ies_ass_req_speech_version', 'TC_lu_and_mt_call', None,
             'ASSIGNMENT REQUEST permitting speech version FR5, which the mobile did not name',
             {'TC_lu_and_mt_call': r'^\[assignment-channel-type-speech\] ASSIGNMENT REQUEST: '
                                   r'Channel Type permitted speech version 0x41, expected only '
                                   r'versions of the bearer capability 0x21,0x11,0x01,0x25,0x05 '
                                   r'[(]48[.]008 3[.]2[.]2[.]11, 24[.]008 10[.]5[.]4[.]5[)]$'}),
    Scenario('ies_ass_req_no_codec_list', 'TC_lu_and_mt_call', None,
             'ASSIGNMENT REQUEST of a speech call without the codec list',
             {'TC_lu_and_mt_call': r'^\[assignment-codec-list\] ASSIGNMENT REQUEST: no Codec List '
                                   r"[(]MSC preferred[)], expected the call's speech codecs "
                                   r'[(]48[.]008 3[.]2[.]1[.]1[)]$'}),
    Scenario('ies_ass_req_codec_wb', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST naming FR AMR-WB, which the mobile did not name',
             {'TC_lu_and_mo_call': r'^\[assignment-codec-list\] ASSIGNMENT REQUEST: Codec List '
                                   r'[(]MSC preferred[)] names codec type 0x09, expected only '
                                   r"codecs of the bearer capability's speech versions [(]types "
                                   r'0x03,0x02,0x00,0x04,0x01[)] [(]48[.]008 3[.]2[.]2[.]103, '
                                   r'24[.]008 10[.]5[.]4[.]5[)]$'}),
    Scenario('ass_req_kermux_cid_other', 'TC_lu_and_mt_call_kermux', None,
             'ASSIGNMENT REQUEST of a multiplexed call naming another Kermux CID than the gateway gave the BSS side',
             {}),
    Scenario('classmark_request_talker_priority', 'TC_cipher_complete_3_without_cipher', None,
             "CLASSMARK REQUEST with a voice group call's Talker Priority",
             {}),
    Scenario('ies_ass_req_kermux_cid', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST with a multiplex CID on a call without RTP multiplexing',
             {'TC_lu_and_mo_call': r'^\[bssmap-unasked-elements\] BSSAP '
                                   r'bssmap[.]assignmentRequest: elements present that nothing of '
                                   r'the test case calls for: kermuxCID, where the test case '
                                   r'switched on no RTP multiplexing for the call [(]no 3GPP '
                                   r"element: the MSC's own extension of the message, which a BSS "
                                   r'that announced the multiplexing takes[)]$'}),
    Scenario('ies_ho_request_call_id_other', 'TC_ho_inter_bsc', None,
             'HANDOVER REQUEST naming another Call Identifier than the call\'s ASSIGNMENT REQUEST',
             {'TC_ho_inter_bsc': r'\[handover-request-call-identifier\] HANDOVER REQUEST: Call '
                                 r"Identifier [0-9A-F]+, expected [0-9A-F]+, the one the call's "
                                 r'ASSIGNMENT REQUEST gave it [(]48[.]008 3[.]2[.]1[.]8, '
                                 r'3[.]2[.]2[.]105[)]'}),
    Scenario('ies_ass_req_classmark_fixed', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST with a fixed Classmark Information 2, not the one the mobile gave',
             {'TC_lu_and_mo_call': r'\[assignment-classmark\] ASSIGNMENT REQUEST: Classmark '
                                   r"Information 2 3319A2, expected [0-9A-F]+, the mobile's from "
                                   r'its [A-Z ]+ [(]48[.]008 3[.]2[.]1[.]1, 3[.]2[.]2[.]19[)]',
              'TC_lu_and_mt_call': r'\[assignment-classmark\] ASSIGNMENT REQUEST: Classmark '
                                   r"Information 2 3319A2, expected [0-9A-F]+, the mobile's from "
                                   r'its PAGING RESPONSE [(]48[.]008 3[.]2[.]1[.]1, '
                                   r'3[.]2[.]2[.]19[)]'}),
    Scenario('ies_ass_req_key', 'TC_lu_and_mo_call', None,
             'ASSIGNMENT REQUEST permitting A5/1 with a key although ciphering is off',
             {'TC_lu_and_mo_call': _IES_ASS_REQ_KEY,
              'TC_lu_and_mt_call': _IES_ASS_REQ_KEY}),
    Scenario('ies_ass_req_key_ciphered', 'TC_ho_inter_bsc_a5_3', None,
             'ASSIGNMENT REQUEST of a ciphered call with an Encryption Information whose key is not the '
             'connection\'s Kc',
             {'TC_ho_inter_bsc_a5_3': r'\[assignment-encryption-key\] ASSIGNMENT REQUEST of a ciphered connection: '
                                      r"Encryption Information key '0102030405060708'O, expected the Kc of the "
                                      r"connection's authentication vector '[0-9A-F]{16}'O, which its CIPHER MODE "
                                      r'COMMAND gave [(]48[.]008 3[.]1[.]1, 3[.]2[.]2[.]10[)]'}),
    Scenario('ies_ass_req_csd_transparency', 'TC_lu_and_mo_csd', None,
             'ASSIGNMENT REQUEST of a transparent data call asking for a non-transparent channel',
             {'TC_lu_and_mo_csd': r'^14 deviations: \[assignment-channel-type-data\] ASSIGNMENT '
                                  r'REQUEST: Channel Type data rate 0x54, expected one of 0x14 '
                                  r'for user rate 1 and connection element 0 of the bearer '
                                  r'capability [(]48[.]008 3[.]2[.]2[.]11, 24[.]008 '
                                  r'10[.]5[.]4[.]5[)]. '}),
    # SECURITY MODE COMMAND (25.413 8.18)
    Scenario('ies_smc_uia1_twice', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'SECURITY MODE COMMAND permitting UIA1 twice',
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^\[smc-integrity-algorithms\] SECURITY MODE COMMAND: '
                                           r'Permitted Integrity Protection Algorithms .*, '
                                           r'expected UIA1 [(]0[)] or UIA2 [(]1[)] or both, each '
                                           r'once [(]25[.]413 8[.]18[.]2, 9[.]2[.]1[.]11[)]$'}),
    Scenario('ies_smc_key_status_old', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'SECURITY MODE COMMAND with key status old after the authentication',
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^\[smc-key-status\] SECURITY MODE COMMAND: Key '
                                           r'Status old, expected new after the authentication of '
                                           r'this connection [(]25[.]413 9[.]2[.]1[.]36[)]$'}),
    Scenario('ies_smc_key_status_criticality', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'SECURITY MODE COMMAND whose Key Status has criticality ignore, not reject',
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^\[ranap-criticality\] RANAP securityModeCommand: '
                                           r'criticality of IE 75 ignore [(]expected reject[)] '
                                           r'[(]25[.]413 9[.]1, 9[.]3[.]2, 9[.]3[.]3[)]$'}),
    Scenario('ies_smc_ciphering_offered', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'SECURITY MODE COMMAND offering UEA1 and UEA2 although "encryption uea 0" was accepted',
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^\[smc-encryption-offered\] SECURITY MODE COMMAND: '
                                           r'Encryption Information permitting .*, expected none, '
                                           r'or UEA0 alone, with UTRAN ciphering off '
                                           r'[(].encryption uea 0.[)] [(]25[.]413 8[.]18[.]2[)]$'}),
    Scenario('ies_smc_ciphering_left_out', 'TC_iu_ciphering', None,
             'SECURITY MODE COMMAND with integrity protection alone although "encryption uea 1 2" was accepted',
             {'TC_iu_ciphering': r'^2 deviations: \[smc-encryption-demanded\] x2 UEA1 and UEA2 '
                                 r'demanded: awaited a SECURITY MODE COMMAND with the CK and '
                                 r'UEA1, UEA2, got one without ciphering [(]25[.]413 8[.]18[.]2, '
                                 r'33[.]102 6[.]6[)]$'}),
    Scenario('iu_uea_both_offered', 'TC_iu_ciphering_uea', None,
             'SECURITY MODE COMMAND offering UEA1 and UEA2 whatever "encryption uea" was set to',
             {'TC_iu_ciphering_uea': r'^%d deviations: \[smc-encryption-configured\] UEA2 alone '
                                     r'[(]"encryption uea 2"[)]: awaited a SECURITY MODE COMMAND '
                                     r'permitting UEA2 only, got [{] 1, 2 [}] [(]25[.]413 8[.]18[.]2, '
                                     r'9[.]2[.]1[.]12, 33[.]102 6[.]6[)]; .*\[smc-encryption-configured\] '
                                     r'no encryption [(]"encryption uea 0"[)]: awaited a SECURITY MODE '
                                     r'COMMAND without Encryption Information, or one permitting UEA0 '
                                     r'alone, got [{] 1, 2 [}] [(]25[.]413 8[.]18[.]2, 9[.]2[.]1[.]12, '
                                     r'33[.]102 6[.]6[)]$' % _UEA_ROWS}),
    # The envelopes the RAN emulation consumes: RESET ACKNOWLEDGE (48.008 3.1.4; 25.413 8.26),
    # Direct Transfer
    Scenario('reset_ack_selector', 'TC_lu_imsi_noauth_tmsi', None,
             "RESET ACKNOWLEDGE with an A-Interface Selector for RESET the BSS's RESET did not name",
             {'TC_lu_imsi_noauth_tmsi': r'^\[bssmap-unasked-elements\] BSSAP bssmap[.]resetAck: '
                                        r'elements present that nothing of the test case calls '
                                        r"for: a_InterfaceSelectorForReset, where the BSS's RESET "
                                        r'named no A-Interface Selector for RESET [(]48[.]008 '
                                        r'3[.]1[.]4[)]$'}),
    # The real MSC's RESET and RESET ACKNOWLEDGE with an element they must not carry: the
    # element named, the reset acknowledged all the same.  No subscriber: the fault holds for
    # whoever the run has.
    Scenario('reset_kermux_unasked', 'TC_lu_imsi_noauth_tmsi', None,
             "RESET ACKNOWLEDGE and the MSC's own RESET with Kermux Support, the MSC not multiplexing",
             {'TC_lu_imsi_noauth_tmsi': _reset_kermux('resetAck')}),
    # Its own RESET alone so (the test case's first handler would name the RESET ACKNOWLEDGE of
    # the start-up first).
    Scenario('msc_reset_kermux_unasked', 'TC_reset_by_msc', None,
             "the MSC's own RESET with Kermux Support, the MSC not multiplexing",
             {'TC_reset_by_msc': _reset_kermux('reset')}),
    Scenario('iu_direct_transfer_criticality', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'Direct Transfer whose SAPI has criticality reject, not ignore',
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^([0-9]+ deviations: )?\[ranap-criticality\] '
                                           r'(x[0-9]+ )?RANAP directTransfer: criticality of IE '
                                           r'59 reject [(]expected ignore[)] [(]25[.]413 9[.]1, '
                                           r'9[.]3[.]2, 9[.]3[.]3[)]$'}),
    # Every RANAP message on a connection with the padding of its first octet set (after the
    # PDU's extension bit and choice): the message decodes as it would, its coding is wrong.
    Scenario('iu_ranap_padding_set', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             "RANAP messages on a connection whose aligned PER sets the padding bits of the first octet",
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^([0-9]+ deviations: )?\[ranap-aper-padding\] (x[0-9]+ )?'
                                           r'[^:]* [(]0x[0-9A-F]+[)]: '
                                           r'aligned-PER padding bit set, bit 4 of octet 1 [(]counted '
                                           r'from the first, the most significant bit first[)], expected '
                                           r'every bit that fills up to an octet boundary 0 [(]X[.]691 '
                                           r'10[.]1[.]3, 10[.]5[.]7, 10[.]9[.]3[)]$'}),
    Scenario('iu_reset_ack_ps_domain', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             "RESET ACKNOWLEDGE naming the PS domain for the RNC's RESET of the CS domain",
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^\[ranap-reset-ack-domain\] RANAP RESET ACKNOWLEDGE: '
                                           r'CN Domain Indicator ps domain, expected cs domain, '
                                           r"the RESET's [(]25[.]413 8[.]26[)]$"}),
    # RAB ASSIGNMENT REQUEST (25.413 8.2)
    Scenario('ies_rab_port', 'TC_iu_lu_and_mo_call', None,
             'RAB ASSIGNMENT REQUEST naming a port the media gateway did not give',
             {'TC_iu_lu_and_mo_call': r'^\[rab-transport-address\] RAB ASSIGNMENT REQUEST: '
                                      r'Transport Layer Address [0-9A-F]+ port [0-9]+, expected '
                                      r"the media gateway's .* [(]25[.]413 9[.]2[.]2[.]1, "
                                      r'25[.]414 5[.]1[.]3[)]$'}),
    Scenario('ies_rab_address_reversed', 'TC_iu_lu_and_mt_call', None,
             "RAB ASSIGNMENT REQUEST naming the gateway's address in reversed byte order",
             {'TC_iu_lu_and_mt_call': r'^\[rab-transport-address\] RAB ASSIGNMENT REQUEST: '
                                      r'Transport Layer Address 3500010[12]00000A0+ port '
                                      r"1[01]000, expected the media gateway's "
                                      r'10[.]0[.]0[.]1:10000 or 10[.]0[.]0[.]2:11000 [(]25[.]413 '
                                      r'9[.]2[.]2[.]1, 25[.]414 5[.]1[.]3[)]$'}),
    # Group calls (44.068, 44.069, 48.008)
    Scenario('ies_asci_no_callref_cause', 'TC_no_callref', None,
             'TERMINATION of an unknown group call reference with cause 17 network failure',
             {'TC_no_callref': r'^\[group-call-termination-cause\] GCC TERMINATION to the calling '
                               r'subscriber: cause 0x11 [(]network failure[)], expected 0x21 '
                               r'requested service option not subscribed [(]44[.]068 8, 9[.]4[)]$'}),
    Scenario('ies_asci_assign_fail_cause', 'TC_assign_fail', None,
             'TERMINATION of a group call whose channel failed with cause 33',
             {'TC_assign_fail': r'^\[group-call-termination-cause\] GCC TERMINATION to the '
                                r'calling subscriber: cause 0x21 [(]requested service option not '
                                r'subscribed[)], expected 0x11 network failure [(]44[.]068 8, '
                                r'9[.]4[)]$'}),
    Scenario('ies_asci_caller_gcr_wrong', 'TC_complete_vgcs', None,
             'the caller\'s ASSIGNMENT REQUEST naming another group call',
             {'TC_complete_vgcs': r'^\[group-call-caller-gcr\] ASSIGNMENT REQUEST to the calling '
                                  r'subscriber: Group Call Reference [0-9A-F]+, expected '
                                  r"[0-9A-F]+, the call's [(]48[.]008 3[.]2[.]1[.]1[)]$"}),
    Scenario('ies_asci_setup_gcr_wrong', 'TC_complete_vbs', None,
             'VGCS/VBS SETUP naming another broadcast call',
             {'TC_complete_vbs': r'^\[group-call-gcr\] VGCS/VBS SETUP: Group Call Reference '
                                 r"00001A2000, expected 00001A0000, the call's [(]48[.]008 "
                                 r'3[.]2[.]2[.]55, 24[.]008 10[.]5[.]1[.]9[)]$'}),
    Scenario('ies_asci_setup_talker_priority', 'TC_complete_vbs', None,
             'VGCS/VBS SETUP with a Talker Priority, which the message has not',
             {'TC_complete_vbs': r'^\[element-coding\] BSSMAP VGCS/VBS SETUP: .*IEI 0x6A at octet [0-9]+, which '
                                 r'the message type does not have [(]48[.]008 3[.]2[.]1, 3[.]2[.]2[)]$'}),
    Scenario('ies_asci_channel_half_rate', 'TC_complete_vgcs', None,
             'VGCS/VBS ASSIGNMENT REQUEST for a half-rate group channel',
             {'TC_complete_vgcs': r'^\[group-call-channel-type\] VGCS/VBS ASSIGNMENT REQUEST: '
                                  r'Channel Type .*speechOrDataIndicator := '
                                  r"'0001'B.*channelRateAndType := '09'O.*, expected speech TCH/F "
                                  r'FR1 [(]48[.]008 3[.]2[.]2[.]11[)]$'}),
    Scenario('ies_asci_channel_delay_allowed', 'TC_complete_vgcs', None,
             'VGCS/VBS ASSIGNMENT REQUEST allowing the BSS to delay the group channel',
             {'TC_complete_vgcs': r'^\[group-call-assignment-requirement\] VGCS/VBS ASSIGNMENT '
                                  r'REQUEST: Assignment Requirement 0x00, expected immediate '
                                  r'[(]0x01 or 0x02[)]: the calling subscriber moves to the '
                                  r'channel at once [(]48[.]008 3[.]2[.]2[.]52[)]$'}),
    Scenario('ies_asci_channel_other_cell', 'TC_complete_vgcs', None,
             'VGCS/VBS ASSIGNMENT REQUEST for a cell outside the group call area',
             {'TC_complete_vgcs': r'^\[group-call-channel-cell\] VGCS/VBS ASSIGNMENT REQUEST: '
                                  r"Cell Identifier [{] cI_CI := '002B'O [}], expected CI 42, the "
                                  r"group call area's cell [(]48[.]008 3[.]2[.]2[.]17[)]$"}),
    Scenario('ies_asci_channel_other_port', 'TC_complete_vgcs', None,
             'VGCS/VBS ASSIGNMENT REQUEST naming a port the media gateway did not give',
             {'TC_complete_vgcs': r'^\[group-call-channel-aoip-address\] VGCS/VBS ASSIGNMENT '
                                  r'REQUEST: AoIP Transport Layer Address [0-9.]+:[0-9]+, '
                                  r"expected the media gateway's .* [(]48[.]008 3[.]2[.]1[.]53, "
                                  r'3[.]2[.]2[.]102[)]$'}),
    Scenario('ies_asci_channel_codec_efr', 'TC_complete_vbs', None,
             'VGCS/VBS ASSIGNMENT REQUEST naming GSM EFR for an FR1 channel',
             {'TC_complete_vbs': r'^\[group-call-channel-codec-list\] VGCS/VBS ASSIGNMENT '
                                 r'REQUEST: Codec List [(]MSC preferred[)] names codec type 0x02, '
                                 r"expected GSM FR [(]0x00[)] alone, the Channel Type's FR1 "
                                 r'[(]48[.]008 3[.]2[.]2[.]103[)]$'}),
    Scenario('ies_asci_uplink_seized_cause', 'TC_complete_vgcs', None,
             'UPLINK SEIZED COMMAND with cause radio interface message failure',
             {'TC_complete_vgcs': r'^\[group-call-uplink-seized-cause\] UPLINK SEIZED COMMAND: '
                                  r"Cause .*causeValue := '0000000'B.*, expected 0x09 call "
                                  r'control [(]48[.]008 3[.]2[.]2[.]5[)]$'}),
    Scenario('ies_asci_uplink_seized_priority', 'TC_complete_vbs', None,
             'UPLINK SEIZED COMMAND with the talker priority of an emergency',
             {'TC_complete_vbs': r'^\[group-call-talker-priority\] UPLINK SEIZED COMMAND: Talker '
                                 r"Priority '10'B, expected normal [(]'00'B[)] or none: no talker "
                                 r'asked for another [(]48[.]008 3[.]2[.]2[.]89[)]$'}),
    Scenario('ies_asci_uplink_ack_emergency', 'TC_complete_vgcs', None,
             'UPLINK REQUEST ACKNOWLEDGE indicating an emergency',
             {'TC_complete_vgcs': r'^\[group-call-talker-priority\] UPLINK REQUEST ACKNOWLEDGE: '
                                  r'Emergency Set Indication, expected none: the call is no '
                                  r'emergency [(]48[.]008 3[.]2[.]2[.]90[)]$'}),
    # The element structure of a BSSMAP message (48.008 3.2.2), walked before any value check
    Scenario('clear_cause_length_past_end', 'TC_lu_imsi_noauth_tmsi', None,
             "CLEAR COMMAND with a Cause whose length claims 4 octets where 1 follows",
             {'TC_lu_imsi_noauth_tmsi': r'^\[element-coding\] BSSMAP CLEAR COMMAND: Cause [(]IEI '
                                        r"0x04[)]: length 4 runs past the message's end [(]1 "
                                        r'octet follows[)] [(]48[.]008 3[.]2[.]1, 3[.]2[.]2[)]$'}),
]
