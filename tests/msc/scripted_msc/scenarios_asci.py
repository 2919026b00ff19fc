"""The group and broadcast call scenarios (MSC_Tests_ASCI).  The calling
subscriber of every group call test is index 33; the BSC-side handlers (34,
35) never show their IMSI to the MSC."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('no_callref', 'TC_no_callref', 33,
             'an unknown group call reference is cleared without the GCC TERMINATION',
             {'TC_no_callref': r'^Not all expected event received[.]$'}),
    # The BSC's control link gets a VGCS/VBS SETUP it does not expect and ends
    # at once: the coordinator must still come to an orderly end.
    Scenario('no_callref_setup_to_bsc', 'TC_no_callref', None,
             'the group call of an unknown reference is set up towards the BSC',
             {'TC_no_callref': r'^Got unexpected BSSAP message on control connection: '}),
    # The calling subscriber's handler never gets past its CM service request
    # and so never reads the coordinator's CLEAR: the coordinator's wait for
    # its end is bounded and names it (tests/msc/asci/CMakeLists.txt).
    Scenario('group_call_cm_unanswered', 'TC_no_callref', None,
             'the CM SERVICE REQUEST of a group or broadcast call is never answered',
             {'TC_no_callref': r'^Timeout waiting for Test result. no result from the calling '
                               r'subscriber of BSC 0 [(]GCC/BCC TERMINATION with a failure '
                               r'cause[)]: waiting for CM SERVICE ACCEPT of the voice group call on BSC 0 '
                               r'in f_group_call_accept [(]since [0-9:.]+[)]$'}),
    # The group channel's VGCS/VBS ASSIGNMENT FAILURE is left unread: the MSC gives the call up
    # only when its wait for the channel's answer runs out, after the channel's own bound.
    Scenario('asci_assign_fail_ignored', 'TC_assign_fail', None,
             "the group channel's VGCS/VBS ASSIGNMENT FAILURE ignored until the MSC's wait for its answer ends",
             {'TC_assign_fail': r'^the VGCS/VBS ASSIGNMENT FAILURE of the group channel answered by no '
                                r'CLEAR COMMAND within 3 s: the MSC did not give the call up on it '
                                r'[(]48[.]008 on the VGCS/VBS assignment, 44[.]068 8[)]'}),
    # The control link's VGCS/VBS SETUP REFUSE is left unread: the MSC gives the call up only when
    # its wait for the BSS's answer runs out, after the control link's own bound.
    Scenario('asci_setup_refuse_ignored', 'TC_setup_refuse', None,
             "the control link's VGCS/VBS SETUP REFUSE ignored until the MSC's wait for its answer ends",
             {'TC_setup_refuse': r'^the VGCS/VBS SETUP REFUSE of the control link answered by no CLEAR '
                                 r'COMMAND within 3 s: the MSC did not give the call up on it [(]48[.]008 '
                                 r'on the VGCS/VBS call set-up, 44[.]068 8[)]'}),
    # The group channel's connection at the gateway is never modified after its CRCX: it keeps
    # receiving only, without the BSS's RTP address, and the listeners hear nothing.
    Scenario('asci_group_media_unmodified', 'TC_complete_vbs', None,
             "no MDCX of the group channel's connection at the gateway after its CRCX",
             {'TC_complete_vbs': r"^the group channel's connection at the gateway left as its CRCX made it: no "
                                 r"MDCX giving it the BSS's RTP address of the VGCS/VBS ASSIGNMENT RESULT and a "
                                 r"mode that sends the group's speech, up to the call's end [(]RFC 3435 2[.]3[.]6; "
                                 r'48[.]008 on the VGCS/VBS assignment[)]$'}),
    # The TERMINATION that ends the call on the control link, on another transaction than the
    # call's: no message of the call, which the control link's BSC names as it comes.
    Scenario('asci_termination_other_ti', 'TC_complete_vbs', None,
             "the call's TERMINATION on transaction 1 of the control link, the call's being 0",
             {'TC_complete_vbs': r'^Got unexpected DTAP message on control connection: .* on transaction 1, '
                                 r"the call's is transaction 0 [(]24[.]007 11[.]2[.]3[.]1[.]3; 44[.]068, "
                                 r'44[.]069[)]$'}),
    # The broadcast call came up and ended on its TERMINATION REQUEST; the MSC then terminates it
    # towards the calling subscriber too, with #17 network failure, on the connection it cleared
    # when the caller moved to the group channel.
    Scenario('asci_caller_terminated_after_call', 'TC_complete_vbs', None,
             'a TERMINATION with #17 network failure to the calling subscriber of a call that came up',
             {'TC_complete_vbs': r'^BCC TERMINATION to the calling subscriber: cause 0x11, expected none: '
                                 r'the call came up [(]44[.]068 8, 9[.]4[)]$'}),
    # The talker's uplink seizure leaves the group channel's connection at the gateway
    # sending to the cell alone (sendonly, as at the uplink's release): nobody hears it.
    Scenario('asci_talker_media_not_echoed', 'TC_complete_vgcs', None,
             "the group channel's connection not put into conference echo when the talker seizes the uplink",
             {'TC_complete_vgcs': r"^\[group-call-talker-media\] MDCX of the group channel's connection after the "
                                  r"talker seized the uplink: mode sendonly, expected confecho, the talker's "
                                  r'speech sent back to the listeners of its cell [(]43[.]068, RFC 3435 '
                                  r'3[.]2[.]2[.]6[)]$'}),
    # The call ended by its TERMINATION on the control link, whose connection the MSC then
    # leaves open: the control link's BSC names the CLEAR COMMAND it never had.
    Scenario('asci_control_link_kept', 'TC_complete_vbs', None,
             "the control link's connection left open after the call's TERMINATION",
             {'TC_complete_vbs': r"^the call's TERMINATION on the control link followed by no CLEAR COMMAND "
                                 r'within 3 s: the MSC left the VGCS/VBS control connection of the ended call '
                                 r'open [(]48[.]008 3[.]1[.]9[.]1, 44[.]068 8[)]'}),
    # The call's SET PARAMETER before its CONNECT on the control link: the attributes reach a
    # mobile whose call is not yet active.
    Scenario('asci_set_parameter_before_connect', 'TC_complete_vbs', None,
             "the call's SET PARAMETER on the control link before its CONNECT",
             {'TC_complete_vbs': r'^\[group-call-set-parameter-order\] BCC SET PARAMETER on the control link '
                                 r"before the call's CONNECT, expected the CONNECT first: the call is active "
                                 r'once connected, and its attributes are set in that state [(]44[.]068 6[.]1, '
                                 r'44[.]069 6[.]1[)]',
              'TC_complete_vgcs': r'^\[group-call-set-parameter-order\] GCC SET PARAMETER on the control link '
                                  r"before the call's CONNECT, expected the CONNECT first"}),
    # A group or broadcast call is accepted by CM SERVICE ACCEPT whatever the ciphering
    # (24.008 4.5.1.1; 43.068 and 43.069 leave it unspecified): the MSC that ciphers the
    # caller's connection and takes that for the accept leaves the mobile waiting, and
    # TC_cm_serv_security_vgcs fails each ciphered row, the A5/0 rows passing; the one that
    # ciphers and accepts after it is the deviation each ciphered row names.
    Scenario('cm_serv_group_call_implicit_accept', 'TC_cm_serv_security_vgcs', None,
             'the CIPHER MODE COMMAND of a ciphering network as the implicit accept of a group call',
             {'TC_cm_serv_security_vgcs': r'^4 of 6 rows failed: auth-optional-a5-1, auth-optional-a5-3, '
                                          r'auth-required-a5-1, auth-required-a5-3 [|] '
                                          r'voice group call, authentication optional, A5/1 [(]CM SERVICE ACCEPT, '
                                          r'24[.]008 4[.]5[.]1[.]1, 43[.]068, 44[.]068 6[.]1[)]: CIPHER MODE '
                                          r'COMMAND as the implicit accept of a voice group call: no CM SERVICE '
                                          r'ACCEPT within 2 s of its CIPHER MODE COMPLETE [(]24[.]008 '
                                          r'4[.]5[.]1[.]1: a voice group call is accepted by CM SERVICE ACCEPT, '
                                          r'its ciphering unspecified by 43[.]068 and 43[.]069[)] [|] .*$'}),
    # One row of the security walk: the group call's CM SERVICE REQUEST under A5/3 alone, with
    # authentication optional, left unanswered; the rows after it run and pass.
    Scenario('group_call_cm_unanswered_a5_3', 'TC_cm_serv_security_vbs', None,
             'the CM SERVICE REQUEST of a group or broadcast call is never answered where the network '
             'ciphers with A5/3 alone and authentication is optional',
             {'TC_cm_serv_security_vbs': r'^1 of 6 rows failed: auth-optional-a5-3 [|] voice broadcast call, '
                                         r'authentication optional, A5/3 [(]CM SERVICE ACCEPT, 24[.]008 4[.]5[.]1[.]1, '
                                         r'43[.]069, 44[.]069 6[.]1[)]: Timeout waiting for Test result. no result '
                                         r'from the calling subscriber of BSC 0 [(]ASSIGNMENT REQUEST[)]: waiting for '
                                         r'CM SERVICE ACCEPT of the voice broadcast call on BSC 0 in '
                                         r'f_group_call_accept [(]since [0-9:.]+[)].*$'}),
    Scenario('cm_serv_group_call_ciphered', 'TC_cm_serv_security_vgcs', None,
             'a CIPHER MODE COMMAND before the CM SERVICE ACCEPT of a group call',
             {'TC_cm_serv_security_vgcs': r'^4 deviations: \[cm-serv-group-call-ciphered\] voice group call, authentication '
                                          r'optional, A5/1 [(]CM SERVICE ACCEPT, 24[.]008 4[.]5[.]1[.]1, 43[.]068, '
                                          r'44[.]068 6[.]1[)]: CIPHER MODE COMMAND before the CM SERVICE ACCEPT of '
                                          r'a voice group call, whose ciphering 43[.]068 and 43[.]069 leave '
                                          r'unspecified: expected the explicit accept alone [(]24[.]008 '
                                          r'4[.]5[.]1[.]1[)]'}),
]
