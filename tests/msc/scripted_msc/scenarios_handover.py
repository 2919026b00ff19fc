"""Scenarios of a call that moves (handover.py, reestablish.py): an
inter-BSC handover over the two SCCPlite BSCs and back, whose faulty variant
leaves the MSC's preferred codec list out of the HANDOVER REQUEST, which the
target BSC must refuse to take; an inter-MSC handover out over the GSUP E
messages and back, whose faulty variant names the other MSC without the
terminating zero of its name; and the re-establishment of a call on a new
connection, whose faulty variant never clears the old one."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('ho_inter_bsc', 'TC_ho_inter_bsc', 53,
             'HANDOVER REQUEST without the codec list (MSC preferred)',
             {'TC_ho_inter_bsc': r'^HANDOVER REQUEST on BSC 1 differs from the expected one: '
                                 r'codecList omitted, expected present$'}),
    # one row of TC_ho_addr_family (its subscriber, MSC_Behaviour_Handover c_ho_addr_first + 1)
    # whose target BSS finds the HANDOVER REQUEST wrong: its handler on BSC 1 ends, the one on BSC
    # 0 is stopped with it, the row is named and the table goes on
    Scenario('ho_addr_row_no_codec_list', 'TC_ho_addr_family', 53451,
             'HANDOVER REQUEST without the codec list (MSC preferred), for one row of the address families',
             {'TC_ho_addr_family': r'^1 of 4 rows failed: inter-BSC, target BSS IPv6 [|] row inter-BSC, target BSS '
                                   r'IPv6: HANDOVER REQUEST on BSC 1 differs from the expected one: codecList '
                                   r'omitted, expected present$'}),
    # The MDCX that moves a data call's media to the target BSS naming the call's own SDP (AMR),
    # not the full rate of the target's Speech Codec (Chosen), on the way there and back.
    Scenario('ho_mdcx_call_codec', 'TC_ho_inter_bsc_csd', None,
             "the MDCX after a handover naming the call's own codec, not the target BSS's Speech Codec (Chosen)",
             {'TC_ho_inter_bsc_csd': r'^2 deviations: \[handover-codec\] x2 the MDCX moving the call.s media to the '
                                     r'new BSS names AMR as its first format, expected GSM, the codec of that '
                                     r'BSS.s Speech Codec [(]Chosen[)] of its HANDOVER REQUEST ACKNOWLEDGE [(]48[.]008 '
                                     r'3[.]2[.]1[.]10, 3[.]2[.]2[.]104; RFC 4566 5[.]14[)]$'}),
    Scenario('ho_inter_msc_out', 'TC_ho_inter_msc_out', 54,
             'E_PREPARE_HANDOVER_REQUEST with the destination name cut short of its zero',
             {'TC_ho_inter_msc_out': r'^GSUP E PREPARE HANDOVER REQUEST differs from the expected '
                                     r'one: ies.3.[.]val[.]destination_name '
                                     r"'6D73632D3031372D3031372D31'O .*, expected "
                                     r"'6D73632D3031372D3031372D3100'O$"}),
    # The older release's inter-MSC handover: its HANDOVER REQUEST, relayed in the AN-APDU,
    # has no codec list either.
    # The other MSC's answer lost on the way to the handover (an MSC that finds no handover for
    # it): the serving BSS is refused the handover that the target acknowledged.
    Scenario('ho_inter_msc_result_ignored', 'TC_ho_inter_msc_out', None,
             "HANDOVER REQUIRED REJECT after the other MSC's E PREPARE HANDOVER RESULT, no HANDOVER COMMAND",
             {'TC_ho_inter_msc_out': r'^waiting for HANDOVER COMMAND on BSC 0 in f_ho_expect_command [(]since '
                                     r'[0-9:.]+[)], got HANDOVER REQUIRED REJECT[^:]* on BSC 0: the MSC gave up '
                                     r'the handover that its target acknowledged [(]48[.]008 3[.]1[.]5[.]2, '
                                     r'3[.]1[.]5[.]3[)]$'}),
    Scenario('ho_inter_msc_out_no_codec_list', 'TC_ho_inter_msc_out', None,
             'the HANDOVER REQUEST in E_PREPARE_HANDOVER_REQUEST without the codec list',
             {'TC_ho_inter_msc_out': r'^HANDOVER REQUEST in the GSUP E PREPARE HANDOVER REQUEST '
                                     r'differs from the expected one: codecList omitted, expected '
                                     r'present$'}),
    Scenario('ho_back_clear_cause_call_control', 'TC_ho_inter_msc_out', None,
             "the CLEAR COMMAND for the other MSC's BSS, when the call comes back, with cause call control",
             {'TC_ho_inter_msc_out': r'^\[clear-cause-after-handover\] CLEAR COMMAND to the old '
                                     r'BSS after handover in the GSUP E FORWARD ACCESS SIGNALLING '
                                     r'REQUEST: cause 0x09 [(]call control[)], expected 0x0B '
                                     r'handover successful [(]48[.]008 3[.]1[.]5[.]3, '
                                     r'3[.]2[.]1[.]21[)]$'}),
    # The HANDOVER SUCCEEDED that belongs to the old BSS (BSC 0) relayed to the other MSC
    # as well, whose BSS is the new one.
    Scenario('ho_succeeded_to_new_side', 'TC_ho_inter_msc_out', None,
             "HANDOVER SUCCEEDED relayed to the other MSC at its HANDOVER DETECT, besides the old BSS's",
             {'TC_ho_inter_msc_out': r'^\[handover-succeeded-new-side\] HANDOVER SUCCEEDED to the '
                                     r'new side of the handover [(]the other MSC, whose BSS the '
                                     r'mobile went to[)], expected it to the old BSS alone '
                                     r'[(]48[.]008 3[.]2[.]1[.]13: sent from the MSC to the old '
                                     r'BSS[)]$'}),
    # The hand-back's HANDOVER SUCCEEDED for the other MSC's BSS with an element of a voice
    # group call: judged as the one on the A interface.
    Scenario('ho_back_succeeded_talker_priority', 'TC_ho_inter_msc_out', None,
             "the HANDOVER SUCCEEDED relayed to the other MSC at the hand-back with a Talker Priority",
             {'TC_ho_inter_msc_out': r'^\[bssmap-unasked-elements\] BSSAP '
                                     r'bssmap[.]handoverSucceeded: elements present that nothing '
                                     r'of the test case calls for: talkerPriority, where the call '
                                     r'is point-to-point, not a voice group call [(]48[.]008 '
                                     r'3[.]2[.]1[.]1, 3[.]2[.]1[.]8[)]$'}),
    Scenario('ho_inter_msc_close_other_name', 'TC_ho_inter_msc_out', None,
             'the E CLOSE that ends the inter-MSC dialogue with a Source Name other than its first message\'s',
             {'TC_ho_inter_msc_out': r'^\[gsup-source-name\] GSUP E_CLOSE: Source Name '
                                     r'4D53432D30302D30302D30302D30302D30302D303100, expected '
                                     r"4D53432D30302D30302D30302D30302D30302D303000, the MSC's "
                                     r'name in its first message of the inter-MSC dialogue$'}),
    # The call by which the MSC forwards the handed-over call to the other MSC's handover
    # number (23.009 4.3.2): its MNCC SETUP indication without the subscriber as caller.
    Scenario('ho_inter_msc_setup_no_calling', 'TC_ho_inter_msc_out', None,
             'the MNCC SETUP indication of the call to the handover number without calling number',
             {'TC_ho_inter_msc_out': r'^\[mncc-setup-calling-number\] MNCC SETUP indication of the call to the '
                                     r'handover number: calling number none, expected [0-9]+ international E[.]164 '
                                     r"[(]the suite's convention on MNCC, no 3GPP interface: the subscriber's "
                                     r'MSISDN, 23[.]003 3[.]3, 24[.]081 1, the call forwarded by 23[.]009 '
                                     r'4[.]3[.]2[)]$'}),
    # Its bearer that of the call it forwards, as call control's CALL PROCEEDING request gave it.
    Scenario('ho_inter_msc_setup_bcap_user_rate', 'TC_ho_inter_msc_out_csd', None,
             "the MNCC SETUP indication of the call to the handover number with a data call's user rate one "
             "above the one call control gave the call",
             {'TC_ho_inter_msc_out_csd': r'^\[mncc-setup-bearer-cap-data\] MNCC SETUP indication of the call to '
                                         r'the handover number: bearer capability data user_rate [0-9]+, expected '
                                         r'[0-9]+ [(]octet 6a user rate[)], as call control.s CALL PROCEEDING '
                                         r'request gave them'}),
    # Its end once the call came back (23.009 6.2.1): no DISC indication of it towards call control.
    Scenario('ho_forwarded_disc_missing', 'TC_ho_inter_msc_out', None,
             'the call to the handover number left up once the call came back: no MNCC DISC indication of it',
             {'TC_ho_inter_msc_out': r'^awaited the MNCC DISC indication of the call to the handover number within '
                                     r"5 s of the call's return [(]MSC_Settings[.]mp_msc_conn_release_bound[)], by "
                                     r'which the MSC releases the circuit to the other MSC [(]23[.]009 6[.]2[.]1[)], '
                                     r'got none'}),
    Scenario('ho_forwarded_disc_cause', 'TC_ho_inter_msc_out', None,
             'the DISC indication of the call to the handover number with #31 "normal, unspecified", not the '
             'normal clearing of the call that came back',
             {'TC_ho_inter_msc_out': r'^\[mncc-disc-ind-cause-relayed\] MNCC DISC indication of the call to the '
                                     r'handover number: cause #31 normal, unspecified, expected #16'}),
    # Call control's release of the re-established call, which the mobile's RELEASE COMPLETE ends,
    # never confirmed: the step's own bound names the MSC's silence.
    Scenario('mncc_rel_cnf_missing', 'TC_call_re_establishment_auth', None,
             "no MNCC REL confirmation of call control's release once the mobile's RELEASE COMPLETE ended it",
             {'TC_call_re_establishment_auth': r'^no MNCC REL confirmation within 5 s of the mobile.s RELEASE '
                                               r'COMPLETE, which ended the release call control asked for: the MSC '
                                               r'cleared the connection [(]CLEAR COMMAND[)] and left call control.s '
                                               r'release unanswered [(]the suite.s convention on MNCC, no 3GPP '
                                               r'interface[)]$'}),
    Scenario('call_re_establishment', 'TC_call_re_establishment', 91,
             'the old connection of a re-established call is kept',
             {'TC_call_re_establishment': r'^\[connection-not-released\] CLEAR COMMAND none within 5 s once its '
                                          r'last transaction ended [(]MSC_Settings[.]mp_msc_conn_release_bound[)], '
                                          r'expected the connection released [(]24[.]008 4[.]5[.]3[.]1. 48[.]008 '
                                          r'3[.]1[.]9[.]1[)]. the RAN side cleared it: the MSC [a-z]+ its CLEAR '
                                          r'REQUEST '}),
    Scenario('ho_media_not_moved', 'TC_ho_inter_bsc', None,
             "an inter-BSC handover that leaves the call's media at the old BSS: no MDCX towards the new one",
             {'TC_ho_inter_bsc': r'^2 deviations: \[handover-media\] x2 no MDCX pointing the '
                                 r"call's RAN-side connection at the new BSS's AoIP address "
                                 r'[0-9.]+:[0-9]+ of its HANDOVER REQUEST ACKNOWLEDGE within 3 s '
                                 r"of the handover's end [(]48[.]008 3[.]2[.]1[.]10, "
                                 r'3[.]2[.]2[.]102. RFC 3435 2[.]3[.]5[)]$'}),
    # A call ciphered by A5/1, which the serving BSS chose of A5/1 and A5/3: the faulty variant's
    # HANDOVER REQUEST names the strongest permitted, A5/3, as the algorithm the call runs; the
    # handover goes on, to the target and back, each request naming it.
    Scenario('ho_chosen_alg_strongest', 'TC_ho_inter_bsc_a5_3_bss_a5_1', 3538,
             "HANDOVER REQUEST naming the strongest permitted algorithm chosen instead of the serving BSS's",
             {'TC_ho_inter_bsc_a5_3_bss_a5_1': r'^2 deviations: \[handover-request-encryption\] x2 HANDOVER '
                                               r'REQUEST: Chosen Encryption Algorithm [(]Serving[)] 0x04, expected '
                                               r'0x02, the algorithm the serving BSS chose in its CIPHER MODE '
                                               r'COMPLETE [(]48[.]008 3[.]2[.]1[.]8, 3[.]2[.]1[.]32, '
                                               r'3[.]2[.]2[.]44[)]$'}),
    # The step of a cell list whose first cell has no neighbour and whose second is BSC 1's: the
    # faulty variant refuses the handover at the first cell instead of trying the next.
    Scenario('ho_unknown_first_cell_refused', 'TC_ho_inter_bsc_unknown_cell', None,
             'a HANDOVER REQUIRED refused at its first cell, unknown, although its second is a neighbour',
             {'TC_ho_inter_bsc_unknown_cell': r'^HANDOVER REQUIRED REJECT cause 0x27 [(]invalid cell[)] for the '
                                              r'cell list 023-42 LAC 999 CI 1 then 023-42 LAC 5 CI 6, whose second '
                                              r'cell is BSC 1.s, a neighbour of the MSC: awaited the HANDOVER '
                                              r'REQUEST to BSC 1, the MSC taking the next cell of the list '
                                              r'[(]48[.]008 3[.]1[.]5[.]1[.]1, 3[.]2[.]1[.]9[)]$'}),
    # The MSC silent at a HANDOVER REQUIRED whose cells no neighbour covers: the wait for its
    # refusal ends on its own bound, naming the MSC's silence, and no guard runs out.
    Scenario('ho_unknown_cell_unanswered', 'TC_ho_inter_bsc_unknown_cell', None,
             'a HANDOVER REQUIRED whose cells no neighbour covers left unanswered',
             {'TC_ho_inter_bsc_unknown_cell': r'^Timeout waiting for HANDOVER REQUIRED REJECT on BSC 0 in '
                                              r'f_tc_ho_inter_bsc_unknown_cell [(]since [0-9:.]+[)]; waited '
                                              r'5[.]0 s, nothing at the head of a queue$'}),
    # The MSC relays no HANDOVER REQUIRED to the other MSC and refuses the handover once its wait
    # for that MSC's answer ends: the wait for the relayed request names the refusal.
    Scenario('ho_inter_msc_request_unsent', 'TC_ho_inter_msc_out', None,
             "no E PREPARE HANDOVER REQUEST for a cell of the other MSC, the HANDOVER REQUIRED refused later",
             {'TC_ho_inter_msc_out': r'^HANDOVER REQUIRED REJECT cause 0x20 [(]equipment failure[)] for '
                                     r'017-017 LAC 1 CI 1, the other MSC.s neighbour cell: awaited the E PREPARE '
                                     r'HANDOVER REQUEST to the other MSC [(]48[.]008 3[.]1[.]5[.]1[.]1; 29[.]002 '
                                     r'Prepare Handover[)]$'}),
    # The MSC gives the call up as soon as it left for the other MSC, and never takes that MSC's
    # request to hand it back: the wait for the hand-back's HANDOVER REQUEST names the DLCX.
    Scenario('ho_back_request_ignored', 'TC_ho_inter_msc_out', None,
             "the call given up once handed over to the other MSC, its hand-back request ignored",
             {'TC_ho_inter_msc_out': r'^waiting for HANDOVER REQUEST on BSC 0 in f_ho_expect_request [(]since '
                                     r'[0-9:.]+[)], got DLCX \S+ on MGCP: the MSC released the call.s connection '
                                     r'at the gateway instead of handing the call back at the other MSC.s E '
                                     r'PREPARE SUBSEQUENT HANDOVER REQUEST [(]29[.]002 Prepare Subsequent '
                                     r'Handover, 23[.]009[)]$'}),
    # The classmarks of the mobile's CLASSMARK UPDATE not kept: the HANDOVER REQUEST relays those
    # of its CM SERVICE REQUEST.
    Scenario('ho_classmark_update_ignored', 'TC_ho_inter_bsc_a5_4', None,
             "the classmarks of every CLASSMARK UPDATE dropped, the HANDOVER REQUEST relaying older ones",
             {'TC_ho_inter_bsc_a5_4': r'\[handover-request-classmark\] (x[0-9]+ )?HANDOVER REQUEST: Classmark '
                                      r'Information Type 2 [0-9A-F]+, expected classmark 2 [0-9A-F]+, the '
                                      r"mobile's from its CLASSMARK UPDATE [(]48[.]008 3[.]2[.]1[.]8, "
                                      r'3[.]2[.]2[.]19, 3[.]2[.]2[.]30[)]'}),
]
