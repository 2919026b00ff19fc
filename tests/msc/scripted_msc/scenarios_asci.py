"""The group and broadcast call scenarios (MSC_Tests_ASCI).  The calling
subscriber of every group call test is index 33; the BSC-side handlers (34,
35) never show their IMSI to the MSC."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('no_callref', 'TC_no_callref', 33,
             'an unknown group call reference is cleared without the GCC TERMINATION',
             'Not all expected event received.'),
    # The BSC's control link gets a VGCS/VBS SETUP it does not expect and ends
    # at once: the coordinator must still come to an orderly end.
    Scenario('no_callref_setup_to_bsc', 'TC_no_callref', None,
             'the group call of an unknown reference is set up towards the BSC',
             'Got unexpected BSSAP message on control connection: '),
    # The calling subscriber's handler never gets past its CM service request
    # and so never reads the coordinator's CLEAR: the coordinator's wait for
    # its end is bounded and names it (tests/msc/asci/CMakeLists.txt).
    Scenario('group_call_cm_unanswered', 'TC_no_callref', None,
             'the CM SERVICE REQUEST of a group or broadcast call is never answered',
             'Timeout waiting for Test result'),
    # A group or broadcast call is accepted by CM SERVICE ACCEPT whatever the ciphering
    # (24.008 4.5.1.1; 43.068 and 43.069 leave it unspecified): the MSC that ciphers the
    # caller's connection and takes that for the accept leaves the mobile waiting, and
    # TC_cm_serv_security_vgcs fails on its first ciphered row; the one that ciphers and
    # accepts after it is the deviation that row names.
    Scenario('cm_serv_group_call_implicit_accept', 'TC_cm_serv_security_vgcs', None,
             'the CIPHER MODE COMMAND of a ciphering network as the implicit accept of a group call',
             'voice group call, authentication optional, A5/1 (CM SERVICE ACCEPT, 24.008 4.5.1.1, 43.068, '
             '44.068 6.1): CIPHER MODE COMMAND as the implicit accept of a voice group call: no CM SERVICE '
             'ACCEPT within 2 s of its CIPHER MODE COMPLETE'),
    Scenario('cm_serv_group_call_ciphered', 'TC_cm_serv_security_vgcs', None,
             'a CIPHER MODE COMMAND before the CM SERVICE ACCEPT of a group call',
             '[cm-serv-group-call-ciphered] voice group call, authentication optional, A5/1 (...): '
             'CIPHER MODE COMMAND before the CM SERVICE ACCEPT of a voice group call'),
]
