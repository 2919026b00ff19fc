"""Scenarios of the IMEI check, the authentication options (with the HLR
that gives no vector, the ciphering after a CLASSMARK UPDATE and A5/4 after a
GSM authentication) and the silent calls (procedures in imei.py, auth.py and
silent.py).  The twelve IMEI-check test cases share subscriber 5; the early
variant's fault is therefore given no subscriber and applies to every early
check, as the late one's applies only to subscriber 5.  Likewise both
silent-call test cases use subscriber 30: the fault of a silent call started
beside an active connection applies to every subscriber, and so do the
ciphering's, whose test cases walk tables or share a subscriber."""
import re

from scenarios import Scenario
import switches

# The connection set-up guard of CI's runs: the scripted MSC's default, the suite's setting's.
_GUARD = next(s.default for s in switches.SWITCHES if s.option == '--conn-guard')


def _silent_cleared(secs):
    """The reason of a silent call's connection that the MSC cleared before the stop, secs
    (a pattern of the whole seconds) after its paging response."""
    return (r"^the silent call's connection cleared by the MSC [(]CLEAR COMMAND[^)]*[)] %s[.][0-9] s after its "
            r'PAGING RESPONSE, before `silent-call stop`: a silent call holds the connection until it is '
            r"stopped, past the MSC's connection set-up guard [(]MSC_Settings[.]mp_msc_conn_setup_guard %s s[)]$"
            % (secs, re.escape('%g' % _GUARD)))


# The location update's CIPHER MODE COMMAND of a call ciphered after a GSM authentication, A5/3
# and A5/4 configured, which the handover test cases name (where a count precedes the name, %s).
_A5_4_GSM = (r'^\[cipher-a5-4-key\] %sCIPHER MODE COMMAND: permitted algorithms 0x18 with A5/4 after a GSM '
             r'authentication, expected A5/4 left out: it needs the 128-bit key of a UMTS authentication '
             r'[(]33[.]102 6[.]8[.]1[.]2; 43[.]020; 48[.]008 3[.]2[.]2[.]10[)]')

SCENARIOS = [
    Scenario('check_imei_late_nack', 'TC_lu_imsi_auth_tmsi_check_imei_nack', 5,
             'the HLR refuses the IMEI checked after the update, and the MSC accepts all the same',
             {'TC_lu_imsi_auth_tmsi_check_imei_nack': r'^Expected LU reject BSSAP message, got: '}),
    # The update left after the HLR's result: the wait for the IMEI's IDENTITY REQUEST ends on its
    # own bound, naming the MSC's silence, and no guard runs out.  No subscriber: its run holds the
    # test case alone.
    Scenario('imei_late_left', 'TC_lu_imsi_auth_tmsi_check_imei_err', None,
             "the update left after the HLR's UpdateLocation result: neither the IMEI asked nor the mobile "
             'answered',
             {'TC_lu_imsi_auth_tmsi_check_imei_err': r'^Timeout waiting for IDENTITY REQUEST [(]IMEI[)] on BSC 0 in '
                                                     r'f_mm_imei_common [(]since [0-9:.]+[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, '
                                                     r'nothing at the head of a queue$'}),
    Scenario('check_imei_early_nack', 'TC_lu_imsi_auth_tmsi_check_imei_early_nack', None,
             'the HLR refuses the IMEISV checked before authentication, and the MSC accepts all the same',
             {'TC_lu_imsi_auth_tmsi_check_imei_early_nack': r'^Expected LU reject BSSAP message, '
                                                            r'got: '}),
    Scenario('auth_options_3', 'TC_auth_options_3', 42303,
             'CIPHER MODE COMMAND with a key that is not the Kc of the HLR\'s vector',
             {'TC_auth_options_3': r'^2 deviations: \[cipher-mode-key\] x2 CIPHER MODE COMMAND: Encryption '
                                   r"Information key '[0-9A-F]{16}'O, expected the Kc of the connection's "
                                   r"authentication vector '[0-9A-F]{16}'O [(]48[.]008 3[.]2[.]2[.]10[;] 33[.]102 "
                                   r'6[.]8[.]1[.]2[)]$'}),
    # The CM SERVICE REJECT for another subscriber's identity on an established connection
    # with a cause that names neither the identity nor the VLR.
    Scenario('cm_serv_other_identity_cause', 'TC_cm_serv_wrong_mi', None,
             'a further CM SERVICE REQUEST naming another subscriber rejected with #17 network failure',
             {'TC_cm_serv_wrong_mi': r'^\[cm-serv-reject-cause-unknown\] CM SERVICE REJECT for an '
                                     r"IMSI the VLR does not know, on another subscriber's "
                                     r'connection: cause #17 [(]network failure[)], expected #3 '
                                     r'illegal MS or #4 IMSI unknown in VLR [(]24[.]008 Annex '
                                     r'G[.]1: no identity change on an established MM '
                                     r'connection[)]$'}),
    # The mobile's CLASSMARK UPDATE (early, and the answer to the MSC's CLASSMARK REQUEST) left
    # unread: ciphered as if the mobile had no A5/3, by the LOCATION UPDATING REQUEST's classmark 1.
    Scenario('classmark_update_ignored', 'TC_lu_imsi_auth_tmsi_encr_0134_34_no_cm3', None,
             "the CLASSMARK UPDATE not taken: the CIPHER MODE COMMAND permits what the request's classmark "
             "names, not the A5/3 the update declares",
             {'TC_lu_imsi_auth_tmsi_encr_0134_34_no_cm3':
              r'^\[cipher-mode-classmark-update\] CIPHER MODE COMMAND after the CLASSMARK UPDATE: permitted '
              r'algorithms 0x01, without A5/3, which the network is set to use, the updated classmarks declare '
              r'and the key serves [(]0x09, 48[.]008 3[.]2[.]1[.]29, 3[.]2[.]1[.]30[)]$'}),
    # A5/4 left out after a GSM authentication, and A5/0 with it, which the network is set to use.
    Scenario('cipher_a5_4_gsm_key_a5_0_left_out', 'TC_lu_imsi_auth_encr_a5_4_key', None,
             'the CIPHER MODE COMMAND after a GSM authentication leaves out A5/0 with A5/4, although the '
             'network is set to use it',
             {'TC_lu_imsi_auth_encr_a5_4_key': r'^\[cipher-a5-4-key\] A5/4 row '
                                               r'gsm-a5-1B [(]GSM authentication, A5/0, A5/1, A5/3 and A5/4 '
                                               r'configured[)]: CIPHER MODE COMMAND: permitted algorithms 0x08 after '
                                               r'a GSM authentication, without A5/0 beside A5/4, which the network is '
                                               r'set to use and the mobile declares, expected A5/4 alone left out '
                                               r'[(]0x09 at least; 33[.]102 6[.]8[.]1[.]2; 48[.]008 3[.]2[.]1[.]30, '
                                               r'3[.]2[.]2[.]10[)]$'}),
    # A5/4 permitted after a GSM authentication, which gives no Kc128 for it.
    Scenario('cipher_a5_4_gsm_key', 'TC_lu_imsi_auth_encr_a5_4_key', None,
             'the CIPHER MODE COMMAND permits A5/4 after a GSM authentication (the HLR\'s triplet), without the '
             'Kc128 A5/4 needs',
             {'TC_lu_imsi_auth_encr_a5_4_key': r'^1 of 4 rows failed: gsm-a5-10 [|] A5/4 row gsm-a5-10 [(]GSM '
                                               r'authentication, A5/4 alone configured[)]: CipherModeCommand despite '
                                               r'no A5 intersection [|] \[cipher-a5-4-key\] A5/4 row gsm-a5-1B [(]GSM '
                                               r'authentication, A5/0, A5/1, A5/3 and A5/4 configured[)]: CIPHER MODE '
                                               r'COMMAND: permitted algorithms 0x19 with A5/4 after a GSM '
                                               r'authentication, expected A5/4 left out: it needs the 128-bit key of '
                                               r'a UMTS authentication [(]33[.]102 6[.]8[.]1[.]2; 43[.]020; 48[.]008 '
                                               r'3[.]2[.]2[.]10[)]$',
              'TC_ho_inter_bsc_a5_4_auth2g': _A5_4_GSM % '' + '$',
              'TC_ho_inter_msc_out_a5_4_auth2g': '^2 deviations: ' + _A5_4_GSM[1:] % 'x2 ' +
                                                 r'; then HANDOVER REQUEST in the GSUP E PREPARE HANDOVER REQUEST '
                                                 r"differs from the expected one: "
                                                 r"encryptionInformation[.]permittedAlgorithms '18'O, expected "
                                                 r"'08'O$"}),
    # Authentication optional and A5/0 permitted, and the HLR gives no vector: refused.
    Scenario('sai_no_vectors_refused', 'TC_lu_auth_sai_none_optional', None,
             'the update and the CM service refused with the HLR\'s cause where the HLR gives no vector, although '
             'authentication is optional and A5/0 permitted',
             {'TC_lu_auth_sai_none_optional': r'^2 of 2 rows failed: sai-13, sai-result-empty [|] HLR row sai-13 '
                                              r'[(]SendAuthInfo error 13, authentication optional[)]: LOCATION UPDATING '
                                              r"REJECT #13 after the HLR's SendAuthInfo error 13 to the LOCATION "
                                              r'UPDATING REQUEST: authentication optional and A5/0 permitted, the MSC '
                                              r'goes on without authentication and in clear [(]24[.]008 4[.]3[.]2[.]1 '
                                              r'leaves the authentication to the network, whose setting makes it '
                                              r'optional[)] [|] HLR row sai-result-empty [(]SendAuthInfo result without '
                                              r'a vector, authentication optional[)]: LOCATION UPDATING REJECT #17 '
                                              r"after the HLR's SendAuthInfo result without a vector to the LOCATION "
                                              r'UPDATING REQUEST: .*$'}),
    Scenario('silent_call_start_stop', 'TC_silent_call_start_stop', 30,
             'the connection of a silent call is cleared as soon as the paging is answered',
             {'TC_silent_call_start_stop': _silent_cleared('0')}),
    # The paging of a silent call answered without a word to the VTY session that started it, in
    # the silent call's own test case and in the first row of the identity changes.
    Scenario('silent_call_success_unsaid', 'TC_silent_call_start_stop', None,
             'the silent call whose paging is answered without "% Silent call success" on its VTY session',
             {'TC_silent_call_start_stop': r'^VTY: no "% Silent call success" on the session that started the '
                                           r'silent call in the [0-9]+[.][0-9] s from its PAGING RESPONSE to its '
                                           r'stop: the MSC tells that session when the paging is answered',
              'TC_id_change_silent_call': r'^VTY: no "% Silent call success" on the session that started the '
                                          r'silent call by the time its connection was set up: the MSC tells '
                                          r'that session when the paging is answered'}),
    # The silent call's connection held only until the MSC's connection set-up guard (_GUARD in
    # CI's runs): the hold past the guard names when the clear came.  No subscriber: the fault
    # holds for whoever the run has, the silent call started once the active connection is
    # gone too.
    Scenario('silent_call_cleared_at_guard', 'TC_silent_call_start_stop', None,
             "a silent call's connection cleared at the MSC's connection set-up guard, before the call is "
             "stopped",
             {'TC_silent_call_start_stop': _silent_cleared('(%d|%d)' % (int(_GUARD) - 1, int(_GUARD))),
              'TC_silent_call_active_conn': _silent_cleared('(%d|%d)' % (int(_GUARD) - 1, int(_GUARD)))}),
    Scenario('silent_call_active_conn', 'TC_silent_call_active_conn', None,
             'a silent call is started although the subscriber has a connection',
             {'TC_silent_call_active_conn': r'^The MSC initiated silent call despite an active '
                                            r'connection$'}),
]
