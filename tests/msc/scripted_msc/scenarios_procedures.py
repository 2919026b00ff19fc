"""Scenarios of procedures the MSC runs besides the call's own (call_waiting.py,
vty_ctrl.py, mm_info.py): a second mobile-terminated call for a subscriber in an active call
refused as busy although call waiting is on, or offered although it is off, or, refused by
the mobile, ended towards call control without the mobile's cause;
the CTRL command subscriber-expire answered with success while the VLR keeps
the subscriber, or with success for an IMSI it does not hold; the MM
INFORMATION sent after the normal and periodic updates instead of after the
IMSI attach, the MSC's MM information on.  None has a
subscriber: the runs that switch one on hold only the test cases that
exercise it."""
from scenarios import Scenario

_SECOND = r'second call for the subscriber in an active call: '

SCENARIOS = [
    Scenario('mm_info_not_at_attach', 'TC_lu_imsi_noauth_tmsi', None,
             "the MM INFORMATION after the normal and periodic updates' accepts instead of after the IMSI "
             "attach's, the MSC's MM information on",
             {'TC_lu_imsi_noauth_tmsi': r'^waiting for MM INFORMATION after the IMSI attach.s LOCATION UPDATING '
                                        r'ACCEPT [(]the MSC.s MM information on[)] on BSC 0 in f_expect_mm_info '
                                        r'[(]since [^)]*[)], got CLEAR COMMAND.* first$'}),
    Scenario('call_waiting_refused', 'TC_call_waiting_on', None,
             'a waiting call refused towards call control with #17 although call waiting is on',
             {'TC_call_waiting_on': r'^\[call-waiting-offered\] ' + _SECOND + r'released towards call control, cause #17, expected a CC '
             r'SETUP on the existing connection on a transaction of its own'}),
    Scenario('call_waiting_offered_when_off', 'TC_call_waiting_off', None,
             'a waiting call offered as a CC SETUP although call waiting is off',
             {'TC_call_waiting_off': r'^\[call-waiting-user-busy\] ' + _SECOND + r'CC SETUP with transaction identifier 1 flag 0, expected '
             r'the call refused towards call control with #17 user busy'}),
    Scenario('cw_refused_rel_cnf', 'TC_call_waiting_on', None,
             'the waiting call the mobile refused as busy ended towards call control by a REL confirmation '
             '#16, the mobile\'s #17 lost',
             {'TC_call_waiting_on': r'^\[mncc-rel-cnf-cause-relayed\] MNCC REL confirmation of the waiting call the '
                                    r'mobile refused: cause #16 normal call clearing, expected #17 user busy [(]'}),
    Scenario('ctrl_expire_kept', 'TC_ctrl_subscriber_expire', None,
             'CTRL subscriber-expire answered with success, the subscriber left in the VLR',
             {'TC_ctrl_subscriber_expire': r'^\[ctrl-subscriber-expire\] CTRL SET '
                                           r'subscriber-expire [0-9]+ for an attached subscriber: '
                                           'answered SET_REPLY "[0-9]+", but the VTY\'s '
                                           r'subscriber view still shows it and the CTRL '
                                           r'subscriber-list-active-v1 still lists it'}),
    Scenario('ctrl_expire_unknown_ok', 'TC_ctrl_subscriber_expire_unknown', None,
             'CTRL subscriber-expire answered with success for an IMSI the VLR does not hold',
             {'TC_ctrl_subscriber_expire_unknown': r'^\[ctrl-subscriber-expire\] CTRL SET '
                                                   r'subscriber-expire [0-9]+ for an IMSI the VLR '
                                                   r'does not hold: answered SET_REPLY "[0-9]+", '
                                                   r'expected an ERROR'}),
]
