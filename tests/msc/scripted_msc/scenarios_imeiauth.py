"""Scenarios of the IMEI check, the authentication options and the silent
calls (procedures in imei.py, auth.py and silent.py).  The twelve IMEI-check
test cases share subscriber 5; the early variant's fault is therefore given
no subscriber and applies to every early check, as the late one's applies
only to subscriber 5.  Likewise both silent-call test cases use subscriber
30: the fault of a silent call started beside an active connection applies
to every subscriber."""
from scenarios import Scenario

def _silent_cleared(secs):
    """The reason of a silent call's connection that the MSC cleared before the stop, secs
    (a pattern of the whole seconds) after its paging response."""
    return (r"^the silent call's connection cleared by the MSC [(]CLEAR COMMAND[^)]*[)] %s[.][0-9] s after its "
            r'PAGING RESPONSE, before `silent-call stop`: a silent call holds the connection until it is '
            r"stopped, past the MSC's connection set-up guard [(]MSC_Settings[.]mp_msc_conn_setup_guard 5 s[)]$"
            % secs)


SCENARIOS = [
    Scenario('check_imei_late_nack', 'TC_lu_imsi_auth_tmsi_check_imei_nack', 5,
             'the HLR refuses the IMEI checked after the update, and the MSC accepts all the same',
             {'TC_lu_imsi_auth_tmsi_check_imei_nack': r'^Expected LU reject BSSAP message, got: '}),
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
    Scenario('silent_call_start_stop', 'TC_silent_call_start_stop', 30,
             'the connection of a silent call is cleared as soon as the paging is answered',
             {'TC_silent_call_start_stop': _silent_cleared('0')}),
    # The silent call's connection held only until the MSC's connection set-up guard (5 s in
    # CI's runs): the hold past the guard names when the clear came.  No subscriber: the fault
    # holds for whoever the run has, the silent call started once the active connection is
    # gone too.
    Scenario('silent_call_cleared_at_guard', 'TC_silent_call_start_stop', None,
             "a silent call's connection cleared at the MSC's connection set-up guard, before the call is "
             "stopped",
             {'TC_silent_call_start_stop': _silent_cleared('[45]'),
              'TC_silent_call_active_conn': _silent_cleared('[45]')}),
    Scenario('silent_call_active_conn', 'TC_silent_call_active_conn', None,
             'a silent call is started although the subscriber has a connection',
             {'TC_silent_call_active_conn': r'^The MSC initiated silent call despite an active '
                                            r'connection$'}),
]
